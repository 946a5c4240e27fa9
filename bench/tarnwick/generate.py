#!/usr/bin/env python3
"""Writes random capture-history records to standard output.

    generate.py N [--seed S] [--format llll|ldld] [--crlf]

Ten occasions, live codes "ABC", recovery codes "12". An LLLL record is a
history of ten characters from "0ABC" with at least one capture, for about a
fifth of the records a recovery time (from the last capture to 11) and a
recovery stratum after an age field "a" (without age codes a record needs
five fields for its recovery to count), and last the count (1 to 20). An LDLD record pairs every
live code with a dead code ("0", or the recovery stratum at the occasion of
the recovery). Fields are separated by one blank, now and then by two. The
same seed gives the same file.

The function record() also serves tests/tarnwick/differential.py with other
codes, occasion counts, age and group fields and shortened histories.
"""
import argparse
import random
import sys


def record(rng, T=10, live="ABC", recovery="12", fmt="llll", ages="", groups="",
           recovered=0.2, filler="", double_blank=0.05, short=0.0, extra_chars="",
           numbers=None):
    """One record without its line end.

    filler: a field put after the history of recovered LLLL records (with no
    age and group codes a record needs five fields for its recovery to count).
    short: the share of records whose history is cut before occasion T.
    extra_chars: further history characters that are not live codes.
    numbers: texts to use as the count now and then, in place of 1 to 20."""
    chars = "0" + live + extra_chars
    while True:
        occ = [rng.choice(chars) for _ in range(T)]
        caught = [i for i, c in enumerate(occ) if c in live and c != "0"]
        if caught or T == 0:
            break
    last = caught[-1] + 1 if caught else 1
    rec = rng.random() < recovered and recovery
    rt = rs = None
    if rec:
        rt = rng.randint(last, T + 1 if fmt == "llll" else T)
        rs = rng.randint(1, len(recovery))

    if fmt == "ldld":
        dead = ["0"] * T
        if rec:
            dead[rt - 1] = str(rs)
        history = "".join(c + d for c, d in zip(occ, dead))
        unit = 2
    else:
        history = "".join(occ)
        unit = 1
    if short and rng.random() < short:
        history = history[:unit * rng.randint(0, T - 1)]

    fields = [history]
    if len(ages) > 1:
        fields.append(rng.choice(ages))
    if len(groups) > 1:
        fields.append(rng.choice(groups))
    if rec and fmt == "llll":
        if filler:
            fields.append(filler)
        fields += [str(rt), str(rs)]
    if numbers and rng.random() < 0.3:
        fields.append(rng.choice(numbers))
    else:
        fields.append(str(rng.randint(1, 20)))
    out = fields[0]
    for f in fields[1:]:
        out += ("  " if rng.random() < double_blank else " ") + f
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("n", type=int)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--format", choices=["llll", "ldld"], default="llll")
    ap.add_argument("--crlf", action="store_true", help="end lines with CR LF")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    end = "\r\n" if args.crlf else "\n"
    out = sys.stdout
    batch = []
    for _ in range(args.n):
        batch.append(record(rng, fmt=args.format, filler="a") + end)
        if len(batch) == 4096:
            out.write("".join(batch))
            batch.clear()
    out.write("".join(batch))


if __name__ == "__main__":
    main()
