// Syntax tree of a source program, and the symbols that the semantic pass
// attaches to it. The parser fills the syntax fields; the checker resolves
// names, types and conversions into the fields marked "checker"; the code
// generator reads only checked trees.
#pragma once

#include "tools/imagewriter/imagewriter.h"
#include "tools/tarnc/diag.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarn {
struct BuiltinInfo;
struct ClassInfo;
struct PropertyInfo;
}

namespace tarnc {

struct Expr;
struct Stmt;
struct Proc;
struct RecordType;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

// ---------------------------------------------------------------- types

// What a value is at run time, as far as the evaluator's two stacks go.
enum class VT : uint8_t {
    None,     // no value (statement, error)
    Num,
    Str,
    Variant,  // a variant read: converted by context
    Dynamic,  // kind known only at run time (variant function result, SCRATCH1, IIF of mixed kinds)
    Record,   // a whole record
    ProcRef,  // a bare procedure name (for ADDRESSOF / CALLBACKADDR)
    Object,   // an object reference: an object variable, element or parameter
};

struct TypeSpec {
    std::string name;       // upper-case type name as written ("" = default)
    ExprPtr fixedLength;    // STRING * n
    Pos pos;
};

// A resolved type: a type code (tarn::TypeCode), a record type or an
// object class (code = the class code).
struct Type {
    uint8_t code = 7;            // 0..9; kRecordKind for records; class code for objects
    RecordType* record = nullptr;
    const tarn::ClassInfo* cls = nullptr;
    int fixedLength = 0;         // STRING * n
    bool isRecord() const { return record != nullptr; }
    bool isObject() const { return cls != nullptr; }
};

struct Bound {
    ExprPtr lower;  // null when only the upper bound is written
    ExprPtr upper;
};

// ---------------------------------------------------------------- symbols

enum class Where : uint8_t { Global, Local, Param };

struct Variable {
    std::string name;   // upper case
    Pos pos;
    Type type;
    Where where = Where::Global;
    bool isArray = false;
    int dims = 0;            // declared dimensions, 0 = not known yet (DIM a())
    uint16_t index = 0;      // variable index, array number, record number or object number
    uint8_t slot = 0;        // parameter slot
    bool byRef = false;      // parameter passed by reference
    bool hidden = false;     // compiler temporary
    bool declared = false;   // main stream: its DIM has been seen
    std::vector<uint16_t> fieldArrays;  // records: global array number of each array field
};

struct Field {
    std::string name;
    Pos pos;
    uint8_t kind = 7;        // 1..8 scalar kinds; arrays: element type code
    int fixedLength = 0;
    bool isArray = false;
    std::vector<Bound> bounds;  // array fields: constant bounds
    int dims = 0;
};

struct RecordType {
    std::string name;
    Pos pos;
    std::vector<Field> fields;
    const Field* Find(const std::string& upper, int* number) const;
};

struct Proc {
    std::string name;       // upper case
    Pos pos;
    bool isFunction = false;
    bool varArgs = false;
    Type result;             // functions
    std::vector<Variable*> params;
    tarn::iw::ProcId id;
    // DLL routines
    bool isDll = false;
    std::string library;
    std::string symbol;
    std::vector<uint8_t> dllArgTypes;
    Stmt* def = nullptr;     // defining statement (null for DLL routines)
    int localCount[10] = {}; // local variables per type code
};

// ---------------------------------------------------------------- expressions

enum class EK : uint8_t {
    Number, String, Name, Call, Member, CharIndex, Unary, Binary, AddressOf,
    // inserted by the checker
    VariantText, VariantNum,
};

// How the checker resolved a Name / Call / Member expression.
enum class Res : uint8_t {
    None,
    Const,        // folded into Number / String by the checker
    Scalar,       // global, local or parameter scalar (var)
    Element,      // array element (var, args = subscripts)
    WholeArray,   // a bare array name as an argument (var)
    WholeRecord,  // record variable, record element or record parameter (var, args)
    Field,        // record field (var = record, args = record subscripts, field, fieldArgs)
    Builtin,      // built-in function (builtin, args)
    CallFn,       // user FUNCTION (proc, args)
    DllFn,        // DLL FUNCTION (proc, args)
    CallFnI,      // computed call CALLFUNC / CALLFUNC$ (args[0] = address)
    FnResult,     // the running function's own name: its result so far
    ProcAddress,  // ADDRESSOF name or a bare procedure name as a value (proc)
    Property,     // object property read (object = the reference, prop, memberArgs)
};

struct Expr {
    EK kind = EK::Number;
    Pos pos;
    // syntax
    double number = 0;
    std::string text;          // string literal / name (upper case) / member name (upper case)
    std::vector<ExprPtr> args; // call arguments, subscripts
    bool parens = false;       // name followed by "(...)"
    ExprPtr lhs, rhs;          // operators; Member: lhs = object; CharIndex: lhs string, rhs index
    uint8_t op = 0;            // operator token code (tarn::Token)
    std::vector<ExprPtr> memberArgs;  // record.field(subscripts)
    int height = 1;            // nodes on the longest path down from here

