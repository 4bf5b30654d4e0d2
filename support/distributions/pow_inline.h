/* xpow inlined into its callers: a fast path on the inline logarithm's
 * table (log_inline.h) and the inline exponential (exp_inline.h), with a
 * rounding test, beside the out-of-line xpow_plain of pow.cpp (the
 * double-double path, which takes the arguments the fast path leaves and
 * gives the same bits everywhere).  Included by distributions.h.
 *
 * Logarithm.  For a positive normal x outside [1 - 2^-11, 1 + 2^-10)
 * log_fine_reduce gives log x = bh + lo0 + log1p(r) - r to 1023 2^-84.37
 * + 2^-83 (more precisely |e| 2^-84.37 + 2^-83 for x = 2^e m), bh + lo0
 * exact, |r| <= rho = 2^-10.443, |lo0| <= 2^-31.69.  r is cut into rh on
 * the grid of 2^-36 (r + 1.5 2^16 - 1.5 2^16; at most 26 bits, so rh^2 is
 * exact) and rt = r - rh (exact, |rt| <= 2^-37), r^2 = rh^2 + rt (r + rh)
 * and
 *   log x = bh + sq + lo0 + (r^3 Q(r) - c/2),   sq = -rh^2/2 (exact),
 *   c = rt (r + rh),  Q(r) = 1/3 - r/4 + r^2/5 - r^3/6 + r^4/7,
 *   h1 + e1 = bh + sq, lh + ll = h1 + (e1 + (lo0 + t))   (fast_two_sum)
 * with t the rounded r^3 Q - c/2.  |bh| >= 2^-11 - 2^-21.8 exceeds |sq|
 * <= 2^-21.9, and |h1| the rest, so both sums are exact.  Errors of lh +
 * ll (absolute): the table, 2^-83 and |e| 2^-84.37; the series cut after
 * r^7, |r|^8/8/(1 - rho) <= 2^-86.54; Q (the roundings of qa and of the
 * last sum, 2^-55 each, of 1/3, 2^-55.6, the rest below 2^-60) and the
 * products r^2, r^2 r, r^3 Q (2^-53 each), on |r^3 Q| <= 2^-32.9:
 * 2^-83.6; c and its halving, 2^-99.4; t, 2^-85.9; lo0 + t (below
 * 2^-31.1), 2^-85; e1 + that, 2^-84.1 + 2^-53 |e1| (|e1| <= 2^-53 |h1|).
 * For |e| >= 2, |e| 2^-84.37 <= |log x| 2^-82.84 (|log x| > (|e| - 1) ln 2
 * below 1, >= e ln 2 above), so that in all
 *   |lh + ll - log x| <= A + B |log x|,  A = 2^-81.42,  B = 2^-82.84,
 * and since |log x| >= 2^-11 outside the two intervals at 1, below
 * 2^-70.42 |log x|.
 *
 * Product.  z = y log x; two_prod gives p + pe = y lh exactly (|y| <
 * 2^64 and |lh| < 710: no overflow in the splits; where p + pe would be
 * subnormal its error is below 2^-1070, absorbed below) and xl = pe + y ll
 * (two roundings, below 2^-104.4 |z| together).  So |p + xl - z| <= K0 |z|
 * with K0 = 2^-70.42 + 2^-104.4, and |xl| < 2 ulp(p).
 *
 * Exponential.  exp_fast(p, xl) gives exp(p + xl) / 2^e ~ s + low to
 * 4.3 2^-70 (exp.cpp): xl enters its reduction as the low part of a
 * double-double argument, |xl| <= 2^-51 |p| < 2^-41.5 inside the range,
 * within the slack of rho and beside |a - rh| <= 2^-27 in d as there.
 * exp(z) / 2^e differs from exp(p + xl) / 2^e <= 2.0001 by at most
 * 2.0001 (e^(K0 |z|) - 1) <= 2.002 K0 |z| (|z| < 2^10 in the range).  The
 * test forms s + (low + b) and s + (low - b) with b = 2^-67 + |p| KZ, KZ =
 * 0x1.9p-70 >= 2.002 K0 (1 + 2^-48) = 2^-69.43 (covering |z| against |p|
 * and the roundings of |p| KZ and of the sum): 2^-67 covers exp_fast's
 * bound, the rounding of low +- b (2^-72, |low +- b| < 2^-18.9) and the
 * product's subnormal errors.  So s + low + b >= exp(z) / 2^e >= s + low -
 * b strictly before the last roundings; equal results (rounding is
 * monotone) are the correctly rounded x^y, and x^y on a midpoint between
 * doubles (x^y exact or half-way) always fails the test.  The plain path
 * is correctly rounded wherever its own result is not within 2^-90 ulp of
 * a midpoint, far inside b, so both give the same bits wherever the test
 * passes.  The range of k and the result's exponent field as in
 * exp_fast_try (normal results only; |p| < 708.4 there).
 *
 * Left to xpow_plain: x <= 0, subnormal, infinite or NaN, x within the two
 * intervals at 1, y = 0, |y| >= 2^64 or NaN, results outside the normal
 * range, the failed tests; y = 2 takes x * x first.  Measured: the test
 * fails on 0.86 arguments in 10^4 of x in (0, 1) with y = 0.75 + x
 * (besides the 2 in 10^4 within 2^-11 of 1), and on 10 in 10^4 of x
 * spread over 2^-100..2^100 with y in [-4, 4] (|z| up to 280, where b
 * grows with |z|); on 10^8 points of the test's campaign the fast path
 * and xpow_plain give the same bits.
 *
 * The code relies on IEEE-754 double arithmetic without contraction
 * (-ffp-contract=off everywhere this header is compiled) and on 64-bit
 * integer arithmetic modulo 2^64. */
