#!/usr/bin/env python3
"""Runs the engine's benchmark workloads beside the same workloads in
Python 3 and Lua 5.4, all in one run on this machine, and prints each best
time and the ratios. Also reports the resident size of a trivial program.

    bench/run.py [--build DIR] [--runs N] [--only NAME,...]
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORKLOADS = ["floop", "sieve", "fib", "strings"]


def run_once(cmd):
    start = time.perf_counter()
    r = subprocess.run(cmd, capture_output=True, text=True)
    return time.perf_counter() - start, r.stdout, r.stderr


def best(cmd, runs):
    times, out = [], ""
    for _ in range(runs):
        t, o, e = run_once(cmd)
        if not o.strip():
            sys.exit("no output from %s: %s" % (" ".join(cmd), e))
        times.append(t)
        out = o
    return min(times), out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--only", default="")
    args = ap.parse_args()
    bindir = os.path.join(args.build, "bin")
    tarnc = os.path.join(bindir, "tarnc")
    lua = shutil.which("lua5.4")
    # The peer is Debian's Python 3 (what run.sh installs), not whichever
    # interpreter runs this script: builds elsewhere on PATH differ in speed.
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    if not os.path.exists(tarnc):
        sys.exit("build first: scripts/build.sh (no %s)" % tarnc)
    if not lua:
        sys.exit("lua5.4 is missing: bench/run.sh installs it")
    work = os.path.join(args.build, "bench")
    os.makedirs(work, exist_ok=True)

    names = [n for n in WORKLOADS if not args.only or n in args.only.split(",")]
    print("%-9s %10s %10s %10s %12s %12s" % ("workload", "tarn s", "python s", "lua s", "python/tarn", "tarn/lua"))
    for name in names:
        src = os.path.join(HERE, "workloads", name)
        exe = os.path.join(work, name)
        subprocess.run([tarnc, src + ".bas", "-o", exe], check=True)
        t_tarn, out_tarn = best([exe], args.runs)
        t_py, out_py = best([python, src + ".py"], args.runs)
        t_lua, out_lua = best([lua, src + ".lua"], args.runs)
        print("%-9s %10.3f %10.3f %10.3f %12.2f %12.2f" % (name, t_tarn, t_py, t_lua, t_py / t_tarn, t_tarn / t_lua))
        print("          tarn: %s | python: %s | lua: %s" % (
            out_tarn.strip().replace("\n", " / "), out_py.strip().replace("\n", " / "),
            out_lua.strip().replace("\n", " / ")))

    # The peak resident size of a forked child counts the parent's pages until
    # it execs, so GNU time (a small parent of its own) measures it.
    exe = os.path.join(work, "trivial")
    subprocess.run([tarnc, os.path.join(HERE, "workloads", "trivial.bas"), "-o", exe], check=True)
    r = subprocess.run(["/usr/bin/time", "-f", "%M", exe], capture_output=True, text=True, check=True)
    rss_kb = int(r.stderr.strip().splitlines()[-1])
    print("trivial program resident size: %.1f MB (limit 10 MB)" % (rss_kb / 1024.0))


if __name__ == "__main__":
    main()