    // checker
    VT vt = VT::None;
    Res res = Res::None;
    Variable* var = nullptr;
    Proc* proc = nullptr;
    const tarn::BuiltinInfo* builtin = nullptr;
    const Field* field = nullptr;
    int fieldNumber = 0;
    uint8_t resultType = 0;    // CALLFN / CALLFNI / DLLFN result type byte
    bool varArgCall = false;   // CALLFNV / CALLFNIV
    bool byRef = false;        // argument passed by reference (Call args only)
    bool temp = false;         // a compiler temporary (var) filled from lhs before the statement runs
    std::vector<Variable*> keep;  // VARIANT temporaries in procedures: locals keeping its kind, number and text
    // object property reads and object statements
    Expr* object = nullptr;                  // the object reference (inside lhs)
    const tarn::PropertyInfo* prop = nullptr;
    uint8_t propCode = 0;                    // 200 + code for a row of an object's font
};

// ---------------------------------------------------------------- statements

enum class SK : uint8_t {
    Assign, CallSub, Print, If, For, While, Do, Select, Goto, Gosub, Return, Label,
    ExitFor, ExitDo, ExitProc, End, Dim, Redim, Const, Data, Read, Restore,
    Keyword, Color, Locate, Randomize, CallAddress, Input, ProcDef, Declare, TypeDef,
    Swap,
    Object,   // object statement: target = the member expression, exprs = operands
    Sort,       // SORT first TO last [, order]: target = first element, value = last, extra = order
    FillArray,  // FILLARRAY array, values...: target = the array, exprs = the values
};

struct IfArm {
    ExprPtr cond;
    Block body;
};

struct CaseItem {
    enum Kind { Value, Range, Is } kind = Value;
    ExprPtr a, b;   // Value: a; Range: a TO b; Is: comparison op with b
    uint8_t op = 0;
    Pos pos;
};

struct CaseClause {
    bool isElse = false;
    bool reselect = false;   // checker: its values call procedures, which may select too
    std::vector<CaseItem> items;
    Block body;
    Pos pos;
};

struct PrintItem {
    ExprPtr value;      // may be null (bare PRINT, or an empty item)
    char sep = 0;       // ';' ',' or 0 (line end)
};

struct DimDecl {
    std::string name;   // upper case
    Pos pos;
    bool isArray = false;
    std::vector<Bound> bounds;  // empty with isArray: DIM a()
    TypeSpec type;
    Variable* var = nullptr;    // checker
};

struct ParamDecl {
    std::string name;
    Pos pos;
    bool isArray = false;
    bool byVal = false;
    bool byRef = false;
    TypeSpec type;
};

struct Stmt {
    SK kind;
    Pos pos;
    std::string name;         // label, procedure, keyword, type name (upper case); For: the name after NEXT
    Pos namePos;              // For: where that name is written
    ExprPtr target, value, extra, step;  // Assign: target/value; For: target=counter value=from extra=to step
    std::vector<ExprPtr> exprs;          // arguments / DATA items / READ targets / optional operands (null = omitted)
    Block body;
    Block elseBody;
    std::vector<IfArm> arms;             // If: arms, elseBody
    std::vector<CaseClause> cases;
    std::vector<PrintItem> items;
    std::vector<DimDecl> decls;          // Dim, Redim, TypeDef fields
    std::vector<ParamDecl> params;       // ProcDef / Declare
    TypeSpec type;                       // function result type
    bool flag = false;                   // Redim: PRESERVE; ProcDef: FUNCTION; Do: cond at top; Input: LINE INPUT
    bool flag2 = false;                  // ProcDef/Declare: varargs; Do: UNTIL; CallSub: written with CALL
    bool flag3 = false;                  // Do: post-condition is UNTIL; Print: ends with a separator
    int postCond = 0;                    // Do: 0 none, 1 WHILE, 2 UNTIL at the bottom
    std::string library, alias;          // Declare; ProcDef: alias = the name as written
    uint8_t sub = 0;                     // Keyword: sub-opcode; Print: which statement

    // checker
    Proc* proc = nullptr;                // ProcDef, CallSub
    Variable* var = nullptr;             // For counter; Select hidden selector
    Stmt* loop = nullptr;                // ExitFor / ExitDo: enclosing loop
    int level = 0;                       // Select level
    bool selectText = false;             // Select: string selector
    Stmt* labelDef = nullptr;            // Goto / Gosub / Restore: the Label statement
    Stmt* labelData = nullptr;           // Restore: label
    int dataOffset = 0;                  // Label: DATA bytes before it
    const tarn::PropertyInfo* prop = nullptr;  // Object: the statement row
    uint8_t propCode = 0;                      // Object: its code (200 + code for font rows)
    std::vector<Stmt*> fors;             // Label / Goto / Gosub: the FOR loops around it, outermost first
    int popFor = 0;                      // a statement that leaves loops: FOR records to drop first
};

struct Program {
    Block top;                           // module-level statements in source order
    std::vector<std::unique_ptr<Variable>> variables;
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<RecordType>> records;
    int globalCount[10] = {};            // global scalars per type
    int arrayCount[10] = {};             // arrays per type
    int recordVarCount = 0;
    int recordArrayCount = 0;
    int objectCount[256] = {};           // scalar objects per class
    int objectArrayCount[256] = {};      // object arrays per class
};

} // namespace tarnc
