// Fixed bytes and limits of the image format, named once for the engine,
// the compiler, the decoder and the disassembler.
#pragma once

#include <cstdint>

namespace tarn {

// Image block tags.
inline constexpr uint8_t kTagProcedure = 0x0A;
inline constexpr uint8_t kTagResource = 0x12;
inline constexpr uint8_t kTagData = 0x1E;  // any other tag also opens the DATA block

// Bytes with a fixed meaning inside statements and expressions.
inline constexpr uint8_t kEnd = 0x0B;        // expression end, list end, "nothing follows"
inline constexpr uint8_t kBoundForm = 9;     // dimension list: an upper bound follows
inline constexpr uint8_t kCaseEquals = 2;    // CASE item: equality
inline constexpr uint8_t kCaseIs = 19;       // CASE item: condition
inline constexpr uint8_t kCaseRange = 9;     // CASE item "low TO high" as the compiler writes it (any other kind)
inline constexpr uint8_t kLocateSize = 2;    // LOCATE: after the row, the cursor size follows

// A DATA item: this byte, then a u16 length and the text; any other byte,
// then an expression.
inline constexpr uint8_t kDataText = 2;
inline constexpr uint8_t kDataExpression = 1;  // as the compiler writes it
// The layout of one DATA item (operands.h): the word DI.
inline constexpr const char* kDataItemLayout = "DI";

// DIM forms.
inline constexpr uint8_t kDimScalar = 1;
inline constexpr uint8_t kDimArray = 3;

// Flag and marker bytes as the compiler writes them. The readers tell most
// of them only from 0 or from the 0x0B end byte.
inline constexpr uint8_t kDimFresh = 0;         // DIM keep byte: the variable starts afresh
inline constexpr uint8_t kDimKeep = 1;          // any other: the global store grows, the value stays
inline constexpr uint8_t kRedimPreserve = 1;    // REDIM: keep the elements (0x0B: start afresh)
inline constexpr uint8_t kDimUpperOnly = 0;     // D: only an upper bound (kBoundForm: a lower one too)
inline constexpr uint8_t kDimNext = 1;          // D: another dimension follows
inline constexpr uint8_t kForGlobal = 1;        // FOR: the counter is a global
inline constexpr uint8_t kForLocal = 0;         //      or a local
inline constexpr uint8_t kCaseRangeTo = 0;      // CASE range: the byte between its bounds
inline constexpr uint8_t kListItem = 1;         // L: an expression follows
inline constexpr uint8_t kOptionGiven = 1;      // OE: the expression follows
inline constexpr uint8_t kColorGiven = 0;       // CO: a colour follows
inline constexpr uint8_t kLocateGiven = 1;      // LO: a row, column or size follows
inline constexpr uint8_t kObjectSeparator = 0;  // object rows: the b word, and before each value of a list
inline constexpr uint8_t kPutValue = 1;         // object rows, PV: a value follows (0: none)
inline constexpr uint8_t kResultText = 0;       // RESULTVALUE: the text result (any other: the number)
inline constexpr uint8_t kResultNumber = 1;
inline constexpr uint8_t kUnread = 0;           // a byte the readers skip
inline constexpr uint8_t kPrintNewline = 0;     // PRINT's P byte: end the line (0x0B: stay on it)

// Record statements: the byte after opcode 37 (and 38).
inline constexpr uint8_t kRecordDeclaration = 0;  // a record variable or array is declared
inline constexpr uint8_t kFieldStore = 63;        // a field is stored
inline constexpr uint8_t kFieldReadMarker = 1;    // FIELD token: the byte after the record number

// Record sources of COPYRECORD and COPYRECORDELEMENT; any other byte: an
// element of a record array.
inline constexpr uint8_t kRecordSourceParameter = 12;
inline constexpr uint8_t kRecordSourceRecord = 37;
inline constexpr uint8_t kRecordSourceElement = 38;  // as the compiler writes it

// Record field kinds: 1..7 numbers, 8 a fixed-length text, 14..21 arrays of
// the types 1..8 (kind - 13); in a field list kind 0 opens an array field.
inline constexpr uint8_t kFieldArray = 0;
inline constexpr uint8_t kFirstArrayField = 14;
inline constexpr uint8_t kLastArrayField = 21;
constexpr bool IsArrayField(uint8_t kind) { return kind >= kFirstArrayField && kind <= kLastArrayField; }

// Reference forms after a reference marker in call arguments, ADDROF and
// VARKIND: a variable, or an element whose subscripts follow; 29 and 38 are
// the record element forms of the reference resolver.
inline constexpr uint8_t kRefVariable = 1;
inline constexpr uint8_t kRefArrayElement = 3;
inline constexpr uint8_t kRefRecordElement = 29;
inline constexpr uint8_t kRefRecordArrayElement = 38;
constexpr bool IsElementReference(uint8_t form) {
    return form == kRefArrayElement || form == kRefRecordElement || form == kRefRecordArrayElement;
}

// Native library calls: an argument count byte of 201 and above stands for
// 255 - count arguments.
inline constexpr uint8_t kDllCountFlip = 201;
constexpr int DllArgumentCount(uint8_t byte) { return byte >= kDllCountFlip ? 255 - byte : byte; }

// A picture operand of the object layer: this byte, then a resource number.
inline constexpr uint8_t kPictureResource = 18;

// Limits of the stores the image's numbers index, shared by the engine and
// the compiler's checks.
inline constexpr int kMaxDimensions = 5;          // an array has at most five dimensions
inline constexpr int kParameterSlots = 11;        // per call depth: arguments and parameters
inline constexpr int kArrayNumbers = 101;         // array numbers 0..100 per type 0..8
inline constexpr int kReferenceArrayNumbers = 51; // variant and record arrays: 0..50
inline constexpr int kRecordNumbers = 51;         // record variables 0..50
inline constexpr int kReservedVariantCells = 101; // scalar variants once variant arrays exist
inline constexpr int kIndexLimit = 32768;         // u16 indices are read signed: 0..32767
inline constexpr int kSelectionLevels = 11;       // SELECT levels 0..10
inline constexpr int kGosubDepth = 101;
inline constexpr int kMaxDecodeDepth = 64;        // expressions nested deeper are not decoded
inline constexpr int kExpressionStackDepth = 8;   // values one expression stream may hold at once, per kind
inline constexpr int kMaxLiteralText = 2048;      // longest text literal

} // namespace tarn
