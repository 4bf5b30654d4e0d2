/* Powers: xpow's plain form (xpow_plain) and what the inline fast path of
 * pow_inline.h leaves (pow_rest).
 *
 * x^y = exp(y log|x|), with the sign of x for odd integers y: log_dd
 * gives log|x| as a double-double (relative error below 2^-99), dd_mul_d
 * the product z = y log|x| (below 2^-102 more), and exp_dd (exp.cpp) the
 * correctly rounded exponential of a double-double argument.  The
 * argument's error is below 2^-98.8 |z|; exp being increasing and rounding
 * monotone, when exp_dd gives the same double at z - b and z + b (b the
 * bound, raised for its own rounding) that double is x^y correctly
 * rounded.  Otherwise, about once in 2^35 arguments or where x^y is a
 * midpoint between doubles (x^y exact, as 262143^3 or 2^-1075, or a
 * ratio of exact numbers, as 1/x): those cases of integer y are decided
 * exactly (pow_exact); failing that, z is recomputed from the triple-double logarithm (2^-140) and
 * rounded to a double-double (2^-104 |z|): the result is then within
 * 2^-90 ulp of half an ulp.  So xpow is correctly rounded wherever the
 * test or the products decide, and within 0.5 + 2^-90 ulp always (the
 * midpoints x^y of non-integer y, as (262143^2)^1.5, are rounded to one
 * of the two neighbours, not always the even one).  y = 2 takes x * x,
 * the correctly rounded square.
 *
 * Special values follow C99 (Annex F.9.4.4): x^0 = 1 and 1^y = 1 even for
 * NaN, (-1)^(+-inf) = 1, the signed zeros and infinities by the parity of
 * y, a negative finite x with a finite non-integer y gives NaN; overflow
 * and underflow come from exp_dd (infinity, subnormal results rounded once,
 * zero).
 *
 * xpow takes the fast path of pow_inline.h first (for x < 0 on |x|, here);
 * where its rounding test passes its result is the correctly rounded
 * x^y, the same bits as this path's.
 *
 * Measured against mpmath: correctly rounded on every row of the pow
 * table of tests/data/log_table.inc and on 10^7 points of
 * scripts/check_log.py (results from about 2^-1000 to 2^1000). */
#include <math.h> /* INFINITY only */
#include <stdint.h>

#include "dd.h"
#include "distributions.h"
#include "elementary.h"

/* 0 when y is not an integer, 1 for an odd integer, 2 for an even one
 * (y finite) */
static int integer_kind(double y)
{
    double a = y < 0 ? -y : y;
    if (a >= 0x1p53) return 2;
    int64_t k = (int64_t)a;
    if ((double)k != a) return 0;
    return (k & 1) ? 1 : 2;
}

/* the bound on the error of z = y log|x|, raised for its own rounding and
 * that of zl +- b */
static const double pow_eps = 0x1p-98 * (1.0 + 0x1p-40);


/* x^y for integer y where x^y is exact or a ratio of exact numbers,
 * which the rounding test cannot decide when it lies on or very near a
 * midpoint between doubles (262143^3 on one, 1/x within 2^-54 ulp of one):
 * 1 and *q the correctly rounded x^y when decided.  x = 2^k: x^y =
 * 2^(k y), exact when k y is an integer, its rounding below 2^-1074 ties
 * to even at 2^-1075.  Otherwise, for |y| <= 64, when every partial
 * product x^j is exact (two_prod's error zero, the partials above 2^-969
 * where that error is itself exact), the last product's rounding (y > 0)
 * or that of 1 / x^-y (y < 0) is x^y's, ties to even included. */
