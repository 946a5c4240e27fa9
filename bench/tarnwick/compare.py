#!/usr/bin/env python3
"""Compares two builds of the converter on many inputs, for changes that
must not change what it does (a faster converter source, a faster engine):
exit status, standard output (the seconds of the status line left out),
standard error and every file left in the working directory must be the
same byte for byte.

    bench/tarnwick/compare.py OLD_TARNWICK NEW_TARNWICK [SUBSTRING]

The inputs are the cases of tests/tarnwick/differential.py, each also with
--strict, and more: counts whose sums depend on the order of the additions,
odd numbers, bytes 0 at block boundaries, binary files, long lines, CR
without LF, many fields, every option. Exit status 0 when nothing differs.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "tarnwick"))
sys.path.insert(0, HERE)
import differential as D  # noqa: E402


with open(sys.executable, "rb") as _f:
    BINARY = _f.read(40000)


def cases():
    out = []
    for valid in (D.valid_cases(), D.invalid_cases()):
        for name, data, opts in valid:
            out.append((name, data, opts))
            out.append((name + " strict", data, opts + ["--strict"]))
    g = D.generated
    c = D.codes
    nums = ["0.1", "0.7", "1e15", "9007199254740993", "3.3333", "-0", "-5", "+5", "00012", "1.5",
            "99999", "1e400", "-", "+", "e5", "1e", "1.2.3", "0x10", "12abc", ".", "-.5", "5.",
            "1E308", "1.7976931348623159E308", "2e-320", "12345678901234567890", "1" * 350]
    out += [
        ("fractional counts", g("frac", n=2000, T=8, filler="x", numbers=["0.1", "0.7", "0.01", "2.675", "1.005", "3.3333"]), []),
        ("fractional counts strict", g("frac", n=2000, T=8, filler="x", numbers=["0.1", "0.7"]), ["--strict"]),
        ("huge counts", g("huge", n=2000, T=8, filler="x", numbers=["1e15", "9007199254740993", "123456789012", "1e300"]), []),
        ("huge after exact", g("hx", n=3000, T=8, filler="x") + g("hx2", n=100, T=8, filler="x", numbers=["1e17", "0.3"]) + g("hx3", n=3000, T=8, filler="x"), []),
        ("mixed odd numbers", g("mixed", n=3000, T=7, filler="x", extra_chars="x9U\t", numbers=nums), []),
        ("mixed odd numbers ldld", g("mixedl", n=3000, T=7, fmt="ldld", numbers=nums), c(fmt="ldld")),
        ("live code 0", g("z", n=2000, T=6, live="A0B", filler="x"), c("A0B")),
        ("live digits", g("dig", n=2000, T=6, live="123", filler="x", extra_chars="0"), c("123", "12")),
        ("live blank-ish", b"A B 3\nAB 2\n", c("AB")),
        ("many live codes", g("many", n=2000, T=5, live="ABCDEFG", recovery="12", filler="x"), c("ABCDEFG")),
        ("R=0", g("r0", n=500, T=5, filler="x", recovered=0.0), c(recovery="")),
        ("large T", g("bigT", n=200, T=120, filler="x"), []),
        ("too large T", b"A" * 800 + b" 1\n", []),
        ("long later line", b"ABCABC 3\n" + b"A" * 100000 + b" 2\n" + b"ABC 1\n", []),
        ("long count field", b"ABC 3\nABC " + b"7" * 5000 + b"\n", []),
        ("NUL first", b"A\x00B 3\n", []),
        ("NUL after 70000 lines", b"ABC 3\n" * 70000 + b"AB\x00 2\n" + b"ABC 1\n", []),
        ("NUL at 65536", b"ABC 3\n" * 10922 + b"ABC\x00\n" + b"ABC 1\n", []),
        ("NUL at 65537 in a long file", b"ABC 3\n" * 10922 + b"ABC 1\x00\n" + b"ABC 1\n" * 30000, []),
        ("NUL later", b"ABC 3\nABC 1\nAB\x00 2\n", []),
        ("NUL in last unprocessed", b"ABC 3\nAB\x00 2", []),
        ("tabs", b"ABC\t3\nABC 2\t\nA\tB 1\n", []),
        ("trailing blanks", b"ABC 3 \nABC 2  \nABC x 2 1 4 \n", []),
        ("leading blanks later", b"ABC 3\n ABC 2\n  ABC x 2 1 4\n", []),
        ("blank line later", b"ABC 3\n\n\nABC 1\n", []),
        ("many fields", b"ABC 3\nABC a b c d e f 2 1 4\nABC 1 2 3 4 5 6 7 8 9\n", []),
        ("four fields", b"ABC 3\nABC 2 1 4\n", []),
        ("CR only", b"ABC 3\rABC 2\r", []),
        ("CRLF mixed", b"ABC 3\r\nABC 2\nABC x 2 1 4\r\n", []),
        ("last without LF", b"ABC 3\nABC 2\nABC 7", []),
        ("binary", BINARY[:20000], []),
        ("binary no nul", bytes(b for b in BINARY[:30000] if b != 0), []),
        ("latin1", "ÄBC 3\nÄÄÄ 2\n".encode("latin-1"), c("ÄB")),
        ("empty", b"", []),
        ("only LF", b"\n", []),
        ("history only", b"ABC\nABC\n", []),
        ("recovery stratum lenient", b"ABC 3\nABC x 2 1x 4\nABC x 2x 1 4\n", []),
        ("recovery over", b"ABC 3\nABC x 12 1 4\n", []),
        ("recovery frac", b"ABC 3\nABC x 2.5 1.5 4\nABC x 3.5 0.5 4\nABC x 0.4 2.5 1\n", []),
        ("ages groups", g("ag", n=3000, T=6, groups="mf", ages="yja"), c(groups="mf", ages="yja")),
        ("ages groups bad", g("agb", n=300, T=6, groups="mf", ages="yja") + b"ABCABC y q 1\n", c(groups="mf", ages="yja")),
        ("ages groups ldld", g("agl", n=3000, T=6, fmt="ldld", groups="mf", ages="ya"), c(groups="mf", ages="ya", fmt="ldld")),
        ("ldld lenient dead", b"A0B1 3\nAxB1 2\nA+B1 2\n", c("AB", fmt="ldld")),
        ("ldld bad dead", b"A0B1 3\nA-B1 2\n", c("AB", fmt="ldld")),
        ("ldld short", b"A0B1 3\nA0 2\nA 1\n 5\n", c("AB", fmt="ldld")),
        ("default 20000", g("d20k", n=20000, T=10, filler="x"), []),
        ("big counts strict", g("bcs", n=300, T=8, filler="x", numbers=["1e300", "0.5"]), ["--strict"]),
        ("seber groups", g("sg", n=2000, T=5, groups="mfx", filler="x"), c(groups="mfx", param="seber")),
        ("output to a folder", b"ABC 3\n", ["--output", "."]),
        ("output missing dir", b"ABC 3\n", ["--output", "/nonexistent/x.out"]),
        ("model too big", b"ABC 3\n", c("ABCDEFGHIJ", "123")),
    ]
    # Each odd number alone, as the count and as a recovery field, after
    # plain records: a refusal stops at the first one.
    for k, n in enumerate(nums + ["+e5", "-e", ".e-", "-.", "e", "1e-", "0", "9999", "10000", "09"]):
        t = n.encode()
        out.append(("odd count %d" % k, b"ABC 3\nAB0 2\nA0C " + t + b"\nABC 1\n", []))
        out.append(("odd recovery %d" % k, b"ABC 3\nABC x " + t + b" 1 2\nABC x 2 " + t + b" 2\n", []))
    # Runs of blanks around every kind of field, one odd record after plain ones.
    for k, rec in enumerate([b"AB0  2  ", b"  AB0 2", b"AB0  x  2  1  4", b"AB0 x  2 1  4 ", b"AB0   7",
                             b"AB0  -3", b"AB0  2   ", b"AB0 2  1  4", b"  ", b"AB0  ", b"AB0  1.5  "]):
        out.append(("blank runs %d" % k, b"ABC 3\nAB0  2\n" + rec + b"\nA0C  1\n", []))
    for i in range(25):
        r = random.Random(i)
        T = r.randint(1, 12)
        live = "".join(r.sample("ABCDE0", r.randint(1, 4)))
        rec = "123"[:r.randint(0, 3)]
        ages = ["", "y", "ya", "yja"][r.randint(0, 3)]
        groups = ["", "m", "mf"][r.randint(0, 2)]
        fmt = r.choice(["llll", "ldld"])
        if fmt == "ldld" and not rec:
            rec = "1"
        data = g("rand%d" % i, n=r.randint(1, 3000), T=T, live=live.replace("0", "") or "A", recovery=rec or "1",
                 ages=ages, groups=groups, fmt=fmt, filler=r.choice(["", "x"]), double_blank=r.random() * 0.3,
                 short=r.random() * 0.2, extra_chars=r.choice(["", "x", "9"]),
                 numbers=r.choice([None, ["1.5", "2", "3x", "0.1"]]), crlf=r.random() < 0.3)
        out.append(("random %d" % i, data, c(live, rec, groups, ages, fmt, r.choice(["brownie", "seber"]))))
    return out


def norm(s):
    return re.sub(rb"lines read in \d+ seconds", b"lines read in N seconds", s)


def run(binary, d, args):
    p = subprocess.run([binary] + args, cwd=d, capture_output=True, timeout=600)
    files = {}
    for n in sorted(os.listdir(d)):
        if n != "input.txt":
            with open(os.path.join(d, n), "rb") as f:
                files[n] = f.read()
    return p.returncode, norm(p.stdout), p.stderr, files


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    builds = [("old", os.path.abspath(sys.argv[1])), ("new", os.path.abspath(sys.argv[2]))]
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    work = tempfile.mkdtemp(prefix="tarnwick-compare-")
    bad = n = 0
    try:
        for name, data, opts in cases():
            if only not in name:
                continue
            n += 1
            res = []
            for tag, binary in builds:
                d = os.path.join(work, re.sub(r"\W", "-", name) + "-" + tag)
                os.makedirs(d)
                if data is not None:
                    with open(os.path.join(d, "input.txt"), "wb") as f:
                        f.write(data)
                with open(os.path.join(d, "tarnwick.out"), "wb") as f:
                    f.write(b"stale\r\n")
                res.append(run(binary, d, ["--convert", "input.txt"] + opts))
            if res[0] != res[1]:
                bad += 1
                parts = ("exit status", "stdout", "stderr", "files")
                print("DIFFER %s: %s" % (name, ", ".join(k for k, a, b in zip(parts, res[0], res[1]) if a != b)))
                for k, a, b in zip(parts, res[0], res[1]):
                    if a != b and k != "files":
                        print("   old: %r" % (a,))
                        print("   new: %r" % (b,))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d cases, %d differ" % (n, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
