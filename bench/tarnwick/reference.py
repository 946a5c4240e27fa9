#!/usr/bin/env python3
"""Plain Python conversion of a capture-history file into the input file of
the estimation program, written the straightforward way: one pass to count
the line feeds, then the records line by line, counts kept in dictionaries.
It takes the same options as the converter's batch mode and writes the same
file byte for byte, so it serves as the benchmark's peer and as the oracle of
tests/tarnwick/differential.py.

    reference.py --convert FILE [--live CODES] [--recovery CODES]
                 [--groups CODES] [--ages CODES] [--format llll|ldld]
                 [--param brownie|seber] [--output PATH]

Exit status 0 on success, 1 on any error (nothing is written then).
"""
import argparse
import os
import sys
import time
from decimal import Decimal, ROUND_HALF_EVEN


class ConversionError(Exception):
    pass


# ---------------------------------------------------------------- numbers

def decimal_image(x):
    """The value as (negative, E, digits) meaning 0.d1d2... x 10^E, from its
    exact binary value written to 18 significant digits, trailing zeros
    dropped. Zero has no digits, E = 0 and no sign."""
    if x == 0:
        return False, 0, ""
    d = Decimal(x)  # exact
    neg = d < 0
    d = abs(d)
    lead = d.adjusted()  # d = m * 10^lead with 1 <= m < 10
    r = d.quantize(Decimal(1).scaleb(lead - 17), rounding=ROUND_HALF_EVEN)
    sign, digits, exp = r.as_tuple()
    s = "".join(str(c) for c in digits)
    e = len(s) + exp
    return neg, e, s.rstrip("0")


def round_image(neg, e, digits, k):
    """Rounds the digit string to k digits, halves up."""
    if k < 0:
        return False, 0, ""
    if len(digits) <= k:
        return neg, e, digits
    kept = digits[:k]
    if digits[k] >= "5":
        if kept:
            up = str(int(kept) + 1)
            if len(up) > k:
                return neg, e + 1, "1"
            kept = up
        else:
            return neg, e + 1, "1"
    return neg, e, kept.rstrip("0")


def general(x, p):
    p = min(max(p, 2), 18)
    neg, e, digits = round_image(*decimal_image(x), p)
    sign = "-" if neg else ""
    if e > p or e < -3:
        out = sign + digits[0]
        if len(digits) > 1:
            out += "." + digits[1:]
        return out + "E" + ("-" if e - 1 < 0 else "") + str(abs(e - 1))
    if e <= 0:
        return sign + "0" + ("." + "0" * (-e) + digits if digits else "")
    whole = digits[:e].ljust(e, "0")
    return sign + whole + ("." + digits[e:] if len(digits) > e else "")


def fixed2(x):
    """F(x): fixed notation, two decimals."""
    neg, e, digits = decimal_image(x)
    if e > 18:
        return general(x, 18)
    neg, e, digits = round_image(neg, e, digits, min(e + 2, 18))
    whole = "0" if e <= 0 else digits[:e].ljust(e, "0")
    frac = ("0" * (-e) + digits) if e <= 0 else digits[e:]
    return ("-" if neg else "") + whole + "." + frac[:2].ljust(2, "0")


def num(x):
    """N(x): general format, 9 significant digits."""
    return general(x, 9)


def whole(x):
    """D(x): truncated toward zero."""
    return str(int(x))


