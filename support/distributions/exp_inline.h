/* xexp's and xexpm1's fast paths, inline in every caller: distributions.h includes this
 * file, so that the draw loops and the distribution functions of other
 * files take the fast path without a call.  exp.cpp holds the method's
 * error analysis, the slower paths (exp_slow) and the other exponentials
 * built on exp_fast.
 *
 * The inline form must be the same sequence of IEEE-754 operations in
 * every file that compiles it.  Every build of the sources compiles them
 * all with -ffp-contract=off and without fast math: the top CMakeLists.txt
 * sets both for every target (library, modules, tests, benchmarks, the
 * cross and fuzzing trees), the Octave build and the Octave package take
 * the same flags (cmake/MexModule.cmake, GIBBS_OCTAVE_CXXFLAGS), and so
 * does octave/mex_build.m.  x86-64 without -march has no fused
 * multiply-add anyway; elsewhere the flag is what keeps a b + c two
 * roundings. */
#ifndef SUPPORT_DISTRIBUTIONS_EXP_INLINE_H
#define SUPPORT_DISTRIBUTIONS_EXP_INLINE_H

#include <stdint.h>
#include "bit_pattern.h"
#include "dd.h"

#include "exp_fast_table.h"

static const double kExpShift = 0x1.8p52;   /* rounds to an integer */
static const double kExpShift26 = 0x1.8p26; /* rounds to a multiple of 2^-26 */
static const double kExpFastErr = 0x1p-67;  /* the fast path's bound, with the test's rounding */
/* the inline fast path's range, |k| <= 1022 * 256 - 1 (|x| below about
 * 708.4): 2^e from 2^-1022 to 2^1021, and at e = -1022 j >= 1, so that
 * the value s + low >= 2^(1/256) e^-rho > 1 and y1 2^e is normal */
static const uint64_t kExpFastK = 261631;

/* x + xl = (k/256) ln 2 + r and exp(x + xl) / 2^e ~ s + low, k = *ki,
 * with an absolute error below 2^-67.8 (exp.cpp) for |k| < 2^19; xl is
 * used when has_xl.  Any x gives some *ki and a table index in range. */
static inline __attribute__((always_inline)) void exp_fast(double x, double xl, int has_xl,
                                                          double *s, double *low, int64_t *ki)
{
    double t = x * kExpInvN + kExpShift;
    double kd = t - kExpShift;
    *ki = (int64_t)(bits_of(t) - bits_of(kExpShift));
    double a = x - kd * kExpN1;
    double P = kd * kExpN23;
    /* rd starts the series at once; rh, rl follow beside it */
    double rd = a - P;
    double rh = (a + kExpShift26) - kExpShift26;
    double d = a - rh;
    if (has_xl) {
        rd = rd + xl;
        d = d + xl;
    }
    double rl = d - P;
    double r2 = rd * rd;
    double r4 = r2 * r2;
    double q = r2 * (0.5 + rd * kExpQ3) + r4 * (kExpQ4 + rd * kExpQ5);
    int j = (int)(*ki & 255);
    double th = kExpShort[j], tl = kExpRest[j];
    *s = th + th * rh;
    *low = kExpNear[j] * q + (th * rl + (tl + tl * rd));
}

/* xexp by the slower paths alone, correctly rounded for every x: where the
 * fast path's range or its rounding test leaves x (exp.cpp) */
double exp_slow(double x);

/* 1 and *y = xexp(x) where k lies in the fast range and the rounding test
 * decides, else 0 (*y then means nothing).  The range is tested on the bits
 * of t = k + 1.5 2^52, which lie within kExpFastK of 1.5 2^52's only for
 * such k: a NaN, an infinity or a huge x falls outside.  Inside it y1 and
 * y2 are finite and positive, so that they are equal when their bits are
 * (compared as integers, beside the range, in one test).  2^e is added to
 * y1's exponent field as the top 12 bits of k 2^44, modulo 2^64. */
static inline __attribute__((always_inline)) int exp_fast_try(double x, double *y)
{
    double s, low;
    int64_t ki;
    exp_fast(x, 0.0, 0, &s, &low, &ki);
    uint64_t b1 = bits_of(s + (low + kExpFastErr));
    uint64_t b2 = bits_of(s + (low - kExpFastErr));
    uint64_t k = (uint64_t)ki;
    *y = from_bits(b1 + ((k << 44) & 0xfff0000000000000ULL));
    return (k + kExpFastK <= 2 * kExpFastK) & (b1 == b2);
}

inline double xexp(double x)
{
    double y;
    if (__builtin_expect(exp_fast_try(x, &y), 1)) return y;
    return exp_slow(x);
}

/* xexpm1 for every argument (exp.cpp): the plain form of the inline path
 * below, which takes the arguments that path leaves */
double xexpm1_plain(double x);

/* the bound of xexpm1's fast path (exp.cpp), with the rounding of the
 * subtraction's tail and room */
static const double kExpm1FastErr = 0x1.2p-66;

/* 1 and *y = xexpm1(x) for 0x1.5p-9 <= |x| < 708, x >= -38, where the
 * rounding test passes; 0 otherwise.  The same operations as xexpm1_plain
 * takes on that range: 2^e (s + low) - 1 = 2^e (s - 2^-e + low), the
 * subtraction exact (two_sum), the result 2^e y1 normal (-55 <= e <=
 * 1021). */
static inline __attribute__((always_inline)) int expm1_fast(double x, double *y)
{
    const uint64_t ax = bits_of(x) & 0x7FFFFFFFFFFFFFFFULL;
    const uint64_t lo = 0x3F65000000000000ULL; /* 0x1.5p-9 */
    const uint64_t hi = 0x4086200000000000ULL; /* 708 */
    if ((ax - lo >= hi - lo) | (x < -38.0)) return 0;
    double s, low, zh, ze;
    int64_t ki;
    exp_fast(x, 0.0, 0, &s, &low, &ki);
    const int e = (int)((ki - (ki & 255)) / 256);
    two_sum(s, -from_bits((uint64_t)(1023 - e) << 52), &zh, &ze);
    const double zl = ze + low;
    const double y1 = zh + (zl + kExpm1FastErr);
    const double y2 = zh + (zl - kExpm1FastErr);
    *y = y1 * from_bits((uint64_t)(e + 1023) << 52);
    return y1 == y2;
}

#ifdef GIBBS_PLAIN_PATHS
inline double xexpm1(double x) { return xexpm1_plain(x); }
#else
inline double xexpm1(double x)
{
    double y = 0.0; /* set by expm1_fast wherever it is used */
    if (__builtin_expect(expm1_fast(x, &y), 1)) return y;
    return xexpm1_plain(x);
}
#endif

#endif
