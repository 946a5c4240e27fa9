// The operand forms of the code tables and the one decoder that walks them.
//
// Every row of opcodes.h, tokens.h and builtins.h gives its operands as a
// blank-separated list of the words below, in stream order; the object rows
// of classes.h use the object words listed there. The decoder walks one
// statement or one expression token by its row, never reads outside the
// bounds it is given, and yields the operand fields in stream order with
// the position after the last byte. Bytes that cannot be decoded are an
// error with the offset where decoding stopped.
//
// Plain words:
//   u8     one byte                      u16   16-bit index (read signed)
//   o32    signed jump distance, counted from the byte after it
//   a32    procedure address             d32   DATA offset (not a jump)
//   E      expression stream with its 0x0B end (N, S, X and N=v in builtins.h)
//   S      subscript list: count byte, max(count,1) expressions
//   P      separator byte after an expression (0x0B: nothing follows)
//   L      list: repeated (separator byte, E) ended by a 0x0B byte
//   D      dimension list: (E, form byte, E when the form is 9, continuation
//          byte) per dimension, ended by a 0x0B continuation, at most five
// Composite words:
//   VT     variable: type u8 and index u16; a type above VARIANT (9) ends
//          the statement or token here
//   LT     local variable: the same, ended by a type above FIXEDSTRING (8)
//   n      argument count byte for the A that follows
//   A      call arguments, one per count: a marker; values (markers up to 12,
//          9 excepted) are an E; references (9, 13 and above) an index u16,
//          then for 0xFFFF the caller's slot u8, else for 9 and 29 and above
//          a reference form byte and, for forms 3, 29 and 38, subscripts
//   NM     name: u16 length and that many bytes
//   DC     native call argument count byte (201 and above: 255 - count)
//   DA     native call arguments: type u8, then an E for types below 30,
//          else an object index u16 (0xFFFF: and a parameter slot u8)
//   DM     declaration: form u8; form 1: TV; form 3: D TV; others: nothing
//   TV     typed variable: type u8, index u16, and for FIXEDSTRING a length E
//   CI     CASE items: count u8, then items until that many expressions are
//          read: kind 2 or 19 and an E, or another kind, E, a byte and E
//   CO     COLOR: marker; not 0x0B: E, marker, E unless 0x0B; else E
//   LO     LOCATE: the marker-driven forms of row, column and size
//   OE     optional expression: a marker, then an E unless it is 0x0B
//   CL     object class byte (names the class for CS, OS and PR)
//   CS     subscripts when the class has object arrays
//   OS     object statement: property u8 and the operands of its class row
//   PR     property read: property u8 and the read arguments of its row
//   PST    parameter store: kind u8, slot u8; scalars and VARIANT: E; arrays
//          13..22: S E; 29: 37, 63 and FS (another byte for 37 or 63 ends
//          the statement); any other kind: OS of that class
//   PRD    parameter read: kind u8, slot u8; arrays 13..20 and 22: S;
//          29: a record operation; classes (and 8, 21): PR
//   RDS    record statement: 0 and a declaration (keep u8, form u8, record
//          u16 for form 1 else D and record array u16, field list), or 63,
//          record u16 and FS; any other first byte ends the statement
//   FM     the byte 63 of a field store; any other byte ends the statement
//   FS     field store: FK, then E
//   FK     field: kind u8, number u16, S for the array kinds 14..21
//   F1     the byte 1 of a field read; any other byte ends the token
//   RS     record source: 12 and a slot u8, 37 and a record u16, or another
//          byte, a record array u16 and S
//   LV     literal: type u8; 0: u16 length and text; 1..7 the number; other
//          types: nothing
//   BF     built-in: function code u8 and the args of its builtins.h row
//   FR     function result type: 0 or 2..9; any other byte ends the token
//   DR     native function result type: 0 or 2..7; any other ends the token
//   RZ     record size: form u8, record u16, S unless the form is 37
//   AB     array by reference: 12, slot u8, type u8; or a byte, type u8 and
//          array u16
//   VK     variant operand: 1 and u16; 3, u16 and S; 12, kind u8, slot u8
//          and S unless the kind is 9
//   AV     address operand: marker u8, index u16, type u8, and S unless the
//          marker is VAR (1) or LOCAL (42) or the type is above 8
//   DI     DATA item: 2, a u16 length and the text; or another byte and E
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct StatementInfo;
struct TokenInfo;
struct BuiltinInfo;
struct ClassInfo;
struct PropertyInfo;

