#!/usr/bin/env python3
"""Exact results of the error function and normal quantile formulas.

Evaluates the stated rational approximations of errf and the starting
value, corrections and scaling of erfinv/normq with the stated coefficients
in IEEE double arithmetic, operation by operation in the stated order
(Python floats are IEEE doubles).  exp and log are taken correctly rounded
from mpmath; a point is left out when any of its exp or log values lies
within MARGIN units in the last place of a rounding boundary, where a
C library's last bit (about half an ulp accurate) may go either way.  The
results are then exact: what a correct implementation of the formulas
must return, bit for bit, on any IEEE machine.

Points lie on grids x_i = lo + (hi - lo) * ((i + 0.5) / n), negated for odd
i in the errf ranges, so the test recomputes them.  For each grid the table
holds the first results in full, a CRC-32 of every block of results (their
64-bit patterns, little-endian, excluded points skipped) and the excluded
indices.  The script also checks the table's power: every coefficient
changed by one unit in its last digit must change results at some points
(reported per coefficient), except the few in UNSEEN whose last digit no
double result can show.

Writes tests/data/erf_exact.inc.  Run from the repository root:
    python3 scripts/gen_erf_exact.py
"""
import math
import struct
import zlib
from array import array
from decimal import Decimal

import mpmath as mp

mp.mp.dps = 40
MARGIN = 0.02
BLOCK = 1024
HEAD = 16

# ------------------------------------------------------------ coefficients
COEF = {
    "c": ["0.564189583547756"],
    "a": ["7.7105849500132e-05", "-0.00133733772997339", "0.0323076579225834",
          "0.0479137145607681", "0.128379167095513"],
    "b": ["0.00301048631703895", "0.0538971687740286", "0.375795757275549"],
    "p": ["-1.36864857382717e-07", "0.564195517478974", "7.21175825088309",
          "43.1622272220567", "152.98928504694", "339.320816734344",
          "451.918953711873", "300.459261020162"],
    "q": ["1.0", "12.7827273196294", "77.0001529352295", "277.585444743988",
          "638.980264465631", "931.35409485061", "790.950925327898", "300.459260956983"],
    "r": ["2.10144126479064", "26.2370141675169", "21.3688200555087",
          "4.6580782871847", "0.282094791773523"],
    "s": ["94.153775055546", "187.11481179959", "99.0191814623914", "18.0124575948747"],
    "A": ["0.886226899", "-1.645349621", "0.914624893", "-0.140543331"],
    "B": ["-2.118377725", "1.442710462", "-0.329097515", "0.012229801"],
    "C": ["-1.970840454", "-1.624906493", "3.429567803", "1.641345311"],
    "D": ["3.5438892", "1.6370678"],
    "pi": ["3.14159265358979"],
}


def last_digit_changed(text):
    """text with one added to its last significant digit."""
    d = Decimal(text)
    exp = d.as_tuple().exponent
    return str(d + Decimal(1).scaleb(exp).copy_sign(d))


def values(coef):
    return {k: [float(t) for t in v] for k, v in coef.items()}


# ------------------------------------------------------------ libm, exactly
class Near(Exception):
    """A libm value too close to a rounding boundary."""


def rounded(v):
    """mpf v to the nearest double; Near if within MARGIN ulp of a boundary."""
    x = float(v)
    if x == 0.0 or math.isinf(x):
        return x
    up = math.nextafter(x, math.inf)
    down = math.nextafter(x, -math.inf)
    # distance of v from the boundaries halfway to the neighbours, in ulps
    ulp = mp.mpf(up) - mp.mpf(x) if v >= x else mp.mpf(x) - mp.mpf(down)
    frac = abs(v - mp.mpf(x)) / ulp
    if frac > 0.5 - MARGIN:
        raise Near()
    return x


def exp_(x):
    return rounded(mp.exp(mp.mpf(x)))


def log_(x):
    return rounded(mp.log(mp.mpf(x)))


