/* Error function, inverse error function and normal quantile.
 *
 * errf: rational approximations over four ranges of |x|, with the
 * coefficients of the error function in Didonato and Morris, "Computation
 * of the incomplete gamma function ratios and their inverse", ACM TOMS 12
 * (1986), as carried in ACM TOMS Algorithm 708 (Didonato and Morris, 1992).
 * Measured against mpmath at 50 digits (tests/data/erf_table.inc, about
 * 4000 points over all four ranges and both signs), in units of double
 * epsilon relative to the correctly rounded value: |x| <= 0.5: 3.5;
 * 0.5 < |x| <= 4: 4.8 (worst just above 0.5); 4 < |x| < 5.8: 0.5;
 * |x| >= 5.8: exactly +-1, within 1 of the true value.
 *
 * erfinv: a rational starting value in a central and two tail ranges
 * followed by two Newton corrections that keep the derivative of the
 * starting value.  y = +-0.7 exactly is served by the central range.
 * normq(p) = sqrt(2) erfinv(2p - 1); its relative error grows towards the
 * tails because 2p - 1 rounds away the low digits of p (see the tests).
 */
#include <math.h>

#include "distributions.h"
#include "erf_coefficients.h"
#include "mex.h"

/* errf at xv; ex, when not NULL, is exp(-(xv * xv)), already formed by
 * the caller (the two exponentials errf takes are both of that value). */
