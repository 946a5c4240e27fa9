#!/usr/bin/env python3
"""The Debian package and the installation, used as a user uses them.

    package_test.py BUILD_DIR VERSION

Builds the package with CPack from BUILD_DIR, unpacks it into a scratch root
with dpkg -x, and runs what it installed: the converter on the bundled
example, the compiler on a small program, --help and --version, the manual
pages and the desktop entry. Then installs the build with
`cmake --install --prefix` elsewhere and runs the converter from there.
Everything happens in a scratch folder that is removed at the end; the
machine is not changed. Exit status 0 when all cases pass, 1 otherwise.
"""
import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WORKED_INPUT = os.path.join(HERE, "..", "tarnwick", "worked_example.txt")  # the bundled example
WORKED_OUTPUT = os.path.join(HERE, "..", "tarnwick", "worked_example.out")

failed = 0


def check(name, ok, why=""):
    global failed
    if ok:
        print("ok   %s" % name)
    else:
        failed += 1
        print("FAIL %s%s" % (name, ": " + str(why)[:600] if why else ""))
    return ok


def run(args, cwd=None, env=None, stdin=None):
    return subprocess.run(args, cwd=cwd, env=env, input=stdin, capture_output=True, timeout=120)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def build_package(build, scratch):
    out = os.path.join(scratch, "pkg")
    r = run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out], cwd=build)
    if not check("cpack builds the package", r.returncode == 0, (r.stdout + r.stderr).decode(errors="replace")):
        return None
    debs = glob.glob(os.path.join(out, "*.deb"))
    if not check("one package is written", len(debs) == 1, debs):
        return None
    return debs[0]


def control_fields(deb, version):
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends", "Section"):
        r = run(["dpkg-deb", "-f", deb, name])
        fields[name] = r.stdout.decode().strip()
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    check("package name, version and architecture",
          (fields["Package"], fields["Version"], fields["Architecture"]) == ("tarnwick", version, arch), fields)
    check("file name follows Debian's convention",
          os.path.basename(deb) == "tarnwick_%s_%s.deb" % (version, arch), os.path.basename(deb))
    # What the programs need at run time, by package name (newer releases add
    # a suffix such as t64, hence the prefixes).
    depends = [d.strip().split(" ")[0] for d in re.split(r"[,|]", fields["Depends"])]
    for needed in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libffi", "libsndfile1", "libasound2",
                   "libstdc++6", "libc6"):
        check("depends on %s" % needed, any(d.startswith(needed) for d in depends), fields["Depends"])


def contents(root, version):
    usr = os.path.join(root, "usr")
    for program in ("tarn", "tarnc", "tarnwick"):
        path = os.path.join(usr, "bin", program)
        check("installs bin/%s, executable" % program, os.path.isfile(path) and os.access(path, os.X_OK))
    check("installs the window layer in lib/tarnwick",
          os.path.isfile(os.path.join(usr, "lib", "tarnwick", "libtarn_qt.so")))
    everything = [os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs]
    check("installs only under /usr", all(p.startswith("usr/") for p in everything),
          [p for p in everything if not p.startswith("usr/")])
    check("installs no build leftovers",
          not any(p.endswith((".elf", ".o", ".a", ".cmake")) or "/local/" in p for p in everything),
          [p for p in everything if p.endswith((".elf", ".o", ".a", ".cmake")) or "/local/" in p])
    doc = os.path.join(usr, "share", "doc", "tarnwick")
    for path in ("README.md", "docs/language.md", "docs/tarnwick.md", "docs/runtime.md",
                 "examples/capture-histories.txt"):
        check("installs %s in the doc folder" % path, os.path.isfile(os.path.join(doc, path)))
    # The stub ends with the zero trailer, the converter with its image's
    # length: both survived installation byte for byte at their ends.
    tarn = read(os.path.join(usr, "bin", "tarn"))
    check("the installed runtime ends with a zero trailer", tarn[-4:] == b"\0\0\0\0")
    conv = read(os.path.join(usr, "bin", "tarnwick"))
    n = struct.unpack("<I", conv[-4:])[0]
    check("the installed converter carries an image behind the runtime",
          0 < n < len(conv) - 4 and conv[:len(tarn)] == tarn, "image length %d" % n)


