#!/usr/bin/env python3
"""Golden streams of the random-variate package from an independent model.

A model, written from the published algorithms alone, of the combined
multiplicative congruential generator with its 32 virtual generators, the
seeding routines, the standard normal, exponential and gamma generators
and the parameterised continuous generators.  It calls nothing of the
package.  Arithmetic follows the package's contract: every named quantity
is single precision, each expression is evaluated in double and rounded to
single precision where it is assigned.  Python floats are IEEE doubles and
rounding to single goes through struct, so the model is exact; exp, log and
sqrt are correctly rounded, exp and log by mpmath, as the package's own.

For each row of STREAMS it writes tests/data/golden_streams.inc: the first
HEAD values in full (bit patterns of the single-precision results, or the
raw integers) and a CRC-32 of every block of BLOCK values (little-endian
32-bit words) over the whole stream, millions of values long, so that rare
branches (the deep normal tail, the end of the exponential search, the
overflow guards of the beta generator) are reached.

Run from the repository root:  python3 scripts/golden_streams.py
(about a minute on 8 cores; rows run in parallel).
"""
import math
import multiprocessing

import mpmath
import struct
import sys
import zlib
from array import array

HEAD = 1000
BLOCK = 1 << 16

_f = struct.Struct("<f")
_fi = struct.Struct("<I")


