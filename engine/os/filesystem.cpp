// File-system statements: directories, deleting, renaming, writing an
// embedded resource to a file; LPRINT and ENDPRINT are handed to the printer.
#include "engine/os/filesystem.h"

#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/os/printer.h"
#include "engine/os/system_state.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace tarn {

namespace {

bool ParentDirectoryExists(const char* path) {
    std::string_view p(path);
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    size_t slash = p.find_last_of('/');
    if (slash == std::string_view::npos) return true;  // the current directory
    std::string parent(p.substr(0, slash == 0 ? 1 : slash));
    struct stat st;
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies a regular file and removes the original: a move to another file
// system. The copy is removed again when anything fails.
void MoveAcrossFileSystems(const char* from, const char* to) {
    struct stat st;
    if (stat(from, &st) != 0 || !S_ISREG(st.st_mode)) return;
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        close(in);
        return;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (WriteAll(out, std::string_view(buffer, size_t(n))) != 0) {
            ok = false;
            break;
        }
    }
    close(in);
    if (close(out) != 0) ok = false;
    if (ok) ok = unlink(from) == 0;
    if (!ok) unlink(to);
}

// RENAME: moves a file or directory; like the platform's move, it does not
// replace an existing target, and moves files to another file system.
void RenamePath(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the no-replace rename: check, then rename.
        struct stat st;
        if (lstat(to.c_str(), &st) == 0) return;
        if (rename(from.c_str(), to.c_str()) == 0) return;
        err = errno;
    }
    if (err == EXDEV) MoveAcrossFileSystems(from.c_str(), to.c_str());
}

void ExtractResource(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    int32_t position = Truncated(ops.Number());
    std::string name = ops.Text();
    int32_t saved = rt.pos;
    struct Restore {
        Runtime& rt;
        int32_t pos;
        ~Restore() { rt.pos = pos; }
    } restore{rt, saved};

    if (position < 0 || int64_t(position) + 4 > rt.size)
        ThrowLimit("EXTRACTRESOURCE: position " + std::to_string(position) + " is outside the image");
    rt.MoveTo(position);
    int32_t length = rt.I32();
    if (length < 0 || int64_t(length) > int64_t(rt.size) - rt.pos)
        ThrowLimit("EXTRACTRESOURCE: the resource at " + std::to_string(position) + " claims " +
                   std::to_string(length) + " bytes, more than the image holds");
    std::vector<uint8_t>& scratch = rt.System().scratchBytes;
    scratch.assign(rt.code + rt.pos, rt.code + rt.pos + length);

    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) ThrowError(ErrorKind::InputOutput, "Cannot create file " + std::string(name.c_str()));
    int err = WriteAll(fd, std::string_view(reinterpret_cast<const char*>(scratch.data()), scratch.size()));
    if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) ThrowIoError(err, name.c_str());
}

} // namespace

std::string IoErrorMessage(int err, const char* path) {
    switch (err) {
        case ENOENT:
            return path && !ParentDirectoryExists(path) ? "Path not found" : "File not found";
        case ENOTDIR: return "Path not found";
        case EACCES:
        case EPERM:
        case EROFS: return "Access denied";
        case EMFILE:
        case ENFILE: return "Too many open files";
        case ENOSPC:
        case EDQUOT: return "Disk full";
        default: return "I/O error " + std::to_string(err);
    }
}

void ThrowIoError(int err, const char* path) { ThrowError(ErrorKind::InputOutput, IoErrorMessage(err, path)); }

void RunFileStatement(OperandCursor& ops, uint8_t sub) {
    Runtime& rt = ops.rt;
    switch (sub) {
        case kSubChdir: {
            std::string path = ops.Text();
            if (chdir(path.c_str()) != 0) ThrowIoError(errno, path.c_str());
            break;
        }
        case kSubChdrive:
            // No drives here: the directory stays as it is.
            ops.Value();
            break;
        case kSubMkdir: mkdir(ops.Text().c_str(), 0777); break;
        case kSubRmdir: rmdir(ops.Text().c_str()); break;
        case kSubDeleteFile: unlink(ops.Text().c_str()); break;
        case kSubRename: {
            std::string from = ops.Text();
            std::string to = ops.Text();
            RenamePath(from, to);
            break;
        }
        case kSubExtractResource: ExtractResource(ops); break;
        case kSubLprint: LprintStatement(ops); break;
        case kSubEndPrint: EndPrintStatement(rt); break;
        default: break;
    }
}

} // namespace tarn
