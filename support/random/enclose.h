/* Cheap enclosures of the exponential and the logarithm, for decisions:
 * lo <= exp(x) <= hi and lo <= log(x) <= hi, both bounds doubles.  The
 * library's xexp and xlog round correctly, and rounding is monotone, so
 * xexp(x) and xlog(x) lie in [lo, hi] too; a comparison, or a rounding to
 * single precision, of a value monotone in xexp(x) or xlog(x) that comes
 * out the same at lo and at hi is the one xexp or xlog would give, and
 * only the rare undecided cases need the correctly rounded value itself.
 * The generators decide their acceptance tests this way (standard.cpp);
 * the draws are those of the correctly rounded functions, bit for bit.
 *
 * log, for 2^-60 <= x < 2^61: x = 2^e m, m in [1, 2); c = 1 + (i + 1/2)/128
 * is the centre of m's interval of width 1/128 and r = 1/c rounded;
 * log x = e ln 2 - log r + log(1 + z), z = m r - 1 (|z| <= 2^-8 + 2^-52),
 * log(1 + z) by its series to z^5 (truncation below 2^-50.5).  Errors:
 * m r rounded (2^-53 on z), the series' roundings (below 2^-61), -log r
 * rounded (xlog, 2^-54), ln 2 in two parts (e ln2_hi exact, |e| <= 60)
 * and the two last additions (2^-53 relative each, on values below
 * |log x| + 2^-7): in all below 2^-49.9 + 2^-52 |log x| < 2^-46.4, as
 * |log x| < 42.3.  The bounds taken, v -+ 2^-45 about the value v, cover
 * that with their own rounding (below 2^-48).
 *
 * exp, for |x| <= 700: x = (k/64) ln 2 + r, k = round(64 x / ln 2) =
 * 64 e + j, |r| <= (1 + 2^-35) ln(2)/128; ln(2)/64 in two parts (k l1 exact
 * for |k| < 2^17, and x - k l1 exact by Sterbenz's lemma);
 * exp x = 2^e 2^(j/64) exp(r), exp(r) by its series to r^4 (truncation
 * below 2^-44.4 relative), 2^(j/64) from xpow (within 1 ulp).  With the
 * roundings (below 2^-50 in all) the relative error stays below 2^-44;
 * the bounds taken, v (1 -+ 2^-41) about the value v, cover it with
 * their own rounding. */
#ifndef SUPPORT_RANDOM_ENCLOSE_H
#define SUPPORT_RANDOM_ENCLOSE_H

#include <stdint.h>

#include "bit_pattern.h"
#include "distributions.h"
#include "rawstep.h"

struct enclose_tables {
    double recip[128];   /* 1/c, c = 1 + (i + 1/2)/128, rounded */
    double neglog[128];  /* -log(recip[i]), correctly rounded */
    double pow2[64];     /* 2^(j/64) within 1 ulp */
};
/* filled when the module is loaded (enclose.cpp) */
extern struct enclose_tables enclose_tab RNG_HIDDEN;

/* 1 and lo <= log(x) <= hi for 2^-60 <= x < 2^61; 0 otherwise (zero,
 * negative, not finite or outside that range), lo and hi then meaningless.
 * The bounds are worked out either way (the table indices stay in range),
 * without a branch, so that several enclosures side by side compile to
 * straight-line or vector code. */
