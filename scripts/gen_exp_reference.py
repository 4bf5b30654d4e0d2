#!/usr/bin/python3
"""Correctly rounded reference values of exp and expm1 for the tests.

Writes tests/data/exp_table.inc and tests/data/expm1_table.inc, rows
{x, f(x)} in hexadecimal, and tests/data/exp_dd_table.inc, rows {xh, xl,
exp(xh + xl)} for a double-double argument; f(x) correctly rounded to double (round to
nearest, subnormal results rounded once at 2^-1074, overflow to HUGE_VAL)
from mpmath at 240 bits.  The arguments:
  - random over the whole range of finite, nonzero results;
  - dense near 0 (|x| from 1e-17 to 1), and 2^-k for every k;
  - a few ulps around the thresholds: the largest finite result, the least
    normal result, the least subnormal one and the last rounding to it;
  - the subnormal range;
  - hard to round: x = a 2^-26 (a odd and small), where 1 + x + x^2/2 is a
    midpoint between doubles and exp(x) lies a^3 2^-78/6 above it, and
    arguments found by scanning 2^20 neighbours of random points for the
    one whose exp lies nearest a midpoint (scripts: nearest_midpoint).
    Their distance to the midpoint, relative to the value, is printed.

Run from the repository root:  /usr/bin/python3 scripts/gen_exp_reference.py
"""
import math
import random

import mpmath as mp

mp.mp.prec = 240
TWO = mp.mpf(2)
OVERFLOW = TWO ** 1024 * (1 - TWO ** -54)


def rn(v):
    """v rounded to the nearest double, subnormals at their own quantum"""
    if v == 0:
        return 0.0
    if abs(v) >= OVERFLOW:
        return math.inf if v > 0 else -math.inf
    if abs(v) < TWO ** -1022:
        return float(mp.nint(v * TWO ** 1074)) * 2.0 ** -1074
    return float(v)


def midpoint_distance(v):
    """|v - nearest midpoint between doubles| / v, for a normal v"""
    e = int(mp.floor(mp.log(abs(v), 2)))
    while abs(v) >= TWO ** (e + 1):
        e += 1
    while abs(v) < TWO ** e:
        e -= 1
    q = TWO ** (max(e, -1022) - 52)  # the spacing of doubles at v
    f = v / q - mp.floor(v / q)     # in [0, 1): the midpoint is at 1/2
    return abs(f - mp.mpf(1) / 2) * q / abs(v)


def nearest_midpoint(x0, count):
    """among x0 + i ulp(x0), 0 <= i < count, the argument whose exp lies
    nearest a midpoint.  exp(x0 + i u) = v0 exp(i u) is evaluated as an
    integer polynomial in i at 2^-160 relative precision."""
    u = math.ulp(x0)
    v0 = mp.exp(mp.mpf(x0))
    e = int(mp.floor(mp.log(v0, 2)))
    q = TWO ** (e - 52)  # spacing of doubles near v0 (for i u << 1 the binade holds)
    scale = 160
    # exp(i u) = sum (i u)^n / n!, in units of q 2^-scale
    coef = []
    for n in range(6):
        c = v0 * mp.mpf(u) ** n / mp.factorial(n) / q * TWO ** scale
        coef.append(int(mp.nint(c)))
    one = 1 << scale
    half = one >> 1
    best, best_i = None, 0
    for i in range(count):
        acc = 0
        for c in reversed(coef):
            acc = acc * i + c
        frac = acc % one
        d = abs(frac - half)
        if best is None or d < best:
            best, best_i = d, i
    return x0 + best_i * u


