#!/usr/bin/env python3
"""Times the converter on a large generated capture-history file, in the
same run as its peers: `wc -l` on the file, the plain Python conversion
(reference.py), the converter's batch mode and its window program (through
tarnwick_window_driver, offscreen). Prints the best times, the ratios with
their goals, and the converter's peak resident size for a tenth of the
records against all of them.

    bench/tarnwick/run.py [--build DIR] [--records N] [--runs N]

Every conversion runs in a fresh working directory; the three output files
must be byte-identical, otherwise the benchmark stops with an error.
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CODES = ["--live", "ABC", "--recovery", "12"]
# The plain Python conversion runs on Debian's Python 3 (what run.sh
# installs), not whichever interpreter runs this script: builds elsewhere on
# PATH differ in speed.
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
BATCH_GOAL = 3.0


class Run:
    def __init__(self, seconds, status, maxrss_kb, cwd):
        self.seconds, self.status, self.maxrss_kb, self.cwd = seconds, status, maxrss_kb, cwd

    def text(self, name):
        with open(os.path.join(self.cwd, name), "rb") as f:
            return f.read()


def run_child(cmd, work, env=None):
    """Runs cmd in a new directory under work; returns its time, exit status
    and peak resident size (from wait4, so it is this child's own)."""
    cwd = tempfile.mkdtemp(dir=work)
    with open(os.path.join(cwd, "stdout"), "wb") as out, open(os.path.join(cwd, "stderr"), "wb") as err:
        start = time.perf_counter()
        p = subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=err, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        seconds = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    return Run(seconds, p.returncode, usage.ru_maxrss, cwd)


def check(r, cmd):
    if r.status != 0:
        sys.exit("FAILED (exit status %d): %s\n%s" % (
            r.status, " ".join(cmd), r.text("stderr").decode("latin-1", "replace")[-2000:]))
    return r


def best(cmd, work, runs, env=None):
    """Best of runs; fails loudly on a non-zero exit status."""
    results = [check(run_child(cmd, work, env), cmd) for _ in range(runs)]
    return min(results, key=lambda r: r.seconds), max(r.maxrss_kb for r in results)


def best_interleaved(contenders, work, runs):
    """Runs every contender once per round, round after round, so that a
    machine that speeds up or slows down meanwhile treats them alike; gives
    each one's best run and peak resident size."""
    results = {name: [] for name, _, _ in contenders}
    for _ in range(runs):
        for name, cmd, env in contenders:
            results[name].append(check(run_child(cmd, work, env), cmd))
    return {name: (min(rs, key=lambda r: r.seconds), max(r.maxrss_kb for r in rs)) for name, rs in results.items()}


def generate(path, n):
    with open(path, "wb") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), str(n), "--seed", "1"],
                       stdout=f, check=True)


def verdict(ok):
    return "goal met" if ok else "goal NOT met"


def main():
    default_build = os.path.join(ROOT, "build-rel")
    if not os.path.isdir(default_build):
        default_build = os.path.join(ROOT, "build")
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=default_build)
    ap.add_argument("--records", type=int, default=1000000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()

    bindir = os.path.join(os.path.abspath(args.build), "bin")
    tarnwick = os.path.join(bindir, "tarnwick")
    driver = os.path.join(bindir, "tarnwick_window_driver")
    if not os.access(tarnwick, os.X_OK):
        sys.exit("build first: scripts/build.sh (no %s)" % tarnwick)

    work = tempfile.mkdtemp(prefix="tarnwick-bench-")
    finished = False
    try:
        big = os.path.join(work, "histories-%d.txt" % args.records)
        small_n = max(args.records // 10, 1)
        small = os.path.join(work, "histories-%d.txt" % small_n)
        print("generating %d and %d records ..." % (args.records, small_n), flush=True)
        generate(big, args.records)
        generate(small, small_n)

        wc, _ = best(["wc", "-l", big], work, args.runs)
        counted = int(wc.text("stdout").split()[0])
        if counted != args.records:
            sys.exit("FAILED: wc -l counts %d lines, expected %d" % (counted, args.records))

        contenders = [
            ("python", [PYTHON, os.path.join(HERE, "reference.py"), "--convert", big] + CODES, None),
            ("batch", [tarnwick, "--convert", big] + CODES, None),
        ]
        if os.access(driver, os.X_OK):
            contenders.append(("window", [driver, tarnwick, big], dict(os.environ, QT_QPA_PLATFORM="offscreen")))
        else:
            print("window path: driver not built")
        found = best_interleaved(contenders, work, args.runs)
        py, py_rss = found["python"]
        batch, batch_rss = found["batch"]
        window, window_rss = found.get("window", (None, 0))
        status = batch.text("stdout").decode("latin-1").splitlines()
        if not status or not status[-1].startswith("%d lines read in " % args.records):
            sys.exit("FAILED: batch status line is %r" % (status[-1:] or ""))

        expected = py.text("tarnwick.out")
        for label, r in (("batch", batch), ("window", window)):
            if r is None:
                continue
            got = r.text("tarnwick.out")
            if got != expected:
                sys.exit("FAILED: the %s output differs from the Python output (%s vs %s)"
                         % (label, os.path.join(r.cwd, "tarnwick.out"), os.path.join(py.cwd, "tarnwick.out")))
        print("outputs identical (%d bytes)" % len(expected))

        _, small_rss = best([tarnwick, "--convert", small] + CODES, work, 1)

        print()
        print("%d records, best of %d rounds (each round runs every path once)" % (args.records, args.runs))
        print("%-22s %10s %14s" % ("path", "seconds", "peak RSS MB"))
        print("%-22s %10.3f %14s" % ("wc -l", wc.seconds, ""))
        print("%-22s %10.3f %14.1f" % ("python reference", py.seconds, py_rss / 1024.0))
        print("%-22s %10.3f %14.1f" % ("tarnwick batch", batch.seconds, batch_rss / 1024.0))
        if window:
            print("%-22s %10.3f %14.1f" % ("tarnwick window", window.seconds, window_rss / 1024.0))
        print()
        ratio = py.seconds / batch.seconds
        print("python/batch   %8.2f   goal >= %.1f   %s" % (ratio, BATCH_GOAL, verdict(ratio >= BATCH_GOAL)))
        if window:
            ratio = window.seconds / batch.seconds
            print("window/batch   %8.2f   goal <= 1.5   %s" % (ratio, verdict(ratio <= 1.5)))
        else:
            print("window/batch        -     goal <= 1.5   not measured (driver not built)")
        print("batch/wc       %8.2f   (no goal)" % (batch.seconds / wc.seconds))
        ratio = batch_rss / float(small_rss)
        print("batch peak RSS: %.1f MB at %d records, %.1f MB at %d records, ratio %.2f;"
              " goal about equal (<= 1.25)   %s"
              % (small_rss / 1024.0, small_n, batch_rss / 1024.0, args.records, ratio, verdict(ratio <= 1.25)))
        print("(this benchmark process itself peaks at %.1f MB; a child's figure cannot be lower)"
              % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0))
        finished = True
    finally:
        if finished:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("files kept in %s" % work, file=sys.stderr)


if __name__ == "__main__":
    main()
