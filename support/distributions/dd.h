/* Error-free transformations and double-double arithmetic, from the
 * basic operations alone (no fused multiply-add), for the elementary
 * functions of exp.cpp, log.cpp and pow.cpp.
 *
 * fast_two_sum (Dekker 1971) and two_sum (Knuth, TAOCP vol. 2, 4.2.2)
 * give s + e = a + b exactly; split and two_prod (Veltkamp, Dekker 1971)
 * give p + e = a b exactly when no intermediate overflows (|a|, |b| below
 * 2^996) and the product does not fall into the subnormal range.  The
 * double-double routines keep a value as hi + lo with |lo| <= ulp(hi)/2;
 * their relative errors are below 2^-102 (dd_add of numbers of one sign,
 * dd_mul) as Joldes, Muller and Popescu (ACM TOMS 44, 2017) show for the
 * same operation sequences.
 *
 * Every routine is a fixed sequence of IEEE-754 operations in double
 * precision, so its result is the same on every machine; the build must
 * not contract a b + c into a fused multiply-add (-ffp-contract=off). */
#ifndef SUPPORT_DISTRIBUTIONS_DD_H
#define SUPPORT_DISTRIBUTIONS_DD_H

/* s + e = a + b exactly, for |a| >= |b| (or a = 0) */
static inline void fast_two_sum(double a, double b, double *s, double *e)
{
    double t = a + b;
    *e = b - (t - a);
    *s = t;
}

/* s + e = a + b exactly, any order */
static inline void two_sum(double a, double b, double *s, double *e)
{
    double t = a + b;
    double bb = t - a;
    *e = (a - (t - bb)) + (b - bb);
    *s = t;
}

/* a = hi + lo with hi holding the upper 26 bits of a's significand */
static inline void split(double a, double *hi, double *lo)
{
    const double c = 134217729.0; /* 2^27 + 1 */
    double t = c * a;
    double h = t - (t - a);
    *hi = h;
    *lo = a - h;
}

/* p + e = a b exactly */
static inline void two_prod(double a, double b, double *p, double *e)
{
    double ah, al, bh, bl;
    double t = a * b;
    split(a, &ah, &al);
    split(b, &bh, &bl);
    *e = ((ah * bh - t) + ah * bl + al * bh) + al * bl;
    *p = t;
}

/* (zh, zl) = (ah, al) + (bh, bl) */
static inline void dd_add(double ah, double al, double bh, double bl, double *zh, double *zl)
{
    double s, e, t, f;
    two_sum(ah, bh, &s, &e);
    two_sum(al, bl, &t, &f);
    e = e + t;
    fast_two_sum(s, e, &s, &e);
    e = e + f;
    fast_two_sum(s, e, zh, zl);
}

/* (zh, zl) = (ah, al) + b */
static inline void dd_add_d(double ah, double al, double b, double *zh, double *zl)
{
    double s, e;
    two_sum(ah, b, &s, &e);
    e = e + al;
    fast_two_sum(s, e, zh, zl);
}

/* (zh, zl) = (ah, al) (bh, bl) */
static inline void dd_mul(double ah, double al, double bh, double bl, double *zh, double *zl)
{
    double p, e;
    two_prod(ah, bh, &p, &e);
    e = e + (ah * bl + al * bh);
    fast_two_sum(p, e, zh, zl);
}

/* (zh, zl) = (ah, al) b */
static inline void dd_mul_d(double ah, double al, double b, double *zh, double *zl)
{
    double p, e;
    two_prod(ah, b, &p, &e);
    e = e + al * b;
    fast_two_sum(p, e, zh, zl);
}

/* Triple-double values a0 + a1 + a2, for the accurate paths.  The routines
 * below use two_sum wherever the order of magnitudes is not known, so that
 * renormalising is exact even after cancellation.  For operands with
 * |a1| <= 2^-52 |a0|, |a2| <= 2^-52 |a1| (as td_renorm leaves them) and
 * no cancellation in the leading parts, td_add and td_mul have relative
 * errors below 2^-150: only the third components and the neglected
 * products a1 b2, a2 b1, a2 b2 (below 2^-155 relative) are rounded. */

