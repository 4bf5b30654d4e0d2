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

/* ---- triple-double arithmetic (the logarithm's accurate path) ---- */
#include <stdint.h>
#include <string.h>

/* A triple-double a1 + a2 + a3 as the routines below leave it has
 * |a2| <= 2^-52 |a1| and |a3| <= 2^-52 |a2|.  td_add and td_mul_d keep
 * every partial result exact (two_sum, two_prod) down to the third
 * component, where at most four roundings of terms below 2^-103 of the
 * inputs' size fall: the error of td_mul_d is below 2^-150 |a b|, that of
 * td_add below 2^-150 (|a| + |b|). */

/* (z1, z2, z3) = s + u + w renormalised, for |u| <= 2^-51 |s| and
 * |w| <= 2^-100 |s| */
static inline void td_renorm(double s, double u, double w, double *z1, double *z2, double *z3)
{
    double v;
    two_sum(s, u, z1, &v);
    two_sum(v, w, z2, z3);
}

/* (z1, z2, z3) = a + b */
static inline void td_add(double a1, double a2, double a3, double b1, double b2, double b3,
                          double *z1, double *z2, double *z3)
{
    double s1, t1, s2, t2, u1, u2;
    two_sum(a1, b1, &s1, &t1);
    two_sum(a2, b2, &s2, &t2);
    two_sum(t1, s2, &u1, &u2);
    double w = (u2 + t2) + (a3 + b3);
    td_renorm(s1, u1, w, z1, z2, z3);
}

/* (z1, z2, z3) = a b for a double b */
static inline void td_mul_d(double a1, double a2, double a3, double b, double *z1, double *z2,
                            double *z3)
{
    double p1, e1, p2, e2, s, t;
    two_prod(a1, b, &p1, &e1);
    two_prod(a2, b, &p2, &e2);
    two_sum(e1, p2, &s, &t);
    double w = (t + e2) + a3 * b;
    td_renorm(p1, s, w, z1, z2, z3);
}

/* a1 + a2 + a3 rounded to nearest, exactly: a1 + a2 is first made a
 * rounded sum and its error l, then l + a3 is rounded to odd (the
 * neighbour with an odd last bit when inexact), which keeps it on the
 * same side of every power of two, and so the sum on the same side of
 * every midpoint between a1's neighbours (Boldo and Melquiond's
 * rounding to odd) */
static inline double td_round(double a1, double a2, double a3)
{
    double h, l, s, e;
    fast_two_sum(a1, a2, &h, &l);
    two_sum(l, a3, &s, &e);
    if (e != 0.0) {
        uint64_t b;
        memcpy(&b, &s, sizeof b);
        if ((b & 1) == 0) {
            /* toward e: away from zero when s and e share their sign */
            b = ((s > 0) == (e > 0)) ? b + 1 : b - 1;
            memcpy(&s, &b, sizeof b);
        }
    }
    return h + s;
}

/* ---- end of triple-double arithmetic ---- */

#endif