#ifndef SUPPORT_DISTRIBUTIONS_POW_INLINE_H
#define SUPPORT_DISTRIBUTIONS_POW_INLINE_H

#include <stdint.h>
#include "bit_pattern.h"
#include "dd.h"
#include "exp_inline.h"
#include "log_inline.h"

/* pow.cpp: xpow for every argument, the plain form this header's fast
 * path must equal; and what the fast path leaves (for x < 0 the fast
 * path on |x| first) */
double xpow_plain(double x, double y);
double pow_rest(double x, double y);

/* the rounding test's bound b = kPowFastErr + |p| kPowFastZ */
static const double kPowFastErr = 0x1p-67;
static const double kPowFastZ = 0x1.9p-70;

/* 1 and *q = the rounded x^y when x is a positive normal number outside
 * [1 - 2^-11, 1 + 2^-10), 0 < |y| < 2^64, the result is normal and the
 * rounding test passes; 0 otherwise */
static inline __attribute__((always_inline)) int pow_fast(double x, double y, double *q)
{
    const uint64_t ix = bits_of(x);
    const uint64_t u = ix >> 42;
    const uint64_t i = u & 1023, be = u >> 10;
    const uint64_t iy = bits_of(y) & 0x7FFFFFFFFFFFFFFFULL;
    if (((uint32_t)be - 1U >= 0x7FEU) | (u - 0xFFBFFULL < 2) | (iy - 1 >= 0x43EFFFFFFFFFFFFFULL)) return 0;
    double bh, lo0, r;
    log_fine_reduce(ix, i, be, &bh, &lo0, &r);
    const double rh = (r + 0x1.8p16) - 0x1.8p16;
    const double rt = r - rh;
    const double c = rt * (r + rh);
    const double sq = -0.5 * (rh * rh);
    const double r2 = r * r;
    const double qa = 0.3333333333333333 + r * -0.25;
    const double qb = 0.2 + r * -0.16666666666666666;
    const double Q = qa + r2 * (qb + r2 * 0.14285714285714285);
    const double t = (r2 * r) * Q - 0.5 * c;
    double h1, e1, lh, ll, p, pe;
    fast_two_sum(bh, sq, &h1, &e1);
    fast_two_sum(h1, e1 + (lo0 + t), &lh, &ll);
    two_prod(y, lh, &p, &pe);
    const double xl = pe + y * ll;
    double s, low;
    int64_t ki;
    exp_fast(p, xl, 1, &s, &low, &ki);
    const double b = kPowFastErr + from_bits(bits_of(p) & 0x7FFFFFFFFFFFFFFFULL) * kPowFastZ;
    const uint64_t b1 = bits_of(s + (low + b));
    const uint64_t b2 = bits_of(s + (low - b));
    const uint64_t k = (uint64_t)ki;
    *q = from_bits(b1 + ((k << 44) & 0xfff0000000000000ULL));
    return (k + kExpFastK <= 2 * kExpFastK) & (b1 == b2);
}

#ifdef GIBBS_PLAIN_PATHS
inline double xpow(double x, double y) { return xpow_plain(x, y); }
#else
inline double xpow(double x, double y)
{
    if (y == 2.0) return x * x;
    double q = 0.0; /* set by pow_fast wherever it is used */
    if (__builtin_expect(pow_fast(x, y, &q), 1)) return q;
    return pow_rest(x, y);
}
#endif

#endif
