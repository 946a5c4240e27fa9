// The line table: where each statement of an image came from in the source.
//
// The compiler writes it as the last resource block of the image, marked by
// a signature, so that it changes nothing the program can see: the program's
// own resources keep their numbers, and a runtime that does not know the
// table only sees one more resource that nothing refers to. The runtime uses
// it for error reports and the trace, the disassembler for its listing.
//
// Layout (little-endian):
//   signature   8 bytes, kLineTableSignature
//   files       u16 count, then count strings (u16 length, bytes)
//   procedures  u16 count, then count strings (u16 length, bytes)
//   entries     u32 count, then count entries of 14 bytes:
//                 u32 image offset of the statement's first byte
//                 u32 line, u16 column, u16 file index,
//                 u16 procedure index (kMainProgram: the main program)
// Entries are sorted by offset; every field has a fixed width, so the
// table's size is known before the offsets are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

inline constexpr char kLineTableSignature[8] = {'\0', 'T', 'L', 'I', 'N', 'E', 'S', '1'};
inline constexpr uint16_t kMainProgram = 0xFFFF;

struct LineEntry {
    uint32_t offset = 0;
    uint32_t line = 0;
    uint16_t column = 0;
    uint16_t file = 0;
    uint16_t proc = kMainProgram;
};

struct LineTable {
    std::vector<std::string> files;
    std::vector<std::string> procs;
    std::vector<LineEntry> entries;  // sorted by offset

    // The entry of the statement that covers this offset: the last entry at
    // or before it. Null when the offset lies before the first entry.
    const LineEntry* Find(uint32_t offset) const;
    // The entry that starts exactly at this offset, or null.
    const LineEntry* At(uint32_t offset) const;
    // The first entry of a source line: the one a trace reports on entry.
    bool StartsLine(const LineEntry& e) const;

    const std::string& FileOf(const LineEntry& e) const;
    // The procedure's name, or "" for the main program.
    const std::string& ProcOf(const LineEntry& e) const;
};

// True when a resource block's bytes begin with the signature.
bool IsLineTable(const uint8_t* bytes, size_t n);

// The encoded size of a table with these names and this many entries.
size_t LineTableSize(const std::vector<std::string>& files, const std::vector<std::string>& procs,
                     size_t entries);

std::vector<uint8_t> EncodeLineTable(const LineTable& table);

// Reads a table; nullopt with a reason when it is damaged (cut short, an
// index outside its name lists, entries out of order).
std::optional<LineTable> DecodeLineTable(const uint8_t* bytes, size_t n, std::string* why = nullptr);

} // namespace tarn
