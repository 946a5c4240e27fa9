#!/usr/bin/env python3
"""The converter's size bound: inputs whose tables and output would grow
too large are refused before anything is written, the largest accepted
number of occasions converts, and mid-size inputs give the same bytes as the
converter did before the bound and the view limit came in.

    size_test.py TARNWICK

Every case runs in a fresh directory holding an earlier tarnwick.out.
Exit status 0 when all cases pass, 1 otherwise.
"""
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "bench", "tarnwick"))
import generate  # noqa: E402

EARLIER = b"earlier output\r\n"
# The bound as the converter documents it, and the largest number of
# occasions it allows with two live strata and one recovery stratum.
BOUND = 10000000
LARGEST_AB_1 = 697
# A refusal allocates no tables: its peak resident size stays far below
# what the refused tables would need (hundreds of MB to many GB).
REFUSAL_RSS_KB = 200 * 1024

failures = []


def check(name, ok, why=""):
    if not ok:
        failures.append(name)
        print("FAIL %s%s" % (name, ": " + why if why else ""))


class Result:
    pass


def convert(tarnwick, data, args):
    """Runs a batch conversion of data in a fresh directory that holds an
    earlier tarnwick.out; gives exit status, output, error text, the file
    left behind and the child's peak resident size."""
    d = tempfile.mkdtemp(prefix="tarnwick-size-")
    try:
        with open(os.path.join(d, "in.txt"), "wb") as f:
            f.write(data)
        with open(os.path.join(d, "tarnwick.out"), "wb") as f:
            f.write(EARLIER)
        with open(os.path.join(d, "stdout"), "wb") as out, open(os.path.join(d, "stderr"), "wb") as err:
            p = subprocess.Popen([tarnwick, "--convert", "in.txt"] + args, cwd=d, stdout=out, stderr=err)
            try:
                _, status, usage = os.wait4(p.pid, 0)
            except BaseException:
                p.kill()
                raise
        r = Result()
        r.status = os.waitstatus_to_exitcode(status)
        r.rss_kb = usage.ru_maxrss
        with open(os.path.join(d, "stdout"), "rb") as f:
            r.out = f.read().decode("latin-1")
        with open(os.path.join(d, "stderr"), "rb") as f:
            r.err = f.read().decode("latin-1")
        with open(os.path.join(d, "tarnwick.out"), "rb") as f:
            r.written = f.read()
        return r
    finally:
        shutil.rmtree(d, ignore_errors=True)


def largest_named(err):
    m = re.search(r"at most (\d+) fit", err)
    return int(m.group(1)) if m else None


def refusals(tarnwick):
    """Histories too long for the bound, in both formats and with codes
    that multiply the tables; the message names the occasions and the bound,
    and the earlier output stays."""
    cases = [
        # The long history of the report: live codes AB, no recovery codes.
        ("3630 occasions", b"A" * 3630 + b" 1\nAA 2\n", ["--live", "AB", "--recovery", ""], 3630, None),
        ("20000 occasions", b"AB0" * 6666 + b"AB 1\nAA 2\n", ["--live", "AB", "--recovery", ""], 20000, None),
        ("the documented largest T, plus one", b"AB" * 349 + b" 1\n", ["--live", "AB", "--recovery", "1"],
         698, LARGEST_AB_1),
        ("LDLD, 900 occasions", b"A0B1" * 450 + b" 1\n", ["--live", "AB", "--recovery", "1", "--format", "ldld"],
         900, LARGEST_AB_1),
        # 3000 groups of ten occasions exceed the bound although T is small.
        ("3000 groups", b"ABC0ABC0AB x 1\n", ["--groups", "".join(chr(0x21 + i % 90) for i in range(3000))],
         10, None),
        ("a history of one million characters", b"0A" * 500000 + b" 1\n", ["--live", "AB", "--recovery", "1"],
         1000000, LARGEST_AB_1),
    ]
    for name, data, args, occasions, largest in cases:
        r = convert(tarnwick, data, args)
        check(name + ": exit status 1", r.status == 1, "status %d, stderr %r" % (r.status, r.err[-300:]))
        check(name + ": names the occasions and the bound",
              "has %d occasions" % occasions in r.err and str(BOUND) in r.err
              and "Nothing was written." in r.err, repr(r.err))
        check(name + ": no array limit reached", "Array too large" not in r.err + r.out, r.err)
        check(name + ": the earlier output stays", r.written == EARLIER, repr(r.written[:80]))
        check(name + ": no tables were created",
              r.rss_kb < REFUSAL_RSS_KB, "peak resident size %d KB" % r.rss_kb)
        n = largest_named(r.err)
        check(name + ": names the largest T accepted", n is not None and n < occasions, repr(r.err))
        if largest is not None:
            check(name + ": the largest T is the documented one", n == largest, "%r vs %d" % (n, largest))


