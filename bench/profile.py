#!/usr/bin/env python3
"""Counts where tarn spends its instructions on a workload, under
valgrind's callgrind: the total, the functions that execute the most
instructions themselves (code inlined into a function counts as its own)
beside their share with what they call, and the hottest source lines.

    bench/profile.py [--build DIR] [--top N] [--inclusive] [--lines N] [--in TEXT] NAME...
    bench/profile.py [options] --run "COMMAND ARGS"   any program, e.g. the converter
                                 (it runs in a scratch folder: give absolute paths)

The figures are instruction counts, not times: they do not change with the
load of the machine, which makes them fit for comparing two engines. A build
with -g (cmake -DCMAKE_CXX_FLAGS=-g) gives the source lines.
"""
import argparse
import collections
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def read_profile(path):
    """Reads callgrind's output file: the total, and the instructions by
    function (its own, code inlined into it included), by function with what
    it calls (recursion levels merged; a call of a function to itself is
    not counted again, but a cycle through other functions is, so a share
    above 100% means recursion), and by source line (the line's own)."""
    files, fns = {}, {}
    own, inclusive, lines = collections.Counter(), collections.Counter(), collections.Counter()
    total, current, fn, callee, last, call = 0, "?", "?", "?", 0, False

    def named(table, value):
        # Names are compressed: "(7) name" the first time, "(7)" after.
        m = re.match(r"\((\d+)\)(?: (.*))?", value)
        if not m:
            return value
        if m.group(2):
            table[m.group(1)] = m.group(2)
        return table.get(m.group(1), value)

    with open(path) as f:
        for line in f:
            head = line[:4]
            if head[:3] in ("fl=", "fi=", "fe="):
                current = named(files, line[3:].strip())
            elif head[:3] == "fn=":
                fn = re.sub(r"'\d+$", "", named(fns, line[3:].strip()))
            elif head in ("cfl=", "cfi="):
                named(files, line[4:].strip())
            elif head == "cfn=":
                callee = re.sub(r"'\d+$", "", named(fns, line[4:].strip()))
            elif line.startswith("calls="):
                call = True
            elif line.startswith(("totals:", "summary:")):
                total = max(total, int(line.split()[1]))
            elif line[:1].isdigit() or (line[:1] in "+-*" and len(line.strip()) > 1):
                pos, _, rest = line.partition(" ")
                if pos == "*":
                    n = last
                elif pos[0] in "+-":
                    n = last + int(pos)
                else:
                    n = int(pos)
                last = n
                cost = rest.split()
                cost = int(cost[0]) if cost else 0
                if call:
                    # The line after calls= holds the cost of the call, callee included.
                    call = False
                    if callee != fn:
                        inclusive[fn] += cost
                    continue
                own[fn] += cost
                inclusive[fn] += cost
                lines[(current, n)] += cost
    return total or sum(own.values()), own, inclusive, lines


def source(path, n):
    try:
        with open(path, errors="replace") as f:
            for i, text in enumerate(f, 1):
                if i == n:
                    return text.strip()
    except OSError:
        pass
    return ""


def share(n, total):
    """A share with calls; above the whole run it only says "recursive"."""
    return "%9.1f%%" % (100.0 * n / total) if n <= total * 1.001 else "%10s" % "recursive"


def short(name, names=()):
    """A function's name without its namespace, and without its parameter
    list unless another function of the listing has the same name."""
    s = name.replace("(anonymous namespace)::", "").replace("tarn::", "")
    bare = s.split("(", 1)[0] or s
    clash = [n for n in names if n != name and short(n) == bare]
    return s if clash else bare


# The start-up code around the program, whose share with calls is all of it.
OUTER = re.compile(r"^(\(below main\)|0x[0-9a-f]+|__libc_start_main.*|main|_start)$")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--top", type=int, default=12)
    ap.add_argument("--inclusive", action="store_true", help="also the functions ordered by their share with calls")
    ap.add_argument("--lines", type=int, default=0, help="also the N hottest source lines (needs -g)")
    ap.add_argument("--in", dest="within", default="", help="only lines of files whose path holds this")
    ap.add_argument("--run", default="", help="profile this command line instead of workloads")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("valgrind is missing (apt-get install valgrind)")
    tarnc = os.path.join(args.build, "bin", "tarnc")
    if not os.access(tarnc, os.X_OK):
        sys.exit("build first (no %s)" % tarnc)
    work = tempfile.mkdtemp(prefix="tarn-profile-")
    try:
        jobs = [(args.run, shlex.split(args.run))] if args.run else []
        for name in args.names:
            src = os.path.join(HERE, "workloads", name + ".bas")
            if not os.path.exists(src):
                sys.exit("no such workload: %s" % src)
            exe = os.path.join(work, name)
            subprocess.run([tarnc, src, "-o", exe], check=True)
            jobs.append((name, [exe]))
        if not jobs:
            sys.exit("name a workload or give --run")
        for name, cmd in jobs:
            out = os.path.join(work, "profile.cg")
            subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + cmd,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
            total, own, inclusive, lines = read_profile(out)
            print("%s: %s instructions" % (name, format(total, ",")))
            print("    own  with calls  function")
            for fn, n in own.most_common(args.top):
                print("  %5.1f%%  %s  %s" % (100.0 * n / total, share(inclusive[fn], total), short(fn, own)))
            if args.inclusive:
                print("  by share with calls:")
                shown = [(fn, n) for fn, n in inclusive.most_common() if not OUTER.match(fn)]
                for fn, n in shown[:args.top]:
                    print("  %5.1f%%  %s  %s" % (100.0 * own[fn] / total, share(n, total), short(fn, own)))
            if args.lines:
                print("  hottest lines:")
                chosen = [(k, c) for k, c in lines.most_common() if args.within in k[0]]
                for (path, n), cost in chosen[:args.lines]:
                    shown = os.path.relpath(path, ROOT) if path.startswith(ROOT) else path
                    print("  %5.1f%%  %s:%d  %s" % (100.0 * cost / total, shown, n, source(path, n)[:70]))
            print()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