def strict_number(t):
    i, n = 0, len(t)
    while i < n and t[i] == " ":
        i += 1
    neg = False
    if i < n and t[i] in "+-":
        neg = t[i] == "-"
        i += 1
    start = i
    while i < n and "0" <= t[i] <= "9":
        i += 1
    ipart = t[start:i]
    fpart = ""
    dot = False
    if i < n and t[i] == ".":
        dot = True
        i += 1
        start = i
        while i < n and "0" <= t[i] <= "9":
            i += 1
        fpart = t[start:i]
    if not ipart and not fpart and not dot:
        raise ConversionError("'%s' is not a valid floating point value" % t)
    exp = 0
    if i < n and t[i] in "eE":
        i += 1
        eneg = False
        if i < n and t[i] in "+-":
            eneg = t[i] == "-"
            i += 1
        while i < n and "0" <= t[i] <= "9" and exp < 500:
            exp = exp * 10 + ord(t[i]) - 48
            i += 1
        if eneg:
            exp = -exp
    while i < n and t[i] == " ":
        i += 1
    if i != n:
        raise ConversionError("'%s' is not a valid floating point value" % t)
    value = float(Decimal(int(ipart + fpart or "0")).scaleb(exp - len(fpart)))
    if value == float("inf"):
        raise ConversionError("Floating point overflow")
    return -value if neg else value


def val(s):
    """Lenient number scan: collects a number text up to the first character
    that does not fit; blanks are skipped."""
    if s.isdigit() and s.isascii():
        return float(s)
    text = []
    sign_ok = True
    dot_seen = exp_seen = False
    for ch in s:
        if ch == ".":
            if dot_seen or exp_seen:
                break
            text.append(ch)
            dot_seen = True
            sign_ok = False
        elif ch == "+" or ch == "-":
            if not sign_ok:
                break
            text.append(ch)
            sign_ok = False
        elif ch == " ":
            continue
        elif ch == "e" or ch == "E":
            if exp_seen or not text:
                break
            text.append(ch)
            exp_seen = True
            sign_ok = True
        elif "0" <= ch <= "9":
            text.append(ch)
            sign_ok = False
        else:
            break
    if not text:
        return 0.0
    return strict_number("".join(text))


def instr(text, part):
    """1-based position of part in text; 0 when absent or part is empty."""
    if not part:
        return 0
    return text.find(part) + 1


# ---------------------------------------------------------------- input

def count_line_feeds(path):
    n = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 20)
            if not block:
                return n
            n += block.count(b"\n")


def read_lines(f):
    """Lines without their ends, as latin-1 text; a CR right before the LF
    belongs to the line end. A last line without LF is given whole."""
    for raw in f:
        if raw.endswith(b"\n"):
            raw = raw[:-2] if raw.endswith(b"\r\n") else raw[:-1]
        yield raw.decode("latin-1")


class Tables:
    def __init__(self):
        self.release = {}    # (g, a, i, s)
        self.recapture = {}  # (g, a, i, j, cell)
        self.recovery = {}   # (g, a, i, t, cell)


def convert(opts, out):
    live, recov = opts.live, opts.recovery
    groups, ages = opts.groups, opts.ages
    ldld = opts.format == "ldld"

    A = len(ages) or 1
    S = len(live)
    R = len(recov)
    Q = max(S, R)
    if S == 0:
        raise ConversionError("Error: Recap Strata Codes is empty")
    for i in range(1, R + 1):
        if recov[i - 1] != num(i):
            raise ConversionError("Error: Recovery strata codes must be integers from 1 to %d" % R)
    G = len(groups)

    try:
        f = open(opts.convert, "rb")
    except OSError:
        raise ConversionError("error opening input file:" + opts.convert)
    with f:
        lines = read_lines(f)
        record = next(lines, "")
        T = len(record.split(" ", 1)[0])
        if ldld:
            T //= 2
        count = count_line_feeds(opts.convert)
        # No record, or a first record without a history: nothing to count.
        if count == 0:
            raise ConversionError(opts.convert + " holds no records")
        if T == 0:
            raise ConversionError(opts.convert + ", line 1: the first record is blank or has no history")
        started = time.monotonic()
        out.write("nage=%d ngrps=%d\n" % (A, G))
        tables = read_records(record, lines, count, T, A, G, Q, live, ages, groups, ldld)
        seconds = int(time.monotonic() - started)

    write_output(opts, tables, T, S, R, Q, A, G)
    out.write("%d lines read in %d seconds\n" % (count, seconds))