def f32(x):
    """x rounded to single precision (overflow gives an infinity, as a C cast)."""
    try:
        return _f.unpack(_f.pack(x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def bits(x):
    return _fi.unpack(_f.pack(x))[0]


# exp and log correctly rounded, as the package's own: taken at 120 bits
# and rounded once to double.
mpmath.mp.prec = 120


def _rounded(v):
    return float(v)


# C semantics for the few operations Python would refuse.
def div(a, b):
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


def log(x):
    if x == 0.0:
        return -math.inf
    if x < 0.0:
        return math.nan
    return _rounded(mpmath.log(mpmath.mpf(x)))


def exp(x):
    if x > 709.8:
        return math.inf
    return _rounded(mpmath.exp(mpmath.mpf(x)))


# ---------------------------------------------------------------- core
M1, M2, A1, A2 = 2147483563, 2147483399, 40014, 40692
# one virtual generator forward: a^(2^50) mod m
A1VW, A2VW = pow(A1, 2 ** 50, M1), pow(A2, 2 ** 50, M2)
assert (A1VW, A2VW) == (2082007225, 784306273)
assert (pow(A1, 2 ** 30, M1), pow(A2, 2 ** 30, M2)) == (1033780774, 1494757890)
UNIT = 4.656613057e-10


class Model:
    """Generator state, the current generator's seed pair only."""

    def __init__(self, seed1, seed2, gen=1):
        # generator g starts (g - 1) * 2^50 steps past generator 1
        for _ in range(gen - 1):
            seed1, seed2 = A1VW * seed1 % M1, A2VW * seed2 % M2
        self.s1, self.s2 = seed1, seed2
        # remembered set-ups of the gamma generator
        self.shape1 = self.shape2 = 0.0
        self.gs = None
        self.gq = None

    def ignraw(self):
        # the Schrage steps compute exactly these products modulo m
        self.s1 = self.s1 * A1 % M1
        self.s2 = self.s2 * A2 % M2
        z = self.s1 - self.s2
        if z < 1:
            z += M1 - 1
        return z

    def unif01(self):
        return f32(self.ignraw() * UNIT)

    # ------------------------------------------------------ exponential
    def stdexpo(self):
        a = 0.0
        u = self.unif01()
        while True:
            u = f32(u + u)
            if not u < 1.0:
                break
            a = f32(a + EXPO_Q[0])
        u = f32(u - 1.0)
        if u <= EXPO_Q[0]:
            return f32(a + u)
        i = 1
        ustar = self.unif01()
        umin = ustar
        while True:
            ustar = self.unif01()
            if ustar < umin:
                umin = ustar
            i += 1
            # u = 1 (a first uniform of exactly 1.0) is above every entry:
            # the search ends at the last one
            if u <= EXPO_Q[i - 1] or i == 8:
                break
        return f32(a + umin * EXPO_Q[0])

    # ------------------------------------------------------ normal
    def stdnormal(self):
        u = self.unif01()
        s = 1.0 if u > 0.5 else 0.0
        u = f32(u - s + u)
        u = f32(u * 32.0)
        i = int(u)
        if i == 32:
            i = 31
        if i != 0:
            ustar = f32(u - i)
            base = NA[i]
            while True:  # loop A
                if ustar > NT[i]:
                    w = f32((ustar - NT[i]) * NH[i])
                    break
                u = self.unif01()
                w = f32(u * (NA[i + 1] - base))
                tt = f32((w / 2.0 + base) * w)
                accepted = False
                while True:  # loop B
                    if ustar > tt:
                        accepted = True
                        break
                    u = self.unif01()
                    if ustar < u:
                        ustar = self.unif01()
                        break
                    tt = u
                    ustar = self.unif01()
                if accepted:
                    break
        else:
            i = 6
            base = NA[32]
            while True:
                u = f32(u + u)
                if not u < 1.0:
                    break
                base = f32(base + ND[i])
                i += 1
            u = f32(u - 1.0)
            while True:  # loop W
                w = f32(u * ND[i])
                tt = f32((w / 2.0 + base) * w)
                accepted = False
                while True:  # loop E
                    ustar = self.unif01()
                    if ustar > tt:
                        accepted = True
                        break
                    u = self.unif01()
                    if ustar < u:
                        u = self.unif01()
                        break
                    tt = u
                if accepted:
                    break
        y = f32(base + w)
        return -y if s == 1.0 else y

    # ------------------------------------------------------ gamma
    def qf(self, t, v):
        s, s2, q0 = self.gs[1], self.gs[0], self.gq[1]
        if abs(v) > 0.25:
            return q0 - s * t + t * t / 4.0 + (s2 + s2) * log(1.0 + v)
        poly = ((((((GA[7] * v + GA[6]) * v + GA[5]) * v + GA[4]) * v + GA[3]) * v
                 + GA[2]) * v + GA[1])
        return q0 + (t * t / 2.0) * poly * v

    def stdgamma(self, a):
        if a != self.shape1:
            if a < 1.0:
                return self.stdgamma_gs(a)
            self.shape1 = a
            s2 = f32(a - 0.5)
            s = f32(math.sqrt(s2))
            d = f32(SQRT32 - 12.0 * s)
            self.gs = (s2, s, d)
        s2, s, d = self.gs
        t = self.stdnormal()
        x = f32(s + t / 2.0)
        g = f32(x * x)
        if t >= 0.0:
            return g
        u = self.unif01()
        if d * u <= t * t * t:
            return g
        if a != self.shape2:
            self.shape2 = a
            r = f32(1.0 / a)
            q0 = f32(((((((GQ[7] * r + GQ[6]) * r + GQ[5]) * r + GQ[4]) * r + GQ[3]) * r
                       + GQ[2]) * r + GQ[1]) * r)
            if a <= 3.686:
                b = f32(0.463 + s + 0.178 * s2)
                si = f32(1.235)
                c = f32(0.195 / s - 0.079 + 0.16 * s)
            elif a <= 13.022:
                b = f32(1.654 + 0.0076 * s2)
                si = f32(1.68 / s + 0.275)
                c = f32(0.062 / s + 0.024)
            else:
                b = f32(1.77)
                si = f32(0.75)
                c = f32(0.1515 / s)
            self.gq = (r, q0, b, si, c)
        r, q0, b, si, c = self.gq
        if x > 0.0:
            v = f32(t / (s + s))
            q = f32(self.qf(t, v))
            if log(1.0 - u) <= q:
                return g
        while True:
            e = self.stdexpo()
            u = self.unif01()
            u = f32(u + u - 1.0)
            t = f32(b + signxfer(f32(si * e), u))
            if t < -0.7187449:
                continue
            v = f32(t / (s + s))
            q = f32(self.qf(t, v))
            if q <= 0.0:
                continue
            if q <= 0.5:
                w = f32((((((GE[5] * q + GE[4]) * q + GE[3]) * q + GE[2]) * q + GE[1]) * q))
            elif q < 15.0:
                w = f32(exp(q) - 1.0)
            else:
                arg = q + e - t * t / 2.0
                if arg > 87.49823:
                    break
                if c * abs(u) > exp(arg):
                    continue
                break
            if c * abs(u) > w * exp(e - t * t / 2.0):
                continue
            break
        x = f32(s + t / 2.0)
        return f32(x * x)

    def stdgamma_gs(self, a):
        b0 = f32(1.0 + 0.3678794 * a)
        while True:
            p = f32(b0 * self.unif01())
            if p < 1.0:
                g = f32(exp(log(p) / a))
                e = self.stdexpo()
                if e >= g:
                    return g
            else:
                g = f32(-log((b0 - p) / a))
                e = self.stdexpo()
                if (1.0 - a) * log(g) <= e:
                    return g

    # ------------------------------------------------------ beta
    def genbeta(self, aa, bb):
        if min(aa, bb) > 1.0:
            a, b = min(aa, bb), max(aa, bb)
            alpha = f32(a + b)
            beta = f32(math.sqrt((alpha - 2.0) / (2.0 * a * b - alpha)))
            gamma = f32(a + 1.0 / beta)
            while True:
                u1 = self.unif01()
                u2 = self.unif01()
                v = f32(beta * log(div(u1, 1.0 - u1)))
                w = beta_w(a, v)
                z = f32(u1 * u1 * u2)
                r = f32(gamma * v - LOG4)
                s = f32(a + r - w)
                if s + LOG5P1 >= 5.0 * z:
                    break
                t = f32(log(z))
                if s > t:
                    break
                if alpha / (b + w) < MINVAL:
                    continue
                if r + alpha * log(alpha / (b + w)) < t:
                    continue
                break
        else:
            a, b = max(aa, bb), min(aa, bb)
            alpha = f32(a + b)
            beta = f32(1.0 / b)
            delta = f32(1.0 + a - b)
            k1 = f32(delta * (f32(0.0138889) + f32(0.0416667) * b) / (a * beta - f32(0.777778)))
            k2 = f32(0.25 + (0.5 + 0.25 / delta) * b)
            while True:
                u1 = self.unif01()
                u2 = self.unif01()
                if u1 < 0.5:
                    y = f32(u1 * u2)
                    z = f32(u1 * y)
                    if 0.25 * u2 + z - y >= k1:
                        continue
                else:
                    z = f32(u1 * u1 * u2)
                    if z <= 0.25:
                        v = f32(beta * log(div(u1, 1.0 - u1)))
                        w = beta_w(a, v)
                        break
                    if z >= k2:
                        continue
                v = f32(beta * log(div(u1, 1.0 - u1)))
                w = beta_w(a, v)
                if alpha / (b + w) < MINVAL:
                    continue
                if log(z) > alpha * (log(alpha / (b + w)) + v) - LOG4:
                    continue
                break
        if aa == a:
            return f32(w / (b + w))
        return f32(b / (b + w))

    # ------------------------------------------------------ the others
    def genchisq(self, df):
        return f32(2.0 * self.stdgamma(f32(df / 2.0)))

    def genexpo(self, av):
        return f32(self.stdexpo() * av)

    def genfdist(self, dfn, dfd):
        xnum = f32(2.0 * self.stdgamma(f32(dfn / 2.0)) / dfn)
        xden = f32(2.0 * self.stdgamma(f32(dfd / 2.0)) / dfd)
        assert not xden <= MINVAL * xnum
        return f32(xnum / xden)

    def gengamma(self, a, r):
        return f32(self.stdgamma(r) / a)

    def gennchisq(self, df, xnonc):
        if df < DFONE:
            z = self.stdnormal() + math.sqrt(xnonc)
            return f32(z * z)
        chi = self.stdgamma(f32((df - 1.0) / 2.0))
        z = self.stdnormal() + math.sqrt(xnonc)
        return f32(2.0 * chi + z * z)

    def gennfdist(self, dfn, dfd, xnonc):
        if dfn < DFONE:
            z = self.stdnormal() + math.sqrt(xnonc)
            xnum = f32(z * z)
        else:
            chi = self.stdgamma(f32((dfn - 1.0) / 2.0))
            z = self.stdnormal() + math.sqrt(xnonc)
            xnum = f32((2.0 * chi + z * z) / dfn)
        xden = f32(2.0 * self.stdgamma(f32(dfd / 2.0)) / dfd)
        assert not xden <= MINVAL * xnum
        return f32(xnum / xden)

    def gennormal(self, av, sd):
        return f32(sd * self.stdnormal() + av)

    def genunf(self, low, high):
        return f32(low + (high - low) * self.unif01())


def signxfer(a, b):
    if (b > 0.0 and a < 0.0) or (b < 0.0 and a > 0.0):
        return -a
    return a


def beta_w(a, v):
    """a e^v, with 1e38 in place of an overflow."""
    if a > 1.0:
        if v > EXPMAX:
            return BIG
        e = f32(exp(v))
        if e > 1.0e38 / a:
            return BIG
        return f32(e * a)
    if v <= EXPMAX:
        return f32(a * exp(v))
    x = f32(v + log(a))
    if x > EXPMAX:
        return BIG
    return f32(exp(x))


# ---------------------------------------------------------------- tables
# Q(k) = sum_{j<=k} (ln 2)^j / j!, as stored
EXPO_Q = [f32(v) for v in (0.6931472, 0.9333737, 0.9888778, 0.9984959, 0.9998293,
                           0.9999833, 0.9999986, 0.9999999)]

# A(1..32), D(1..31), T(1..31), H(1..31) of algorithm FL; index 0 unused
NA = [None] + [f32(v) for v in (
    0.0, 0.03917609, 0.07841241, 0.11777, 0.1573107, 0.1970991, 0.2372021, 0.2776904,
    0.3186394, 0.36013, 0.4022501, 0.4450965, 0.4887764, 0.5334097, 0.5791322, 0.626099,
    0.6744898, 0.7245144, 0.7764218, 0.8305109, 0.8871466, 0.9467818, 1.00999, 1.077516,
    1.150349, 1.229859, 1.318011, 1.417797, 1.534121, 1.67594, 1.862732, 2.153875)]
ND = [None] + [f32(v) for v in (
    0.0, 0.0, 0.0, 0.0, 0.0, 0.2636843, 0.2425085, 0.2255674, 0.2116342, 0.1999243,
    0.1899108, 0.1812252, 0.1736014, 0.1668419, 0.1607967, 0.1553497, 0.1504094, 0.1459026,
    0.14177, 0.1379632, 0.1344418, 0.1311722, 0.128126, 0.1252791, 0.1226109, 0.1201036,
    0.1177417, 0.1155119, 0.1134023, 0.1114027, 0.1095039)]
NT = [None] + [f32(v) for v in (
    0.0007673828, 0.00230687, 0.003860618, 0.005438454, 0.0070507, 0.008708396, 0.01042357,
    0.01220953, 0.01408125, 0.01605579, 0.0181529, 0.02039573, 0.02281177, 0.02543407,
    0.02830296, 0.03146822, 0.03499233, 0.03895483, 0.04345878, 0.04864035, 0.05468334,
    0.06184222, 0.07047983, 0.08113195, 0.09462444, 0.1123001, 0.136498, 0.1716886,
    0.2276241, 0.330498, 0.5847031)]
NH = [None] + [f32(v) for v in (
    0.03920617, 0.03932705, 0.03951, 0.03975703, 0.04007093, 0.04045533, 0.04091481,
    0.04145507, 0.04208311, 0.04280748, 0.04363863, 0.04458932, 0.04567523, 0.04691571,
    0.04833487, 0.04996298, 0.05183859, 0.05401138, 0.05654656, 0.0595313, 0.06308489,
    0.06737503, 0.07264544, 0.07926471, 0.08781922, 0.09930398, 0.11556, 0.1404344,
    0.1836142, 0.2790016, 0.7010474)]

# algorithm GD: q1..q7, a1..a7, e1..e5 (index 0 unused), sqrt(32)
GQ = [None] + [f32(v) for v in (0.04166669, 0.02083148, 0.00801191, 0.00144121, -7.388e-05,
                                0.00024511, 0.0002424)]
GA = [None] + [f32(v) for v in (0.3333333, -0.250003, 0.2000062, -0.1662921, 0.1423657,
                                -0.1367177, 0.1233795)]
GE = [None] + [f32(v) for v in (1.0, 0.4999897, 0.166829, 0.0407753, 0.010293)]
SQRT32 = f32(5.656854)

# parameterised generators (single precision)
EXPMAX = f32(87.49823)
BIG = f32(1.0e38)
MINVAL = f32(1.0e-37)
LOG4 = f32(1.3862944)
LOG5P1 = f32(2.609438)
DFONE = f32(1.000001)


# ---------------------------------------------------------------- seeding
ALPHABET = (b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
            b"!@#$%^&*()_+[];:'\\\"<>?,./")
assert len(ALPHABET) == 87


def phrase_seeds(phrase):
    seed1, seed2 = 1234567890, 123456789
    text = phrase.encode()
    n = len(text.rstrip(b" "))
    for c in text[:n]:
        pos = ALPHABET.find(bytes([c])) + 1
        cval = pos % 64 or 63
        v = [cval - j if cval - j >= 1 else cval - j + 63 for j in range(1, 6)]
        for j in range(5):
            seed1 = (seed1 + 64 ** j * v[j]) % 2 ** 30
            seed2 = (seed2 + 64 ** j * v[4 - j]) % 2 ** 30
    return seed1, seed2


def clock_seeds(t):
    t &= 0xFFFFFFFF
    return (t * t & 0xFFFFFFFF) % 2147483562 + 1, t % 2147483398 + 1


# ---------------------------------------------------------------- streams
# name, seeding (None: the default pair; a str: a phrase; an int: a clock
# time), generator number, count, the draw
def p(*xs):
    return tuple(f32(x) for x in xs)


DF1 = f32(1.000001)
DF1_BELOW = struct.unpack("<f", struct.pack("<I", bits(DF1) - 1))[0]

STREAMS = [
    ("ignraw", None, 1, 1 << 22, "ignraw", ()),
    ("ignraw", "golden streams", 32, 1 << 20, "ignraw", ()),
    ("ignraw", 1000000000, 2, 1 << 20, "ignraw", ()),
    ("unif01", "uniform", 1, 1 << 21, "unif01", ()),
    ("stdexpo", None, 1, 1 << 23, "stdexpo", ()),
    ("stdnormal", None, 1, 1 << 22, "stdnormal", ()),
    ("stdnormal", "tails", 1, 1 << 22, "stdnormal", ()),
    ("stdgamma", None, 1, 1 << 20, "stdgamma", p(0.05)),
    ("stdgamma", None, 1, 1 << 20, "stdgamma", p(0.5)),
    ("stdgamma", "shape below one", 1, 1 << 20, "stdgamma", p(0.999)),
    ("stdgamma", None, 1, 1 << 20, "stdgamma", p(1.0)),
    ("stdgamma", "gd", 1, 1 << 20, "stdgamma", p(1.7)),
    ("stdgamma", None, 1, 1 << 20, "stdgamma", p(3.686)),
    ("stdgamma", None, 1, 1 << 20, "stdgamma", p(5.0)),
    ("stdgamma", "gd", 1, 1 << 20, "stdgamma", p(13.5)),
    ("stdgamma", None, 1, 1 << 20, "stdgamma", p(150.5)),
    ("stdgamma", None, 1, 1 << 19, "stdgamma", p(500000.5)),
    ("stdgamma alternating", "two shapes", 1, 1 << 20, "alternate", p(2.5, 7.5)),
    ("genbeta", None, 1, 1 << 19, "genbeta", p(2.0, 3.0)),
    ("genbeta", "beta", 1, 1 << 19, "genbeta", p(2.5, 2.5)),
    ("genbeta", None, 1, 1 << 19, "genbeta", p(0.5, 0.5)),
    ("genbeta", "beta", 1, 1 << 19, "genbeta", p(0.3, 4.0)),
    ("genbeta", "beta", 1, 1 << 19, "genbeta", p(4.0, 0.3)),
    ("genbeta", None, 1, 1 << 19, "genbeta", p(1.0, 1.0)),
    ("genbeta", "overflow", 1, 1 << 19, "genbeta", p(0.05, 0.02)),
    ("genbeta", "overflow", 1, 1 << 19, "genbeta", p(400.0, 1.5)),
    ("genchisq", None, 1, 1 << 19, "genchisq", p(3.0)),
    ("genchisq", "chain", 1, 1 << 19, "genchisq", p(301.0)),
    ("genchisq", "chain", 1, 1 << 19, "genchisq", p(1000001.0)),
    ("genexpo", "expo", 1, 1 << 19, "genexpo", p(2.5)),
    ("genfdist", "f", 1, 1 << 19, "genfdist", p(3.0, 7.0)),
    ("gengamma", "gamma", 1, 1 << 19, "gengamma", p(2.0, 6.0)),
    ("gennchisq", "noncentral", 1, 1 << 19, "gennchisq", (DF1, f32(2.0))),
    ("gennchisq", "noncentral", 1, 1 << 19, "gennchisq", (DF1_BELOW, f32(2.0))),
    ("gennchisq", None, 1, 1 << 19, "gennchisq", p(4.0, 0.0)),
    ("gennfdist", "noncentral", 1, 1 << 19, "gennfdist", (DF1, f32(5.0), f32(1.5))),
    ("gennfdist", "noncentral", 1, 1 << 19, "gennfdist", (DF1_BELOW, f32(5.0), f32(1.5))),
    ("gennfdist", None, 1, 1 << 19, "gennfdist", p(3.0, 8.0, 2.0)),
    ("gennormal", "normal", 1, 1 << 19, "gennormal", p(-1.0, 3.0)),
    ("genunf", "uniform", 1, 1 << 19, "genunf", p(-2.0, 5.0)),
]


def seeds_of(seeding):
    if seeding is None:
        return 1234567890, 123456789
    if isinstance(seeding, str):
        return phrase_seeds(seeding)
    return clock_seeds(seeding)


def run(row):
    name, seeding, gen, count, kind, params = row
    m = Model(*seeds_of(seeding), gen=gen)
    if kind == "ignraw":
        draw, word = m.ignraw, (lambda z: z)
    elif kind == "alternate":
        pa, pb = params
        flip = [0]

        def draw():
            flip[0] ^= 1
            return m.stdgamma(pa if flip[0] else pb)
        word = bits
    else:
        f = getattr(m, kind)
        draw, word = (lambda: f(*params)), bits
    words = array("I")
    crcs = []
    for start in range(0, count, BLOCK):
        block = array("I", (word(draw()) for _ in range(min(BLOCK, count - start))))
        if sys.byteorder != "little":
            block.byteswap()
        crcs.append(zlib.crc32(block.tobytes()))
        if sys.byteorder != "little":
            block.byteswap()
        if len(words) < HEAD:
            words.extend(block[:HEAD - len(words)])
    return list(words), crcs


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    with multiprocessing.Pool() as pool:
        results = pool.map(run, STREAMS, chunksize=1)
    out = ["// Generated by scripts/golden_streams.py (an independent model of the",
           "// generators); do not edit.  Per stream: the first %d values (raw" % HEAD,
           "// integers, or the bit patterns of single-precision results) and the",
           "// CRC-32 of each block of %d values as little-endian 32-bit words." % BLOCK,
           "#define GOLDEN_HEAD %d" % HEAD, "#define GOLDEN_BLOCK %d" % BLOCK, ""]
    for r, (row, (head, crcs)) in enumerate(zip(STREAMS, results)):
        out.append("static const uint32_t golden_head_%d[] = {" % r)
        for k in range(0, len(head), 8):
            out.append("    " + " ".join("0x%08x," % w for w in head[k:k + 8]))
        out.append("};")
        out.append("static const uint32_t golden_crc_%d[] = {" % r)
        for k in range(0, len(crcs), 8):
            out.append("    " + " ".join("0x%08x," % w for w in crcs[k:k + 8]))
        out.append("};")
    out.append("")
    out.append("// name, seed phrase (null: the default pair), clock time (when no phrase")
    out.append("// and nonzero), generator number, count, parameters as bit patterns")
    out.append("static const golden_stream golden_streams[] = {")
    for r, row in enumerate(STREAMS):
        name, seeding, gen, count, kind, params = row
        phrase = c_string(seeding) if isinstance(seeding, str) else "nullptr"
        clock = "%du" % seeding if isinstance(seeding, int) else "0u"
        pbits = [bits(x) for x in params] + [0] * (3 - len(params))
        shown = ", ".join("%.9g" % x for x in params)
        out.append("    {%s, %s, %s, %d, %d, {0x%08x, 0x%08x, 0x%08x}, golden_head_%d, golden_crc_%d},"
                   "  // %s" % (c_string(name), phrase, clock, gen, count, *pbits, r, r, shown))
    out.append("};")
    with open("tests/data/golden_streams.inc", "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
