// Records: declarations, byte-exact field stores and reads, array fields with
// one run per record, record arrays, copying, record parameters, and the
// errors for what does not exist.
#include "engine/codes/builtins.h"
#include "engine/state/records.h"
#include "support/statement_builder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarn::test {
namespace {

using namespace statement_builder;

// Follows the opcode byte in both store statements below. kOpAssignField is shared between
// declaring and storing: declarations put 0 at this position, stores put kStore, so this byte
// alone tells the two apart.
constexpr uint8_t kStore = 63;

// ---- record statements and tokens ----
Bytes DeclareRecord(uint16_t number, const Bytes& fields) {
    // The field list has no count; kEnd closes it, so each field description must be complete or
    // the reader takes the following bytes for more fields. The 1 before the record number marks a
    // single record, where DeclareRecordArray has 3.
    return Cat({{kOpAssignField, 0, 0, 1}, U16(number), fields, {kEnd}});
}
Bytes DeclareRecordArray(uint16_t arrayNo, std::initializer_list<double> uppers, const Bytes& fields) {
    // The bounds come before the array number here, unlike in a store, where the number comes
    // first. Each upper bound is inclusive and counting starts at 0, so {2} declares the three
    // elements 0, 1 and 2.
    return Cat({{kOpAssignField, 0, 0, 3}, Dims(uppers), U16(arrayNo), fields, {kEnd}});
}
// The length is a full expression with its own end, not a plain number, so it is evaluated when
// the declaration runs.
Bytes Fixed(double n) { return Cat({{kFixedString}, E(Num(n))}); }
// Describes a field whose items live outside the record, in the global array named last. The
// leading 0 stands where a scalar field would have its kind and so announces the bounds. The
// element kind is the same byte that stores and reads of the field must repeat: 16 for the Integer
// arrays used here.
Bytes ArrayField(std::initializer_list<double> uppers, uint8_t elementKind, uint16_t arrayNo) {
    return Cat({{0}, Dims(uppers), {elementKind}, U16(arrayNo)});
}
// Same layout as ArrayField with kind 21, plus the text length as an expression at the end.
// FixedArrayField({2}, 3, 4) gives items 0 to 2 of four characters each, kept in global array 3.
Bytes FixedArrayField(std::initializer_list<double> uppers, uint16_t arrayNo, double length) {
    return Cat({ArrayField(uppers, 21, arrayNo), E(Num(length))});
}

// The order is record, kind, field number, item subscripts, value. Subscripts are passed for array
// fields only; for a scalar field the empty default adds no bytes, so the value follows the field
// number directly. The kind is the caller's choice and need not match the declaration, which the
// error tests rely on.
Bytes StoreField(uint16_t record, uint8_t kind, uint16_t field, const Bytes& value, const Bytes& subs = {}) {
    return Cat({{kOpAssignField, kStore}, U16(record), {kind}, U16(field), subs, E(value)});
}
// Two independent sets of subscripts: element picks the record within the array, subs picks the
// item within an array field of that record. The kind and field number stand between them.
Bytes StoreElementField(uint16_t arrayNo, const Bytes& element, uint8_t kind, uint16_t field, const Bytes& value,
                        const Bytes& subs = {}) {
    return Cat({{kOpAssignElementField, kStore}, U16(arrayNo), element, {kind}, U16(field), subs, E(value)});
}
// Only a source operand for the copy statements, not a token for expressions. The first byte tells
// a record variable (37) from a record-array element (38), so either form can follow either kind
// of destination.
Bytes FromRecord(uint16_t r) { return Cat({{37}, U16(r)}); }
Bytes FromElement(uint16_t arrayNo, const Bytes& element) { return Cat({{38}, U16(arrayNo), element}); }
Bytes CopyRecordStmt(uint16_t destination, const Bytes& source) { return Cat({{kOpCopyRecord}, U16(destination), source}); }
Bytes CopyElementStmt(uint16_t arrayNo, const Bytes& element, const Bytes& source) {
    return Cat({{kOpCopyRecordElement}, U16(arrayNo), element, source});
}

// The 1 is the marker that field operands follow. With another value there the token reads none of
// them, as FieldWithoutItsMarkerPushesNothing shows with 2. ElemField has no such marker: its kind
// comes right after the element's subscripts.
Bytes Field(uint16_t record, uint8_t type, uint16_t field, const Bytes& subs = {}) {
    return Cat({{kTokField}, U16(record), {1, type}, U16(field), subs});
}
Bytes ElemField(uint16_t arrayNo, const Bytes& element, uint8_t type, uint16_t field, const Bytes& subs = {}) {
    return Cat({{kTokElemField}, U16(arrayNo), element, {type}, U16(field), subs});
}
// The size token is a prefix to the ordinary field token, which is cut off after the record
// number: no marker, kind or field number follows. ElemSize does the same and stops after the
// element's subscripts.
Bytes RecSize(uint16_t record) { return Cat({{kTokRecSize, kTokField}, U16(record)}); }
Bytes ElemSize(uint16_t arrayNo, const Bytes& element) { return Cat({{kTokRecSize, kTokElemField}, U16(arrayNo), element}); }
Bytes RecAddr(uint16_t record) { return Cat({{kTokRecAddr}, U16(record)}); }
Bytes ElemAddr(uint16_t arrayNo, const Bytes& element) { return Cat({{kTokElemAddr}, U16(arrayNo), element}); }

// Declares Double variables 0 to count - 1. The tests assign what they read to these and then
// check them through Outcome::Double, so count must exceed the highest number a test assigns to.
Bytes Doubles(int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out = Cat({out, DimScalar(kDouble, uint16_t(i))});
    return out;
}

// The reference points into the runtime held by the outcome and is valid only while that outcome
// lives. Record-array elements share this numbering with record variables: variables take 0 to 50,
// so the elements of the first declared array start at 51. A number past the end throws from at().
const std::vector<uint8_t>& Data(const Outcome& o, size_t record) { return o.rt->records->records.at(record).data; }

// Name T explicitly, because it sets how many bytes are written: a plain 2 would write four where
// an Integer field is not meant. Copying with memcpy allows the odd offsets that packed records
// have, such as a Double at offset 1. The vector must already hold offset + sizeof v bytes, since
// it is not grown.
template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T v) {
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// Each value is picked to show one conversion. 300 keeps its low byte, 300 - 256 = 44; 70000
// becomes 70000 - 65536 = 4464 as a Short; -1 becomes 65535 as a Word; 2.9 and -2.9 lose their
// fraction towards zero, giving 2 and -2. Text variable 0 is read before field 2 is stored again,
// so it sees "abc" while the final bytes hold "x  ".
TEST(Records, FieldsAreStoredLittleEndianWithoutGapsAndNarrowed) {
    // Byte, Double, FixedString 3, Integer, Short, Word, Single, Long: 28 bytes.
    Bytes fields = Cat({{kByte, kDouble}, Fixed(3), {kInteger, kShort, kWord, kSingle, kLong}});
    auto o = RunMain(Cat({
        Doubles(10), DimScalar(kString, 0), DimScalar(kString, 1), DeclareRecord(0, fields),
        StoreField(0, kByte, 0, Num(300)), StoreField(0, kDouble, 1, Num(2.5)),
        StoreField(0, kFixedString, 2, Str("abcdef")), StoreField(0, kInteger, 3, Num(2.9)),
        StoreField(0, kShort, 4, Num(70000)), StoreField(0, kWord, 5, Num(-1)), StoreField(0, kSingle, 6, Num(0.1)),
        StoreField(0, kLong, 7, Num(-2.9)),
        Assign(kDouble, 0, Field(0, kByte, 0)), Assign(kDouble, 1, Field(0, kDouble, 1)),
        Assign(kString, 0, Field(0, kFixedString, 2)), Assign(kDouble, 3, Field(0, kInteger, 3)),
        Assign(kDouble, 4, Field(0, kShort, 4)), Assign(kDouble, 5, Field(0, kWord, 5)),
        Assign(kDouble, 6, Field(0, kSingle, 6)), Assign(kDouble, 7, Field(0, kLong, 7)),
        Assign(kDouble, 8, RecSize(0)),
        // A short text is padded with blanks to the field's size.
        StoreField(0, kFixedString, 2, Str("x")), Assign(kString, 1, Field(0, kFixedString, 2)),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;

    // Offsets are running sums of the field sizes: Byte at 0, Double at 1, text at 9, Integer at
    // 12, Short at 16, Word at 18, Single at 20, Long at 24, end at 28. Comparing the whole vector
    // also checks the record's size and that no store spilled into a neighbour.
    std::vector<uint8_t> expected(28);
    Put<uint8_t>(expected, 0, 44);
    Put<double>(expected, 1, 2.5);
    std::memcpy(expected.data() + 9, "x  ", 3);
    Put<int32_t>(expected, 12, 2);
    Put<int16_t>(expected, 16, 4464);
    Put<uint16_t>(expected, 18, 65535);
    Put<float>(expected, 20, 0.1f);
    Put<int32_t>(expected, 24, -2);
    EXPECT_EQ(Data(*o, 0), expected);

    EXPECT_EQ(o->Double(0), 44);
    EXPECT_EQ(o->Double(1), 2.5);
    EXPECT_EQ(o->Text(0), "abc");
    EXPECT_EQ(o->Double(3), 2);
    EXPECT_EQ(o->Double(4), 4464);
    EXPECT_EQ(o->Double(5), 65535);
    // The value went through a 4-byte float, so it comes back as the float nearest to 0.1 and not
    // as the double 0.1. An exact comparison therefore needs the same detour.
    EXPECT_EQ(o->Double(6), double(0.1f));
    EXPECT_EQ(o->Double(7), -2);
    EXPECT_EQ(o->Double(8), 28);
    EXPECT_EQ(o->Text(1), "x  ");
}

// A copy moves as many bytes as the smaller record has, without regard to field boundaries or
// kinds, and resizes neither side. Both directions are tried: a short source over a longer
// destination, and a long source over a shorter one.
TEST(Records, CopyingCopiesTheBytesBothRecordsHold) {
    // Record 0: Byte, Double, FixedString 3 (12 bytes); record 1: two Doubles (16).
    auto o = RunMain(Cat({
        DeclareRecord(0, Cat({{kByte, kDouble}, Fixed(3)})), DeclareRecord(1, {kDouble, kDouble}),
        DeclareRecord(2, {kDouble, kDouble}), DeclareRecord(3, Cat({{kByte, kDouble}, Fixed(3)})),
        StoreField(0, kByte, 0, Num(7)), StoreField(0, kDouble, 1, Num(-1.5)), StoreField(0, kFixedString, 2, Str("xyz")),
        StoreField(1, kDouble, 0, Num(4)), StoreField(1, kDouble, 1, Num(8)),
        StoreField(2, kDouble, 0, Num(16)), StoreField(2, kDouble, 1, Num(32)),
        CopyRecordStmt(1, FromRecord(0)),  // 12 over 16: the last 4 bytes stay
        CopyRecordStmt(3, FromRecord(2)),  // 16 over 12: only 12 bytes are written
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    // Built in two steps like the record itself: first the two Doubles stored before the copy,
    // then record 0's 12 bytes over them.
    std::vector<uint8_t> one(16);
    Put<double>(one, 0, 4);
    Put<double>(one, 8, 8);
    std::memcpy(one.data(), Data(*o, 0).data(), 12);  // bytes 12..15 keep the second double's upper half
    EXPECT_EQ(Data(*o, 1), one);
    // Record 3 ends up with record 2's first Double and the lower four bytes of its second. The
    // comparison would also fail if the copy had grown record 3 to 16 bytes.
    std::vector<uint8_t> three(Data(*o, 2).begin(), Data(*o, 2).begin() + 12);
    EXPECT_EQ(Data(*o, 3), three);
}

// Record array 0 of three elements: an Integer and an Integer array field of
// 10 elements kept in global array 5.
Bytes ArrayOfRecords() {
    // Each element takes 8 bytes: the Integer at offset 0 and a 4-byte handle for the array field
    // at offset 4. When this is the first record array a program declares, its elements are
    // records 51, 52 and 53; several tests use those numbers.
    return DeclareRecordArray(0, {2}, Cat({{kInteger}, ArrayField({9}, 16, 5)}));
}

// Items 0 and 9 are the two ends of a run, so a wrong run length or offset would make a store land
// in a neighbouring run. Element 1 gets both ends (2 and 4), between element 0's first item (1)
// and element 2's last (3).
TEST(Records, EachRecordArrayElementHasItsOwnRunOfAnArrayField) {
    auto o = RunMain(Cat({
        Doubles(10), ArrayOfRecords(),
        StoreElementField(0, Subs({Num(0)}), 16, 1, Num(1), Subs({Num(0)})),
        StoreElementField(0, Subs({Num(1)}), 16, 1, Num(2), Subs({Num(0)})),
        StoreElementField(0, Subs({Num(2)}), 16, 1, Num(3), Subs({Num(9)})),
        StoreElementField(0, Subs({Num(1)}), 16, 1, Num(4), Subs({Num(9)})),
        StoreElementField(0, Subs({Num(1)}), kInteger, 0, Num(100)),
        Assign(kDouble, 0, ElemField(0, Subs({Num(0)}), 16, 1, Subs({Num(0)}))),
        Assign(kDouble, 1, ElemField(0, Subs({Num(1)}), 16, 1, Subs({Num(0)}))),
        Assign(kDouble, 2, ElemField(0, Subs({Num(2)}), 16, 1, Subs({Num(9)}))),
        Assign(kDouble, 3, ElemField(0, Subs({Num(1)}), 16, 1, Subs({Num(9)}))),
        Assign(kDouble, 4, ElemField(0, Subs({Num(0)}), kInteger, 0)),
        Assign(kDouble, 5, ElemField(0, Subs({Num(1)}), kInteger, 0)),
        Assign(kDouble, 6, ElemSize(0, Subs({Num(2)}))),
        // Subscripts of record-array tokens are rounded: 1.5 is element 2.
        Assign(kDouble, 7, ElemField(0, Subs({Num(1.5)}), 16, 1, Subs({Num(9)}))),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 1);
    EXPECT_EQ(o->Double(1), 2);
    EXPECT_EQ(o->Double(2), 3);
    EXPECT_EQ(o->Double(3), 4);
    // Only element 1's Integer was stored. Element 0's still reads 0, so the new records start out
    // zeroed and the store did not reach the wrong element.
    EXPECT_EQ(o->Double(4), 0);
    EXPECT_EQ(o->Double(5), 100);
    // The size counts the Integer and the 4-byte handle; the ten items of the array field lie
    // elsewhere and are not included.
    EXPECT_EQ(o->Double(6), 8);
    EXPECT_EQ(o->Double(7), 3);

    // The runs lie 40 bytes apart in the Integer array store, starting at
    // the Base that every element's field bytes hold.
    const ArrayDescriptor& d = o->rt->arrays.typed[kInteger][5];
    // Record 51 is element 0 of the record array, and its handle follows the 4-byte Integer. It
    // holds the same base as the others, so the handle alone does not say which run belongs to an
    // element.
    int32_t handle;
    std::memcpy(&handle, Data(*o, 51).data() + 4, 4);
    EXPECT_EQ(handle, d.base);
    const auto& ints = o->rt->arrays.numbers.integers;
    // The base counts bytes, while the store is indexed by whole Integers, hence the division by
    // 4. Item j of element k then sits at first + 10 * k + j: element 2, item 9 is first + 29, and
    // element 1, item 9 is first + 19.
    size_t first = size_t(d.base / 4);
    EXPECT_EQ(ints.at(first + 0), 1);
    EXPECT_EQ(ints.at(first + 10), 2);
    EXPECT_EQ(ints.at(first + 29), 3);
    EXPECT_EQ(ints.at(first + 19), 4);
}

// A program gets the real memory address of the record's bytes, as a Double. The expected side
// goes through the same conversion to double, so both round alike. Record 53 is element 2 of the
// record array.
TEST(Records, RecordAddressesAreTheAddressesOfTheirBytes) {
    auto o = RunMain(Cat({
        Doubles(3), DeclareRecord(4, {kDouble}), ArrayOfRecords(),
        Assign(kDouble, 0, RecAddr(4)), Assign(kDouble, 1, ElemAddr(0, Subs({Num(2)}))),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), double(reinterpret_cast<uintptr_t>(Data(*o, 4).data())));
    EXPECT_EQ(o->Double(1), double(reinterpret_cast<uintptr_t>(Data(*o, 53).data())));
}

TEST(Records, CopyingAnElementTakesItsArrayLocationsAndRunLengths) {
    // Record array 1 has an array field of its own (array 6). Element 1 of it
    // takes element 2 of record array 0: its bytes, array number 5 and run
    // length 40; it then reads element 2's run of array 5, not run 1.
    auto o = RunMain(Cat({
        Doubles(4), ArrayOfRecords(), DeclareRecordArray(1, {1}, Cat({{kInteger}, ArrayField({3}, 16, 6)})),
        StoreElementField(0, Subs({Num(0)}), 16, 1, Num(11), Subs({Num(3)})),
        StoreElementField(0, Subs({Num(1)}), 16, 1, Num(22), Subs({Num(3)})),
        StoreElementField(0, Subs({Num(2)}), 16, 1, Num(33), Subs({Num(3)})),
        StoreElementField(0, Subs({Num(2)}), kInteger, 0, Num(7)),
        CopyElementStmt(1, Subs({Num(1)}), FromElement(0, Subs({Num(2)}))),
        Assign(kDouble, 0, ElemField(1, Subs({Num(1)}), kInteger, 0)),
        Assign(kDouble, 1, ElemField(1, Subs({Num(1)}), 16, 1, Subs({Num(3)}))),
        Assign(kDouble, 2, ElemField(1, Subs({Num(0)}), 16, 1, Subs({Num(3)}))),
        Assign(kDouble, 3, ElemField(0, Subs({Num(0)}), 16, 1, Subs({Num(3)}))),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 7);
    // Reading 22 here would mean the run was chosen by the destination's position, since element 1
    // of array 0 holds 22. The expected 33 shows that the run of the source element travels with
    // the copy.
    EXPECT_EQ(o->Double(1), 33);
    EXPECT_EQ(o->Double(2), 0);  // element 0 was not copied over: it still reads array 6
    EXPECT_EQ(o->Double(3), 11);
    // Record-array elements are found by adding the element number to the array's base in the
    // common record list. Array numbers and run lengths are kept per record and indexed by field
    // number, so entry 1 is the array field. The run length is in bytes: ten Integers of 4 bytes
    // make 40, where array 6's own run of four would be 16.
    const Record& copied = o->rt->records->records.at(o->rt->records->arrays[1]->base + 1);
    EXPECT_EQ(copied.fields->arrays[1], 5);
    EXPECT_EQ(copied.fields->runs[1], 40);
}

TEST(Records, ArrayFieldsCopiedFromARecordVariableReferToItsElements) {
    // Record variable 4 has the shape of record array 0's records, with an
    // array of its own (array 6, one run). Element 3 of the field holds 40
    // in the variable and 10, 20, 30 in the elements 0, 1, 2; the Integer
    // field holds 2 in the variable and 7 in element 2. Record array 1, of
    // the same shape with array 7, has five elements, more than array 0.
    const Bytes fixture = Cat({
        Doubles(1), ArrayOfRecords(), DeclareRecord(4, Cat({{kInteger}, ArrayField({9}, 16, 6)})),
        DeclareRecordArray(1, {4}, Cat({{kInteger}, ArrayField({9}, 16, 7)})),
        StoreField(4, 16, 1, Num(40), Subs({Num(3)})), StoreField(4, kInteger, 0, Num(2)),
        StoreElementField(0, Subs({Num(0)}), 16, 1, Num(10), Subs({Num(3)})),
        StoreElementField(0, Subs({Num(1)}), 16, 1, Num(20), Subs({Num(3)})),
        StoreElementField(0, Subs({Num(2)}), 16, 1, Num(30), Subs({Num(3)})),
        StoreElementField(0, Subs({Num(2)}), kInteger, 0, Num(7)),
    });
    // These helpers fix the field and its item 3, the item that the fixture fills, so that a case
    // names only the record element: element(2) reads record array 0, other(4) reads record array
    // 1.
    auto element = [](double k) { return ElemField(0, Subs({Num(k)}), 16, 1, Subs({Num(3)})); };
    auto other = [](double k) { return ElemField(1, Subs({Num(k)}), 16, 1, Subs({Num(3)})); };
    auto storeElement = [](double k, double v) { return StoreElementField(0, Subs({Num(k)}), 16, 1, Num(v), Subs({Num(3)})); };
    const Bytes variable = Field(4, 16, 1, Subs({Num(3)}));
    // The copies under test, named source first. Scalar fields are copied as values, but an array
    // field is copied as a reference: afterwards both records reach the same items, and a store
    // through one is seen through the other.
    const Bytes variableIntoTwo = CopyElementStmt(0, Subs({Num(2)}), FromRecord(4));
    const Bytes twoIntoVariable = CopyRecordStmt(4, FromElement(0, Subs({Num(2)})));
    const Bytes twoIntoOne = CopyElementStmt(0, Subs({Num(1)}), FromElement(0, Subs({Num(2)})));
    const Bytes twoIntoOtherFour = CopyElementStmt(1, Subs({Num(4)}), FromElement(0, Subs({Num(2)})));
    // The steps run after the fixture, then the result of read is assigned to Double 0 and
    // compared with expected. A case holds only statements that differ from the shared setup.
    struct Case {
        const char* name;
        Bytes steps;
        Bytes read;
        double expected;
    } cases[] = {
        {"variable into an element: the element reads the variable's elements", variableIntoTwo, element(2), 40},
        {"a store through that element lands in the variable",
         Cat({variableIntoTwo, StoreElementField(0, Subs({Num(2)}), 16, 1, Num(77), Subs({Num(3)}))}),
         Field(4, 16, 1, Subs({Num(3)})), 77},
        {"a store into the variable is read through the element",
         Cat({variableIntoTwo, StoreField(4, 16, 1, Num(5), Subs({Num(3)}))}), element(2), 5},
        {"the element before it keeps its own run", variableIntoTwo, element(1), 20},
        {"that element copied on into another passes the variable's elements on",
         Cat({variableIntoTwo, CopyElementStmt(0, Subs({Num(1)}), FromElement(0, Subs({Num(2)})))}), element(1), 40},
        {"element into the variable: the variable reads that element's elements", twoIntoVariable, variable, 30},
        {"a store through the variable lands in the element", Cat({twoIntoVariable, StoreField(4, 16, 1, Num(66), Subs({Num(3)}))}),
         element(2), 66},
        {"the element that was copied keeps its own run", Cat({twoIntoVariable, storeElement(2, 31)}), element(2), 31},
        {"the variable's own elements are no longer read",
         Cat({twoIntoVariable, StoreField(4, 16, 1, Num(66), Subs({Num(3)}))}), element(0), 10},
        {"and the variable back into another element passes them on",
         Cat({twoIntoVariable, CopyElementStmt(0, Subs({Num(1)}), FromRecord(4))}), element(1), 30},
        {"element into the variable: the Integer field is copied as a value", twoIntoVariable,
         Field(4, kInteger, 0), 7},
        {"element into element of the same array: the destination reads the source's elements", twoIntoOne,
         element(1), 30},
        {"a store through that destination lands in the source", Cat({twoIntoOne, storeElement(1, 55)}), element(2),
         55},
        {"the destination's own run is left as it was", Cat({twoIntoOne, storeElement(1, 55)}),
         ElemField(0, Subs({Num(1)}), 16, 1, Subs({Num(4)})), 0},
        {"an element copied onto itself keeps its own run",
         CopyElementStmt(0, Subs({Num(2)}), FromElement(0, Subs({Num(2)}))), element(2), 30},
        {"element into an element of another array, beyond the source array's elements", twoIntoOtherFour, other(4),
         30},
        {"element 0 into an element of another array", CopyElementStmt(1, Subs({Num(3)}), FromElement(0, Subs({Num(0)}))),
         other(3), 10},
        {"a store through the other array's element lands in the source",
         Cat({twoIntoOtherFour, StoreElementField(1, Subs({Num(4)}), 16, 1, Num(88), Subs({Num(3)}))}), element(2), 88},
        {"the other array's element takes the Integer field as a value", twoIntoOtherFour,
         ElemField(1, Subs({Num(4)}), kInteger, 0), 7},
        {"a store into that Integer field leaves the source's",
         Cat({twoIntoOtherFour, StoreElementField(1, Subs({Num(4)}), kInteger, 0, Num(9))}),
         ElemField(0, Subs({Num(2)}), kInteger, 0), 7},
        {"and copied on back into the first array",
         Cat({twoIntoOtherFour, CopyElementStmt(0, Subs({Num(0)}), FromElement(1, Subs({Num(4)})))}), element(0), 30},
        {"the other array's elements not copied over keep their own run", twoIntoOtherFour, other(3), 0},
    };
    // Every case runs in a fresh program with the fixture executed again, because the copies
    // redirect array fields and would otherwise affect later cases. A failing case does not stop
    // the loop; its value is read only if the program ended normally.
    for (const Case& c : cases) {
        auto o = RunMain(Cat({fixture, c.steps, Assign(kDouble, 0, c.read)}));
        EXPECT_EQ(o->exitCode, 0) << c.name << ": " << o->err;
        if (o->exitCode == 0) {
            EXPECT_EQ(o->Double(0), c.expected) << c.name;
        }
    }
}

// The expected subscripts are computed by hand: Len("ab") is 2 and Val("9") is 9, so the first
// read hits element 2, item 9, which holds 29. The second reaches the same item from the length of
// the field text "xy" and from 4 + 5. In the third, comparing equal texts gives -1, which is
// negated to 1 and selects the element whose Integer is 8.
TEST(Records, RecordReadsWithSubscriptsOfAnyKind) {
    // Subscripts that are no streams of numbers only: built-ins on texts, a
    // text field's length, a parameter-free join compared.
    auto len = [](const Bytes& text) { return Cat({Builtin(kFnLen), E(text)}); };
    auto val = [](const char* text) { return Cat({Builtin(kFnVal), E(Str(text))}); };
    auto o = RunMain(Cat({
        Doubles(5), DimScalar(kString, 0), ArrayOfRecords(), DeclareRecord(4, Cat({Fixed(2), {kInteger}})),
        StoreElementField(0, Subs({Num(2)}), 16, 1, Num(29), Subs({Num(9)})),
        StoreElementField(0, Subs({Num(1)}), kInteger, 0, Num(8)), StoreField(4, kFixedString, 0, Str("xy")),
        Assign(kDouble, 0, ElemField(0, Subs({len(Str("ab"))}), 16, 1, Subs({val("9")}))),
        Assign(kDouble, 1, ElemField(0, Subs({len(Field(4, kFixedString, 0))}), 16, 1, Subs({Cat({val("4"), val("5"), Op(kTokAdd)})}))),
        Assign(kDouble, 2, ElemField(0, Subs({Cat({Str("a"), Str("a"), Op(kTokEq), Op(kTokNeg)})}), kInteger, 0)),
        Assign(kDouble, 3, ElemSize(0, Subs({val("1")}))),
        Assign(kString, 0, Cat({Field(4, kFixedString, 0), Str("!"), Op(kTokAdd)})),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 29);
    EXPECT_EQ(o->Double(1), 29);
    EXPECT_EQ(o->Double(2), 8);
    EXPECT_EQ(o->Double(3), 8);
    EXPECT_EQ(o->Text(0), "xy!");
}

// An element's subscript whose evaluation stops reading elsewhere than the
// end the table decoder finds: a function call followed by a block, in
// which an end byte closes the subscript early for the decoder. The field
// (and the stored value) are read from where the evaluation stopped.
TEST(Records, ElementSubscriptsEndingAfterACallsBlock) {
    // The program is written by hand because the helpers above build subscripts from plain token
    // lists and cannot hold statements. Function f returns 1, so each subscript must select
    // element 1, and the empty result set in the block must not change that.
    iw::ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    iw::CodeStream& body = w.BeginProc(f);
    body.Op(kOpSetResult);
    body.LitTyped(kByte, 1);
    body.End();
    body.Op(kOpEndProc);
    iw::CodeStream& m = w.Main();
    m.Bytes(Cat({Doubles(3), ArrayOfRecords(), StoreElementField(0, Subs({Num(1)}), kInteger, 0, Num(42)),
                 StoreElementField(0, Subs({Num(1)}), 16, 1, Num(43), Subs({Num(6)}))}));
    // Runs once for the Integer field and once for the array field. They differ in the target
    // variable (0 or 1), the kind, the field number and the item subscripts, which only the array
    // field has.
    for (uint8_t kind : {uint8_t(kInteger), uint8_t(16)}) {
        m.Bytes(Bytes{kOpAssign, kDouble});
        m.I16(kind == kInteger ? 0 : 1);
        m.U8(kTokElemField);
        m.I16(0);
        m.U8(1);
        m.U8(kTokCallFn);
        m.U8(kDouble);
        m.U8(0);
        m.Addr32(f);
        // From here a block of statements belongs to the call. Reading must go on past kOpEndBlock
        // to the subscript's own end; stopping at the end inside the block would leave kOpEndBlock
        // to be taken for the field kind.
        m.U8(kCallContinuation);
        m.Op(kOpSetResult);  // the block: a result of nothing
        m.End();
        m.Op(kOpEndBlock);
        m.End();  // the subscript's own end
        m.U8(kind);
        m.I16(kind == kInteger ? 0 : 1);
        if (kind != kInteger) m.Bytes(Subs({Num(6)}));
        // Closes the assigned expression. If reading went on from the wrong place after the
        // subscript, this end would no longer line up and the statements that follow would be
        // misread.
        m.End();
    }
    // A store into element f() (then a block) of field 0: 44.
    m.Bytes(Bytes{kOpAssignElementField, kStore});
    m.I16(0);
    m.U8(1);
    m.U8(kTokCallFn);
    m.U8(kDouble);
    m.U8(0);
    m.Addr32(f);
    m.U8(kCallContinuation);
    m.Op(kOpSetResult);
    m.End();
    m.Op(kOpEndBlock);
    m.End();
    m.U8(kInteger);
    m.I16(0);
    // The value comes after the field number, so it too is found only if the store resumes where
    // the subscript's evaluation stopped.
    m.Bytes(E(Num(44)));
    // The stored field is read back with a plain constant subscript, so this check does not depend
    // on the call form working in reads. It must see 44 in place of the 42 stored at the start.
    m.Bytes(Assign(kDouble, 2, ElemField(0, Subs({Num(1)}), kInteger, 0)));
    m.Bytes(Bytes{2, 2, 2, 2, 2});
    auto o = RunWriter(w);
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 42);
    EXPECT_EQ(o->Double(1), 43);
    EXPECT_EQ(o->Double(2), 44);
}

// Statement counterpart of RecordReadsWithSubscriptsOfAnyKind: here computed subscripts stand in
// stores and on both sides of a copy. Len("ab") selects element 2 and Val("9") item 9. The reads
// use constant subscripts, so a wrong result points to a statement.
TEST(Records, RecordStatementsWithSubscriptsOfAnyKind) {
    auto len = [](const char* text) { return Cat({Builtin(kFnLen), E(Str(text))}); };
    auto val = [](const char* text) { return Cat({Builtin(kFnVal), E(Str(text))}); };
    auto o = RunMain(Cat({
        Doubles(5), ArrayOfRecords(), DeclareRecordArray(1, {2}, {kInteger, kDouble}),
        StoreElementField(0, Subs({len("ab")}), kInteger, 0, Num(5)),
        StoreElementField(0, Subs({len("a")}), 16, 1, Num(6), Subs({val("9")})),
        StoreElementField(0, Subs({Num(2)}), 16, 1, Num(7), Subs({len("abc")})),
        // A text stored into an Integer element stores the evaluation's number: 0.
        StoreElementField(0, Subs({Num(2)}), 16, 1, Num(9), Subs({Num(4)})),
        StoreElementField(0, Subs({Num(2)}), 16, 1, Str("8"), Subs({len("abcd")})),
        StoreElementField(1, Subs({val("1")}), kDouble, 1, Num(2.5)),
        CopyElementStmt(1, Subs({len("ab")}), FromElement(1, Subs({val("1")}))),
        Assign(kDouble, 0, ElemField(0, Subs({Num(2)}), kInteger, 0)),
        Assign(kDouble, 1, ElemField(0, Subs({Num(1)}), 16, 1, Subs({Num(9)}))),
        Assign(kDouble, 2, ElemField(0, Subs({Num(2)}), 16, 1, Subs({Num(3)}))),
        Assign(kDouble, 3, ElemField(1, Subs({Num(2)}), kDouble, 1)),
        Assign(kDouble, 4, ElemField(0, Subs({Num(2)}), 16, 1, Subs({Num(4)}))),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 5);
    EXPECT_EQ(o->Double(1), 6);
    EXPECT_EQ(o->Double(2), 7);
    EXPECT_EQ(o->Double(3), 2.5);
    // Item 4 held 9 before the text was stored, so the 0 comes from that store and is not a
    // leftover of the initial state. Nor is "8" converted to a number.
    EXPECT_EQ(o->Double(4), 0);
}

// The kinds tried are 0, 9 (kVariant) and 13, both ends of the accepted range among them. The
// Double must still be 3 after all three stores.
TEST(Records, FieldStoresOfKindsThatStoreNothingOrAreInvalid) {
    // Kinds 0 and 9 to 13 evaluate the value and store nothing; any other
    // kind is an error, raised before the value is evaluated.
    auto o = RunMain(Cat({Doubles(1), DeclareRecord(0, {kDouble}), StoreField(0, kDouble, 0, Num(3)),
                          StoreField(0, kVariant, 0, Num(4)), StoreField(0, 0, 0, Num(5)), StoreField(0, 13, 0, Num(6)),
                          Assign(kDouble, 0, Field(0, kDouble, 0))}));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 3);
    // Long variable 9 is not declared. If the value were evaluated before the kind was checked,
    // the error would be about that variable and the message test below would fail.
    auto bad = RunMain(Cat({Doubles(1), DeclareRecord(0, {kDouble}), StoreField(0, 30, 0, Var(kLong, 9))}));
    EXPECT_EQ(bad->exitCode, 1);
    EXPECT_NE(bad->err.find("Invalid record field kind 30 in a field store"), std::string::npos) << bad->err;
}

// Items are four characters long: "abcdef" is cut to "abcd" and "a" is padded with three blanks.
// The store to item 5 drops out without ending the program, which the final assignment of 1
// confirms. An Integer array field store out of bounds is an error instead, as
// ElementFieldFaultsKeepTheirMessagesAndTheirOrder shows.
TEST(Records, FixedStringArrayFieldsCutAndPadAndIgnoreFailedStores) {
    auto o = RunMain(Cat({
        Doubles(1), DimScalar(kString, 0), DimScalar(kString, 1),
        DeclareRecord(0, Cat({{kByte}, FixedArrayField({2}, 3, 4)})),
        StoreField(0, 21, 1, Str("abcdef"), Subs({Num(1)})),
        StoreField(0, 21, 1, Str("zz"), Subs({Num(5)})),  // outside 0 TO 2: abandoned
        StoreField(0, 21, 1, Str("a"), Subs({Num(2)})),
        Assign(kString, 0, Field(0, 21, 1, Subs({Num(1)}))), Assign(kString, 1, Field(0, 21, 1, Subs({Num(2)}))),
        Assign(kDouble, 0, Num(1)),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Text(0), "abcd");
    EXPECT_EQ(o->Text(1), "a   ");
    EXPECT_EQ(o->Double(0), 1);
}

// The 7 pushed before the token must remain the expression's result. Getting 5 would mean that the
// field was read despite the missing marker.
TEST(Records, FieldWithoutItsMarkerPushesNothing) {
    // FIELD record 0 followed by 2 instead of 1 reads no field operands.
    auto o = RunMain(Cat({Doubles(1), DeclareRecord(0, {kDouble}), StoreField(0, kDouble, 0, Num(5)),
                          Assign(kDouble, 0, Cat({Num(7), {kTokField}, U16(0), {2}}))}));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 7);
}

// A procedure that receives a record by reference in slot 0: it stores into
// field 1 and reads field 1, the size and the address through the parameter.
TEST(Records, RecordParametersStoreAndReadThroughTheReference) {
    iw::ImageWriter w;
    iw::ProcId proc = w.DeclareProc();
    iw::CodeStream& p = w.BeginProc(proc);
    // Through a parameter the field operands carry neither a record number nor the marker that
    // Field writes: the slot supplies the record, and the kind comes straight after the field
    // token. Slot 0 is the whole record variable, slot 1 the record-array element.
    p.Bytes(Cat({
        {kOpAssignParam, kRecordKind, 0, kOpAssignField, kStore, kDouble}, U16(1), E(Num(9.5)),
        Assign(kDouble, 0, {kTokParam, kRecordKind, 0, kTokRecSize}),
        Assign(kDouble, 1, Cat({{kTokParam, kRecordKind, 0, kTokField, kDouble}, U16(1)})),
        Assign(kDouble, 2, {kTokParam, kRecordKind, 0, kTokRecAddr, 0}),
        // An array field through a parameter naming a record-array element
        // reads that element's run.
        Assign(kDouble, 3, Cat({{kTokParam, kRecordKind, 1, kTokField, 16}, U16(1), Subs({Num(9)})})),
        {kOpEndProc},
    }));
    iw::CodeStream& m = w.Main();
    // Item 9 gets different values in elements 1 and 0, so that the read through slot 1 tells them
    // apart: 42 is the named element's run, 41 would be the first run of the array.
    m.Bytes(Cat({Doubles(4), DeclareRecord(0, {kByte, kDouble}), ArrayOfRecords(),
                 StoreElementField(0, Subs({Num(1)}), 16, 1, Num(42), Subs({Num(9)})),
                 StoreElementField(0, Subs({Num(0)}), 16, 1, Num(41), Subs({Num(9)})),
                 {kOpKeyword, kSubCall, 2}}));
    m.Addr32(proc);
    // Argument 0: record 0; argument 1: element 1 of record array 0.
    m.Bytes(Cat({{kRecordKind}, U16(0), {0}, {kRecordKind}, U16(0), {kRecordKind}, Subs({Num(1)}), {2, 2, 2, 2, 2}}));
    auto o = RunWriter(w);
    ASSERT_EQ(o->exitCode, 0) << o->err;
    // Field 1 starts right after the one-byte field 0, at offset 1, so the Double is copied out
    // instead of being read through a pointer. Finding 9.5 in the caller's record shows that the
    // procedure did not work on a copy.
    double stored;
    std::memcpy(&stored, Data(*o, 0).data() + 1, 8);
    EXPECT_EQ(stored, 9.5);
    // One byte for field 0 and eight for field 1, without padding.
    EXPECT_EQ(o->Double(0), 9);
    EXPECT_EQ(o->Double(1), 9.5);
    EXPECT_EQ(o->Double(2), double(reinterpret_cast<uintptr_t>(Data(*o, 0).data())));
    EXPECT_EQ(o->Double(3), 42);
}

// A row for the two error tests. The program is complete in itself, and message need only be a
// part of the error output, so a row can leave out text that it does not care about.
struct Failing {
    const char* name;
    Bytes program;
    const char* message;
};

TEST(Records, WhatDoesNotExistIsAClearError) {
    Bytes twoFields = DeclareRecord(0, {kInteger, kInteger});
    // Two rows access a field that exists, but as a wider kind than declared: a Double read needs
    // 8 bytes of a 4-byte record, and a Short store needs 2 of a 1-byte record. The check thus
    // goes by the kind in the access. Record variable numbers end at 50, so declaring 51 fails.
    const Failing cases[] = {
        {"undeclared record", Cat({Doubles(1), Assign(kDouble, 0, Field(7, kInteger, 0))}), "Record 7 does not exist"},
        {"field beyond the record", Cat({Doubles(1), twoFields, Assign(kDouble, 0, Field(0, kInteger, 5))}),
         "Field 5 of record 0 does not exist"},
        {"read past the record's bytes", Cat({Doubles(1), DeclareRecord(0, {kLong}), Assign(kDouble, 0, Field(0, kDouble, 0))}),
         "lie outside the record's 4 bytes"},
        {"store past the record's bytes", Cat({DeclareRecord(0, {kByte}), StoreField(0, kShort, 0, Num(1))}),
         "lie outside the record's 1 bytes"},
        {"array field subscript", Cat({Doubles(1), ArrayOfRecords(), Assign(kDouble, 0, ElemField(0, Subs({Num(1)}), 16, 1, Subs({Num(10)})))}),
         "Subscript 10 is outside 0 TO 9"},
        {"record array element", Cat({Doubles(1), ArrayOfRecords(), Assign(kDouble, 0, ElemField(0, Subs({Num(3)}), kInteger, 0))}),
         "Subscript 3 is outside 0 TO 2"},
        {"undeclared record array", Cat({Doubles(1), Assign(kDouble, 0, ElemSize(4, Subs({Num(0)})))}),
         "Record array 4 is not declared"},
        {"record variable number", DeclareRecord(51, {kByte}), "beyond the record variables"},
        {"field kind", DeclareRecord(0, {kVariant}), "Invalid record field kind 9"},
        {"array field element kind", DeclareRecord(0, ArrayField({2}, 13, 1)), "Invalid element kind 13"},
        {"copy from nothing", Cat({twoFields, CopyRecordStmt(0, FromRecord(40))}), "Record 40 does not exist"},
    };
    // Each program must end with exit code 1 and report the expected text. The case name is
    // printed because the same two checks serve all rows.
    for (const Failing& c : cases) {
        auto o = RunMain(c.program);
        EXPECT_EQ(o->exitCode, 1) << c.name;
        EXPECT_NE(o->err.find(c.message), std::string::npos) << c.name << ": " << o->err;
    }
}

// Where a program has two faults, the message shows which check came first. Undeclared variables
// are put into subscripts as bait: they must not be reported when the record array or its element
// is already wrong.
TEST(Records, ElementFieldFaultsKeepTheirMessagesAndTheirOrder) {
    // Record array 0 of elements 0..2: a Double and an Integer.
    Bytes three = DeclareRecordArray(0, {2}, {kDouble, kInteger});
    // The elements are 12 bytes long, Double at offset 0 and Integer at 8, and are records 51 to
    // 53. Long 0 and Double 1 hold computed subscripts; Double 0 takes the results.
    Bytes fill = Cat({three, Doubles(2), DimScalar(kLong, 0)});
    // The numbers separate the two ways of converting a subscript. A store with 3.9 reports 3,
    // where rounding would report 4; a read with 2.5001 reports 3, where truncating would find the
    // valid element 2. Reading field 1 as a Double needs bytes 8 to 15 of a 12-byte element.
    // Storing 1e10 into an Integer fails because it exceeds 32 bits, unlike 300 into a Byte, which
    // wraps.
    const Failing cases[] = {
        // Statements truncate the subscript sum; expression tokens round it.
        {"store, subscript truncated past the end", Cat({fill, StoreElementField(0, Subs({Num(3.9)}), kDouble, 0, Num(1))}),
         "Subscript 3 is outside 0 TO 2 in dimension 1 of array 0"},
        {"store, negative variable subscript",
         Cat({fill, Assign(kLong, 0, Num(-1)), StoreElementField(0, Subs({Var(kLong, 0)}), kInteger, 1, Num(1))}),
         "Subscript -1 is outside 0 TO 2 in dimension 1 of array 0"},
        {"read, variable subscript rounded past the end",
         Cat({fill, Assign(kDouble, 1, Num(2.5001)), Assign(kDouble, 0, ElemField(0, Subs({Var(kDouble, 1)}), kDouble, 0))}),
         "Subscript 3 is outside 0 TO 2 in dimension 1 of array 0"},
        {"read, subscript expression past the end",
         Cat({fill, Assign(kDouble, 0, ElemField(0, Subs({Cat({Num(2), Num(1), Op(kTokAdd)})}), kInteger, 1))}),
         "Subscript 3 is outside 0 TO 2 in dimension 1 of array 0"},
        {"read, two subscripts of a one-dimensional array",
         Cat({fill, Assign(kDouble, 0, ElemField(0, Subs({Num(1), Num(2)}), kInteger, 1))}),
         "Element 3 is outside array 0 of 3 elements"},
        // The array is checked before its subscripts run: an undeclared
        // variable in them is not what is reported.
        {"store into an undeclared record array",
         Cat({Doubles(1), StoreElementField(4, Subs({Var(kLong, 9)}), kDouble, 0, Num(1))}), "Record array 4 is not declared"},
        {"read of an undeclared record array, variable subscript",
         Cat({Doubles(1), Assign(kDouble, 0, ElemField(4, Subs({Var(kLong, 9)}), kDouble, 0))}),
         "Record array 4 is not declared"},
        {"read of an undeclared record array, subscript expression",
         Cat({Doubles(1), Assign(kDouble, 0, ElemField(4, Subs({Cat({Var(kLong, 9), Num(1), Op(kTokAdd)})}), kDouble, 0))}),
         "Record array 4 is not declared"},
        {"store to a field beyond the element", Cat({fill, StoreElementField(0, Subs({Num(1)}), kLong, 2, Num(1))}),
         "Field 2 of record 52 does not exist"},
        {"read past the element's bytes", Cat({fill, Assign(kDouble, 0, ElemField(0, Subs({Num(0)}), kDouble, 1))}),
         "Field 1 of record 51: 8 bytes at offset 8 lie outside the record's 12 bytes"},
        {"copy into an element past the end", Cat({fill, CopyElementStmt(0, Subs({Num(3)}), FromElement(0, Subs({Num(0)})))}),
         "Subscript 3 is outside 0 TO 2 in dimension 1 of array 0"},
        {"copy from an element past the end", Cat({fill, CopyElementStmt(0, Subs({Num(0)}), FromElement(0, Subs({Num(-1)})))}),
         "Subscript -1 is outside 0 TO 2 in dimension 1 of array 0"},
        // Array fields: the record's element is located before the field's
        // subscripts run.
        {"array field of an element past the end, undeclared variable in the field's subscripts",
         Cat({Doubles(1), ArrayOfRecords(), Assign(kDouble, 0, ElemField(0, Subs({Num(3)}), 16, 1, Subs({Var(kLong, 9)})))}),
         "Subscript 3 is outside 0 TO 2 in dimension 1 of array 0"},
        {"store past an array field's bounds",
         Cat({ArrayOfRecords(), StoreElementField(0, Subs({Num(1)}), 16, 1, Num(1), Subs({Num(10)}))}),
         "Subscript 10 is outside 0 TO 9 in dimension 1 in array field 1 of record 52 (array 5)"},
        {"store narrowed out of range", Cat({fill, StoreElementField(0, Subs({Num(0)}), kInteger, 1, Num(1e10))}),
         "Invalid floating point operation"},
    };
    // The messages are compared as far as the dimension, array and record numbers, so changing
    // their wording or the order of the checks breaks this test.
    for (const Failing& c : cases) {
        auto o = RunMain(c.program);
        EXPECT_EQ(o->exitCode, 1) << c.name;
        EXPECT_NE(o->err.find(c.message), std::string::npos) << c.name << ": " << o->err;
    }
}

} // namespace
} // namespace tarn::test
