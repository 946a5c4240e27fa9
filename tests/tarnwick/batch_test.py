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


def run(tarnwick, args, cwd):
    return subprocess.run([tarnwick] + args, cwd=cwd, capture_output=True, timeout=60)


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
        r = run(tarnwick, args, d)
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
    output_option(tarnwick)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
