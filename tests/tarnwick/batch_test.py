#!/usr/bin/env python3
"""The converter's command line: help, option errors, rejected records and
--output.

    batch_test.py TARNWICK

Every case runs the converter in a fresh directory. Exit status 0 when all
cases pass, 1 otherwise.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EARLIER = b"earlier output\r\n"

passed = 0
failed = 0


def check(name, ok, why=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL %s%s" % (name, ": " + why if why else ""))


def run(tarnwick, args, cwd, env=None):
    return subprocess.run([tarnwick] + args, cwd=cwd, capture_output=True, timeout=60, env=env)


def without_display():
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


def fresh():
    return tempfile.mkdtemp(prefix="tarnwick-batch-")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def help_text(tarnwick):
    d = fresh()
    r = run(tarnwick, ["--help"], d)
    out = r.stdout.decode()
    check("--help exits 0", r.returncode == 0, "status %d" % r.returncode)
    check("--help writes nothing to stderr", r.stderr == b"", repr(r.stderr))
    for option in ("--convert FILE", "--live CODES", "--recovery CODES", "--groups CODES", "--ages CODES",
                   "--format llll|ldld", "--param brownie|seber", "--output PATH", "--help"):
        check("--help explains %s" % option, option in out)
    check("--help names the defaults",
          all(d in out for d in ("default ABC", "default 12", "default llll", "default brownie",
                                 "default tarnwick.out")), out)
    check("--help writes no file", os.listdir(d) == [], str(os.listdir(d)))
    shutil.rmtree(d)


def option_errors(tarnwick):
    cases = [
        (["--bogus", "x", "--convert", "in.txt"], "unknown option --bogus"),
        (["--bogus"], "unknown option --bogus"),
        (["in.txt"], "a file is given with --convert FILE"),
        (["--convert", "in.txt", "--strict", "--live"], "option --live needs a value"),
        (["--convert"], "option --convert needs a value"),
        (["--convert", "in.txt", "--live"], "option --live needs a value"),
        (["--format", "xyz", "--convert", "in.txt"], "--format takes llll or ldld, not xyz"),
        (["--param", "lambda", "--convert", "in.txt"], "--param takes brownie or seber, not lambda"),
        (["--live", "AB", "--output", "x.out"], "no input file"),
    ]
    for args, message in cases:
        d = fresh()
        write(os.path.join(d, "in.txt"), b"AB 1\n")
        write(os.path.join(d, "tarnwick.out"), EARLIER)
        # Without a display a file given alone is no window to open.
        r = run(tarnwick, args, d, without_display())
        name = " ".join(args)
        err = r.stderr.decode(errors="replace")
        check(name + ": exit 1", r.returncode == 1, "status %d" % r.returncode)
        check(name + ": message", err.startswith("tarnwick: ") and message in err, repr(err))
        check(name + ": nothing on stdout", r.stdout == b"", repr(r.stdout))
        check(name + ": no file written",
              sorted(os.listdir(d)) == ["in.txt", "tarnwick.out"] and read(os.path.join(d, "tarnwick.out")) == EARLIER,
              str(os.listdir(d)))
        shutil.rmtree(d)


def bad_records(tarnwick):
    # (what, records, options, line, problem)
    cases = [
        ("recovery time beyond T+1", b"AB 1\nAB x 4 1 3\nBA 2\n", ["--live", "AB"], 2,
         "the recovery time 4 is outside 0 to 3"),
        ("recovery stratum beyond the cells", b"AB 1\nA0 2\nAB x 2 3 3\n", ["--live", "AB"], 3,
         "the recovery stratum 3 is outside 0 to 2"),
        ("age code not among the codes", b"AB y 3\nAB z 2\n", ["--live", "AB", "--ages", "ya"], 2,
         'the age code "z" is not one of "ya"'),
        ("group code not among the codes", b"AB y m 3\nAB y y 2\n",
         ["--live", "AB", "--ages", "ya", "--groups", "mf"], 2, 'the group code "y" is not one of "mf"'),
        ("odd LDLD history", b"A0B1 3\nA0B 2\n", ["--live", "AB", "--format", "ldld"], 2,
         'the history "A0B" has an odd length'),
    ]
    for what, data, options, line, problem in cases:
        d = fresh()
        write(os.path.join(d, "in.txt"), data)
        write(os.path.join(d, "tarnwick.out"), EARLIER)
        r = run(tarnwick, ["--convert", "in.txt"] + options, d)
        err = r.stderr.decode(errors="replace")
        expected = "tarnwick: in.txt, line %d: %s. Nothing was written.\n" % (line, problem)
        check(what + ": exit 1", r.returncode == 1, "status %d" % r.returncode)
        check(what + ": message", err == expected, "%r, expected %r" % (err, expected))
        check(what + ": no status line", b"lines read" not in r.stdout, repr(r.stdout))
        check(what + ": earlier output untouched", read(os.path.join(d, "tarnwick.out")) == EARLIER)
        shutil.rmtree(d)

    d = fresh()
    write(os.path.join(d, "in.txt"), b"AB 1\n")
    r = run(tarnwick, ["--convert", "in.txt", "--recovery", "21"], d)
    err = r.stderr.decode(errors="replace")
    check("recovery codes 21: exit 1", r.returncode == 1, "status %d" % r.returncode)
    check("recovery codes 21: message",
          "Error: Recovery strata codes must be integers from 1 to 2" in err, repr(err))
    check("recovery codes 21: no file", not os.path.exists(os.path.join(d, "tarnwick.out")))
    shutil.rmtree(d)


# Inputs that cannot be converted: each is refused with the line (or what
# is wrong), exit status 1, and the earlier output stays as it was.
REFUSED = [
    # (what, input, options, expected message part)
    ("binary file", b"\x7fELF\x02\x01\x01\x00\x00\x00\n\x03\x00>\x00\n", [],
     "in.txt, line 1: the line holds a byte 0"),
    ("byte 0 past the first 64 KB", b"AA 3\n" * 20000 + b"A\x00 1\n" + b"AA 2\n", [],
     "in.txt, line 20001: the line holds a byte 0"),
    ("lone sign as count", b"AA 3\nA0 -\n", [], 'in.txt, line 2: the count "-" is not a number'),
    ("sign and exponent as recovery time", b"AA 3\nA0 a -e 1 4\n", [],
     'in.txt, line 2: the recovery time "-e" is not a number'),
    ("count beyond the range of numbers", b"AA 3\nA0 1e999\n", [],
     'in.txt, line 2: the count "1e999" is beyond the range of numbers'),
    ("exponent beyond 500 digits", b"AA 3\n0A 1e5000\n", [], 'in.txt, line 2: the count "1e5000" is not a number'),
    ("LDLD dead code that is a sign", b"A0A- 3\n", ["--format", "ldld"],
     'in.txt, line 1: the dead code "-" is not a number'),
    ("60,000-character history", b"A" * 60000 + b" 1\n", [],
     "in.txt, line 1: the history has 60000 occasions; with these codes at most"),
    ("empty file", b"", [], "in.txt holds no records"),
    ("blank lines only", b"\n   \n\n", [], "in.txt, line 1: the first record is blank"),
    ("blank first record", b"\nAA 3\n", [], "in.txt, line 1: the first record is blank"),
    ("empty live codes", b"AA 3\n", ["--live", ""], "Recap Strata Codes is empty"),
    ("bad recovery code", b"AA 3\n", ["--recovery", "2"],
     "Error: Recovery strata codes must be integers from 1 to 1"),
    ("non-numeric count with --strict", b"AA 3\nA0 a 2 1 q\n0A 5\n", ["--strict"],
     'in.txt, line 2: the count "q" is not a number'),
    ("trailing letter with --strict", b"AA 4x\n", ["--strict"], 'in.txt, line 1: the count "4x" is not a number'),
]


def refused_inputs(tarnwick):
    for what, data, options, message in REFUSED:
        d = fresh()
        write(os.path.join(d, "in.txt"), data)
        write(os.path.join(d, "tarnwick.out"), EARLIER)
        r = run(tarnwick, ["--convert", "in.txt", "--live", "A", "--recovery", "1"] + options, d)
        err = r.stderr.decode(errors="replace")
        check(what + ": exit 1", r.returncode == 1, "status %d, %r" % (r.returncode, err))
        check(what + ": message", err.startswith("tarnwick: ") and message in err, repr(err))
        check(what + ": one message", err.count("\n") == 1, repr(err))
        check(what + ": earlier output untouched", read(os.path.join(d, "tarnwick.out")) == EARLIER)
        check(what + ": no other file", sorted(os.listdir(d)) == ["in.txt", "tarnwick.out"], str(os.listdir(d)))
        shutil.rmtree(d)


# Fields that are no numbers as a whole are read as before (VAL's reading),
# and the lines are named in a warning on standard error.
def lenient_fields(tarnwick):
    d = fresh()
    # Lines 2, 4 and 5: "q" counts 0, "4x" counts 4, "1x" as recovery time is 1.
    write(os.path.join(d, "odd.txt"), b"AA 3\nA0 a 2 1 q\n0A 5\nAA 4x\n0A x 1x 1 2\n")
    write(os.path.join(d, "plain.txt"), b"AA 3\nA0 a 2 1 0\n0A 5\nAA 4\n0A x 1 1 2\n")
    common = ["--live", "A", "--recovery", "1"]
    r = run(tarnwick, ["--convert", "odd.txt", "--output", "odd.out"] + common, d)
    plain = run(tarnwick, ["--convert", "plain.txt", "--output", "plain.out"] + common, d)
    err = r.stderr.decode(errors="replace")
    check("lenient: exit 0", r.returncode == 0, "status %d, %r" % (r.returncode, err))
    check("lenient: warning names the lines",
          err == "tarnwick: warning: odd.txt: fields that are not numbers were read as numbers on lines 2, 4, 5\n",
          repr(err))
    check("lenient: status line unchanged on stdout",
          re.fullmatch(rb"nage=1 ngrps=0\n5 lines read in \d+ seconds\n", r.stdout) is not None, repr(r.stdout))
    check("lenient: plain input has no warning", plain.returncode == 0 and plain.stderr == b"", repr(plain.stderr))
    odd = read(os.path.join(d, "odd.out")).split(b"\r\n", 1)
    same = read(os.path.join(d, "plain.out")).split(b"\r\n", 1)
    check("lenient: counts as the numbers they begin with", len(odd) == 2 and odd[1] == same[1])
    shutil.rmtree(d)

    # Past five lines the warning gives the first five and the number in all.
    d = fresh()
    write(os.path.join(d, "in.txt"), b"AA 1\n" + b"AA 2x\n" * 7)
    r = run(tarnwick, ["--convert", "in.txt", "--live", "A", "--recovery", "1"], d)
    err = r.stderr.decode(errors="replace")
    check("lenient many: summary", r.returncode == 0 and "on lines 2, 3, 4, 5, 6, ... (7 lines in all)\n" in err,
          repr(err))
    shutil.rmtree(d)


def files_that_cannot_be_used(tarnwick):
    d = fresh()
    r = run(tarnwick, ["--convert", os.path.join(d, "missing.txt")], d)
    err = r.stderr.decode(errors="replace")
    check("missing input: reason", r.returncode == 1 and
          err == "tarnwick: error opening input file:%s: No such file or directory\n" % os.path.join(d, "missing.txt"),
          repr(err))
    r = run(tarnwick, ["--convert", d], d)
    err = r.stderr.decode(errors="replace")
    check("folder as input: reason", r.returncode == 1 and "Is a directory" in err, repr(err))
    write(os.path.join(d, "in.txt"), b"AB 1\n")
    for out, reason in (("nodir/x.out", "No such file or directory"), (".", "Is a directory")):
        r = run(tarnwick, ["--convert", "in.txt", "--output", out], d)
        err = r.stderr.decode(errors="replace")
        check("output %s: names the path and the reason" % out,
              r.returncode == 1 and err == "tarnwick: error opening output file %s: %s\n" % (out, reason), repr(err))
        check("output %s: no status line" % out, b"lines read" not in r.stdout, repr(r.stdout))
    shutil.rmtree(d)


def version_and_no_display(tarnwick):
    d = fresh()
    r = run(tarnwick, ["--version"], d)
    check("--version", r.returncode == 0 and r.stdout == b"tarnwick 1.0.0\n" and r.stderr == b"",
          repr((r.returncode, r.stdout, r.stderr)))
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    r = subprocess.run([tarnwick], cwd=d, capture_output=True, timeout=60, env=env)
    err = r.stderr.decode(errors="replace")
    check("no display: exit 2", r.returncode == 2, "status %d" % r.returncode)
    check("no display: says so and how to convert",
          "no display" in err and "tarnwick --convert FILE" in err and "--help" in err and "run-time error" not in err,
          repr(err))
    shutil.rmtree(d)


def output_option(tarnwick):
    d = fresh()
    shutil.copy(os.path.join(HERE, "worked_example.txt"), d)
    os.mkdir(os.path.join(d, "results"))
    r = run(tarnwick, ["--convert", "worked_example.txt", "--live", "A", "--recovery", "1",
                       "--output", os.path.join("results", "ex.out")], d)
    check("--output: exit 0", r.returncode == 0, "status %d, %r" % (r.returncode, r.stderr))
    lines = r.stdout.decode().splitlines()
    check("--output: counts then status",
          len(lines) == 2 and lines[0] == "nage=1 ngrps=0"
          and re.fullmatch(r"3 lines read in \d+ seconds", lines[1]) is not None, repr(lines))
    written = os.path.join(d, "results", "ex.out")
    check("--output: the file is written there",
          os.path.exists(written) and read(written) == read(os.path.join(HERE, "worked_example.out")))
    check("--output: no tarnwick.out", not os.path.exists(os.path.join(d, "tarnwick.out")))
    shutil.rmtree(d)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: batch_test.py TARNWICK")
    tarnwick = os.path.abspath(sys.argv[1])
    help_text(tarnwick)
    option_errors(tarnwick)
    bad_records(tarnwick)
    refused_inputs(tarnwick)
    lenient_fields(tarnwick)
    files_that_cannot_be_used(tarnwick)
    version_and_no_display(tarnwick)
    output_option(tarnwick)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
