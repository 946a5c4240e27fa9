#!/usr/bin/env python3
"""Resident memory and time of the converter as the number of occasions T
grows: T = 10, 100 and the largest T the converter accepts (it names it when
it refuses one more), two live strata and one recovery stratum, in batch
mode and through the window (tarnwick_window_driver, offscreen). Then the
same T with ten times fewer and ten times more records, and the input of
the report that once needed 4 GB: a history of 3,630 characters.

    bench/tarnwick/size.py [--build DIR] [--records N] [--runs N]

Goals printed with each figure:
  - peak memory does not grow with the number of records (ratio <= 1.25
    between N/10 and 10 N records at T = 100);
  - above the size of the engine itself, peak memory grows no faster than
    the count tables (ratio of growth to table bytes, T = 10 to the
    largest T, at most 1.6: the array store is copied once while the last
    table is created);
  - the largest accepted T converts in a few seconds (batch <= 10 s) and
    under 1 GB in both paths;
  - the long history is refused quickly and without tables.
Every conversion runs in a fresh directory; batch and window outputs must
be byte-identical.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import generate  # noqa: E402

LIVE, RECOVERY = "AB", "1"
CODES = ["--live", LIVE, "--recovery", RECOVERY]


def run_child(cmd, work, env=None):
    cwd = tempfile.mkdtemp(dir=work)
    with open(os.path.join(cwd, "stdout"), "wb") as out, open(os.path.join(cwd, "stderr"), "wb") as err:
        start = time.perf_counter()
        p = subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=err, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        seconds = time.perf_counter() - start
    with open(os.path.join(cwd, "stderr"), "rb") as f:
        err = f.read().decode("latin-1")
    path = os.path.join(cwd, "tarnwick.out")
    size = os.path.getsize(path) if os.path.exists(path) else 0
    return dict(seconds=seconds, cpu=usage.ru_utime + usage.ru_stime,
                status=os.waitstatus_to_exitcode(status), rss_mb=usage.ru_maxrss / 1024.0,
                err=err, out=path, size=size, cwd=cwd)


def best(cmd, work, runs, env=None):
    results = [run_child(cmd, work, env) for _ in range(runs)]
    for r in results:
        if r["status"] != 0:
            sys.exit("FAILED (exit status %d): %s\n%s" % (r["status"], " ".join(cmd), r["err"][-2000:]))
    fastest = min(results, key=lambda r: r["seconds"])
    fastest["rss_mb"] = max(r["rss_mb"] for r in results)
    fastest["cpu"] = min(r["cpu"] for r in results)
    return fastest


def histories(path, records, T):
    rng = random.Random(T)
    with open(path, "w") as f:
        for _ in range(records):
            f.write(generate.record(rng, T=T, live=LIVE, recovery=RECOVERY, filler="a") + "\n")


def table_bytes(T):
    """The count tables as the converter creates them for these codes: one
    group, one age class, S = 2, cells of S * max(S, R) = 4, doubles."""
    S, C = 2, 2
    return 8 * ((T + 1) * (S + 1) + ((T + 1) ** 2 + (T + 2) ** 2) * (S * C + 1))


def same(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def verdict(ok):
    return "goal met" if ok else "goal NOT met"


def main():
    default_build = os.path.join(ROOT, "build-rel")
    if not os.path.isdir(default_build):
        default_build = os.path.join(ROOT, "build")
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=default_build)
    ap.add_argument("--records", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()

    bindir = os.path.join(os.path.abspath(args.build), "bin")
    tarnwick = os.path.join(bindir, "tarnwick")
    driver = os.path.join(bindir, "tarnwick_window_driver")
    if not os.access(tarnwick, os.X_OK):
        sys.exit("build first: scripts/build.sh (no %s)" % tarnwick)
    window = os.access(driver, os.X_OK)
    window_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    work = tempfile.mkdtemp(prefix="tarnwick-size-")
    finished = False
    try:
        # The converter names the largest T it accepts when it refuses more.
        probe = os.path.join(work, "probe.txt")
        with open(probe, "w") as f:
            f.write("A" * 100000 + " 1\n")
        r = run_child([tarnwick, "--convert", probe] + CODES, work)
        m = re.search(r"at most (\d+) fit in the bound of (\d+)", r["err"])
        if r["status"] != 1 or not m:
            sys.exit("FAILED: T = 100000 was not refused with the largest T named: %r" % r["err"])
        largest, bound = int(m.group(1)), int(m.group(2))
        print("size bound %d table cells and written values: largest T accepted %d" % (bound, largest))

        rows = []
        for T in (10, 100, largest):
            path = os.path.join(work, "T%d.txt" % T)
            histories(path, args.records, T)
            b = best([tarnwick, "--convert", path] + CODES, work, args.runs)
            w = None
            if window:
                w = best([driver, tarnwick, path, "--live", LIVE, "--recovery", RECOVERY], work, args.runs,
                         window_env)
                if not same(w["out"], b["out"]):
                    sys.exit("FAILED: at T = %d the window's output differs from the batch output" % T)
            rows.append((T, b, w))

        print()
        print("%d records, two live strata, one recovery stratum, best of %d runs" % (args.records, args.runs))
        print("(seconds: wall clock, and in brackets the CPU time of the process)")
        print("%6s %10s %16s %10s %16s %10s %10s" % ("T", "output MB", "batch s", "batch MB", "window s",
                                                   "window MB", "tables MB"))
        for T, b, w in rows:
            print("%6d %10.1f %16s %10.1f %16s %10s %10.1f" % (
                T, b["size"] / 1e6, "%.2f (%.2f)" % (b["seconds"], b["cpu"]), b["rss_mb"],
                "%.2f (%.2f)" % (w["seconds"], w["cpu"]) if w else "-", "%.1f" % w["rss_mb"] if w else "-",
                table_bytes(T) / 1e6))
        if not window:
            print("window path: driver not built")

        # Growth with the records, at T = 100.
        print()
        scale = []
        for n in (max(args.records // 10, 1), args.records * 10):
            path = os.path.join(work, "T100-%d.txt" % n)
            histories(path, n, 100)
            scale.append((n, best([tarnwick, "--convert", path] + CODES, work, 1)))
        (n1, r1), (n2, r2) = scale
        ratio = r2["rss_mb"] / r1["rss_mb"]
        print("T = 100: batch peak %.1f MB at %d records (%.2f s), %.1f MB at %d records (%.2f s), ratio %.2f;"
              " goal <= 1.25   %s" % (r1["rss_mb"], n1, r1["seconds"], r2["rss_mb"], n2, r2["seconds"], ratio,
                                      verdict(ratio <= 1.25)))

        # Growth with T against the tables.
        first, last = rows[0][1], rows[-1][1]
        grown = (last["rss_mb"] - first["rss_mb"]) * 1024 * 1024
        tables = table_bytes(largest) - table_bytes(10)
        ratio = grown / tables
        # The array store moves once while the last table is created: the
        # old store and the new one are both resident for a moment.
        print("T = 10 to %d: batch peak grows by %.1f MB, the tables by %.1f MB, ratio %.2f; goal <= 1.6   %s"
              % (largest, grown / 1e6, tables / 1e6, ratio, verdict(ratio <= 1.6)))
        top_b, top_w = rows[-1][1], rows[-1][2]
        print("T = %d: batch %.2f s (CPU %.2f s); goal <= 10 s   %s" % (
            largest, top_b["seconds"], top_b["cpu"], verdict(top_b["seconds"] <= 10)))
        worst = max(top_b["rss_mb"], top_w["rss_mb"] if top_w else 0)
        print("T = %d: peak %.1f MB over both paths; goal < 1024 MB   %s" % (largest, worst, verdict(worst < 1024)))

        # The report's input.
        path = os.path.join(work, "long.txt")
        with open(path, "w") as f:
            f.write("A" * 3630 + " 1\nAA 2\n")
        r = run_child([tarnwick, "--convert", path, "--live", "AB", "--recovery", ""], work)
        print("history of 3630 characters: exit status %d in %.2f s, peak %.1f MB: %s" % (
            r["status"], r["seconds"], r["rss_mb"], r["err"].strip()))
        finished = True
    finally:
        if finished:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("files kept in %s" % work, file=sys.stderr)


if __name__ == "__main__":
    main()
