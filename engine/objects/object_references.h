// Naming objects in tokens: the three reference forms, object operands,
// object-list items, button references, and the array and record operands
// of the file and stream transfers.
#pragma once

#include "engine/objects/component.h"

namespace tarn {

class Runtime;

// Reads the subscripts of an element of object array arrayNo of class cls
// and answers its object number; -1 when the subscripts name no element.
// For a class without object arrays nothing is read and the answer is 0.
int32_t LocateObjectReference(Runtime& rt, uint8_t cls, int32_t arrayNo);
// The same for subscripts already evaluated: k of them, the first kMaxDims in s.
int32_t ObjectElementNumber(Runtime& rt, uint8_t cls, int32_t arrayNo, const double* s, int k);
struct ClassObjects;
int32_t ObjectElementNumber(const ClassObjects& objects, int32_t arrayNo, const double* s, int k);

// The object number held in reference slot `slot` of the current frame.
int32_t ObjectNumberInSlot(Runtime& rt, uint8_t slot);

// The object an operand names, for the classes an operand can name (the
// containers, fonts, menus, images, bitmaps, string lists, and the file and
// stream objects that stream operands name); null otherwise.
Component* ObjectAt(Runtime& rt, uint8_t cls, int32_t number);

// Operand readers; each consumes exactly its bytes.
ObjectRef ReadObjectOperand(Runtime& rt);              // kind, class, locator
bool ReadObjectListItem(Runtime& rt, ObjectRef& item);  // class, kind, locator; false at the 0x0B end
ObjectRef ReadButtonReference(Runtime& rt);            // kind, locator (always a button)
ArrayElementRef ReadArrayElementRef(Runtime& rt);
RecordFieldRef ReadRecordFieldRef(Runtime& rt);
// A Byte array by number (0xFFFF: by the array number a parameter slot
// holds), as its first element with the whole array available.
ArrayElementRef ReadByteArrayRef(Runtime& rt);
// An object by kind: a parameter slot (kind 12) or a number, no subscripts.
ObjectRef ReadKindReference(Runtime& rt, uint8_t cls = kClsOleObject);
// Separator and value pairs up to a 0x0B separator; texts stay texts.
void ReadArgumentList(Runtime& rt, std::vector<Value>& out);

} // namespace tarn
