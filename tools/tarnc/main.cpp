// tarnc: compiles a source program into a runnable program (the runtime
// stub followed by the image and its length), or lists an image.
//
//   tarnc prog.bas -o prog [--stub PATH]   runnable program
//   tarnc prog.bas --image -o prog.img      bare image
//   --strip     leave the line table out (run-time errors then give image offsets only)
//   -Werror     treat warnings as errors
//   tarnc --disasm FILE                     listing of a program or image
//   tarnc --class-table                     the object classes and their properties
//   tarnc --help | --version
#include "tools/disassembler/disasm.h"
#include "tools/imagewriter/imagewriter.h"
#include "tools/tarnc/classdoc.h"
#include "tools/tarnc/compiler.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The return value is the exit status for a wrong command line, so callers can write return
// Usage().
int Usage() {
    std::fprintf(stderr,
                 "usage: tarnc SOURCE -o OUTPUT [--stub PATH] [--image] [--strip] [-Werror]\n"
                 "       tarnc --disasm FILE\n"
                 "       tarnc --class-table\n");
    return 2;
}

// Help that was asked for goes to standard output with status 0, unlike Usage, which writes to
// standard error and gives 2.
int Help() {
    std::printf(
        "usage: tarnc SOURCE -o OUTPUT [--stub PATH] [--image]\n"
        "       tarnc --disasm FILE\n"
        "       tarnc --class-table\n"
        "       tarnc --help | --version\n"
        "\n"
        "Compiles a BASIC source file into a program: the runtime tarn with the\n"
        "compiled image appended, runnable on its own.\n"
        "\n"
        "  -o OUTPUT        the program (or image) to write\n"
        "  --stub PATH      the runtime to append the image to (default: the tarn\n"
        "                   next to tarnc)\n"
        "  --image          write the bare image, without a runtime\n"
        "  --disasm FILE    list the image of a program or an image file\n"
        "  --class-table    list the object classes and their properties\n"
        "  --help           this text\n"
        "  --version        the version\n"
        "\n"
        "Errors go to standard error with the source line; the exit status is 0 on\n"
        "success, 1 on errors in the source or files, 2 on a wrong command line.\n"
        "See tarnc(1).\n");
    return 0;
}

// The stub "tarn" next to this executable.
std::string DefaultStub() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length n. When
    // the link cannot be read, n is -1 and the bare name tarn is used instead.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "tarn";
    std::string self(buf, static_cast<size_t>(n));
    const size_t slash = self.rfind('/');
    // The cut keeps the slash: for /opt/bin/tarnc the last slash is at index 8, so the first 9
    // characters, /opt/bin/, are kept and tarn is added.
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "tarn";
}

} // namespace

// Reads the command line first, then either lists an image or compiles. The output file is written
// as the last step, so an error in the source or a missing stub leaves an existing output
// untouched.
int main(int argc, char** argv) {
    std::string source, output, stub, disasm;
    bool imageOnly = false;
    tarnc::CompileOptions options;
    // CompileOptions leaves the line table off by default; this tool turns it on and --strip turns
    // it off again.
    options.lineTable = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after an option and moves i past it, so that the loop does not read
        // it as an option or a source name. It fails when the option is the last argument.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        if (a == "-o") {
            if (!value(&output)) return Usage();
        } else if (a == "--stub") {
            if (!value(&stub)) return Usage();
        } else if (a == "--image") {
            imageOnly = true;
        } else if (a == "--strip") {
            options.lineTable = false;
        } else if (a == "-Werror") {
            options.warningsAsErrors = true;
        } else if (a == "--disasm") {
            if (!value(&disasm)) return Usage();
        } else if (a == "--class-table") {
            // This option, --help and --version end the run at once; arguments after them are not
            // looked at.
            const std::string table = tarnc::ClassReference();
            std::fwrite(table.data(), 1, table.size(), stdout);
            return 0;
        } else if (a == "-h" || a == "--help") {
            return Help();
        } else if (a == "--version") {
            std::printf("tarnc %s\n", TARN_VERSION);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            // This test must stay after the known options, since it catches whatever else starts
            // with a dash, a lone dash included.
            std::fprintf(stderr, "tarnc: unknown option '%s'\n", a.c_str());
            return Usage();
        } else if (source.empty()) {
            source = a;
        } else {
            return Usage();
        }
    }

    // --disasm wins over compiling: a source name or -o given with it is ignored.
    if (!disasm.empty()) {
        tarn::iw::DisasmResult r;
        std::string error;
        if (!tarn::iw::DisassembleFile(disasm, &r, &error)) {
            std::fprintf(stderr, "tarnc: %s\n", error.c_str());
            return 1;
        }
        std::fwrite(r.listing.data(), 1, r.listing.size(), stdout);
        // The listing is printed even when problems were found; they show in the exit status.
        return r.problems ? 1 : 0;
    }
    if (source.empty() || output.empty()) return Usage();

    std::vector<uint8_t> text;
    std::string error;
    if (!tarn::iw::ReadFile(source, &text, &error)) {
        std::fprintf(stderr, "tarnc: %s\n", error.c_str());
        return 1;
    }
    tarnc::CompileResult r = tarnc::Compile(std::string(text.begin(), text.end()), source, options);
    std::fputs(r.warnings.c_str(), stderr);
    if (!r.ok()) {
        std::fputs(r.errors.c_str(), stderr);
        std::fprintf(stderr, "%d error%s\n", r.errorCount, r.errorCount == 1 ? "" : "s");
        return 1;
    }
    std::vector<uint8_t> bytes = r.image;
    if (!imageOnly) {
        // The stub is looked up only for a runnable program, so --image works without a runtime
        // present.
        if (stub.empty()) stub = DefaultStub();
        std::vector<uint8_t> stubBytes;
        if (!tarn::iw::ReadFile(stub, &stubBytes, &error)) {
            std::fprintf(stderr, "tarnc: runtime stub: %s (use --stub PATH or --image)\n", error.c_str());
            return 1;
        }
        // A stub ends with a zero trailer: no image of its own is attached.
        if (stubBytes.size() >= 4 && (stubBytes[stubBytes.size() - 1] | stubBytes[stubBytes.size() - 2] |
                                      stubBytes[stubBytes.size() - 3] | stubBytes[stubBytes.size() - 4]) != 0) {
            std::fprintf(stderr, "tarnc: '%s' already carries a program; a stub ends with a zero trailer\n", stub.c_str());
            return 1;
        }
        bytes = tarn::iw::MakeProgram(stubBytes, r.image);
    }
    if (!tarn::iw::WriteFile(output, bytes, !imageOnly, &error)) {
        std::fprintf(stderr, "tarnc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
