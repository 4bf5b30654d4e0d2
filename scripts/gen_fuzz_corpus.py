#!/usr/bin/env python3
"""Writes the regression inputs of the entry-point fuzzing harness.

Each input is a valid call of one module with a few inputs changed, encoded
as tests/fuzz/fuzz_entry_points.cpp reads it: the calls that once came back
with NaN, a negative variance or a generator's text without the module's
prefix (the harness reports each of these four as a finding against modules
without the entry checks), and two that were once silently misread (a
prior_prec larger than k-by-k, a y of 2), which only the entry checks catch.
Run from the top of the tree:
    python3 scripts/gen_fuzz_corpus.py
"""
import os
import struct

# Indexes into the harness's table of special values.
ONE, MINUS_ONE, TWO, MINUS_HALF, NAN = 2, 3, 5, 10, 11

TEMBRIK, NUVASK = 0, 1


def raw(x):
    """A value given by its eight bytes."""
    return bytes([192]) + struct.pack("<d", x)


def special(i):
    return bytes([i])


def scalar(value):
    # class 5 is a 1-by-1 real double; rows and columns bytes are read too
    return bytes([5, 0, 0]) + value


def matrix(m, n, values):
    return bytes([0, m, n]) + b"".join(values)


def call(module, changes):
    out = bytes([module | 2, len(changes)])
    for pos, array in changes:
        out += bytes([pos]) + array
    return out


cases = {
    # y with NaN and one draw: once NaN outputs without an error
    "tembrik_nan_y_one_draw": call(TEMBRIK, [(3, scalar(special(ONE))),
                                             (0, matrix(6, 1, [special(NAN)] + [special(ONE)] * 5))]),
    # sig_ss of -1e6: once every sigma2 draw negative
    "tembrik_negative_sig_ss": call(TEMBRIK, [(6, scalar(raw(-1e6)))]),
    # r0 in (-1, 0]: once negative v means, later a Cholesky error
    "tembrik_negative_r0": call(TEMBRIK, [(2, scalar(special(MINUS_HALF)))]),
    # prior_prec 3-by-3 with k = 2: once silently misread
    "nuvask_prior_prec_too_big": call(NUVASK, [(7, matrix(3, 3, [special(TWO), special(0), special(0),
                                                                 special(0), special(TWO), special(0),
                                                                 special(0), special(0), special(TWO)]))]),
    # negative gamma rate: once the generator's text without the prefix
    "nuvask_negative_r_rate": call(NUVASK, [(5, scalar(special(MINUS_ONE)))]),
    # a gamma prior of r with shape 1e-13: its single-precision draws are 0,
    # which the harness first took for a bad r (the chain stays finite)
    "nuvask_tiny_r_shape": call(NUVASK, [(6, scalar(raw(1.030586822873197e-13)))]),
    # y of 2: once taken as the one outcome
    "nuvask_y_of_two": call(NUVASK, [(0, matrix(6, 1, [special(0), special(TWO), special(TWO),
                                                       special(0), special(ONE), special(0)]))]),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus",
                    "fuzz_entry_points")
os.makedirs(here, exist_ok=True)
for name, data in cases.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
print("wrote %d inputs to %s" % (len(cases), os.path.normpath(here)))