def boundary(tarnwick):
    """The largest T the converter names converts; one more is refused.
    With the default codes (three live strata, two recovery strata)."""
    r = convert(tarnwick, b"ABC0" * 300 + b" 1\n", [])
    n = largest_named(r.err)
    if n is None:
        check("boundary: the refusal names the largest T", False, repr(r.err))
        return
    over = convert(tarnwick, b"A" * (n + 1) + b" 1\n", [])
    check("boundary: T = %d is refused" % (n + 1),
          over.status == 1 and "has %d occasions" % (n + 1) in over.err and over.written == EARLIER,
          "status %d, %r" % (over.status, over.err))
    at = convert(tarnwick, b"ABC" * (n // 3) + b"C" * (n % 3) + b" 1\n0A 2\n", [])
    check("boundary: T = %d converts" % n, at.status == 0, "status %d, %r" % (at.status, at.err))
    lines = at.written.split(b"\r\n")
    check("boundary: T = %d is written in full" % n,
          lines[1].startswith(b"proc model npar=121 addcell nyrs=%d " % n)
          and lines[-2] == b"FIXED; -2; PROC STOP;" and lines[-1] == b"",
          repr(lines[:2] + lines[-2:]))
    # Released at occasion 1 in A and next caught at 2 in B.
    check("boundary: T = %d counts its record" % n,
          lines[3].startswith(b"cohort=1.00; 0.00:;1.00:;0.00:;0.00:;") and b"REM DEAD RECOVERIES YEAR (%d);" % n in lines,
          repr(lines[3][:60]))


def histories(seed, n, **kw):
    rng = random.Random(seed)
    return "".join(generate.record(rng, **kw) + "\n" for _ in range(n)).encode()


# Digests of the files the converter wrote for these inputs before the size
# bound and the view limit came in (same generator, same seeds).
MIDSIZE = [
    ("T=100, groups and ages, Seber",
     dict(seed=100, n=400, T=100, live="ABC", recovery="12", ages="ya", groups="mf", filler="x"),
     ["--groups", "mf", "--ages", "ya", "--param", "seber"],
     "0c9d2f15051650ae6fc9cc3cb2bbb6ab85b2b71efdb4d0bfa1a98551c67d5783"),
    ("T=150, LDLD, more recovery than live strata",
     dict(seed=151, n=400, T=150, live="AB", recovery="123", fmt="ldld", recovered=0.4),
     ["--live", "AB", "--recovery", "123", "--format", "ldld"],
     "de18a6decadbcb007fc90b3cb282a6f266ee85a53a2d64e6b2da37a3f4809074"),
]


def midsize(tarnwick):
    for name, gen, args, digest in MIDSIZE:
        gen = dict(gen)
        data = histories(gen.pop("seed"), gen.pop("n"), **gen)
        r = convert(tarnwick, data, args)
        check(name + ": converts", r.status == 0, r.err)
        got = hashlib.sha256(r.written).hexdigest()
        check(name + ": the same bytes as before", got == digest, "sha256 %s, %d bytes" % (got, len(r.written)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tarnwick = os.path.abspath(sys.argv[1])
    refusals(tarnwick)
    boundary(tarnwick)
    midsize(tarnwick)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all size checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
