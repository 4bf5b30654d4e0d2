#!/usr/bin/env python3
"""Reference values of the logarithm and log1p, correctly rounded, from
mpmath at 300 bits (rounding that value is exact for every argument here:
no double's logarithm lies within 2^-240 of a midpoint).

Arguments, from a fixed seed:
  - random bit patterns over all positive doubles, subnormals included;
  - dense near 1: 1 + j 2^-k and 1 - j 2^-k for small j, k = 1..60, and
    the neighbours of 1;
  - near powers of two: 2^n (1 + 2^-k), 2^n (1 - 2^-k), the extremes;
  - hard to round: arguments whose logarithm lies within 2^-20 ulp of a
    midpoint between doubles, where the fast path's rounding test must
    fail and the accurate path decide.  Two constructions: x = 1 + j 2^-k
    and 1 - j 2^-k, whose logarithm d - d^2/2 + d^3/3 - ... for
    d = j 2^-k puts the d^2/2 term on a half ulp when d^2 has few bits,
    leaving only the tiny d^3/3 beside a midpoint; and a random search
    over arguments with a short significand near 1 and over random
    arguments, kept where the distance to a midpoint is small.
Each log row holds x, the rounded log x and log x as three doubles (for
log_dd's relative error); each log1p row x and the rounded log1p x.
The pow rows (x, y, x^y rounded): random x and y, integer y (negative x
too), y = 2 and 1/2, results near the overflow threshold and down into
the subnormals, and the exact cases where x^y is a double or a midpoint
between doubles (262143^3, 2^-1075, (3 2^-215)^5), which must round to
even, and a reciprocal within 2^-54 ulp of one.

Writes tests/data/log_table.inc.  Run from the repository root:
    python3 scripts/gen_log_tables.py
"""
import math
import random
import struct

import mpmath as mp

mp.mp.prec = 300
OUT = "tests/data/log_table.inc"
rng = random.Random(20240521)


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def midpoint_distance(v):
    """distance of v (mpf) to the nearest midpoint between doubles, in ulps"""
    d = float(v)
    m, e = math.frexp(abs(d))
    ulp = mp.ldexp(1, e - 53)
    frac = mp.frac(abs(v) / ulp)
    return abs(frac - mp.mpf(0.5))


def split3(v):
    a = float(v)
    b = float(v - a)
    c = float(v - a - b)
    return a, b, c


def log_arguments():
    xs = []
    for _ in range(300):
        b = rng.getrandbits(63)
        while b == 0 or b >= 0x7FF0000000000000:
            b = rng.getrandbits(63)
        xs.append(from_bits(b))
    for _ in range(40):  # subnormals
        xs.append(from_bits(rng.randrange(1, 1 << 52)))
    xs += [from_bits(1), from_bits(0x000FFFFFFFFFFFFF), from_bits(0x0010000000000000),
           from_bits(0x7FEFFFFFFFFFFFFF), 0.5, 2.0, 1.0]
    xs += [math.nextafter(1.0, 0.0), math.nextafter(1.0, 2.0), 1.0 + 2 ** -51, 1.0 - 2 ** -52]
    for k in range(1, 61):
        for _ in range(3):
            j = rng.randrange(1, 1 << rng.randrange(1, 30))
            d = j * 2.0 ** -k
            if d < 1:
                xs.append(1.0 + d)
                xs.append(1.0 - d / 2)
    for _ in range(150):
        n = rng.randrange(-1074, 1024)
        k = rng.randrange(1, 53)
        x = math.ldexp(1.0 + 2.0 ** -k if rng.random() < 0.5 else 1.0 - 2.0 ** -(k + 1), n)
        if x > 0 and math.isfinite(x):
            xs.append(x)
    return xs


def hard_log_arguments():
    found = []
    # short significands near 1: the series terms fall on few bits
    for k in range(14, 53):
        for j in range(1, 64, 2):
            for x in (1.0 + j * 2.0 ** -k, 1.0 - j * 2.0 ** -k):
                if x != 1.0 and midpoint_distance(mp.log(x)) < mp.mpf(2) ** -20:
                    found.append(x)
    hard = sorted(set(found))
    rng2 = random.Random(7)
    hard = rng2.sample(hard, min(60, len(hard)))
    # random search: arguments with a 20-bit significand near 1 and random
    # arguments, about one in 2^19 of them within 2^-20 ulp
    searched = []
    mp.mp.prec = 160
    tries = 0
    while len(searched) < 6 and tries < 3000000:
        tries += 1
        if tries % 2:
            x = 1.0 + rng2.randrange(1, 1 << 20) * 2.0 ** -rng2.randrange(21, 40)
        else:
            x = math.ldexp(1.0 + rng2.random(), rng2.randrange(-1000, 1000))
        if midpoint_distance(mp.log(x)) < mp.mpf(2) ** -20:
            searched.append(x)
    mp.mp.prec = 300
    return hard + searched


