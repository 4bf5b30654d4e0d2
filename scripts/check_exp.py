#!/usr/bin/python3
"""Campaign: the library's xexp (and xexpm1) against mpmath, over all cores.

  check_exp.py DUMPER [--points N] [--expm1 N] [--jobs J] [--seed S]

DUMPER is the elementary_dump program the build makes
(build/tests/distributions/elementary_dump).  Points, per block of 2^16,
drawn by kind: uniform over the whole range of finite nonzero results,
over [-30, 30], dense near 0 (|x| = 10^u, u uniform in [-17, 0]), over the
subnormal results, near the overflow threshold, and random bit patterns
of every binade in range.  The reference is mpmath's exp at 140 bits,
rounded once to double (subnormal results at their own quantum); where the
140-bit value lies within 2^-75 of a midpoint it is recomputed at 400
bits.  Prints the points, the mismatches (none expected: xexp is
correctly rounded), the fraction of points where the fast path's rounding
test did not decide, and the time; for xexpm1 the worst error in ulps.
Exits 1 on any mismatch.
"""
import argparse
import math
import multiprocessing as mproc
import random
import struct
import subprocess
import sys
import time

import mpmath as mp
from mpmath.libmp import from_float, mpf_exp, round_nearest

BLOCK = 1 << 16
LN_OVERFLOW = float.fromhex("0x1.62e42fefa39efp+9")


def round_double(sign, man, exp):
    """(-1)^sign man 2^exp rounded to the nearest double (subnormals at
    2^-1074, overflow to infinity); also whether it lies too near a midpoint
    to trust at the working precision"""
    if man == 0:
        return 0.0, False
    bc = man.bit_length()
    ev = exp + bc - 1                  # value in [2^ev, 2^(ev+1))
    qexp = max(ev - 52, -1074)         # exponent of the quantum of the result
    shift = qexp - exp
    if shift <= 0:
        n, near = man << -shift, False
    else:
        n, rem = man >> shift, man & ((1 << shift) - 1)
        half = 1 << (shift - 1)
        near = abs(rem - half) <= (1 << max(bc - 75, 0))
        if rem > half or (rem == half and n & 1):
            n += 1
    if n.bit_length() + qexp > 1024:
        v = math.inf
    else:
        v = math.ldexp(n, qexp)
    return (-v if sign else v), near


def ref_exp(x):
    s, man, e, bc = mpf_exp(from_float(x), 140, round_nearest)
    v, near = round_double(s, man, e)
    if near:
        s, man, e, bc = mpf_exp(from_float(x), 400, round_nearest)
        v, _ = round_double(s, man, e)
    return v


def ref_expm1(x):
    with mp.workprec(400):
        w = mp.expm1(mp.mpf(x))
    s, man, e, bc = w._mpf_
    v, _ = round_double(s, man, e)
    return v


def points(seed, n):
    rng = random.Random(seed)
    kind = seed % 20
    out = []
    for _ in range(n):
        if kind < 8:
            x = rng.uniform(-745.2, 709.8)
        elif kind < 12:
            x = rng.uniform(-30.0, 30.0)
        elif kind < 16:
            x = rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(-17.0, 0.0)
        elif kind < 18:
            x = rng.uniform(-745.14, -708.39)
        elif kind < 19:
            x = rng.uniform(700.0, LN_OVERFLOW)
        else:
            # a random significand in a random binade from 2^-60 to 2^9
            x = math.ldexp(1.0 + rng.random(), rng.randint(-60, 9)) * rng.choice((-1.0, 1.0))
            if x > LN_OVERFLOW or x < -745.2:
                x = x / 2.0
        out.append(x)
    return out


def run_dumper(dumper, func, xs):
    data = struct.pack("%dd" % len(xs), *xs)
    res = subprocess.run([dumper, func], input=data, capture_output=True, check=True).stdout
    return struct.unpack("%dd" % len(xs), res)


def bits(v):
    return struct.unpack("<q", struct.pack("<d", v))[0]


def exp_block(args):
    dumper, seed, n = args
    xs = points(seed, n)
    ys = run_dumper(dumper, "exp", xs)
    fast = run_dumper(dumper, "exp_fast", xs)
    bad = []
    for x, y in zip(xs, ys):
        r = ref_exp(x)
        if bits(y) != bits(r):
            bad.append((x, y, r))
    inside = [f for x, f in zip(xs, fast) if 2.0 ** -54 < abs(x) < 708.0]
    undecided = sum(1 for f in inside if f != f)
    in_fast = len(inside)
    return n, bad, undecided, in_fast


def expm1_block(args):
    dumper, seed, n = args
    rng = random.Random(seed)
    xs = []
    for i in range(n):
        k = i % 4
        if k == 0:
            xs.append(rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(-17.0, 0.0))
        elif k == 1:
            xs.append(rng.uniform(-1.0, 1.0))
        elif k == 2:
            xs.append(rng.uniform(-40.0, 40.0))
        else:
            xs.append(rng.uniform(-40.0, LN_OVERFLOW))
    ys = run_dumper(dumper, "expm1", xs)
    worst, where, bad = 0.0, 0.0, 0
    for x, y in zip(xs, ys):
        with mp.workprec(400):
            w = mp.expm1(mp.mpf(x))
            r, _ = round_double(*w._mpf_[:3])
            if bits(y) != bits(r):
                bad += 1
            if math.isinf(r) or w == 0:
                continue
            u = mp.mpf(math.ulp(r))
            err = float(abs(mp.mpf(y) - w) / u)
        if err > worst:
            worst, where = err, x
    return n, bad, worst, where


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dumper")
    ap.add_argument("--points", type=int, default=10 ** 6)
    ap.add_argument("--expm1", type=int, default=0)
    ap.add_argument("--jobs", type=int, default=mproc.cpu_count())
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()

    failed = False
    with mproc.Pool(a.jobs) as pool:
        t0 = time.time()
        nblocks = (a.points + BLOCK - 1) // BLOCK
        tasks = [(a.dumper, a.seed * 1000003 + b, min(BLOCK, a.points - b * BLOCK))
                 for b in range(nblocks)]
        total = mism = undecided = in_fast = 0
        shown = 0
        for n, bad, und, inf_ in pool.imap_unordered(exp_block, tasks):
            total += n
            mism += len(bad)
            undecided += und
            in_fast += inf_
            for x, y, r in bad:
                if shown < 20:
                    print("mismatch exp(%s): got %s, want %s" % (x.hex(), y.hex(), r.hex()))
                    shown += 1
        dt = time.time() - t0
        print("exp: %d points, %d mismatches, fast path undecided on %d of %d (%.2e), %.0f s"
              % (total, mism, undecided, in_fast, undecided / max(in_fast, 1), dt))
        failed = failed or mism > 0

        if a.expm1 > 0:
            t0 = time.time()
            nblocks = (a.expm1 + BLOCK - 1) // BLOCK
            tasks = [(a.dumper, a.seed * 7919 + b, min(BLOCK, a.expm1 - b * BLOCK))
                     for b in range(nblocks)]
            total = mism = 0
            worst, where = 0.0, 0.0
            for n, bad, w, x in pool.imap_unordered(expm1_block, tasks):
                total += n
                mism += bad
                if w > worst:
                    worst, where = w, x
            dt = time.time() - t0
            print("expm1: %d points, %d not correctly rounded, worst error %.4f ulp at %s, %.0f s"
                  % (total, mism, worst, where.hex(), dt))
            failed = failed or worst >= 1.0
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
