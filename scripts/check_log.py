#!/usr/bin/env python3
"""Accuracy campaign of the library's logarithm, log1p and power against
mpmath.

Worker processes each draw a block of arguments from their own seed, run
the dumper (build/tests/distributions/elementary_dump, built with the
tests) on them and compare each result with mpmath's value at 240 bits.
Each argument draws its own class:
  log:   random bit patterns over all positive doubles (subnormals too),
         1 +- 2^-k u (k = 1..60), 2^j (1 +- 2^-k u), uniform in (0, 1);
  log1p: +-2^-k u (k = 0..70), random bit patterns above -1, (-1, 0);
  pow:   x as for log in one case in four, else in [2^-30, 2^30]; y an
         integer up to 1000, uniform in (-4, 4) or of random size up to
         2^20; kept where |y log2 x| < 1000 (results from about 2^-1000
         to 2^1000, subnormal ones included).
The results:
  log:        the result must be the correctly rounded logarithm, bit for
              bit (rounding the 240-bit value is exact: no double's
              logarithm lies that close to a midpoint);
  log1p, pow: the error in ulps of the result (the ulp of the exact value
              rounded to double), reported as the worst and a histogram;
              results that are not the correctly rounded value counted.

    python3 scripts/check_log.py log 100000000 [--jobs 15] [--dumper PATH]
    python3 scripts/check_log.py pow 10000000
Exits 1 when a log result is not correctly rounded (or, with --limit U,
when an error exceeds U ulps), 0 otherwise.
"""
import argparse
import math
import multiprocessing as mproc
import os
import random
import struct
import subprocess
import sys
import time

import mpmath as mp

BLOCK = 20000


TINY = mp.ldexp(1, -1022)


def rounded(v):
    """mpf v rounded to the nearest double (ties to even), as a float;
    below 2^-1022 once, at the quantum 2^-1074 (mpmath's float conversion
    would round to 53 bits first)"""
    if abs(v) < TINY:
        return math.copysign(math.ldexp(int(mp.nint(mp.ldexp(v, 1074))), -1074), v)
    return float(v)  # rounds to nearest, ties to even, to infinity above the range


def ulp_of(v):
    """the ulp of the double nearest to v"""
    d = abs(rounded(v))
    if d == 0.0:
        return 2.0 ** -1074
    if math.isinf(d):
        return 2.0 ** 971
    m, e = math.frexp(d)
    return max(2.0 ** (e - 53), 2.0 ** -1074)


def reference(kind, args):
    if kind == "log":
        return mp.log(mp.mpf(args[0]))
    if kind == "log1p":
        return mp.log1p(mp.mpf(args[0]))
    x, y = mp.mpf(args[0]), mp.mpf(args[1])
    return mp.power(x, y)


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def log_argument(g):
    c = g.randrange(4)
    if c == 0:
        b = 0
        while b == 0 or b >= 0x7FF0000000000000:
            b = g.getrandbits(63)
        return from_bits(b)
    if c == 1:
        d = math.ldexp(g.random(), -g.randrange(1, 61))
        return 1.0 + d if g.getrandbits(1) else 1.0 - d
    if c == 2:
        d = math.ldexp(g.random(), -g.randrange(1, 53))
        m = 1.0 + d if g.getrandbits(1) else 1.0 - d / 2
        return math.ldexp(m, g.randrange(-1022, 1024))
    return g.random() or 0.5


def log1p_argument(g):
    c = g.randrange(3)
    if c == 0:
        d = math.ldexp(g.random(), -g.randrange(71))
        return d if g.getrandbits(1) else -0.999 * d
    if c == 1:
        while True:
            x = from_bits(g.getrandbits(64))
            if math.isfinite(x) and x > -1.0:
                return x
    return -g.random()


def pow_arguments(g):
    while True:
        if g.randrange(4) == 0:
            x = log_argument(g)
        else:
            x = math.ldexp(1.0 + g.random(), g.randrange(-30, 31))
        c = g.randrange(4)
        if c == 0:
            y = float(g.randrange(-1000, 1001))
        elif c == 1:
            y = (2 * g.random() - 1) * 4
        else:
            y = math.ldexp(2 * g.random() - 1, g.randrange(-20, 20))
        if abs(y * math.log2(x)) < 1000:
            return x, y


def work(task):
    kind, dumper, seed, count = task
    g = random.Random(seed)
    if kind == "log":
        args = [(log_argument(g),) for _ in range(count)]
    elif kind == "log1p":
        args = [(log1p_argument(g),) for _ in range(count)]
    else:
        args = [pow_arguments(g) for _ in range(count)]
    flat = [v for a in args for v in a]
    out = subprocess.run([dumper, kind], input=struct.pack("<%dd" % len(flat), *flat),
                         check=True, stdout=subprocess.PIPE).stdout
    results = struct.unpack("<%dd" % count, out)
    undecided = 0
    if kind == "log":
        fast = subprocess.run([dumper, "log_fast"], input=struct.pack("<%dd" % len(flat), *flat),
                              check=True, stdout=subprocess.PIPE).stdout
        undecided = sum(1 for v in struct.unpack("<%dd" % count, fast) if v != v)
    mp.mp.prec = 240
    worst, worst_args, wrong, bad = 0.0, None, 0, []
    for a, got in zip(args, results):
        ref = reference(kind, a)
        want = rounded(ref)
        if kind == "log":
            if struct.pack("<d", got) != struct.pack("<d", want):
                wrong += 1
                if len(bad) < 20:
                    bad.append((a, got, want))
            continue
        if want != got:
            wrong += 1
        if math.isinf(want) or math.isinf(got) or want == 0.0:
            err = 0.0 if want == got else math.inf
        else:
            err = float(abs(mp.mpf(got) - ref) / ulp_of(ref))
        if err > worst:
            worst, worst_args = err, (a, got, want)
    return count, wrong, worst, worst_args, bad, undecided


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kind", choices=["log", "log1p", "pow"])
    ap.add_argument("points", type=int)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--dumper", default="build/tests/distributions/elementary_dump")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--limit", type=float, default=None)
    a = ap.parse_args()
    blocks = (a.points + BLOCK - 1) // BLOCK
    tasks = [(a.kind, a.dumper, a.seed * 1000003 + b, min(BLOCK, a.points - b * BLOCK))
             for b in range(blocks)]
    t0 = time.time()
    done = wrong = undecided = 0
    worst, worst_args, bad = 0.0, None, []
    with mproc.Pool(a.jobs) as pool:
        for n, w, e, ea, b, u in pool.imap_unordered(work, tasks):
            done += n
            undecided += u
            wrong += w
            bad.extend(b)
            if e > worst:
                worst, worst_args = e, ea
    dt = time.time() - t0
    print("%s: %d points, %d not correctly rounded, %.0f s on %d processes"
          % (a.kind, done, wrong, dt, a.jobs))
    if a.kind == "log":
        print("fast paths undecided (both rounding tests failed, or not a positive finite x): "
              "%d (%.3g)" % (undecided, undecided / max(done, 1)))
    for args, got, want in bad[:20]:
        print("  x = %s: got %r, want %r" % (", ".join(repr(v) for v in args), got, want))
    if a.kind != "log":
        print("worst error %.4f ulp at %s" % (worst, worst_args))
    if a.kind == "log" and wrong:
        return 1
    if a.limit is not None and worst > a.limit:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
