// The checker's shared parts: its symbols and scopes, and the Checker class.
// Its members are defined by concern: sema.cpp (entry, lookup, constants),
// sema_declarations.cpp (types, declarations and storage), sema_statements.cpp,
// sema_expressions.cpp (expressions and procedure calls), sema_objects.cpp
// (object members, operands and event handlers) and sema_builtins.cpp.
// Internal to the compiler: nothing outside tools/tarnc includes it.
#pragma once

#include "tools/tarnc/sema.h"

#include "engine/codes/builtins.h"
#include "engine/codes/classes.h"
#include "engine/codes/layout.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <functional>
#include <map>
#include <optional>

namespace tarnc::sema {

using namespace tarn;

struct ConstVal {
    bool isStr = false;
    double num = 0;
    std::string str;
};

struct Symbol {
    enum Kind { kVar, kConst, kProc } kind = kVar;
    Variable* var = nullptr;
    Proc* proc = nullptr;
    ConstVal value;
};

struct Scope {
    Scope* parent = nullptr;
    Proc* proc = nullptr;  // null for the main stream
    std::map<std::string, Symbol> names;
    std::map<std::string, Stmt*> labels;
    std::vector<Stmt*> jumps;  // Goto / Gosub / Restore to resolve at the end
    int selectDepth = 0;
};

VT VTOf(const Type& t);
const char* VTName(VT v);
std::string TypeText(const Type& t);

class Checker {
public:
    Checker(Program& p, Diagnostics& d);
    void Run();

private:
    static Symbol ConstSym(double v);
    struct Fault {
        Pos pos;
        std::string message;
    };
    std::optional<Fault> foldFault_;  // the first refused operation of the running fold
    void Error(Pos p, std::string m) { diag_.Error(p, std::move(m)); }

    // ------------------------------------------------------------ lookup (sema.cpp)
    Symbol* Lookup(const std::string& name);
    bool Define(Scope& scope, const std::string& name, Pos pos, Symbol sym);
    static bool IsPseudoFunction(const std::string& n);

    // ------------------------------------------------------------ constants (sema.cpp)
    std::optional<ConstVal> Fold(const Expr* e);
    // Fold for a place that needs a constant: an operation the runtime would
    // refuse (overflow, division by zero, an invalid operation) is reported
    // here, at the operator, and *faulted is set so that the caller adds no
    // second message.
    std::optional<ConstVal> FoldConstant(const Expr* e, bool* faulted);
    void FoldFault(const Expr* e, std::string message);
    static int32_t Whole(double v);
    static bool FitsWhole(double v);
    bool ConstInt(const Expr* e, int lo, int hi, int* out, const char* what);

    // ------------------------------------------------------------ types (sema_declarations.cpp)
    bool ResolveType(const TypeSpec& ts, Type* out, const std::string& varName, bool allowRecord = true);
    Variable* NewVariable(const std::string& name, Pos pos, const Type& t);
    void Allocate(Variable* v, Pos pos);
    void AllocateObject(Variable* v, Pos pos);
    void CheckObjectReserves();
    uint16_t NewArrayNumber(uint8_t type, Pos pos);
    Variable* Hidden(const Type& t, Pos pos);

    // ------------------------------------------------------------ pass 1 (sema_declarations.cpp)
    void Declare(Stmt& s);
    void DeclareType(Stmt& s);
    void CheckConst(Stmt& s, Scope& scope);
    void DeclareVariable(DimDecl& d, Scope& scope);
    void DeclareProc(Stmt& s);

    // ------------------------------------------------------------ statements (sema_statements.cpp)
    void CheckBlock(Block& b);
    void CheckStmt(Stmt& s);
    void CheckSort(Stmt& s);
    void CheckFillArray(Stmt& s);
    void CheckProcBody(Stmt& s);
    std::vector<Stmt*> ForChain() const;
    void ResolveJumps(Scope& scope);
    void ResolveModuleRestores();
    void CheckDim(Stmt& s);
    void CheckRecordDeclaration(RecordType*) {}
    void CheckRedim(Stmt& s);
    void CheckFor(Stmt& s);
    void CheckSelect(Stmt& s);
    VT CheckTarget(ExprPtr& e, const char* what);
    void CheckAssign(Stmt& s);
    void CheckPrintValue(ExprPtr& e);
    void CheckCallSub(Stmt& s);

    // ------------------------------------------------------------ expressions (sema_expressions.cpp)
    VT CheckRoot(ExprPtr& e);
    void WantRoot(ExprPtr& e, VT want, const char* what = nullptr);
    void Want(ExprPtr& e, VT want, const char* what = nullptr);
    // A bare array name checks to no kind and reports nothing: where a value
    // is needed, say so. True when e is one.
    bool WholeArrayHere(const ExprPtr& e);
    void Convert(ExprPtr& e, VT want);
    VT CheckExpr(ExprPtr& ep, bool target = false);
    VT CheckBinary(Expr& e);
    bool VisibleHere(Variable* v);
    VT CheckName(ExprPtr& ep, bool target);
    VT CheckVariableRef(Expr& e, Variable* v);
    VT CheckMember(Expr& e);

    // ------------------------------------------------------------ objects (sema_objects.cpp)
    Variable* ObjectVarOf(const Expr* base);
    bool IsFontMember(const Expr& m);
    bool IsObjectMember(const Expr& m);
    static std::string MemberName(const Expr& m, bool font) { return (font ? "Font." : "") + m.text; }
    uint8_t PropertyCode(const Expr& m, const PropertyInfo& p);
    const PropertyInfo* ResolveMember(Expr& m, bool forRead);
    bool ByteOperand(ExprPtr& e, const std::string& what, int* value);
    void ObjectOperand(ExprPtr& e, const std::string& what);
    void RectOperand(ExprPtr& e, const std::string& what);
    void PictureOperand(ExprPtr& e, const std::string& name);
    void ValueOperand(ExprPtr& e, char conv, VT byByte, const std::string& what);
    static const char* EventParameters(Event e);
    void HandlerOperand(ExprPtr& e, const PropertyInfo& p, const ClassInfo& sender, const std::string& name);
    void CheckHandlerParameters(const Expr& at, const Proc& proc, const PropertyInfo& p, const ClassInfo& sender);
    void ByteArrayOperand(ExprPtr& e, const std::string& name);
    void KindReferenceOperand(ExprPtr& e, uint8_t cls, const std::string& name);
    void ArrayOperand(ExprPtr& e);
    void RecordFieldOperand(ExprPtr& e);
    void CheckObjectStatement(Stmt& s, ExprPtr* value);
    VT CheckObjectRead(Expr& e);

    // ------------------------------------------------------------ calls (sema_expressions.cpp)
    void CheckCallArgs(Expr& e, Proc& p, Expr* root);
    static bool Calls(const Expr* e);
    void Spill(ExprPtr& a);
    void SpillArgs(std::vector<ExprPtr>& args, size_t from, bool varArgs);
    VT CheckComputedCall(Expr& e);

    // ------------------------------------------------------------ built-ins (sema_builtins.cpp)
    VT CheckBuiltin(Expr& e);
    static VT ResultVT(const BuiltinInfo* b);

    Program& prog_;
    Diagnostics& diag_;
    Scope module_;
    Scope* cur_ = nullptr;
    std::vector<Stmt*> loops_;
    std::vector<Stmt*> restoresToModule_;  // RESTOREs in procedures to module-level labels
    Expr* root_ = nullptr;
    std::map<uint8_t, Pos> overReserve_;  // first scalar object beyond the reserve, per class
};

} // namespace tarnc::sema
