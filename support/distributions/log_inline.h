/* xlog inlined into its callers: a fast path on a table of 2^10 intervals
 * beside the out-of-line xlog_plain of log.cpp (which takes the arguments
 * it leaves, and gives the same bits everywhere: both are correctly
 * rounded).  Included by distributions.h; the table is in log_tables.h
 * (scripts/gen_log_coefficients.py).
 *
 * Reduction.  x = 2^e m, m = 1 + mant 2^-52 in [1, 2), i = m - 1 truncated
 * to a multiple of 2^-10 and inv_i = k 2^-11 near 1/m (i = 0..1023).  The
 * two intervals at 1, x in [1 - 2^-11, 1 + 2^-10), where log x may be tiny,
 * go to xlog_plain, whose bound follows r down to 0.  r = m inv_i - 1 =
 * n 2^-63 with the integer n = M k - 2^63, M = 2^52 + mant: M k is below
 * 2^64 and |n| below 2^53 (|r| <= rho = 2^-10.443), so n is M k with its
 * top bit flipped read as signed, and r, its conversion scaled, is exact.
 * With -log(inv_i) = hi 2^-41 + lo 2^-82 (to 2^-83, integers from the
 * table), log 2 = H 2^-41 + L 2^-82 (to 2^-84.37) and n = nh 2^22 + rl
 * (0 <= rl < 2^22),
 *   log x = bh + lo0 + log1p(r) - r,
 *   bh  = (e H + hi + nh) 2^-41,
 *   lo0 = (rl 2^19 + e L + lo) 2^-82,
 * to 1023 2^-84.37 + 2^-83 for every normal x (|e| <= 1023).  Both sums are
 * integers below 2^51 in size (|bh| < 710, |lo0| <= 2^-31.69), so each is
 * turned into its double exactly by adding it to the bit pattern of a
 * double whose ulp is its unit (3 2^10 and 3 2^-31) and subtracting that
 * double: integer work, one subtraction, no rounding.  The table holds hi
 * and lo with those bit patterns and -1023 H, -1023 L added, so that the
 * biased exponent takes e's place.
 *
 * Evaluation.  log1p(r) - r = r^2 P(r), P Taylor's of degree 4 (Estrin's
 * scheme), low = lo0 + r^2 P and the rounding test on bh + low:
 *   up, dn = bh + (low + b), bh + (low - b).
 * Error of bh + low against log x, for |r| <= rho: the series truncated
 * after r^6, |r|^7/7/(1 - rho) <= 0.270 2^-53 r^2; P to 2^-53 (1 + 2^-9)
 * (the roundings of -1/2 + r/3 and of the last sum, 2^-54 each, the rest
 * carry a factor r^2); r*r and r^2 P to 2^-53 each of |r^2 P| <= 0.50026
 * r^2; the rounding of low and that of low +- b, 2^-53 (|lo0| + 0.5004
 * r^2) each: in all 3.28 2^-53 r^2, and 1023 2^-84.37 + 2^-83 + 2^-52
 * |lo0| = 2^-74.36 from the table, log 2 and lo0.  b = 3.5 2^-53 rho^2 +
 * 1.25 2^-74.36 = 2^-71.750 (rounded up) exceeds the sum with room for
 * the roundings of the test itself, so up >= log x >= dn before their
 * last rounding, and where up and dn round to the same double that double
 * is the rounded log x (rounding is monotone).  Measured: the test leaves
 * 2.3 arguments in 10^5 uniform in (0, 1) and 0.06 in 10^5 spread over
 * many binades to xlog_plain (besides the 49 in 10^5 of (0, 1) within the
 * intervals at 1); it fails most often just outside those intervals,
 * where log x is small beside b.
 *
 * The code relies on IEEE-754 double arithmetic without contraction
 * (-ffp-contract=off everywhere this header is compiled) and on 64-bit
 * integer arithmetic modulo 2^64. */
#ifndef SUPPORT_DISTRIBUTIONS_LOG_INLINE_H
#define SUPPORT_DISTRIBUTIONS_LOG_INLINE_H