def log1p_arguments():
    xs = []
    for k in range(0, 80):
        for _ in range(3):
            d = rng.random() * 2.0 ** -k
            xs += [d, -d * 0.999]
    for _ in range(200):
        b = rng.getrandbits(64)
        x = from_bits(b)
        if math.isfinite(x) and x > -1.0:
            xs.append(x)
    xs += [2.0 ** -54, -2.0 ** -54, 2.0 ** -53, -2.0 ** -53, 3 * 2.0 ** -54, -3 * 2.0 ** -55,
           2.0 ** -52, -2.0 ** -52, 1.0, -0.5, math.nextafter(-1.0, 0.0), 1e300,
           from_bits(0x7FEFFFFFFFFFFFFF), 2.0 ** 53, 2.0 ** 53 + 2, 1e16 + 1]
    # near-midpoint results: x = j 2^-k with few bits, the search as for log
    for k in range(14, 60):
        for j in range(1, 32, 2):
            for x in (j * 2.0 ** -k, -j * 2.0 ** -k):
                if abs(x) < 1 and midpoint_distance(mp.log1p(x)) < mp.mpf(2) ** -20:
                    xs.append(x)
    return xs


TINY = mp.ldexp(1, -1022)


def rounded(v):
    """v rounded to the nearest double, once (subnormals at 2^-1074)"""
    if abs(v) < TINY:
        return math.copysign(math.ldexp(int(mp.nint(mp.ldexp(v, 1074))), -1074), v)
    return float(v)


def hexf(v):
    d = rounded(v)
    return ("-INFINITY" if d < 0 else "INFINITY") if math.isinf(d) else d.hex()


def pow_arguments():
    ps = []
    for _ in range(150):
        x = math.ldexp(1.0 + rng.random(), rng.randrange(-60, 61))
        y = math.ldexp(2 * rng.random() - 1, rng.randrange(-20, 6))
        ps.append((x, y))
    for _ in range(100):
        x = math.ldexp(1.0 + rng.random(), rng.randrange(-8, 9))
        n = float(rng.randrange(-200, 201))
        ps.append((x if rng.random() < 0.5 else -x, n))
    for _ in range(40):
        x = rng.random() * 10
        ps += [(x, 2.0), (x, 0.5), (-x, 3.0)]
    # near the overflow threshold and through the subnormal range
    for t in (1023.9, 1023.99999, 1024.0 - 2 ** -40, -1021.5, -1030.25, -1060.7, -1074.2, -1074.9):
        for _ in range(4):
            x = 1.0 + rng.random()
            y = t / math.log2(x)
            ps.append((x, y))
    ps += [(262143.0, 3.0), (262143.0 ** 2, 1.5), (3.0, 20.0), (10.0, 22.0), (2.0, -1074.0),
           (2.0, -1075.0), (2.0, -1076.0), (0.5, 1075.0), (2.0 ** 43, -25.0), (4.0, -537.5),
           (3 * 2.0 ** -215, 5.0), (-3 * 2.0 ** -215, 5.0), (131071.0, 3.0), (2.0, 1023.0),
           (0.999999, 7.4e8), (1.0000001, 7e9), (9.0, 0.5), (2.0 ** -1074, 0.5),
           (2.0 ** -1073, -0.5), (0.1, 0.5), (1.0 + 2 ** -52, 2.0 ** 52), (1.0 - 2 ** -53, -2.0 ** 53),
           (2.6159878105133477e+297, -1.0), (3.0, -5.0), (-3.0, -5.0)]
    return ps


def main():
    logs = sorted(set(log_arguments())) + hard_log_arguments()
    with open(OUT, "w") as f:
        f.write("// Generated by scripts/gen_log_tables.py from mpmath at 300 bits; do not\n"
                "// edit.  log rows: x, log x rounded to nearest, log x as three doubles;\n"
                "// log1p rows: x, log1p x rounded to nearest; pow rows: x, y, x^y rounded.\n")
        f.write("static const log_row log_rows[] = {\n")
        for x in logs:
            v = mp.log(mp.mpf(x))
            a, b, c = split3(v)
            f.write("    {%s, %s, {%s, %s, %s}},\n" % (hexf(x), hexf(v), a.hex(), b.hex(), c.hex()))
        f.write("};\n\n")
        f.write("static const log1p_row log1p_rows[] = {\n")
        for x in log1p_arguments():
            f.write("    {%s, %s},\n" % (hexf(x), hexf(mp.log1p(mp.mpf(x)))))
        f.write("};\n\n")
        f.write("static const pow_row pow_rows[] = {\n")
        for x, y in pow_arguments():
            f.write("    {%s, %s, %s},\n" % (hexf(x), hexf(y), hexf(mp.power(mp.mpf(x), mp.mpf(y)))))
        f.write("};\n")
    print("wrote", OUT, len(logs), "log rows")


if __name__ == "__main__":
    main()