def versions_and_help(bindir, version, where):
    tarn, tarnc = os.path.join(bindir, "tarn"), os.path.join(bindir, "tarnc")
    cases = [
        # program, args, exit status, stdout must match, stderr must contain
        (tarn, ["--version"], 0, r"tarn %s\n$" % re.escape(version), ""),
        (tarn, ["--help"], 0, r"^usage: tarn .*tarnc prog\.bas -o prog", ""),
        (tarn, [], 0, r"^$", ""),
        (tarn, ["prog.bas"], 2, r"^$", "no program is attached"),
        (tarn, ["--version", "x"], 2, r"^$", "no program is attached"),
        (tarnc, ["--version"], 0, r"tarnc %s\n$" % re.escape(version), ""),
        (tarnc, ["--help"], 0, r"^usage: tarnc SOURCE -o OUTPUT.*--version", ""),
        (tarnc, ["--bogus"], 2, r"^$", "unknown option '--bogus'"),
    ]
    for program, args, status, out, err in cases:
        r = run([program] + args)
        name = "%s: %s %s" % (where, os.path.basename(program), " ".join(args) or "(no arguments)")
        stdout = r.stdout.decode()
        check(name, r.returncode == status and re.search(out, stdout, re.S) and err in r.stderr.decode(),
              "status %d, stdout %r, stderr %r" % (r.returncode, stdout, r.stderr.decode()))


def converter(bindir, example, plugin_dir, where, scratch):
    """The installed converter on the bundled example gives the worked
    example's output, with the window layer taken from the installation."""
    work = tempfile.mkdtemp(prefix="convert-", dir=scratch)
    if not check("%s: the bundled example is the worked example's input" % where,
                 os.path.isfile(example) and read(example) == read(WORKED_INPUT), example):
        return
    shutil.copy(example, os.path.join(work, "capture-histories.txt"))
    env = dict(os.environ, LD_DEBUG="files")
    r = run([os.path.join(bindir, "tarnwick"), "--convert", "capture-histories.txt", "--live", "A",
             "--recovery", "1"], cwd=work, env=env)
    log = r.stderr.decode(errors="replace")
    out_path = os.path.join(work, "tarnwick.out")
    got = read(out_path) if os.path.exists(out_path) else b""
    expected = read(WORKED_OUTPUT).replace(b"data=worked_example.txt", b"data=capture-histories.txt")
    if check("%s: tarnwick --convert on the bundled example exits 0" % where, r.returncode == 0,
             "status %d: %s" % (r.returncode, "\n".join(l for l in log.splitlines() if "file=" not in l))):
        check("%s: ... and writes the worked example's output" % where, got == expected,
              "got %r" % got[:300])
        check("%s: ... and prints the console line" % where, r.stdout.decode().startswith("nage=1 ngrps=0"),
              r.stdout[:200])
    loaded = re.findall(r"file=(\S*libtarn_qt\.so)", log)
    real = [os.path.realpath(p) for p in loaded]
    check("%s: the window layer is loaded from the installation" % where,
          real and all(p == os.path.realpath(os.path.join(plugin_dir, "libtarn_qt.so")) for p in real),
          loaded)


PROGRAM = b"""' Adds up the numbers on the command line and names the options, in
' a procedure per kind of argument.
DIM i AS LONG, total AS DOUBLE, options AS LONG

SUB NoteOption(text AS STRING)
  options = options + 1
  PRINT "option "; MID$(text, 3); " ("; LEN(text); " characters)"
END SUB

FUNCTION Half(x AS DOUBLE) AS DOUBLE
  Half = x / 2
END FUNCTION

total = 0
FOR i = 1 TO ARGCOUNT
  IF LEFT$(ARG$(i), 2) = "--" THEN
    NoteOption ARG$(i)
  ELSE
    total = total + VAL(ARG$(i))
  END IF
NEXT i
PRINT "total "; total; ", half "; Half(total)
PRINT UCASE$("options: "); options
"""

# Worked out by hand: "--version" is 9 characters, "--help" 6; 12 + 30 + 1
# is 43, half of it 21.5 (printed with 9 decimals as PRINT does).
PROGRAM_OUTPUT = ("option version (9 characters)\n"
                  "option help (6 characters)\n"
                  "total 43, half 21.500000000\n"
                  "OPTIONS: 2\n")


def compiler(bindir, where, scratch):
    """The installed compiler builds a program on the installed runtime; the
    program takes --version and --help as its own arguments."""
    work = tempfile.mkdtemp(prefix="compile-", dir=scratch)
    src = os.path.join(work, "sum.bas")
    with open(src, "wb") as f:
        f.write(PROGRAM)
    prog = os.path.join(work, "sum")
    r = run([os.path.join(bindir, "tarnc"), src, "-o", prog])
    if not check("%s: tarnc compiles a program" % where, r.returncode == 0, r.stderr.decode()):
        return
    stub = read(os.path.join(bindir, "tarn"))
    check("%s: ... onto the runtime next to it" % where, read(prog)[:len(stub)] == stub)
    r = run([prog, "12", "--version", "30", "--help", "1"])
    check("%s: ... which runs with the arguments as its own" % where,
          r.returncode == 0 and r.stdout.decode() == PROGRAM_OUTPUT,
          "status %d, stdout %r, stderr %r" % (r.returncode, r.stdout.decode(), r.stderr.decode()))
    bad = os.path.join(work, "bad.bas")
    with open(bad, "wb") as f:
        f.write(b"DIM x AS LONG\nx = \n")
    r = run([os.path.join(bindir, "tarnc"), bad, "-o", os.path.join(work, "bad")])
    check("%s: tarnc reports an error in a source with its line" % where,
          r.returncode == 1 and "bad.bas:2:" in r.stderr.decode() and not os.path.exists(os.path.join(work, "bad")),
          "status %d, stderr %r" % (r.returncode, r.stderr.decode()))


