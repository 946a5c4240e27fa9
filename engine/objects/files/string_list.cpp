/*
 * Holds strings in insertion order or, in sorted mode, in an order that ignores case. CompareItems
 * is the single ordering behind sorting, binary search and linear search, so all of them agree on
 * which items are equal. Text from strings, files and streams passes through SetText, which cuts
 * it into lines for Add, where sorting and the duplicate setting take effect. The binary searches
 * need sorted items, so setting the flag sorts at once, and inserting or replacing by index is
 * refused while it is set.
 */
#include "engine/objects/files/string_list.h"

#include "engine/errors.h"
#include "engine/objects/files/byte_streams.h"
#include "engine/runtime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tarn {

// "ABC" and "abc" compare equal, and a text that is a prefix of another comes first: "Ab" before
// "abc".
int CompareItems(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast to uint8_t is needed because tolower is undefined for negative values other
        // than EOF, which a signed char could pass.
        int x = std::tolower(uint8_t(a[i])), y = std::tolower(uint8_t(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {

bool Less(const std::string& a, const std::string& b) { return CompareItems(a, b) < 0; }

} // namespace

// Also serves as the range check: Apply calls it and drops the result before changing items_
// directly.
const std::string& StringList::At(int64_t i) const {
    if (i < 0 || size_t(i) >= items_.size()) ThrowListIndex(i);
    return items_[size_t(i)];
}

void StringList::CheckUnsorted() const {
    if (sorted_) ThrowError(ErrorKind::List, "Operation not allowed on sorted list");
}

// The stable sort keeps items that differ only in case in their previous relative order.
void StringList::Sort() { std::stable_sort(items_.begin(), items_.end(), Less); }

void StringList::Add(const std::string& text) {
    // The duplicate setting is consulted only in sorted mode; an unsorted list accepts repeats.
    if (!sorted_) {
        items_.push_back(text);
        return;
    }
    // Finds the first item not less than text, which is where an equal item would be and where a
    // new one belongs: "b" goes to index 1 of "a", "c".
    auto at = std::lower_bound(items_.begin(), items_.end(), text, Less);
    if (at != items_.end() && CompareItems(*at, text) == 0) {
        if (duplicates_ == kIgnore) return;
        if (duplicates_ == kError) ThrowError(ErrorKind::List, "String list does not allow duplicates");
    }
    items_.insert(at, text);
}

// CR LF, a lone CR and a lone LF each end one line: "a\r\n\nb" gives "a", "" and "b". A line end
// at the very end adds no empty item.
void StringList::SetText(const std::string& text) {
    items_.clear();
    size_t i = 0, n = text.size();
    while (i < n) {
        size_t start = i;
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
        Add(text.substr(start, i - start));
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
    }
}

std::string StringList::Text() const {
    std::string text;
    for (const std::string& item : items_) {
        text += item;
        text += "\r\n";
    }
    return text;
}

// Both searches ignore case and answer the first equal item, or -1.
int32_t StringList::IndexOf(const std::string& text) const {
    if (sorted_) {
        auto at = std::lower_bound(items_.begin(), items_.end(), text, Less);
        return at != items_.end() && CompareItems(*at, text) == 0 ? int32_t(at - items_.begin()) : -1;
    }
    for (size_t i = 0; i < items_.size(); ++i)
        if (CompareItems(items_[i], text) == 0) return int32_t(i);
    return -1;
}

int32_t StringList::Split(std::string text, const std::string& separator) {
    // An empty separator would be found at 0 forever without removing anything, so the loop would
    // not end.
    if (separator.empty()) return 0;
    int32_t pieces = 0;
    size_t at;
    while ((at = text.find(separator)) != std::string::npos) {
        Add(text.substr(0, at));
        text.erase(0, at + separator.size());
        ++pieces;
    }
    // An empty remainder is not added: "a,,b," split at "," gives "a", "" and "b", answer 3.
    // Pieces count even when Add ignores them as duplicates.
    if (!text.empty()) {
        Add(text);
        ++pieces;
    }
    return pieces;
}

std::string StringList::Join(int32_t first, int32_t last, const std::string& separator) const {
    // A last beyond the list is clipped: items "a", "b", "c" joined from 0 to 9 with "-" give
    // "a-b-c". An empty list or a negative last gives an empty text; a negative first raises
    // through At.
    int64_t end = std::min<int64_t>(last, int64_t(items_.size()) - 1);
    if (end < 0) return {};
    std::string text;
    for (int64_t i = first; i < end; ++i) {
        text += At(i);
        text += separator;
    }
    return text + At(end);
}

namespace {

std::string ReadWholeFile(const std::string& name) {
    // Binary mode keeps the line ends as stored, leaving SetText to interpret them.
    std::ifstream in(name, std::ios::binary);
    if (!in) ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + name + "\". " + std::strerror(errno));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) ThrowError(ErrorKind::InputOutput, "Cannot create file \"" + name + "\". " + std::strerror(errno));
    out.write(text.data(), std::streamsize(text.size()));
    if (!out) ThrowError(ErrorKind::InputOutput, "Stream write error: " + name);
}

} // namespace

void StringList::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    switch (p.id) {
        case P::Duplicates: duplicates_ = uint8_t(ops.I(0)); break;
        case P::Sorted:
            sorted_ = ops.I(0) != 0;
            if (sorted_) Sort();
            break;
        case P::Clear: items_.clear(); break;
        case P::AddItems: Add(ops.S(0)); break;
        case P::DeleteItems:
            // An index out of range is ignored here, whereas Exchange, InsertItem and Item raise
            // the index error.
            if (ops.I(0) >= 0 && size_t(ops.I(0)) < items_.size()) items_.erase(items_.begin() + ops.I(0));
            break;
        case P::Exchange:
            At(ops.I(0));
            At(ops.I(1));
            std::swap(items_[size_t(ops.I(0))], items_[size_t(ops.I(1))]);
            break;
        case P::InsertItem:
            CheckUnsorted();
            // An index equal to the size is allowed and appends.
            if (ops.I(0) < 0 || size_t(ops.I(0)) > items_.size()) ThrowListIndex(ops.I(0));
            items_.insert(items_.begin() + ops.I(0), ops.S(1));
            break;
        case P::Sort: Sort(); break;
        case P::Item:
            CheckUnsorted();
            At(ops.I(0));
            items_[size_t(ops.I(0))] = ops.S(1);
            break;
        case P::Text: SetText(ops.S(0)); break;
        case P::LoadFromFile: SetText(ReadWholeFile(ops.S(0))); break;
        case P::SaveToFile: WriteWholeFile(ops.S(0), Text()); break;
        case P::LoadFromStream:
            if (ByteStream* stream = StreamOperand(ops.obj)) {
                // Takes the stream from its current position to its end. The position may lie past
                // the end, so a negative remainder counts as 0.
                int64_t left = stream->Size() - stream->Position();
                std::string text(size_t(left > 0 ? left : 0), '\0');
                // Cuts the text to the bytes actually read, so no filler zeros reach the items.
                text.resize(stream->Read(text.data(), text.size()));
                SetText(text);
            }
            break;
        case P::AddStrings:
            if (ops.obj.object && ops.obj.cls == kClsStringList) {
                // Works on a copy because the source may be this same list, and Add would change
                // items_ during the loop.
                std::vector<std::string> copy = static_cast<StringList*>(ops.obj.object)->items_;
                for (const std::string& item : copy) Add(item);
            }
            break;
        case P::Split: Split(ops.S(0), ops.S(1)); break;
        case P::IndexOf:
        case P::Join: break;  // evaluated, no effect
        default: Component::Apply(rt, p, ops); break;
    }
}

void StringList::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    switch (p.id) {
        // The setting is stored unsigned but read back signed: 255 answers -1.
        case P::Duplicates: out.Number(int8_t(duplicates_)); break;
        case P::Count: out.Number(double(items_.size())); break;
        case P::Sorted: out.Number(sorted_ ? 1 : 0); break;
        case P::IndexOf: out.Number(IndexOf(args.S(0))); break;
        case P::Item: out.Text(At(args.I(0))); break;
        case P::Text: out.Text(Text()); break;
        // Reading this property also changes the list: the pieces are added, and their number is
        // the answer.
        case P::Split: out.Number(Split(args.S(0), args.S(1))); break;
        case P::Join: out.Text(Join(args.I(0), args.I(1), args.S(2))); break;
        default: Component::Read(rt, p, args, out); break;
    }
}

} // namespace tarn
