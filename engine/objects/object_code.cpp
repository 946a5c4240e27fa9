/*
 * Runs an object statement from a decoded form that is made on its first run and hung on its
 * instruction, so later runs skip parsing the head and searching for expression streams. Decoding
 * evaluates nothing; it records offsets, bytes and streams, and leaves the walk flag set when the
 * head or row does not decode. A run then evaluates the subscripts and operands in image order,
 * moving the shared read position rt.pos as it goes. Before a recorded step is used, that position
 * is compared with the step's offset; on a mismatch the image bytes are read from there instead.
 * Plain rows are delivered straight to the object, others through RunOperandForms.
 */
#include "engine/objects/object_code.h"

#include "engine/codes/format.h"
#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_dispatch.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/object_references.h"
#include "engine/runtime.h"
#include "engine/sandbox.h"
#include "engine/statements/decoded.h"

#include <cstring>
#include <memory>

namespace tarn {

namespace {

// count subscripts at pos, their count byte first; false when they do not
// decode or are more than an element has (the walk reports those).
bool FindSubscripts(Runtime& rt, int32_t& pos, StreamAt* out, uint8_t& count) {
    if (pos >= rt.size) return false;
    const int n = rt.code[pos++];
    // A count byte of 0 still has one subscript stream after it, so 0 and 1 both give k = 1.
    const int k = n < 1 ? 1 : n;
    if (k > kMaxDims) return false;
    for (int j = 0; j < k; ++j) {
        if (!FindStream(rt, pos, out[j])) return false;
        pos = out[j].code->end;
    }
    count = uint8_t(k);
    return true;
}

// Copies bytewise because the offset may be odd, and sign-extends: the bytes FF FF give -1, not
// 65535.
int32_t Fixed16(const uint8_t* at) {
    int16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The statement at `at`, decoded as far as its bytes are fixed. Nothing is
// evaluated and nothing raised: whatever does not decode is left to the walk.
void Decode(Runtime& rt, int32_t at, ObjectCode& c) {
    const uint8_t* code = rt.code;
    const int32_t size = rt.size;
    const bool element = code[at] == kOpObjectElement;
    int32_t pos = at + 1;
    // Each early return here leaves c.walk true, so the statement is read from the image on every
    // run.
    if (pos + 3 > size) return;
    c.cls = code[pos];
    c.number = Fixed16(code + pos + 1);
    pos += 3;
    c.info = FindClass(c.cls);
    if (!c.info || !c.info->Built()) return;
    if (element) {
        if (c.info->hasArrays) {
            // For an element c.number is the array's number at this point; the object's number is
            // worked out from the subscripts at each run, since their values can change.
            if (!FindSubscripts(rt, pos, c.head, c.headCount)) return;
        } else {
            c.number = 0;  // a class without object arrays names object 0
        }
    }
    if (pos >= size) return;
    c.propertyAt = pos;
    c.property = code[pos++];
    DecodeOperands(rt, pos, c);
}

} // namespace

// Records the longest run of leading operands whose extent is known in advance. An operand that
// does not decode ends the loop but not the decoding: the steps before it are kept, and a run goes
// on from that form in the image.
void DecodeOperands(Runtime& rt, int32_t pos, ObjectCode& c) {
    const uint8_t* code = rt.code;
    const int32_t size = rt.size;
    c.row = FindProperty(*c.info, c.property);
    if (!c.row || !c.row->IsStatement()) return;
    try {
        c.forms = FormsOf(*c.info, c.property, c.row->layout, false);
    } catch (const RuntimeError&) {
        return;  // a layout of too many forms: raised by the walk, every time
    }
    const char* conv = c.row->conv;
    int values = 0;
    for (const RowForm* form = c.forms; *form != kFEnd; ++form) {
        ObjectStep s;
        s.form = *form;
        s.at = pos;
        // Taken before this form uses up its letter, so a walk resuming at this form converts with
        // the right one.
        s.letters = conv;
        bool fixed = true;
        switch (*form) {
            case kFValue:
                // Stopping at kMaxValues also bounds the run, which stores into ops.v without a
                // check of its own.
                if (values == Operands::kMaxValues || !FindStream(rt, pos, s.stream)) {
                    fixed = false;
                    break;
                }
                ++values;
                s.conv = *conv ? *conv : 'x';
                pos = s.stream.code->end;
                break;
            case kFSkipByte:
            case kFByte:
                if (pos >= size) fixed = false;
                else s.byte = code[pos++];
                break;
            case kFHandler:
                if (pos + 4 > size) {
                    fixed = false;
                    break;
                }
                std::memcpy(&s.value, code + pos, 4);
                pos += 4;
                break;
            case kFArray: {
                if (pos + 3 > size) {
                    fixed = false;
                    break;
                }
                s.byte = code[pos];
                s.type = code[pos + 1];
                // The array is named by a 16-bit number in this form, otherwise by a single slot
                // byte; the subscript count follows either way.
                if (s.byte == kRefArrayElement) {
                    if (pos + 4 > size) {
                        fixed = false;
                        break;
                    }
                    s.value = Fixed16(code + pos + 2);
                    pos += 4;
                } else {
                    s.value = code[pos + 2];
                    pos += 3;
                }
                fixed = FindSubscripts(rt, pos, s.subscripts, s.count);
                break;
            }
            case kFIgnored: break;
            default: fixed = false; break;
        }
        if (!fixed) break;
        c.steps.push_back(s);
        // Only value forms use up a letter. When the letters run out, conv stays on the terminator
        // and further values get 'x'.
        if (*form == kFValue && *conv) ++conv;
    }
    c.restConv = conv;
    c.plain = !IsFontRow(*c.info, c.property) && c.row->id != P::Font &&
              !(c.cls == kClsGlassFrame && c.row->id == P::Parent);
    c.byteConversion = ByteConversion(*c.row);
    c.objects = &Objects(rt).Of(c.cls);
    // Set last, once the row, forms and object store are all in place, because a run relies on
    // them without checking.
    c.walk = false;
}

// Unlike Decode, this starts at the class byte, accepts a class that is not built, and keeps the
// number as read when the class has no arrays. The member code is recorded but its row is not
// looked up.
void DecodeElementHead(Runtime& rt, int32_t at, ObjectCode& c) {
    int32_t pos = at;
    if (pos + 3 > rt.size) return;
    c.cls = rt.code[pos];
    c.number = Fixed16(rt.code + pos + 1);
    pos += 3;
    c.info = FindClass(c.cls);
    if (!c.info) return;
    if (c.info->hasArrays && !FindSubscripts(rt, pos, c.head, c.headCount)) return;
    if (pos >= rt.size) return;
    c.propertyAt = pos;
    c.property = rt.code[pos];
    c.objects = &Objects(rt).Of(c.cls);
    c.walk = false;
}

namespace {

// ReadArrayElementRef, from the decoded element form.
ArrayElementRef ElementOf(Runtime& rt, const ObjectStep& s) {
    ArrayElementRef ref;
    ref.type = s.type;
    const bool byNumber = s.byte == kRefArrayElement;
    // The slot is read before the subscripts are evaluated, as their expressions may run code of
    // their own.
    ref.arrayNo = byNumber ? s.value : ObjectNumberInSlot(rt, uint8_t(s.value));
    // Form, type and a two-byte number plus the count make 5 bytes; with a one-byte slot it is 4.
    rt.pos = s.at + (byNumber ? 5 : 4);  // past the subscript count
    double subscripts[kMaxDims];
    for (int j = 0; j < s.count; ++j) subscripts[j] = StreamNumber(rt, s.subscripts[j]);
    // Tested only after the subscripts were evaluated, so the read position has moved past them
    // even for such a type.
    if (ref.type > kFixedString) return ref;
    ref.entry = ElementEntry(rt, ref.type, ref.arrayNo, subscripts, s.count);
    const ArrayDescriptor& d = TypedDescriptor(rt, ref.type, ref.arrayNo);
    // For numeric types the base is divided by the element width to count in entries. With base
    // 80, width 8 and total 6, first is 10, and entry 12 leaves 6 - (12 - 10) = 4 elements
    // available, itself included.
    int64_t first = IsNumericType(ref.type) ? d.base / TypeWidth(ref.type) : d.base;
    ref.available = d.total - (int64_t(ref.entry) - first);
    ref.valid = true;
    return ref;
}

// The delivery of a plain row: the object found (or made, as FetchObject
// makes it), the byte kept, the member applied.
void DeliverPlain(Runtime& rt, ObjectLayer& layer, const ObjectCode& c, int32_t number, const Operands& ops) {
    Component* object = Addressed(c, number);
    // Reached when no addressable object has the number. Some operations create theirs, such as a
    // file object's Open, so the lookup failing is not yet the end.
    if (!object) object = FetchObject(rt, *c.info, number, *c.row);
    if (!object) return;
    if (c.byteConversion) object->StoreByte(c.property, uint8_t(ops.I(0)));
    object->Apply(rt, *c.row, ops);
    layer.RethrowPending();
}

// RunOperands, inside the instruction's own run.
[[gnu::always_inline]] inline void RunOperandsInline(Runtime& rt, const ObjectCode& c, int32_t number) {
    ObjectLayer& layer = *rt.objects;  // made when the statement was decoded
    OperandsInUse held(layer);
    Operands& ops = *held;
    size_t k = 0;
    for (const size_t n = c.steps.size(); k < n; ++k) {
        const ObjectStep& s = c.steps[k];
        // An earlier stream ended somewhere other than decoded, so the recorded offsets no longer
        // hold; k stays at the first step not taken.
        if (rt.pos != s.at) break;
        switch (s.form) {
            case kFValue: ReadValueCode(rt, s.stream.code, s.conv, ops.v[ops.count++]); break;
            case kFSkipByte: rt.pos = s.at + 1; break;
            case kFByte:
                ops.byte = s.byte;
                rt.pos = s.at + 1;
                break;
            case kFHandler:
                ops.handler = s.value;
                rt.pos = s.at + 4;
                break;
            case kFArray: ops.array = ElementOf(rt, s); break;
            default: break;
        }
    }
    // The direct delivery needs every step taken and no form left over; a row whose decoding
    // stopped early has a further form at k and goes on below.
    if (k == c.steps.size() && c.forms[k] == kFEnd && c.plain) {
        held.FixedOnly();
        DeliverPlain(rt, layer, c, number, ops);
        return;
    }
    // The forms from k on, as the walk reads them (after the last: the delivery).
    RunOperandForms(rt, *c.info, number, c.property, *c.row, c.forms + k,
                    k < c.steps.size() ? c.steps[k].letters : c.restConv, ops);
}

} // namespace

bool FindStream(Runtime& rt, int32_t pos, StreamAt& out) {
    // The end must be known beforehand, since the offset of whatever follows the stream is derived
    // from it.
    out.at = pos;
    out.code = rt.expressions.Find(rt, pos);
    return out.code != nullptr && out.code->end >= 0;
}

void RunObjectInstruction(Runtime& rt, Instr& in) {
    rt.pos = in.at + 1;
    if (rt.sandbox) SandboxRefusal("Objects");
    // The instruction holds a bare pointer; rt.decoded.objectCodes owns the code and must outlive
    // its use. That list stores pointers, so it can grow while a nested statement is decoded
    // without moving the ObjectCode in use here.
    if (in.object == nullptr) {
        auto made = std::make_shared<ObjectCode>();
        Decode(rt, in.at, *made);
        in.object = made.get();
        rt.decoded.objectCodes.push_back(std::move(made));
    }
    const ObjectCode& c = *in.object;
    if (c.walk) {
        if (rt.code[in.at] == kOpObject) ObjectStatement(rt);
        else ObjectElementStatement(rt);
        return;
    }
    int32_t number = c.number;
    if (c.headCount != 0) {
        // Opcode, class, two-byte array number and count byte: 1 + 1 + 2 + 1 = 5.
        rt.pos = in.at + 5;  // past the subscript count
        double subscripts[kMaxDims];
        for (int j = 0; j < c.headCount; ++j) subscripts[j] = StreamNumber(rt, c.head[j]);
        number = ObjectElementNumber(*c.objects, c.number, subscripts, c.headCount);
        // The last subscript ended elsewhere, so the member code is taken from where the position
        // now stands, and the decoded row, which belongs to another byte, is not used.
        if (rt.pos != c.propertyAt) {
            const uint8_t property = rt.U8();
            RunObjectStatement(rt, c.cls, number, property);
            return;
        }
    }
    rt.pos = c.propertyAt + 1;
    RunOperandsInline(rt, c, number);
}

void RunOperands(Runtime& rt, const ObjectCode& c, int32_t number) { RunOperandsInline(rt, c, number); }

} // namespace tarn