static inline __attribute__((always_inline)) double errf_at(double xv, const double *ex)
{
    const double c = erf_c, *a = erf_a, *b = erf_b, *p = erf_p, *q = erf_q, *r = erf_r,
                 *s = erf_s;

    double ax = fabs(xv);
    double t, x2, top, bot, e, result;

    /* written as !(ax > 0.5) so that a NaN falls into this range and
     * propagates through the rational function */
    if (!(ax > 0.5)) {
        t = xv * xv;
        top = ((((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4]) + 1.0;
        bot = ((b[0] * t + b[1]) * t + b[2]) * t + 1.0;
        return (top / bot) * xv;
    }
    if (ax <= 4.0) {
        top = ((((((p[0] * ax + p[1]) * ax + p[2]) * ax + p[3]) * ax + p[4]) * ax + p[5]) * ax
               + p[6]) * ax + p[7];
        bot = ((((((q[0] * ax + q[1]) * ax + q[2]) * ax + q[3]) * ax + q[4]) * ax + q[5]) * ax
               + q[6]) * ax + q[7];
        /* (0.5 - small) + 0.5 keeps the complement's digits */
        result = (0.5 - (ex ? *ex : xexp(-(xv * xv))) * top / bot) + 0.5;
        if (xv < 0.0) result = -result;
        return result;
    }
    if (ax < 5.8) {
        x2 = xv * xv;
        t = 1.0 / x2;
        top = (((r[0] * t + r[1]) * t + r[2]) * t + r[3]) * t + r[4];
        bot = (((s[0] * t + s[1]) * t + s[2]) * t + s[3]) * t + 1.0;
        e = (c - top / (x2 * bot)) / ax;
        result = (0.5 - (ex ? *ex : xexp(-x2)) * e) + 0.5;
        if (xv < 0.0) result = -result;
        return result;
    }
    /* erfc(5.8) is below half an ulp of 1 */
    return dsign(1.0, xv);
}

double errf(const double *x)
{
    return errf_at(*x, NULL);
}

/* Whether errf at xv takes an exponential (the two middle ranges), and
 * its argument, the same double errf_at forms. */
static inline bool errf_exp_arg(double xv, double *arg)
{
    const double ax = fabs(xv);
    *arg = -(xv * xv);
    return ax > 0.5 && ax < 5.8;
}

/* y[e] = errf(&x[e]) for e = 0..n-1, bit for bit: the exponentials of
 * the elements that take one are formed together by xexp_vec, kErrfBatch
 * at a time, the rest of each element as errf takes it.  The plain form
 * calls errf for each element. */
void errf_batch(int n, const double *x, double *y)
{
#ifdef GIBBS_PLAIN_PATHS
    for (int e = 0; e < n; e++) y[e] = errf(&x[e]);
#else
    double arg[kErrfBatch], ex[kErrfBatch];
    for (int e0 = 0; e0 < n; e0 += kErrfBatch) {
        const int count = n - e0 < kErrfBatch ? n - e0 : kErrfBatch;
        int m = 0;
        for (int e = 0; e < count; e++)
            if (errf_exp_arg(x[e0 + e], &arg[m])) m++;
        xexp_vec(m, arg, ex);
        /* the elements that took one, in the same order */
        int k = 0;
        for (int e = 0; e < count; e++) {
            double unused;
            const double *exk = errf_exp_arg(x[e0 + e], &unused) ? &ex[k++] : NULL;
            y[e0 + e] = errf_at(x[e0 + e], exk);
        }
    }
#endif
}

double dsign(double a, double b)
{
    double x = a;
    if (x < 0.0) x = -x;
    if (b < 0.0) x = -x;
    return x;
}

/* erfinv's starting value for y inside (-1, 1): the central range up to
 * |y| = 0.7, a tail range beyond */
static const double erfinv_A[4] = {0.886226899, -1.645349621, 0.914624893, -0.140543331};
static const double erfinv_B[4] = {-2.118377725, 1.442710462, -0.329097515, 0.012229801};
static const double erfinv_C[4] = {-1.970840454, -1.624906493, 3.429567803, 1.641345311};
static const double erfinv_D[2] = {3.5438892, 1.6370678};
/* fifteen significant digits; the corrections depend on this value */
static const double erfinv_pi = 3.14159265358979;

/* Whether erfinv's starting value at y takes a logarithm (the tail
 * ranges), and its argument (1 - |y|) / 2, the same double
 * erfinv_start_at forms. */
static inline int erfinv_tail_arg(double y, double *arg)
{
    if (fabs(y) <= 0.7) return 0;
    *arg = y > 0.7 ? (1.0 - y) / 2.0 : (1.0 + y) / 2.0;
    return 1;
}

/* lg, when not NULL, is xlog of the tail argument above, already formed
 * by the caller */
static inline __attribute__((always_inline)) double erfinv_start_at(double y, const double *lg)
{
    const double *A = erfinv_A, *B = erfinv_B, *C = erfinv_C, *D = erfinv_D;
    double z;
    if (fabs(y) <= 0.7) {
        z = y * y;
        return y * (((A[3] * z + A[2]) * z + A[1]) * z + A[0])
               / ((((B[3] * z + B[2]) * z + B[1]) * z + B[0]) * z + 1.0);
    }
    if (y > 0.7) {
        z = sqrt(-(lg ? *lg : xlog((1.0 - y) / 2.0)));
        return (((C[3] * z + C[2]) * z + C[1]) * z + C[0]) / ((D[1] * z + D[0]) * z + 1.0);
    }
    z = sqrt(-(lg ? *lg : xlog((1.0 + y) / 2.0)));
    return -(((C[3] * z + C[2]) * z + C[1]) * z + C[0]) / ((D[1] * z + D[0]) * z + 1.0);
}

static inline __attribute__((always_inline)) double erfinv_start(double y)
{
    return erfinv_start_at(y, NULL);
}

double erfinv(double y)
{
    const double pi = erfinv_pi;
    double x, q;

    if (!(y > -1.0 && y < 1.0)) {
        /* |y| >= 1 or NaN */
        mexErrMsgTxt("erfinv --Illegal Argument to Inverse \n");
        return y > 0.0 ? HUGE_VAL : (y < 0.0 ? -HUGE_VAL : y);
    }
    x = erfinv_start(y);

    /* both corrections use the slope at the starting value, formed once */
    q = x * x;
#ifdef GIBBS_PLAIN_PATHS
    const double slope = (2.0 / sqrt(pi)) * xexp(-q);
    x = x - (errf(&x) - y) / slope;
#else
    /* the slope's exponential is the one errf takes at the starting value
     * (exp(-q) with q = x x, the same double): formed once */
    const double ex = xexp(-q);
    const double slope = (2.0 / sqrt(pi)) * ex;
    x = x - (errf_at(x, &ex) - y) / slope;
#endif
    x = x - (errf(&x) - y) / slope;
    return x;
}

/* x[e] = erfinv(y[e]) for e = 0..m-1, every y[e] inside (-1, 1), with the
 * same arithmetic as erfinv: the starting values of all m first, then the
 * first correction of all, then the second, kErfinvBatch values at a time.
 * One inverse is a long chain of dependent divisions, exponentials and
 * logarithms; taken step by step over several values, the steps of
 * different values overlap in the processor, and each step's logarithms
 * (of the tail ranges' starting values) and exponentials (the slope's,
 * which is also the first errf's, then the second errf's) are formed
 * together by xlog_vec and xexp_vec.  The plain form calls erfinv for
 * each value. */
void erfinv_batch(int m, const double *y, double *x)
{
#ifdef GIBBS_PLAIN_PATHS
    for (int e = 0; e < m; e++) x[e] = erfinv(y[e]);
#else
    const int B = kErfinvBatch;
    double slope[B], arg[B], val[B], er[B];
    int lane[B];
    for (int e0 = 0; e0 < m; e0 += B) {
        const int count = m - e0 < B ? m - e0 : B;
        const double *yy = y + e0;
        double *xx = x + e0;
        /* starting values: the tails' logarithms together */
        int nt = 0;
        for (int e = 0; e < count; e++)
            if (erfinv_tail_arg(yy[e], &arg[nt])) lane[nt++] = e;
        xlog_vec(nt, arg, val);
        for (int e = 0, k = 0; e < count; e++) {
            const double *lg = k < nt && lane[k] == e ? &val[k++] : NULL;
            xx[e] = erfinv_start_at(yy[e], lg);
        }
        /* first correction: exp(-q), q = x x, is both the slope's and
         * errf's own exponential (the same double) */
        for (int e = 0; e < count; e++) arg[e] = -(xx[e] * xx[e]);
        xexp_vec(count, arg, val);
        for (int e = 0; e < count; e++) {
            slope[e] = (2.0 / sqrt(erfinv_pi)) * val[e];
            xx[e] = xx[e] - (errf_at(xx[e], &val[e]) - yy[e]) / slope[e];
        }
        /* second correction, with the same slope */
        errf_batch(count, xx, er);
        for (int e = 0; e < count; e++) xx[e] = xx[e] - (er[e] - yy[e]) / slope[e];
    }
#endif
}

double normq(double p)
{
    return erfinv(2.0 * p - 1.0) * sqrt(2.0);
}
