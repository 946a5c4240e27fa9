#!/usr/bin/env python3
"""Differential test of the converter's batch mode against the Python
reference (bench/tarnwick/reference.py).

    differential.py TARNWICK [--keep DIR] [--only SUBSTRING]

1. The reference's number conversions and its output for the worked example
   (worked_example.txt / worked_example.out, written by hand) are checked
   on their own, so a fault of the oracle shows up as such.
2. The converter must give the worked example's file as well.
3. Generated inputs (fixed seeds) in many configurations, plus small
   fixtures: both programs run in separate directories on the same file;
   exit status, output bytes and the first line of standard output must
   agree. Every directory starts with a large stale tarnwick.out, which a
   successful conversion must replace completely.
4. Invalid inputs: both must exit with status 1 and leave the stale
   tarnwick.out untouched.

Exit status 0 when everything agrees, 1 otherwise.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BENCH = os.path.join(ROOT, "bench", "tarnwick")
REFERENCE = os.path.join(BENCH, "reference.py")
sys.path.insert(0, BENCH)
import generate  # noqa: E402
import reference  # noqa: E402

STALE = b"stale output that must not survive a conversion\r\n" * 4000

failures = []


def fail(name, why):
    failures.append(name)
    print("FAIL %s: %s" % (name, why))


def first_difference(a, b):
    la, lb = a.split(b"\n"), b.split(b"\n")
    for n, (x, y) in enumerate(zip(la, lb), 1):
        if x != y:
            return "line %d: expected %r, got %r" % (n, x[:160], y[:160])
    return "lengths differ: %d lines vs %d lines" % (len(la), len(lb))


# ------------------------------------------------------------ group 1

def check_number_conversions():
    cases = [
        (reference.fixed2, 7, "7.00"), (reference.fixed2, 2.675, "2.67"),
        (reference.fixed2, 0.125, "0.13"), (reference.fixed2, 0.005, "0.01"),
        (reference.fixed2, -0.004, "-0.00"), (reference.fixed2, -0.0004, "0.00"),
        (reference.fixed2, 9.999, "10.00"), (reference.fixed2, 0.7, "0.70"),
        (reference.fixed2, 1234567.5, "1234567.50"),
        (reference.num, 0, "0"), (reference.num, -1, "-1"), (reference.num, 12, "12"),
        (reference.num, -0.5, "-0.5"), (reference.num, 0.0001, "0.0001"),
        (reference.num, 0.00001, "1E-5"), (reference.num, 100000000, "100000000"),
        (reference.num, 999999999.6, "1E9"), (reference.num, 1234567890, "1.23456789E9"),
        (reference.num, 2 / 3, "0.666666667"),
        (reference.val, "12abc", 12.0), (reference.val, "  -3.5e2x", -350.0),
        (reference.val, "1 000", 1000.0), (reference.val, "1.2.3", 1.2),
        (reference.val, "abc", 0.0), (reference.val, "", 0.0), (reference.val, "1e", 1.0),
        (reference.val, " 12 ", 12.0), (reference.val, "3\t", 3.0),
    ]
    for fn, arg, want in cases:
        got = fn(arg)
        if got != want:
            fail("reference %s(%r)" % (fn.__name__, arg), "expected %r, got %r" % (want, got))
    for bad in ("-", "+e5"):
        try:
            reference.val(bad)
            fail("reference val(%r)" % bad, "no conversion error")
        except reference.ConversionError:
            pass


def worked_example_cases():
    with open(os.path.join(HERE, "worked_example.out"), "rb") as f:
        brownie = f.read()
    lines = brownie.split(b"\r\n")
    lines[1] = lines[1].replace(b"ngrps=1;", b"ngrps=1 rcvopt;")
    assert lines[22] == b"F-1;"
    lines[22] = b"LAM-1;"
    seber = b"\r\n".join(lines)
    return [("brownie", [], brownie), ("seber", ["--param", "seber"], seber)]


def run_worked_example(label, command, work):
    with open(os.path.join(HERE, "worked_example.txt"), "rb") as f:
        data = f.read()
    for variant, extra, expected in worked_example_cases():
        name = "%s worked example (%s)" % (label, variant)
        d = os.path.join(work, "worked-%s-%s" % (label, variant))
        os.makedirs(d)
        with open(os.path.join(d, "worked_example.txt"), "wb") as f:
            f.write(data)
        r = run(command + ["--convert", "worked_example.txt", "--live", "A", "--recovery", "1"] + extra, d)
        got = read(os.path.join(d, "tarnwick.out"))
        if r.returncode != 0:
            fail(name, "exit status %d: %s" % (r.returncode, r.stderr.strip()[:300]))
        elif got != expected:
            fail(name, first_difference(expected, got or b""))
        elif r.stdout.splitlines()[:1] != ["nage=1 ngrps=0"]:
            fail(name, "stdout starts with %r" % r.stdout.splitlines()[:1])
        else:
            print("ok   %s" % name)


# ------------------------------------------------------------ inputs

def generated(seed, n=300, crlf=False, final_lf=True, first_full=True, **kw):
    """n generated records; the first one keeps its full history so that it
    fixes the number of occasions."""
    rng = random.Random(seed)
    end = "\r\n" if crlf else "\n"
    recs = []
    for k in range(n):
        opts = dict(kw)
        if k == 0 and first_full:
            opts["short"] = 0.0
        recs.append(generate.record(rng, **opts))
    text = end.join(recs) + (end if final_lf else "")
    return text.encode("latin-1")


def codes(live="ABC", recovery="12", groups="", ages="", fmt="llll", param="brownie"):
    return ["--live", live, "--recovery", recovery, "--groups", groups, "--ages", ages,
            "--format", fmt, "--param", param]


def valid_cases():
    g = generated
    ab_fixture = (b"AB 9\n"
                  b"AB x 3 0 4\n"      # time T+1, stratum 0
                  b"BA x 2 0 5\n"      # stratum 0 after a last capture in stratum 1
                  b"AB x 2 0 6\n"      # stratum 0 after a last capture in stratum 2
                  b"A0 x 2 2 7\n"
                  b"AB y 1 2 1 8\n")   # six fields: time and stratum are fields 4 and 5
    return [
        ("default codes", g("default", T=10), []),
        ("default codes, filler field makes recoveries count", g("filler", T=10, filler="x"), []),
        ("S=1 R=1", g("s1r1", T=6, live="A", recovery="1", filler="x"), codes("A", "1")),
        ("R>S", g("r>s", T=5, live="AB", recovery="123", filler="x", recovered=0.5),
         codes("AB", "123")),
        ("R>S, LDLD", g("r>s ldld", T=5, live="AB", recovery="123", fmt="ldld", recovered=0.5),
         codes("AB", "123", fmt="ldld")),
        ("S>R", g("s>r", T=4, live="ABCD", recovery="1", filler="x", recovered=0.5),
         codes("ABCD", "1")),
        ("T=1", g("t1", T=1, live="AB", filler="x", recovered=0.5), codes("AB")),
        ("T=1, LDLD", g("t1 ldld", T=1, live="AB", fmt="ldld", recovered=0.5),
         codes("AB", fmt="ldld")),
        ("ages ya", g("ya", T=6, ages="ya"), codes(ages="ya")),
        ("three age classes", g("yja", T=6, ages="yja"), codes(ages="yja")),
        ("groups mf", g("mf", T=5, groups="mf", filler="x"), codes(groups="mf")),
        ("groups mf, ages ya", g("mf ya", T=5, groups="mf", ages="ya"),
         codes(groups="mf", ages="ya")),
        ("one age code and one group code (no fields)", g("y m", T=5, filler="x"),
         codes(groups="m", ages="y")),
        ("LDLD", g("ldld", T=8, fmt="ldld", recovered=0.4), codes(fmt="ldld")),
        ("LDLD, groups mf, ages ya", g("ldld mf ya", T=4, fmt="ldld", groups="mf", ages="ya"),
         codes(groups="mf", ages="ya", fmt="ldld")),
        ("Seber", g("seber", T=6, filler="x"), codes(param="seber")),
        ("Seber, ages ya, R=3", g("seber ya", T=4, ages="ya", recovery="123"),
         codes(recovery="123", ages="ya", param="seber")),
        ("blank runs", g("blanks", T=7, filler="x", double_blank=0.6), []),
        ("CR LF lines", g("crlf", T=7, filler="x", crlf=True), []),
        ("no final LF", g("nolf", T=6, filler="x", final_lf=False), []),
        ("no final LF, unprocessed last record out of range",
         g("nolf bad", T=6, filler="x") + b"ABCABC x 99 1 5", []),
        ("no final LF, unprocessed last record with a byte 0",
         g("nolf nul", T=6, filler="x") + b"ABC\x00BC 5", []),
        ("short histories", g("short", T=8, filler="x", short=0.4), []),
        ("short histories, LDLD", g("short ldld", T=8, fmt="ldld", short=0.4), codes(fmt="ldld")),
        ("first record shorter than the others", b"AB 3\n" + g("longer", T=5, live="AB"),
         codes("AB")),
        ("other characters and odd numbers",
         g("odd", T=6, filler="x", extra_chars="x9U", recovered=0.3,
           numbers=["2.675", "0.125", "1e1", "3x", "-2", "0", ".5", "1.005", "7.5e-1"]), []),
        ("fractional recovery time and stratum", b"ABA 2\nAB0 x 2.7 1.5 3\nA00 x 3.5 2 4\n",
         codes("AB")),
        ("stratum 0 and time T+1", ab_fixture, codes("AB")),
        # Counts whose sums depend on the order of the additions: a huge
        # count, then small ones, then a fraction.
        ("a huge count and a fraction after whole counts",
         b"AB 3\nBA 4\nAB 1e16\n" + b"A0 1\nAB 1\n" * 20 + b"AB 0.1\nBA 0.7\n" * 3 + b"AB 9999\n",
         codes("AB")),
        ("stratum 0 and time T+1, R>S", ab_fixture, codes("AB", "123")),
        ("blank lines and a record starting with a blank",
         b"ABC 5\n\n AB 3\nA0C 2\n  \nCBA  4 \n", []),
        ("CR not before LF stays in the record", b"A\rB 3\r\r\nAB\r 4\r\n", codes("AB")),
        ("CR LF after a history without further fields", b"AB\r\nA0\r\nBA 2\r\n", codes("AB")),
        ("CR LF after an LDLD history without further fields", b"A0B1\r\nA1B0 3\r\n",
         codes("AB", fmt="ldld")),
    ]


def invalid_cases():
    ab = codes("AB")
    good = generated("good before bad", n=200, T=2, live="AB", filler="x")
    return [
        ("LDLD history of odd length", b"A0B1 3\nA0B 2\n", codes("AB", fmt="ldld")),
        ("LDLD first history of odd length", b"A0B 2\nA0B1 3\n", codes("AB", fmt="ldld")),
        ("unknown age code", b"AB y 3\nAB z 2\n", codes("AB", ages="ya")),
        ("missing age field", b"AB y 3\nAB\n", codes("AB", ages="ya")),
        ("unknown group code", b"AB m 3\nAB x 2\n", codes("AB", groups="mf")),
        ("unknown group code after an age code", b"AB y m 3\nAB y y 2\n",
         codes("AB", groups="mf", ages="ya")),
        ("recovery time beyond T+1", b"AB 1\nAB x 4 1 3\n", ab),
        ("negative recovery time", b"AB 1\nAB x -1 1 3\n", ab),
        ("recovery stratum beyond the strata", b"AB 1\nAB x 2 3 3\n", ab),
        ("recovery stratum beyond the strata, R>S", b"AB 1\nAB x 2 4 3\n", codes("AB", "123")),
        ("negative recovery stratum", b"AB 1\nAB x 2 -1 3\n", ab),
        ("LDLD dead code beyond the strata", b"A0B3 7\n", codes("AB", fmt="ldld")),
        ("bad record after 200 good ones", good + b"AB x 9 1 3\n", ab),
        ("recovery codes 21", b"AB 1\n", codes("AB", "21")),
        ("recovery codes 13", b"AB 1\n", codes("AB", "13")),
        ("input file missing", None, ab),
        ("first line starts with a blank", b" ABC 5\nABC 2\n", []),
        ("empty file", b"", []),
        ("only blank lines", b"\n \n\n", []),
        ("single line without LF", b"ABCA 3", []),
        ("no live codes", b"AB 1\n", codes("")),
    ]


# ------------------------------------------------------------ running

def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, errors="replace",
                          timeout=120)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def prepare(d, data):
    os.makedirs(d)
    if data is not None:
        with open(os.path.join(d, "input.txt"), "wb") as f:
            f.write(data)
    with open(os.path.join(d, "tarnwick.out"), "wb") as f:
        f.write(STALE)


def compare(name, data, opts, tarnwick, work, valid):
    slug = "".join(c if c.isalnum() else "-" for c in name)
    d_ref, d_tw = os.path.join(work, slug, "reference"), os.path.join(work, slug, "tarnwick")
    prepare(d_ref, data)
    prepare(d_tw, data)
    args = ["--convert", "input.txt"] + opts
    r_ref = run([sys.executable, REFERENCE] + args, d_ref)
    r_tw = run([tarnwick] + args, d_tw)
    out_ref, out_tw = read(os.path.join(d_ref, "tarnwick.out")), read(os.path.join(d_tw, "tarnwick.out"))

    want = 0 if valid else 1
    if r_ref.returncode != want:
        fail(name, "the reference exits with %d (%s); the case is wrong"
             % (r_ref.returncode, r_ref.stderr.strip()[:300]))
        return
    if r_tw.returncode != want:
        fail(name, "tarnwick exits with %d, expected %d; stderr: %s"
             % (r_tw.returncode, want, r_tw.stderr.strip()[:300]))
        return
    if valid:
        if out_tw != out_ref:
            fail(name, "output differs, " + first_difference(out_ref, out_tw or b""))
            return
        if r_tw.stdout.splitlines()[:1] != r_ref.stdout.splitlines()[:1]:
            fail(name, "stdout starts with %r, expected %r"
                 % (r_tw.stdout.splitlines()[:1], r_ref.stdout.splitlines()[:1]))
            return
    else:
        if out_ref != STALE:
            fail(name, "the reference changed the existing output file")
            return
        if out_tw != STALE:
            fail(name, "tarnwick changed the existing output file")
            return
        if not r_tw.stderr.strip():
            fail(name, "tarnwick exits with 1 but writes no message to stderr")
            return
    print("ok   %s" % name)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarnwick")
    ap.add_argument("--keep", help="keep the work directories here")
    ap.add_argument("--only", default="", help="run only cases whose name contains this")
    args = ap.parse_args()
    tarnwick = os.path.abspath(args.tarnwick)

    work = args.keep or tempfile.mkdtemp(prefix="tarnwick-diff-")
    if args.keep:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    try:
        check_number_conversions()
        run_worked_example("reference", [sys.executable, REFERENCE], work)
        if not os.access(tarnwick, os.X_OK):
            fail("tarnwick", "no executable at %s" % tarnwick)
        else:
            run_worked_example("tarnwick", [tarnwick], work)
            for valid, cases in ((True, valid_cases()), (False, invalid_cases())):
                for name, data, opts in cases:
                    if args.only in name:
                        compare(name, data, opts, tarnwick, work, valid)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    if failures:
        print("%d failed: %s" % (len(failures), "; ".join(failures)))
        return 1
    print("all agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