def read_records(record, lines, count, T, A, G, Q, live, ages, groups, ldld):
    tables = Tables()
    release, recapture, recovery = tables.release, tables.recapture, tables.recovery
    stratum_of = {}
    for pos, code in enumerate(live):
        if code != "0" and code not in stratum_of:
            stratum_of[code] = pos + 1
    group_field = 3 if A > 1 else 2

    for k in range(1, count + 1):
        while "  " in record:
            record = record.replace("  ", " ")
        fields = record.split(" ")
        nf = 0
        while nf < len(fields) and fields[nf]:
            nf += 1
        nobs = val(fields[nf - 1]) if nf > 0 else 0.0
        history = fields[0]

        rt = rs = 0.0
        if not ldld and nf > 4:
            rt = val(fields[nf - 3])
            rs = val(fields[nf - 2])

        captures = []  # (occasion, stratum)
        if ldld:
            if len(history) % 2:
                raise ConversionError("line %d: the history has an odd length" % k)
            for i in range(1, min(T, len(history) // 2) + 1):
                s = stratum_of.get(history[2 * i - 2], 0)
                if s:
                    captures.append((i, s))
                d = history[2 * i - 1]
                if d != "0":
                    rt = float(i)
                    rs = val(d)
        else:
            for i in range(1, min(T, len(history)) + 1):
                s = stratum_of.get(history[i - 1], 0)
                if s:
                    captures.append((i, s))

        a = g = 0
        if A > 1:
            a = instr(ages, fields[1] if len(fields) > 1 else "") - 1
            if a < 0:
                raise ConversionError("line %d: unknown age code" % k)
        if G > 1:
            field = fields[group_field - 1] if len(fields) >= group_field else ""
            g = instr(groups, field) - 1
            if g < 0:
                raise ConversionError("line %d: unknown group code" % k)
        if rt < 0 or rt > T + 1:
            raise ConversionError("line %d: recovery time out of range" % k)
        if rs < 0 or rs > Q:
            raise ConversionError("line %d: recovery stratum out of range" % k)

        if captures:
            first = captures[0][0]
            last = len(captures) - 1
            for n, (i, s) in enumerate(captures):
                age = min(a + i - first, A - 1) if A > 1 else a
                key = (g, age, i, s)
                release[key] = release.get(key, 0.0) + nobs
                if n < last:
                    j, s2 = captures[n + 1]
                    key = (g, age, i, j, (s - 1) * Q + s2)
                    recapture[key] = recapture.get(key, 0.0) + nobs
                else:
                    key = (g, age, i, int(rt), int((s - 1) * Q + rs))
                    recovery[key] = recovery.get(key, 0.0) + nobs

        record = next(lines, "")
    return tables


# ---------------------------------------------------------------- output

def write_output(opts, tables, T, S, R, Q, A, G):
    live, groups, ages = opts.live, opts.groups, opts.ages
    seber = opts.param == "seber"
    G = G or 1
    codes = "U" + live
    release, recapture, recovery = tables.release, tables.recapture, tables.recovery

    try:
        f = open(opts.output, "wb")
    except OSError:
        raise ConversionError("error opening output file")
    with f:
        def line(text):
            f.write(text.encode("latin-1") + b"\r\n")

        title = os.fsencode(opts.convert).decode("latin-1")
        line("proc title 'data=" + title + "';")
        line("proc model npar=%d addcell nyrs=%d nstrat=%d nrstrat=%d ngrps=%d%s;"
             % (121, T, S, R, A * G, " rcvopt" if seber else ""))

        def tag(g, a):
            return (groups[g] if G > 1 else "") + (ages[a] if A > 1 else "")

        for g in range(G):
            for a in range(A):
                for i in range(1, T):
                    line("REM LIVE RECAPS YEAR (%d)%s;" % (i, tag(g, a)))
                    for s in range(1, S + 1):
                        cohort = release.get((g, a, i, s), 0.0)
                        text = "cohort=" + fixed2(cohort) + "; "
                        for j in range(i + 1, T + 1):
                            for s2 in range(1, S + 1):
                                c = recapture.get((g, a, i, j, (s - 1) * Q + s2), 0.0)
                                text += fixed2(c) + ":;"
                                cohort -= c
                        release[(g, a, i, s)] = cohort
                        line(text)
                for i in range(1, T + 1):
                    line("REM DEAD RECOVERIES YEAR (%d)%s;" % (i, tag(g, a)))
                    for s in range(1, S + 1):
                        text = "cohort=" + fixed2(release.get((g, a, i, s), 0.0)) + ";"
                        for j in range(i, T + 1):
                            for r in range(1, R + 1):
                                text += fixed2(recovery.get((g, a, i, j, (s - 1) * Q + r), 0.0)) + ":;"
                        line(text)

        line("PROC ESTIMATE NOVAR maxfn=32001 NSIG=6 NAME=MOD1;")
        line("PIM;")
        initial = {}
        P = 0
        for g in range(G):
            for a in range(A):
                name = "(" + tag(g, a) + ")" if G > 1 or A > 1 else ""
                for k in range(S + 1):
                    v, y = (num(S + k), num(k)) if k else ("0", "0")
                    line("PHI-" + codes[k] + name + ";")
                    for i in range(1, T + 1):
                        first = y if A == 2 and a == 0 else v
                        line(first + (" " + v) * (T - i) + ";")
                for n in (1, 2, 3, 4):
                    initial[n] = 0.7
                P = S * A + 1
                for k in range(1, S + 2):
                    for m in range(1, S + 2):
                        if k == m:
                            continue
                        line("MOV-" + codes[k - 1] + codes[m - 1] + name + ";")
                        n = 0 if k == 1 or m == 1 else P
                        for i in range(1, T):
                            line(" ".join([num(n)] * (T - i)) + ";")
                        initial[n] = 0.3
                        if n == P:
                            P += 1
                for k in range(1, S + 1):
                    line("P-" + codes[k] + name + ";")
                    n = P + k - 1
                    for i in range(1, T):
                        line(" ".join([num(n)] * (T - i)) + ";")
                    initial[n] = 0.9
                P += S
                prefix = "LAM-" if seber else "F-"
                for r in range(1, R + 1):
                    line(prefix + num(r) + name + ";")
                    n = P + r - 1
                    for i in range(1, T + 1):
                        line(" ".join([num(n)] * (T - i + 1)) + ";")
                    initial[n] = 0.25
                P += R
                for k in range(1, S + 2):
                    for r in range(1, R + 1):
                        line("TAU-" + codes[k - 1] + num(r) + name + ";")
                        n = -1 if R == 1 else (0 if k == 1 else P)
                        for i in range(1, T + 1):
                            line(" ".join([num(n)] * (T - i + 1)) + ";")
                        if n == P:
                            initial[P] = 0.99
                            P += 1
        M = P - 1
        line("DESIGN MATRIX IDENTITY ROWS=%d COLS=%d;" % (M, M))
        line("INITIAL;")
        line("".join(" " + fixed2(initial.get(i, 0.0)) for i in range(1, M + 1)) + ";")
        line("FIXED; -2; PROC STOP;")


def main(argv=None):
    ap = argparse.ArgumentParser(description="Converts capture histories (plain Python).")
    ap.add_argument("--convert", required=True, metavar="FILE")
    ap.add_argument("--live", default="ABC")
    ap.add_argument("--recovery", default="12")
    ap.add_argument("--groups", default="")
    ap.add_argument("--ages", default="")
    ap.add_argument("--format", choices=["llll", "ldld"], default="llll")
    ap.add_argument("--param", choices=["brownie", "seber"], default="brownie")
    ap.add_argument("--output", default="tarnwick.out")
    opts = ap.parse_args(argv)
    try:
        convert(opts, sys.stdout)
    except ConversionError as e:
        sys.stdout.flush()
        print(e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