static int pow_exact(double ax, double y, double *q)
{
    uint64_t b = bits_of(ax);
    int k = 0;
    if (b >= 0x0010000000000000ULL && (b & 0x000FFFFFFFFFFFFFULL) == 0) {
        k = (int)(b >> 52) - 1023;
    } else if (b < 0x0010000000000000ULL && (b & (b - 1)) == 0) {
        for (k = -1074; (b >>= 1) != 0; k++) {}
    } else {
        const double n = y < 0 ? -y : y;
        if (!(n <= 64.0 && integer_kind(y) != 0)) return 0;
        /* the exact partial x^(n-1) for y = n > 0, x^n for y = -n */
        const int last = y > 0 ? (int)n - 1 : (int)n;
        double p = ax, e = 0.0;
        for (int j = 1; j < last && e == 0.0; j++) two_prod(p, ax, &p, &e);
        if (e != 0.0 || !(p >= 0x1p-969)) return 0;
        *q = y > 0 ? p * ax : 1.0 / p;
        return 1;
    }
    double t, te;
    two_prod((double)k, y, &t, &te);
    if (te != 0.0 || integer_kind(t) == 0) return 0;
    if (t > 1023.0)
        *q = INFINITY;
    else if (t >= -1022.0)
        *q = from_bits((uint64_t)((int)t + 1023) << 52);
    else if (t >= -1074.0)
        *q = from_bits(1ULL << ((int)t + 1074));
    else
        *q = 0.0; /* 2^-1075 ties to the even 0 */
    return 1;
}

/* |x|^y for finite x != 0, +-1 and finite y with 0 < |y| < 2^64, in
 * double-double and beyond */
__attribute__((noinline)) static double pow_dd(double ax, double y)
{
    double lh, ll, zh, zl;
    log_dd(ax, &lh, &ll);
    dd_mul_d(lh, ll, y, &zh, &zl);
    const double b = pow_eps * (zh < 0 ? -zh : zh);
    const double up = exp_dd(zh, zl + b);
    if (up == exp_dd(zh, zl - b)) return up;
    /* the midpoints between doubles that x^y can be exactly */
    double q;
    if (pow_exact(ax, y, &q)) return q;
    double z[3];
    log_td_value(ax, z);
    td_mul_d(z, y, z);
    return exp_dd(z[0], z[1] + z[2]);
}

/* |x|^y for finite x != 0, +-1 and finite y != 0, by the double-double
 * path alone (fast = 0) or first by the fast path */
static inline __attribute__((always_inline)) double pow_finite(double ax, double y, int fast)
{
    /* |y| >= 2^64: |y log|x|| >= 2^64 2^-53 overflows or underflows */
    if ((y < 0 ? -y : y) >= 0x1p64) return (ax > 1.0) == (y > 0.0) ? INFINITY : 0.0;
    if (fast) {
        double q;
        if (__builtin_expect(pow_fast(ax, y, &q), 1)) return q;
    }
    return pow_dd(ax, y);
}

static double pow_main(double x, double y, int fast)
{
    if (y == 2.0) return x * x;
    if (y == 0.0 || x == 1.0) return 1.0;
    if (x != x || y != y) return x + y;
    const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    if (ay == INFINITY) {
        if (ax == 1.0) return 1.0; /* (-1)^(+-inf) */
        return (ax < 1.0) == (y < 0.0) ? INFINITY : 0.0;
    }
    const int kind = integer_kind(y);
    const int negate = (bits_of(x) >> 63) != 0 && kind == 1; /* x < 0 or x = -0 */
    double r;
    if (ax == 0.0)
        r = y < 0 ? INFINITY : 0.0;
    else if (ax == INFINITY)
        r = y < 0 ? 0.0 : INFINITY;
    else if (x < 0 && kind == 0)
        return (x - x) / (x - x); /* NaN, and the invalid flag */
    else
        r = pow_finite(ax, y, fast);
    return negate ? -r : r;
}

int pow_fast_path(double ax, double y, double *q) { return pow_fast(ax, y, q); }

double xpow_plain(double x, double y) { return pow_main(x, y, 0); }

double pow_rest(double x, double y) { return pow_main(x, y, (int)(bits_of(x) >> 63)); }