class Libm:
    """exp and log, remembered per argument so that changed coefficients
    reuse the values (and the boundary test) of the unchanged ones."""

    def __init__(self):
        self.memo = {}

    def exp(self, x):
        key = ("e", x)
        if key not in self.memo:
            self.memo[key] = exp_(x)
        return self.memo[key]

    def log(self, x):
        key = ("l", x)
        if key not in self.memo:
            self.memo[key] = log_(x)
        return self.memo[key]


# ------------------------------------------------------------ the formulas
def errf(x, k, m):
    a, b, p, q, r, s, c = k["a"], k["b"], k["p"], k["q"], k["r"], k["s"], k["c"][0]
    ax = abs(x)
    if ax <= 0.5:
        t = x * x
        top = ((((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4]) + 1.0
        bot = ((b[0] * t + b[1]) * t + b[2]) * t + 1.0
        return (top / bot) * x
    if ax <= 4.0:
        top = ((((((p[0] * ax + p[1]) * ax + p[2]) * ax + p[3]) * ax + p[4]) * ax + p[5]) * ax
               + p[6]) * ax + p[7]
        bot = ((((((q[0] * ax + q[1]) * ax + q[2]) * ax + q[3]) * ax + q[4]) * ax + q[5]) * ax
               + q[6]) * ax + q[7]
        result = (0.5 - m.exp(-(x * x)) * top / bot) + 0.5
        return -result if x < 0.0 else result
    if ax < 5.8:
        x2 = x * x
        t = 1.0 / x2
        top = (((r[0] * t + r[1]) * t + r[2]) * t + r[3]) * t + r[4]
        bot = (((s[0] * t + s[1]) * t + s[2]) * t + s[3]) * t + 1.0
        e = (c - top / (x2 * bot)) / ax
        result = (0.5 - m.exp(-x2) * e) + 0.5
        return -result if x < 0.0 else result
    return math.copysign(1.0, x) if x != 0.0 else 1.0


def erfinv(y, k, m):
    A, B, C, D, pi = k["A"], k["B"], k["C"], k["D"], k["pi"][0]
    if abs(y) < 0.7:
        z = y * y
        x = y * (((A[3] * z + A[2]) * z + A[1]) * z + A[0]) / (
            (((B[3] * z + B[2]) * z + B[1]) * z + B[0]) * z + 1.0)
    elif 0.7 < y < 1.0:
        z = math.sqrt(-m.log((1.0 - y) / 2.0))
        x = (((C[3] * z + C[2]) * z + C[1]) * z + C[0]) / ((D[1] * z + D[0]) * z + 1.0)
    elif -1.0 < y < -0.7:
        z = math.sqrt(-m.log((1.0 + y) / 2.0))
        x = -(((C[3] * z + C[2]) * z + C[1]) * z + C[0]) / ((D[1] * z + D[0]) * z + 1.0)
    else:
        raise ValueError(y)
    q = x * x
    x = x - (errf(x, k, m) - y) / ((2.0 / math.sqrt(pi)) * m.exp(-q))
    x = x - (errf(x, k, m) - y) / ((2.0 / math.sqrt(pi)) * m.exp(-q))
    return x


def normq(p, k, m):
    return erfinv(2.0 * p - 1.0, k, m) * math.sqrt(2.0)


# ------------------------------------------------------------ grids
# (function, lo, hi, n, alternate signs)
GRIDS = [
    ("errf", 0.0, 0.5, 2000000, True),  # no exp here: cheap, and a1 needs many points
    ("errf", 0.5, 4.0, 60000, True),
    ("errf", 4.0, 5.8, 20000, True),
    ("normq", 1e-15, 1e-12, 1000, False),
    ("normq", 1e-12, 1e-6, 2000, False),
    ("normq", 1e-6, 0.15, 8000, False),
    ("normq", 0.15, 0.85, 12000, False),
    ("normq", 0.85, 1.0 - 1e-9, 8000, False),
]
FUNCS = {"errf": errf, "normq": normq}

# Coefficients whose last digit no double result can show: in 4 < |x| < 5.8
# erfc is below 1.6e-8, so a relative change of 1e-15 in it moves erf by
# 1e-23 against an ulp of 1.1e-16; p1's last digit is 1e-20 of its sum; the
# value of pi scales corrections that are already below 1e-9 of x.
UNSEEN = {("c", 1), ("r", 1), ("r", 2), ("r", 3), ("r", 4), ("r", 5), ("s", 1), ("s", 2),
          ("s", 3), ("s", 4), ("p", 1), ("pi", 1)}


def point(lo, hi, n, i, alternate):
    x = lo + (hi - lo) * ((i + 0.5) / n)
    return -x if alternate and i % 2 else x


def evaluate(grid, k, m):
    name, lo, hi, n, alt = grid
    f = FUNCS[name]
    out = []
    for i in range(n):
        x = point(lo, hi, n, i, alt)
        if name == "normq" and abs(2.0 * x - 1.0) == 0.7:
            out.append(None)
            continue
        try:
            out.append(f(x, k, m))
        except Near:
            out.append(None)
    return out


def dbits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def main():
    base = values(COEF)
    m = Libm()
    results = [evaluate(g, base, m) for g in GRIDS]

    # power: each coefficient one unit up in its last digit
    print("points changed by a last-digit change of each coefficient:")
    weakest = None
    for key, texts in COEF.items():
        for j, text in enumerate(texts):
            if key == "q" and j == 0:
                continue  # the leading 1.0 is exact by construction
            changed = {k: list(v) for k, v in COEF.items()}
            changed[key][j] = last_digit_changed(text)
            kv = values(changed)
            funcs = ("errf", "normq") if key in "abpqrsc" else ("normq",)
            count = 0
            for g, ref in zip(GRIDS, results):
                if g[0] not in funcs:
                    continue
                got = evaluate(g, kv, m)
                count += sum(1 for u, w in zip(got, ref) if u is not None and w is not None
                             and u != w)
            print("  %s%d %s -> %s: %d" % (key, j + 1, text, changed[key][j], count))
            if (key, j + 1) in UNSEEN:
                continue
            if weakest is None or count < weakest[0]:
                weakest = (count, key, j + 1)
    print("weakest: %s%d with %d points" % (weakest[1], weakest[2], weakest[0]))
    assert weakest[0] >= 3

    out = ["// Generated by scripts/gen_erf_exact.py: results of the errf and normq",
           "// formulas in exact IEEE double arithmetic (exp and log correctly",
           "// rounded); do not edit.  Per grid: first results in full, CRC-32 of",
           "// each block of %d results (64-bit patterns, excluded points skipped)," % BLOCK,
           "// the excluded indices.",
           "#define EXACT_BLOCK %d" % BLOCK, "#define EXACT_HEAD %d" % HEAD, ""]
    for r, (g, res) in enumerate(zip(GRIDS, results)):
        kept = [x for x in res if x is not None]
        excluded = [i for i, x in enumerate(res) if x is None]
        crcs = []
        for s in range(0, len(kept), BLOCK):
            words = array("Q", (dbits(x) for x in kept[s:s + BLOCK]))
            crcs.append(zlib.crc32(words.tobytes()))
        out.append("static const double exact_head_%d[] = {%s};" % (
            r, ", ".join(repr(x) for x in kept[:HEAD])))
        out.append("static const uint32_t exact_crc_%d[] = {" % r)
        for s in range(0, len(crcs), 8):
            out.append("    " + " ".join("0x%08x," % c for c in crcs[s:s + 8]))
        out.append("};")
        out.append("static const int exact_excluded_%d[] = {-1%s};" % (
            r, "".join(", %d" % i for i in excluded)))
        print("%s on (%g, %g): %d points, %d excluded" % (g[0], g[1], g[2], g[3], len(excluded)))
    out.append("")
    out.append("// function, lo, hi, n, alternate signs, first results, block CRCs,")
    out.append("// excluded indices (after a leading -1)")
    out.append("static const exact_grid exact_grids[] = {")
    for r, g in enumerate(GRIDS):
        nexcl = sum(1 for x in results[r] if x is None)
        out.append("    {\"%s\", %r, %r, %d, %d, exact_head_%d, exact_crc_%d, exact_excluded_%d + 1, %d},"
                   % (g[0], g[1], g[2], g[3], int(g[4]), r, r, r, nexcl))
    out.append("};")
    with open("tests/data/erf_exact.inc", "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