#include <stdint.h>
#include "bit_pattern.h"

/* log.cpp: xlog for every argument, the plain form this header's fast
 * path must equal */
double xlog_plain(double x);

/* k = 2^11 inv_i and -log(inv_i) = hi 2^-41 + lo 2^-82, hi and lo stored
 * with the conversions' constants in them: bhi = hi + bits(3 2^10) - 1023
 * H and blo = lo + bits(3 2^-31) - 1023 L modulo 2^64 */
struct log_fine_entry {
    uint64_t k, bhi, blo;
};
extern const struct log_fine_entry log_fine_table[1024];

/* log 2 = LOG_FINE_H 2^-41 + LOG_FINE_L 2^-82, and the rounding test's
 * bound b */
#define LOG_FINE_H 1524246769571ULL
#define LOG_FINE_L 1365374871439ULL
#define LOG_FINE_B 0x1.3079e5140d0bfp-72

/* the reduction above for x's bit pattern ix (x a positive normal number,
 * i its table index and be its biased exponent): log x = bh + lo0 +
 * log1p(r) - r to 1023 2^-84.37 + 2^-83, bh + lo0 exact */
static inline __attribute__((always_inline)) void log_fine_reduce(uint64_t ix, uint64_t i, uint64_t be,
                                                                 double *bh, double *lo0, double *r)
{
    const struct log_fine_entry *t = &log_fine_table[i];
    /* n = M k - 2^63 as a 64-bit pattern; nh = floor(n / 2^22) by the
     * arithmetic shift (GCC and Clang shift negative numbers so), rl 2^19
     * from n's low 22 bits */
    const uint64_t n = (((ix & 0x000FFFFFFFFFFFFFULL) | (1ULL << 52)) * t->k) ^ 0x8000000000000000ULL;
    const uint64_t nh = (uint64_t)((int64_t)n >> 22);
    /* the bit patterns of 3 2^10 + bh and 3 2^-31 + lo0, modulo 2^64 */
    const uint64_t th = be * LOG_FINE_H + t->bhi + nh;
    const uint64_t tl = ((n << 42) >> 23) + be * LOG_FINE_L + t->blo;
    *bh = from_bits(th) - 3072.0;
    *lo0 = from_bits(tl) - 0x1.8p-30;
    *r = (double)(int64_t)n * 0x1p-63;
}

/* 1 and *y = the rounded log x when x is a positive normal number outside
 * [1 - 2^-11, 1 + 2^-10) and the rounding test passes, 0 otherwise */
static inline __attribute__((always_inline)) int log_fine(double x, double *y)
{
    const uint64_t ix = bits_of(x);
    const uint64_t u = ix >> 42;
    const uint64_t i = u & 1023, be = u >> 10;
    /* positive normal numbers only (biased exponent 1..2046), and not the
     * intervals at 1 (u = 1022 2^10 + 1023 and 1023 2^10): one branch */
    if (((uint32_t)be - 1U >= 0x7FEU) | (u - 0xFFBFFULL < 2)) return 0;
    double bh, lo0, r;
    log_fine_reduce(ix, i, be, &bh, &lo0, &r);
    /* P(r) = -1/2 + r/3 - r^2/4 + r^3/5 - r^4/6 */
    const double r2 = r * r;
    const double pa = -0.5 + r * 0.3333333333333333;
    const double pb = -0.25 + r * 0.2;
    const double p = pa + r2 * (pb + r2 * -0.16666666666666666);
    const double low = lo0 + r2 * p;
    const double up = bh + (low + LOG_FINE_B);
    const double dn = bh + (low - LOG_FINE_B);
    *y = up;
    return up == dn;
}

#ifdef GIBBS_PLAIN_PATHS
inline double xlog(double x) { return xlog_plain(x); }
#else
inline double xlog(double x)
{
    double y;
    if (__builtin_expect(log_fine(x, &y), 1)) return y;
    return xlog_plain(x);
}
#endif

#endif