static inline int log_enclose(double x, double *lo, double *hi)
{
    static const double ln2_hi = 0x1.62e42fefa3800p-1; /* 42 bits: e ln2_hi exact */
    static const double ln2_lo = 0x1.ef35793c76730p-45;
    const uint64_t b = bits_of(x);
    const int e = (int)(b >> 52) - 1023; /* the sign bit sends negative x out of range */
    const int ok = (unsigned)(e + 60) <= 120u;
    const int i = (int)((b >> 45) & 127);
    const double m = from_bits((b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    const double z = m * enclose_tab.recip[i] - 1.0;
    /* the series in two halves beside each other (Estrin) */
    const double z2 = z * z;
    const double p = z + z2 * ((-0.5 + z * 0x1.5555555555555p-2) + z2 * (-0.25 + z * 0.2));
    const double de = (double)e;
    const double v = (de * ln2_hi + enclose_tab.neglog[i]) + (p + de * ln2_lo);
    *lo = v - 0x1p-45;
    *hi = v + 0x1p-45;
    return ok;
}

/* 1 and lo <= exp(x) <= hi for |x| <= 700; 0 otherwise (NaN included),
 * lo and hi then meaningless; worked out without a branch, as log_enclose */
static inline int exp_enclose(double x, double *lo, double *hi)
{
    static const double inv = 0x1.71547652b82fep+6;       /* 64 / ln 2 */
    static const double shift = 0x1.8p52;
    static const double l1 = 0x1.62e42fefa0000p-7;        /* ln(2)/64 to 36 bits */
    static const double l2 = 0x1.cf79abc9e3b3ap-46;       /* the rest */
    const int ok = x >= -700.0 && x <= 700.0;
    const double t = x * inv + shift;
    const double kd = t - shift;
    const int k = (int)(int64_t)(bits_of(t) - bits_of(shift));
    const double r = (x - kd * l1) - kd * l2;
    const double r2 = r * r;
    const double p = 1.0 + (r + r2 * ((0.5 + r * 0x1.5555555555555p-3) + r2 * 0x1.5555555555555p-5));
    const int j = k & 63;
    const int ex = (k - j) / 64;
    const double v = (enclose_tab.pow2[j] * p) *
                     from_bits((uint64_t)(ex + 1023) << 52);
    *lo = v * (1.0 - 0x1p-41);
    *hi = v * (1.0 + 0x1p-41);
    return ok;
}

/* The decisions of the gamma generator's tests, each equal to the form
 * with the correctly rounded function that follows it (the plain form,
 * GIBBS_PLAIN_PATHS, takes that form alone). */

/* c xlog(x) <= y; for c > 0, c xlog(x) is monotone in xlog(x) (other c
 * take the plain form) */
static inline bool scaled_log_at_most(double c, double x, double y)
{
#ifndef GIBBS_PLAIN_PATHS
    double lo, hi;
    if (c > 0.0 && log_enclose(x, &lo, &hi)) {
        if (c * hi <= y) return true;
        if (c * lo > y) return false;
    }
#endif
    return c * xlog(x) <= y;
}

/* xlog(x) <= y (the product by 1 exact) */
static inline bool log_at_most(double x, double y) { return scaled_log_at_most(1.0, x, y); }

/* (float)(-xlog(x)) */
static inline float neg_log_float(double x)
{
#ifndef GIBBS_PLAIN_PATHS
    double lo, hi;
    if (log_enclose(x, &lo, &hi)) {
        const float flo = (float)(-hi), fhi = (float)(-lo);
        if (flo == fhi) return flo;
    }
#endif
    return (float)(-xlog(x));
}

/* (float)xexp(xlog(x) / a); for a > 0, xlog(x) / a rounded is monotone
 * in xlog(x), and so is the rest (other a take the plain form).  With
 * y <= xlog(x) / a <= y + dy rounded, the exponential lies within the
 * bounds of exp(y) widened by exp(dy) <= 1 + 2 dy (dy <= 1; the product's
 * rounding is far inside the bounds' own margin). */
static inline float exp_log_ratio_float(double x, double a)
{
#ifndef GIBBS_PLAIN_PATHS
    double llo, lhi, lo, hi;
    if (a > 0.0 && log_enclose(x, &llo, &lhi)) {
        const double y = llo / a, dy = lhi / a - y;
        if (dy <= 1.0 && exp_enclose(y, &lo, &hi)) {
            const float flo = (float)lo, fhi = (float)(hi * (1.0 + 2.0 * dy));
            if (flo == fhi) return flo;
        }
    }
#endif
    return (float)xexp(xlog(x) / a);
}

/* (float)(p + q xlog(x)) for q > 0, where it is monotone in xlog(x) */
static inline float affine_log_float(double p, double q, double x)
{
#ifndef GIBBS_PLAIN_PATHS
    double lo, hi;
    if (log_enclose(x, &lo, &hi)) {
        const float flo = (float)(p + q * lo), fhi = (float)(p + q * hi);
        if (flo == fhi) return flo;
    }
#endif
    return (float)(p + q * xlog(x));
}

/* (float)(xexp(x) - 1) */
static inline float exp_less1_float(double x)
{
#ifndef GIBBS_PLAIN_PATHS
    double lo, hi;
    if (exp_enclose(x, &lo, &hi)) {
        const float flo = (float)(lo - 1.0), fhi = (float)(hi - 1.0);
        if (flo == fhi) return flo;
    }
#endif
    return (float)(xexp(x) - 1.0);
}

/* c > w xexp(x) for w >= 0, where w xexp(x) is monotone in xexp(x) */
static inline bool above_scaled_exp(double c, double w, double x)
{
#ifndef GIBBS_PLAIN_PATHS
    double lo, hi;
    if (exp_enclose(x, &lo, &hi)) {
        if (c > w * hi) return true;
        if (!(c > w * lo)) return false;
    }
#endif
    return c > w * xexp(x);
}

#endif