def exp_points():
    rng = random.Random(20240702)
    pts = set()
    for _ in range(3000):
        pts.add(rng.uniform(-745.2, 709.8))
    for _ in range(2000):
        pts.add(rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(-17.0, 0.0))
    for k in range(1, 60):
        pts.add(2.0 ** -k)
        pts.add(-2.0 ** -k)
    for _ in range(1000):
        pts.add(rng.uniform(-745.14, -708.39))
    # the thresholds: the largest finite result, the least normal one, the
    # least subnormal (2^-1074) and the midpoint below it (2^-1075)
    for t in (float.fromhex("0x1.62e42fefa39efp+9"), float(mp.log(TWO ** -1022)),
              float(mp.log(TWO ** -1074)), float(mp.log(TWO ** -1075)), 2.0 ** -54, -2.0 ** -54,
              2.0 ** -53, -2.0 ** -53):
        y = t
        for _ in range(4):
            y = math.nextafter(y, -math.inf)
        for _ in range(9):
            pts.add(y)
            y = math.nextafter(y, math.inf)
    hard = []
    for a in range(1, 40, 2):
        hard.append(a * 2.0 ** -26)
    for x0 in (rng.uniform(-700.0, 700.0) for _ in range(6)):
        hard.append(nearest_midpoint(x0, 1 << 18))
    for x0 in (rng.uniform(-1.0, 1.0) for _ in range(3)):
        hard.append(nearest_midpoint(x0, 1 << 18))
    hard.append(nearest_midpoint(rng.uniform(-20.0, -1e-3), 1 << 18))
    hard.append(float.fromhex("0x1.9e9cbbfd6080bp-31"))
    pts.update(hard)
    for x in hard:
        print("hard %s: %.1f bits past the midpoint" %
              (x.hex(), -float(mp.log(midpoint_distance(mp.exp(mp.mpf(x))), 2))))
    return sorted(pts)


def expm1_points():
    rng = random.Random(20240703)
    pts = set()
    for _ in range(2000):
        pts.add(rng.uniform(-40.0, 709.78))
    for _ in range(3000):
        pts.add(rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(-17.0, 0.5))
    for k in range(1, 60):
        pts.add(2.0 ** -k)
        pts.add(-2.0 ** -k)
    for t in (float.fromhex("0x1.5p-9"), float.fromhex("0x1.62e42fefa39efp-8"), 38.0, -38.0, float.fromhex("0x1.62e42fefa39efp+9")):
        y = t
        for _ in range(3):
            y = math.nextafter(y, -math.inf)
        for _ in range(7):
            pts.add(y)
            y = math.nextafter(y, math.inf)
    for a in range(1, 20, 2):
        pts.add(a * 2.0 ** -26)
    return sorted(pts)


def exp_dd_rows():
    """{xh, xl, exp(xh + xl)}: the argument of the power function's
    exponential, y log x as a double-double, |xl| <= ulp(xh)/2"""
    rng = random.Random(20240704)
    rows = []
    for n in range(2000):
        kind = n % 5
        if kind == 0:
            xh = rng.uniform(-745.1, 709.7)
        elif kind == 1:
            xh = rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(-20.0, 1.0)
        elif kind == 2:
            xh = rng.uniform(-745.14, -708.0)
        elif kind == 3:
            xh = rng.uniform(708.0, 709.78)
        else:
            xh = rng.uniform(-30.0, 30.0)
        xl = rng.uniform(-0.5, 0.5) * math.ulp(xh)
        rows.append((xh, xl, rn(mp.exp(mp.mpf(xh) + mp.mpf(xl)))))
    # the sign of xl decides: exp(x) for x next to the overflow threshold
    t = float.fromhex("0x1.62e42fefa39efp+9")
    for xh in (t, math.nextafter(t, math.inf)):
        for xl in (-0.25 * math.ulp(t), 0.25 * math.ulp(t)):
            rows.append((xh, xl, rn(mp.exp(mp.mpf(xh) + mp.mpf(xl)))))
    return rows


def write(path, fname, mpf, pts):
    with open(path, "w") as f:
        f.write("// generated by scripts/gen_exp_reference.py (mpmath, 240 bits): "
                "{x, %s(x)} correctly rounded\n" % fname)
        for x in pts:
            y = rn(mpf(mp.mpf(x)))
            ys = "HUGE_VAL" if y == math.inf else y.hex()
            f.write("{%s, %s},\n" % (x.hex(), ys))


def main():
    write("tests/data/exp_table.inc", "exp", mp.exp, exp_points())
    write("tests/data/expm1_table.inc", "expm1", mp.expm1, expm1_points())
    with open("tests/data/exp_dd_table.inc", "w") as f:
        f.write("// generated by scripts/gen_exp_reference.py (mpmath, 240 bits): "
                "{xh, xl, exp(xh + xl)} correctly rounded\n")
        for xh, xl, y in exp_dd_rows():
            ys = "HUGE_VAL" if y == math.inf else y.hex()
            f.write("{%s, %s, %s},\n" % (xh.hex(), xl.hex(), ys))


if __name__ == "__main__":
    main()