/* (z0, z1, z2) = a + b + c exactly, with z0 = a + b + c rounded
 * (nearly) and z1, z2 the remainders */
static inline void td_renorm(double a, double b, double c, double *z0, double *z1, double *z2)
{
    double s, t, h, u;
    two_sum(b, c, &s, &t);
    two_sum(a, s, &h, &u);
    two_sum(u, t, z1, z2);
    *z0 = h;
}

/* z = a + b */
static inline void td_add(const double a[3], const double b[3], double z[3])
{
    double s0, e0, s1, e1, t1, e2;
    two_sum(a[0], b[0], &s0, &e0);
    two_sum(a[1], b[1], &s1, &e1);
    two_sum(s1, e0, &t1, &e2);
    double low = (a[2] + b[2]) + (e1 + e2);
    td_renorm(s0, t1, low, &z[0], &z[1], &z[2]);
}

/* z = a + b for a double b */
static inline void td_add_d(const double a[3], double b, double z[3])
{
    double s0, e0, t1, e2;
    two_sum(a[0], b, &s0, &e0);
    two_sum(a[1], e0, &t1, &e2);
    double low = a[2] + e2;
    td_renorm(s0, t1, low, &z[0], &z[1], &z[2]);
}

/* z = a b */
static inline void td_mul(const double a[3], const double b[3], double z[3])
{
    double p00, e00, p01, e01, p10, e10, m, e1, m2, e2;
    two_prod(a[0], b[0], &p00, &e00);
    two_prod(a[0], b[1], &p01, &e01);
    two_prod(a[1], b[0], &p10, &e10);
    two_sum(p01, p10, &m, &e1);
    two_sum(e00, m, &m2, &e2);
    double low = ((a[0] * b[2] + a[2] * b[0]) + a[1] * b[1]) + ((e01 + e10) + (e1 + e2));
    td_renorm(p00, m2, low, &z[0], &z[1], &z[2]);
}


/* ---- triple-double: the logarithm's pieces ---- */
#include <stdint.h>

#include "bit_pattern.h"

/* z = a b for a double b: a0 b and a1 b exact (two_prod), only a2 b and
 * the third component's two sums rounded, below 2^-154 |a b| */
static inline void td_mul_d(const double a[3], double b, double z[3])
{
    double p0, e0, p1, e1, s, t;
    two_prod(a[0], b, &p0, &e0);
    two_prod(a[1], b, &p1, &e1);
    two_sum(e0, p1, &s, &t);
    double low = (t + e1) + a[2] * b;
    td_renorm(p0, s, low, &z[0], &z[1], &z[2]);
}

/* a0 + a1 + a2 rounded to nearest, exactly, for |a1| <= 2^-52 |a0| and
 * |a2| <= 2^-52 |a1|, the sum a normal number: a0 + a1 is made a rounded
 * sum h and its error l, then l + a2 is rounded to odd (the neighbour
 * with an odd last bit when inexact).  That keeps it on the same side of
 * every power of two, so h + it lies on the same side as the exact sum of
 * every midpoint between h and its neighbours (rounding to odd, Boldo and
 * Melquiond, IEEE TC 57, 2008) */
static inline double td_round(const double a[3])
{
    double h, l, s, e;
    fast_two_sum(a[0], a[1], &h, &l);
    two_sum(l, a[2], &s, &e);
    if (e != 0.0) {
        uint64_t b = bits_of(s);
        /* toward e: away from zero when s and e share their sign */
        if ((b & 1) == 0) s = from_bits(((s > 0) == (e > 0)) ? b + 1 : b - 1);
    }
    return h + s;
}
/* ---- end of the logarithm's pieces ---- */

#endif