enum class Form : uint8_t {
    U8, U16, O32, A32, D32, Expr, Subscripts, Sep, List, DimList, VarType, LocalType,
    Count, Args, Name, DllCount, DllArgs, Declaration, TypedVar, CaseItems, Color, Locate,
    OptExpr, Class, ClassSubscripts, ObjectStatement, PropertyRead, ParamStore, ParamRead,
    RecordStatement, FieldMarker, FieldStore, FieldRef, FieldOne, RecordSource, Literal,
    Builtin, FnResult, DllResult, RecordSize, ArrayBound, VarKind, AddrOf, DataItem,
    // words of the object rows (classes.h)
    ObjTerminator, ObjByte, ObjHandler, ObjOperand, ObjItem, ObjList, ObjValues, ObjButton,
    ObjArray, ObjRecordField, ObjByteArray, ObjByKind, ObjArgs, ObjPut, ObjRect, ObjPicture,
    Invalid,
};

// Parses one layout word; Form::Invalid for a word no decoder knows.
Form FormOfWord(std::string_view word);
// Parses one word of an object row (classes.h); Form::Invalid if unknown.
Form ObjectFormOfWord(std::string_view word);
// Parses one word of a built-in's args (builtins.h): N, S, X and N=v are
// expressions, the other words are those of FormOfWord.
Form ArgumentFormOfWord(std::string_view word);

// What one decoded field is. Fields come in stream order; expressions are
// one field each (their tokens are decoded with DecodeToken).
enum class Part : uint8_t {
    Byte,      // value: the byte
    Index,     // value: the u16 as read (0..65535)
    Jump,      // value: the distance; the target is end + value
    Address,   // value: the 32-bit number
    Expr,      // [at, end): the expression with its end byte
    Count,     // value: a count byte as read
    Sep,       // value: the separator or marker byte
    Text,      // [at, end): the bytes of a name or literal text
    Number,    // [at, end): literal number bytes; value: the literal type
    Stop,      // value: the byte that ended the statement or token early
};

struct Operand {
    Form form;      // the word that produced it
    Part part;
    uint32_t at;    // first byte
    uint32_t end;   // after its last byte
    int32_t value;
};

// One decoded statement or token.
struct Decoded {
    uint32_t at = 0;   // the opcode or token byte
    uint32_t end = 0;  // after the last operand
    uint8_t code = 0;  // opcode or token
    uint8_t sub = 0;   // sub-opcode (opcode 0) or function code (BUILTIN)
    // The row, or nullptr for a byte that is no statement or no token
    // (a no-operation: end is after the one or two bytes).
    const StatementInfo* statement = nullptr;
    const TokenInfo* token = nullptr;
    const BuiltinInfo* builtin = nullptr;
    std::vector<Operand> operands;
    // When decoding fails: the offset where it stopped, and why.
    bool ok = true;
    uint32_t errorAt = 0;
    std::string error;
};

// The bytes one decoder call may read: [begin, end) of code.
struct CodeSpan {
    const uint8_t* code;
    size_t begin;
    size_t end;
};

// One statement at pos. Returns false (and fills ok, errorAt, error) when
// its bytes cannot be decoded. A Decoded kept and passed again keeps its
// operand storage: decoding a stream allocates only for its longest item.
// Fields are recorded for the item itself; the tokens of its expressions
// are walked (bounds, forms, nesting limit) but yielded by DecodeToken.
bool DecodeStatement(const CodeSpan& span, size_t pos, Decoded* out);
// One expression token at pos (not the 0x0B end byte).
bool DecodeToken(const CodeSpan& span, size_t pos, Decoded* out);
// One DATA item at pos, by kDataItemLayout (format.h).
bool DecodeDataItem(const CodeSpan& span, size_t pos, Decoded* out);
// One whole expression at pos, with its end byte: the position after it,
// or false with the error.
bool SkipExpression(const CodeSpan& span, size_t pos, size_t* next, uint32_t* errorAt, std::string* error);

// The statement streams of an image: each procedure body, the DATA items
// and the main stream, found from the block headers.
struct ImageStreams {
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> procedures;  // bodies, after each block's length field
    Range data{0, 0};               // DATA items
    Range main{0, 0};               // the main statement stream
};

// Walks the block headers; false (with the offset and why) when a length
// points outside the image or the DATA header is missing.
bool FindStreams(const uint8_t* image, size_t size, ImageStreams* out, uint32_t* errorAt, std::string* error);

// Decodes every statement of every procedure body and of the main stream,
// and every DATA item: false with the offset and message of the first that
// does not decode.
bool CheckStreams(const uint8_t* image, size_t size, uint32_t* errorAt, std::string* error);

// Reads a little-endian number at p (the caller has checked the bounds).
inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace tarn
