#include "engine/image.h"

#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/source_lines.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tarn {

std::string OwnExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return buf;
}

std::vector<uint8_t> ReadAttachedImage(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
    if (!f) ThrowError(ErrorKind::InputOutput, "Cannot open " + path + ": " + strerror(errno));
    if (fseeko(f.get(), 0, SEEK_END) != 0) ThrowError(ErrorKind::InputOutput, "Cannot read " + path);
    off_t fileSize = ftello(f.get());
    if (fileSize < 4) return {};
    uint8_t trailer[4];
    if (fseeko(f.get(), fileSize - 4, SEEK_SET) != 0 || fread(trailer, 1, 4, f.get()) != 4)
        ThrowError(ErrorKind::InputOutput, "Cannot read the image trailer of " + path);
    uint32_t n = uint32_t(trailer[0]) | uint32_t(trailer[1]) << 8 | uint32_t(trailer[2]) << 16 |
                 uint32_t(trailer[3]) << 24;
    if (n == 0) return {};
    if (off_t(n) > fileSize - 4)
        ThrowError(ErrorKind::InputOutput, "The program image of " + path + " is damaged: its trailer claims " +
                                               std::to_string(n) + " bytes, but only " +
                                               std::to_string(fileSize - 4) + " precede it");
    std::vector<uint8_t> image(n);
    if (fseeko(f.get(), fileSize - 4 - off_t(n), SEEK_SET) != 0 || fread(image.data(), 1, n, f.get()) != n)
        ThrowError(ErrorKind::InputOutput, "Stream read error while loading the program image of " + path);
    return image;
}

namespace {

[[noreturn]] void Damaged(const std::string& what, int32_t at) {
    ThrowError(ErrorKind::Limit, "Damaged image: " + what + " at offset " + std::to_string(at));
}

int32_t ReadLength(Runtime& rt, const char* block) {
    if (rt.size - rt.pos < 4) Damaged(std::string("the image ends inside the length of a ") + block, rt.pos);
    return rt.I32();
}

} // namespace

void WalkBlocks(Runtime& rt) {
    rt.pos = 0;
    rt.resources.clear();
    if (rt.AtEnd()) Damaged("the image has no DATA block", 0);
    uint8_t tag = rt.U8();
    while (tag == kTagProcedure) {
        int32_t at = rt.pos;
        int32_t length = ReadLength(rt, "procedure block");
        if (length < 4 || int64_t(at) + length >= rt.size)
            Damaged("procedure block of length " + std::to_string(length) + " runs past the image", at);
        rt.pos = at + length;
        tag = rt.U8();
    }
    while (tag == kTagResource) {
        int32_t at = rt.pos;
        int32_t length = ReadLength(rt, "resource block");
        if (length < 0 || int64_t(rt.pos) + length >= rt.size)
            Damaged("resource block of length " + std::to_string(length) + " runs past the image", at);
        rt.resources.push_back(at);
        rt.pos += length;
        tag = rt.U8();
    }
    TakeLineTable(rt);
    int32_t at = rt.pos;
    int32_t length = ReadLength(rt, "DATA block");
    if (length < 4 || int64_t(at) + length > rt.size)
        Damaged("DATA block of length " + std::to_string(length) + " runs past the image", at);
    rt.dataStart = rt.dataPointer = rt.pos;
    rt.pos = at + length;
    rt.dataEnd = rt.mainStart = rt.pos;
}

} // namespace tarn
