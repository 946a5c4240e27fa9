// Image writer: builds program images byte by byte.
//
// An image is laid out as: procedure blocks, resource blocks, the DATA block
// and the main statement stream. Code is written into CodeStreams (one per
// procedure body, one for the DATA items, one for the main stream); jumps
// use labels with off32 fixups inside their stream, calls use procedure ids
// whose addresses are known only when Finish() lays the image out.
//
// Nothing here checks that the bytes make sense: tests use the same API to
// write deliberately malformed images.
#pragma once

#include "engine/codes/format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::iw {

struct Label {
    int id = -1;
    bool valid() const { return id >= 0; }
};

struct ProcId {
    int id = -1;
    bool valid() const { return id >= 0; }
};

// A growable byte stream with labels and fixups.
class CodeStream {
public:
    // Raw bytes.
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U32(uint32_t v);
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, size_t n);
    void Bytes(std::string_view s) { Bytes(s.data(), s.size()); }
    void Bytes(const std::vector<uint8_t>& v) { Bytes(v.data(), v.size()); }

    // Statement and expression helpers (opcode bytes come from the shared tables).
    void Op(uint8_t opcode) { U8(opcode); }
    void Sub(uint8_t subOpcode);             // opcode 0 followed by the sub-opcode
    void End() { U8(kEnd); }                 // expression end / list end
    void LitString(std::string_view s);      // LIT 0 with a u16 length (at most 65535 bytes)
    void LitNumber(double v);                // LIT with the smallest exact type
    void LitTyped(uint8_t type, double v);   // LIT of the given type 1..7
    // The operand of a LIT token (its LV form) without the token byte.
    void LiteralText(std::string_view s);
    void LiteralNumber(double v);
    void LiteralTyped(uint8_t type, double v);
    void Var(uint8_t type, uint16_t index);  // VAR
    void Local(uint8_t type, uint16_t index);
    void Builtin(uint8_t code);              // BUILTIN code (operands follow)

    // Labels: off32 fields measured from the byte after the field.
    Label NewLabel();
    void Bind(Label l);                      // the label's target is the current end
    bool IsBound(Label l) const;
    int32_t LabelOffset(Label l) const;      // -1 when unbound
    void Off32(Label l);                     // writes a placeholder, fixed by Resolve()
    void Off32Raw(int32_t distance) { I32(distance); }

    // Procedure addresses: a 4-byte field filled with the procedure's address
    // (used by CALL, CALLFN, handlers and address literals).
    void Addr32(ProcId p);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& mutableBytes() { return bytes_; }

    // Fills the label fixups; returns false (with a message) for unbound labels.
    bool ResolveLabels(std::string* error);

    struct AddrFixup {
        size_t at;
        int proc;
    };
    const std::vector<AddrFixup>& addrFixups() const { return addrFixups_; }
    void Append(const CodeStream& other);   // appends bytes, shifting the other's fixups

private:
    struct LabelFixup {
        size_t at;
        int label;
    };
    std::vector<uint8_t> bytes_;
    std::vector<int32_t> labels_;           // bound offset or -1
    std::vector<LabelFixup> labelFixups_;
    std::vector<AddrFixup> addrFixups_;
};

// The whole image.
class ImageWriter {
public:
    // Procedures: declare first (the id can be called before the body exists),
    // then write the body. Blocks are laid out in the order of BeginProc.
    ProcId DeclareProc();
    CodeStream& BeginProc(ProcId p);
    CodeStream& Proc(ProcId p);
    bool IsDefined(ProcId p) const;

    // Header bytes written verbatim at this point of the block sequence
    // (between procedure and resource blocks as they are added), for tests
    // that need malformed headers.
    void RawHeader(std::vector<uint8_t> bytes);

    void AddResource(std::vector<uint8_t> bytes);  // tag 0x12, R, bytes
    CodeStream& Data() { return data_; }           // DATA items
    void SetDataTag(uint8_t tag) { dataTag_ = tag; }
    CodeStream& Main() { return main_; }

    // Lays the image out and fills every fixup. Returns an empty vector and a
    // message when a label is unbound or a called procedure has no body.
    std::vector<uint8_t> Finish(std::string* error);

    // Address of a procedure in the last Finish() (-1 before).
    int32_t AddressOf(ProcId p) const;
    // Where the last Finish() put the main stream, and the first byte of
    // each resource's contents (in the order added).
    int32_t MainStart() const { return mainStart_; }
    const std::vector<int32_t>& ResourceStarts() const { return resourceStarts_; }

private:
    struct HeaderItem {
        enum Kind { kProc, kResource, kRaw } kind;
        int proc = -1;
        std::vector<uint8_t> bytes;
    };
    std::vector<CodeStream> procs_;
    std::vector<bool> defined_;
    std::vector<int32_t> addresses_;
    std::vector<HeaderItem> header_;
    CodeStream data_;
    CodeStream main_;
    uint8_t dataTag_ = kTagData;
    int32_t mainStart_ = -1;
    std::vector<int32_t> resourceStarts_;
};

// A runnable program: stub bytes, the image, the image length (4 bytes LE).
std::vector<uint8_t> MakeProgram(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& image);

// File helpers. WriteFile makes the file executable when asked.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable,
               std::string* error);

// Finds the image inside a runnable program by its trailer. Returns false
// when the trailer is 0 or claims more bytes than the file holds before it.
bool ExtractImage(const std::vector<uint8_t>& program, std::vector<uint8_t>* image);

} // namespace tarn::iw
