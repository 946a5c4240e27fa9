#!/usr/bin/env python3
"""Runs the engine's benchmark workloads beside the same workloads in
Python 3, Lua 5.4 and Gambas 3, all in one run on this machine, and prints
each best time and the ratios peer/tarn (above 1: tarn is faster). Every
implementation of a workload must print the same result; a workload whose
outputs differ, or a run that fails, is an error (exit status 1). A peer
that is not installed is reported as missing (bench/run.sh installs them).
Last come the start-up time of a trivial program in each language and the
resident size of tarn's.

    bench/run.py [--build DIR] [--runs N] [--only NAME,...] [--check]

--check runs every implementation once and compares the outputs, without
timing them.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORKLOADS = ["floop", "sieve", "fib", "strings", "textrec", "records"]
PEERS = ["python", "lua", "gambas"]
STARTUP_GOAL_MS = 5.0
RSS_GOAL_MB = 5.0


def find_peers():
    """The command that runs a script in each peer language, or None."""
    # The Python peer is Debian's Python 3 (what run.sh installs), not
    # whichever interpreter runs this script: builds elsewhere differ in speed.
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else None
    return {"python": (python, ".py"), "lua": (shutil.which("lua5.4"), ".lua"),
            "gambas": (shutil.which("gbs3"), ".gbs")}


def run_once(cmd):
    start = time.perf_counter()
    r = subprocess.run(cmd, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if r.returncode != 0:
        # gbs3 reports a script's compile errors on standard output.
        said = r.stderr.strip() or r.stdout.strip()
        raise RuntimeError("exit status %d from %s\n%s" % (r.returncode, " ".join(cmd), said[-2000:]))
    return seconds, r.stdout


def as_number(token):
    try:
        return float(token)
    except ValueError:
        return None


def same_output(a, b):
    """Outputs agree line by line and item by item; blanks and tabs between
    items do not count (the languages lay out printed items differently).
    Numbers are compared as numbers: whole numbers below 10^14 exactly,
    others to 12 significant digits (Gambas writes floats with 14 or 15)."""
    la, lb = a.strip().splitlines(), b.strip().splitlines()
    if len(la) != len(lb):
        return False
    for line_a, line_b in zip(la, lb):
        ta, tb = line_a.split(), line_b.split()
        if len(ta) != len(tb):
            return False
        for x, y in zip(ta, tb):
            if x == y:
                continue
            nx, ny = as_number(x), as_number(y)
            if nx is None or ny is None:
                return False
            if nx == ny:
                continue
            if nx != int(nx) or ny != int(ny) or abs(nx) >= 1e14:
                if abs(nx - ny) <= 1e-12 * max(abs(nx), abs(ny)):
                    continue
            return False
    return True


def one_line(text):
    return text.strip().replace("\n", " / ")


def measure(name, commands, runs):
    """Runs every present implementation once untimed (this warms the file
    cache and Gambas's script cache) and then once per round, round after
    round, so that a machine that slows down meanwhile treats them alike.
    Returns the best times, tarn's output and the error, if any."""
    outputs = {}
    for who, cmd in commands.items():
        _, outputs[who] = run_once(cmd)
    reference = outputs["tarn"]
    for who, out in outputs.items():
        if not same_output(reference, out):
            return None, reference, "%s: outputs differ\n  tarn:   %s\n  %-7s %s" % (
                name, one_line(reference), who + ":", one_line(out))
    times = {who: [] for who in commands}
    for _ in range(runs):
        for who, cmd in commands.items():
            seconds, out = run_once(cmd)
            if not same_output(reference, out):
                return None, reference, "%s: %s printed %s this time, tarn %s" % (name, who, one_line(out), one_line(reference))
            times[who].append(seconds)
    return {who: min(t) for who, t in times.items() if t}, reference, None


def cell(value, fmt, width):
    return ("%" + str(width) + "s") % (fmt % value if value is not None else "-")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--only", default="")
    ap.add_argument("--check", action="store_true", help="compare the outputs only, without timing")
    args = ap.parse_args()
    if args.check:
        args.runs = 0
    bindir = os.path.join(args.build, "bin")
    tarnc = os.path.join(bindir, "tarnc")
    if not os.access(tarnc, os.X_OK):
        sys.exit("build first: scripts/build.sh (no %s)" % tarnc)
    peers = find_peers()
    missing = [p for p in PEERS if not peers[p][0]]
    work = os.path.join(args.build, "bench")
    os.makedirs(work, exist_ok=True)

    def commands_for(name):
        src = os.path.join(HERE, "workloads", name)
        exe = os.path.join(work, name)
        r = subprocess.run([tarnc, src + ".bas", "-o", exe], capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError("tarnc cannot compile %s.bas\n%s" % (src, r.stderr.strip()[-2000:]))
        cmds = {"tarn": [exe]}
        for p in PEERS:
            prog, ext = peers[p]
            if prog:
                cmds[p] = [prog, src + ext]
        return cmds

    only = [n for n in args.only.split(",") if n]
    unknown = [n for n in only if n not in WORKLOADS]
    if unknown:
        sys.exit("no such workload: %s (there are %s)" % (", ".join(unknown), ", ".join(WORKLOADS)))
    names = [n for n in WORKLOADS if not only or n in only]
    for p in missing:
        print("MISSING peer: %s (%s); bench/run.sh installs it" % (
            p, {"python": "/usr/bin/python3", "lua": "lua5.4", "gambas": "gbs3"}[p]))

    errors = []
    if args.check:
        for name in names:
            try:
                _, _, error = measure(name, commands_for(name), 0)
            except RuntimeError as e:
                error = "%s: %s" % (name, e)
            print("%-9s %s" % (name, "ERROR (see below)" if error else "outputs agree"), flush=True)
            if error:
                errors.append(error)
        for e in errors:
            print("ERROR " + e, file=sys.stderr)
        return 1 if errors else 0

    print("best of %d rounds; ratio = peer time / tarn time (above 1: tarn is faster)" % args.runs)
    head = "%-9s %9s %9s %9s %9s   %9s %9s %9s   %s" % (
        "workload", "tarn s", "python s", "lua s", "gambas s", "py/tarn", "lua/tarn", "gbs/tarn", "tarn fastest")
    print(head)
    outputs = []
    for name in names:
        try:
            best, reference, error = measure(name, commands_for(name), args.runs)
        except RuntimeError as e:
            best, reference, error = None, "", "%s: %s" % (name, e)
        if error:
            errors.append(error)
            print("%-9s ERROR (see below)" % name, flush=True)
            continue
        t = best["tarn"]
        present = [best[p] for p in PEERS if p in best]
        verdict = ("yes" if all(t < x for x in present) else "no") + (" (peers missing)" if missing else "")
        print("%-9s %9.3f %s %s %s   %s %s %s   %s" % (
            name, t, cell(best.get("python"), "%.3f", 9), cell(best.get("lua"), "%.3f", 9),
            cell(best.get("gambas"), "%.3f", 9),
            cell(best["python"] / t if "python" in best else None, "%.2f", 9),
            cell(best["lua"] / t if "lua" in best else None, "%.2f", 9),
            cell(best["gambas"] / t if "gambas" in best else None, "%.2f", 9), verdict), flush=True)
        outputs.append((name, one_line(reference)))
    print()
    for name, out in outputs:
        print("%-9s every implementation printed: %s" % (name, out))

    # Start-up: the best of many runs of a program that prints one line.
    print()
    cmds = commands_for("trivial")
    start = {}
    for who, cmd in cmds.items():
        run_once(cmd)
        start[who] = min(run_once(cmd)[0] for _ in range(max(10, args.runs * 4)))
    print("start-up (trivial program, best of %d): %s" % (max(10, args.runs * 4), ", ".join(
        "%s %.1f ms" % (who, start[who] * 1000) for who in ["tarn"] + PEERS if who in start)))
    ms = start["tarn"] * 1000
    print("tarn start-up %.1f ms   goal < %.0f ms   %s" % (
        ms, STARTUP_GOAL_MS, "goal met" if ms < STARTUP_GOAL_MS else "goal NOT met"))
    # The peak resident size of a forked child counts the parent's pages until
    # it execs, so GNU time (a small parent of its own) measures it.
    if os.access("/usr/bin/time", os.X_OK):
        r = subprocess.run(["/usr/bin/time", "-f", "%M", cmds["tarn"][0]], capture_output=True, text=True, check=True)
        mb = int(r.stderr.strip().splitlines()[-1]) / 1024.0
        print("tarn resident size %.1f MB   goal < %.0f MB   %s" % (
            mb, RSS_GOAL_MB, "goal met" if mb < RSS_GOAL_MB else "goal NOT met"))
    else:
        print("tarn resident size: not measured (/usr/bin/time is missing; bench/run.sh installs it)")

    for e in errors:
        print("ERROR " + e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
