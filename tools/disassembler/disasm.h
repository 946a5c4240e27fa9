// Disassembler: lists the blocks, DATA items and statements of an image.
//
// It never trusts the bytes: every read is bounds-checked, and where
// decoding fails the listing says where and why and goes on with the next
// block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::iw {

struct DisasmResult {
    std::string listing;
    int problems = 0;  // places where decoding failed
};

DisasmResult Disassemble(const std::vector<uint8_t>& image);

// FILE is a runnable program (an executable with an image and trailer) or a
// bare image. Returns false only when the file cannot be read.
bool DisassembleFile(const std::string& path, DisasmResult* result, std::string* error);

// One expression stream starting at pos, in readable postfix form; pos is
// advanced past its end byte. Throws nothing: a failure is shown in the text.
std::string DisassembleExpression(const std::vector<uint8_t>& bytes, size_t* pos);

} // namespace tarn::iw