def png_size(path):
    data = read(path)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def manual_pages(root):
    usr = os.path.join(root, "usr")
    for program in sorted(os.listdir(os.path.join(usr, "bin"))):
        page = os.path.join(usr, "share", "man", "man1", program + ".1.gz")
        if not check("bin/%s has a manual page" % program, os.path.isfile(page)):
            continue
        text = gzip.decompress(read(page))
        r = run(["groff", "-man", "-ww", "-z", "-Tutf8"], stdin=text)
        check("man %s formats without warnings" % program, r.returncode == 0 and r.stderr == b"", r.stderr)
        r = run(["groff", "-man", "-Tutf8", "-P-c"], stdin=text)
        shown = re.sub(r".\x08", "", r.stdout.decode(errors="replace"))
        check("man %s names the program and its options" % program,
              re.search(r"NAME\s+%s\s+-" % re.escape(program), shown) and "--version" in shown
              and "--help" in shown, shown[:400])


def desktop_entry(root):
    usr = os.path.join(root, "usr")
    entry = os.path.join(usr, "share", "applications", "tarnwick.desktop")
    if not check("installs the desktop entry", os.path.isfile(entry)):
        return
    r = run(["desktop-file-validate", entry])
    check("the desktop entry is valid", r.returncode == 0 and b"error" not in r.stdout + r.stderr,
          (r.stdout + r.stderr).decode())
    keys = dict(line.split("=", 1) for line in read(entry).decode().splitlines() if "=" in line)
    program = keys.get("Exec", "").split(" ")[0]
    check("the entry starts an installed program", os.path.isfile(os.path.join(usr, "bin", program)),
          keys.get("Exec"))
    icons = os.path.join(usr, "share", "icons", "hicolor")
    icon = keys.get("Icon", "")
    check("the icon exists as SVG", os.path.isfile(os.path.join(icons, "scalable", "apps", icon + ".svg")), icon)
    pngs = glob.glob(os.path.join(icons, "*x*", "apps", icon + ".png"))
    check("the icon exists in PNG sizes, 48x48 among them",
          os.path.join(icons, "48x48", "apps", icon + ".png") in pngs, pngs)
    for png in pngs:
        folder = os.path.basename(os.path.dirname(os.path.dirname(png)))
        w, h = (int(x) for x in folder.split("x"))
        check("icon %s is a PNG of that size" % folder, png_size(png) == (w, h), png_size(png))


def cmake_install(build, scratch, version):
    prefix = os.path.join(scratch, "moved", "opt")
    r = run(["cmake", "--install", build, "--prefix", prefix])
    if not check("cmake --install into another prefix", r.returncode == 0, r.stderr.decode()):
        return
    # Moved as a whole after installation: still finds its window layer.
    moved = os.path.join(scratch, "moved", "elsewhere")
    os.rename(prefix, moved)
    converter(os.path.join(moved, "bin"), os.path.join(moved, "share", "doc", "tarnwick", "examples",
                                                       "capture-histories.txt"),
              os.path.join(moved, "lib", "tarnwick"), "cmake --install, moved", scratch)
    versions_and_help(os.path.join(moved, "bin"), version, "cmake --install")


def main():
    build, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="tarnwick-package-")
    try:
        deb = build_package(build, scratch)
        if deb:
            control_fields(deb, version)
            root = os.path.join(scratch, "root")
            r = run(["dpkg", "-x", deb, root])
            if check("dpkg -x unpacks the package", r.returncode == 0, r.stderr.decode()):
                contents(root, version)
                bindir = os.path.join(root, "usr", "bin")
                versions_and_help(bindir, version, "package")
                converter(bindir, os.path.join(root, "usr", "share", "doc", "tarnwick", "examples",
                                               "capture-histories.txt"),
                          os.path.join(root, "usr", "lib", "tarnwick"), "package", scratch)
                compiler(bindir, "package", scratch)
                manual_pages(root)
                desktop_entry(root)
        cmake_install(build, scratch, version)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%s" % ("all passed" if failed == 0 else "%d failed" % failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
