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

#ifndef GIBBS_PLAIN_PATHS
/* errf over lanes without branches, for the batches: every range's value
 * is formed in every lane and the lane's own range selects one, so that
 * the compiler takes several lanes in each vector instruction.  Each value
 * is formed by the same operations in the same order as in errf_at, so
 * the selected one has errf's bits.  ex[e] is exp(-(x[e] x[e])) where
 * lane e lies in one of the two middle ranges, any number elsewhere.  A
 * fixed count of n lanes, so that the loop needs no scalar remainder. */
template <int n, bool range3>
static inline __attribute__((always_inline)) void errf_lanes_kernel(const double *__restrict x,
                                                                    const double *__restrict ex,
                                                                    double *__restrict y)
{
    const double c = erf_c, *a = erf_a, *b = erf_b, *p = erf_p, *q = erf_q, *r = erf_r,
                 *s = erf_s;
    for (int e = 0; e < n; e++) {
        const double xv = x[e], ax = fabs(xv);
        const double t = xv * xv;
        /* |x| <= 0.5 (and NaN) */
        const double top1 = ((((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4]) + 1.0;
        const double bot1 = ((b[0] * t + b[1]) * t + b[2]) * t + 1.0;
        const double r1 = (top1 / bot1) * xv;
        /* 0.5 < |x| <= 4 */
        const double top2 = ((((((p[0] * ax + p[1]) * ax + p[2]) * ax + p[3]) * ax + p[4]) * ax
                              + p[5]) * ax + p[6]) * ax + p[7];
        const double bot2 = ((((((q[0] * ax + q[1]) * ax + q[2]) * ax + q[3]) * ax + q[4]) * ax
                              + q[5]) * ax + q[6]) * ax + q[7];
        const double r2 = (0.5 - ex[e] * top2 / bot2) + 0.5;
        /* 4 < |x| < 5.8, only where some lane lies there */
        double mid = r2;
        if (range3) {
            const double t3 = 1.0 / t;
            const double top3 = (((r[0] * t3 + r[1]) * t3 + r[2]) * t3 + r[3]) * t3 + r[4];
            const double bot3 = (((s[0] * t3 + s[1]) * t3 + s[2]) * t3 + s[3]) * t3 + 1.0;
            const double e3 = (c - top3 / (t * bot3)) / ax;
            const double r3 = (0.5 - ex[e] * e3) + 0.5;
            mid = ax <= 4.0 ? r2 : r3;
        }
        const double signed_mid = xv < 0.0 ? -mid : mid;
        /* dsign(1.0, x) */
        const double one = xv < 0.0 ? -1.0 : 1.0;
        y[e] = !(ax > 0.5) ? r1 : (ax < 5.8 ? signed_mid : one);
    }
}

/* the range beyond 4 (three divisions a lane) is rare: formed only for
 * the lanes of a batch that has some lane there */
template <int n>
static inline __attribute__((always_inline)) void errf_lanes_body(const double *__restrict x,
                                                                  const double *__restrict ex,
                                                                  double *__restrict y)
{
    int any3 = 0;
    for (int e = 0; e < n; e++) {
        const double ax = fabs(x[e]);
        any3 |= ax > 4.0 && ax < 5.8;
    }
    if (any3)
        errf_lanes_kernel<n, true>(x, ex, y);
    else
        errf_lanes_kernel<n, false>(x, ex, y);
}

/* ex[e] = exp(-(x[e] x[e])) for the lanes e < n in the two middle ranges of
 * errf (0 elsewhere), their arguments gathered in order and formed together
 * by xexp_vec */
template <int n>
static inline __attribute__((always_inline)) void errf_lane_exps(const double *x, double *ex)
{
    double arg[n], got[n + 1];
    /* each argument written, kept only where its lane takes one */
    int m = 0;
    for (int e = 0; e < n; e++) {
        const double ax = fabs(x[e]);
        arg[m] = -(x[e] * x[e]);
        m += ax > 0.5 && ax < 5.8;
    }
    xexp_vec(m, arg, got);
    got[m] = 0.0;
    for (int e = 0, k = 0; e < n; e++) {
        const double ax = fabs(x[e]);
        ex[e] = got[k];
        k += ax > 0.5 && ax < 5.8;
    }
}

/* errf_batch's kErrfBatch elements (count of them), the lanes beyond count
 * filled with 0 */
static inline __attribute__((always_inline)) void errf_chunk_body(int count, const double *x,
                                                                  double *y)
{
    const int n = kErrfBatch;
    double xl[n], ex[n], yl[n];
    for (int e = 0; e < n; e++) xl[e] = e < count ? x[e] : 0.0;
    errf_lane_exps<n>(xl, ex);
    errf_lanes_body<n>(xl, ex, yl);
    for (int e = 0; e < count; e++) y[e] = yl[e];
}
#endif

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

static inline __attribute__((always_inline)) double erfinv_start(double y)
{
    const double *A = erfinv_A, *B = erfinv_B, *C = erfinv_C, *D = erfinv_D;
    double z;
    if (fabs(y) <= 0.7) {
        z = y * y;
        return y * (((A[3] * z + A[2]) * z + A[1]) * z + A[0])
               / ((((B[3] * z + B[2]) * z + B[1]) * z + B[0]) * z + 1.0);
    }
    if (y > 0.7) {
        z = sqrt(-xlog((1.0 - y) / 2.0));
        return (((C[3] * z + C[2]) * z + C[1]) * z + C[0]) / ((D[1] * z + D[0]) * z + 1.0);
    }
    z = sqrt(-xlog((1.0 + y) / 2.0));
    return -(((C[3] * z + C[2]) * z + C[1]) * z + C[0]) / ((D[1] * z + D[0]) * z + 1.0);
}

#ifndef GIBBS_PLAIN_PATHS
/* erfinv's starting values over lanes without branches, as errf_lanes_body:
 * the central and the tail value formed in every lane, by erfinv_start's
 * operations, and the lane's own range selecting one; lg[e] is the tail
 * logarithm where lane e takes one, 0 elsewhere. */
template <int n>
static inline __attribute__((always_inline)) void erfinv_start_lanes_body(
    const double *__restrict y, const double *__restrict lg, double *__restrict x)
{
    const double *A = erfinv_A, *B = erfinv_B, *C = erfinv_C, *D = erfinv_D;
    for (int e = 0; e < n; e++) {
        const double yv = y[e];
        const double z = yv * yv;
        const double central = yv * (((A[3] * z + A[2]) * z + A[1]) * z + A[0])
                               / ((((B[3] * z + B[2]) * z + B[1]) * z + B[0]) * z + 1.0);
        const double zt = sqrt(-lg[e]);
        const double num = ((C[3] * zt + C[2]) * zt + C[1]) * zt + C[0];
        const double den = (D[1] * zt + D[0]) * zt + 1.0;
        const double upper = num / den;
        const double lower = -num / den;
        x[e] = fabs(yv) <= 0.7 ? central : (yv > 0.7 ? upper : lower);
    }
}

/* erfinv_batch's kErfinvBatch values (count of them), step by step, over
 * kErfinvBatch lanes, those beyond count filled with 0 */
static inline __attribute__((always_inline)) void erfinv_chunk_body(int count, const double *y,
                                                                    double *x)
{
    const int n = kErfinvBatch;
    double yl[n], xl[n], slope[n], arg[n], val[n + 1], lg[n], er[n];
    for (int e = 0; e < n; e++) yl[e] = e < count ? y[e] : 0.0;
    /* starting values: the tails' logarithms together, gathered in order
     * as in errf_lane_exps */
    int m = 0;
    for (int e = 0; e < n; e++) {
        arg[m] = yl[e] > 0.7 ? (1.0 - yl[e]) / 2.0 : (1.0 + yl[e]) / 2.0;
        m += fabs(yl[e]) > 0.7;
    }
    xlog_vec(m, arg, val);
    val[m] = 0.0;
    for (int e = 0, k = 0; e < n; e++) {
        lg[e] = fabs(yl[e]) > 0.7 ? val[k] : 0.0;
        k += fabs(yl[e]) > 0.7;
    }
    erfinv_start_lanes_body<n>(yl, lg, xl);
    /* first correction: exp(-q), q = x x, is both the slope's and errf's
     * own exponential (the same double) */
    for (int e = 0; e < n; e++) arg[e] = -(xl[e] * xl[e]);
    xexp_vec(count, arg, val);
    for (int e = count; e < n; e++) val[e] = 1.0;
    errf_lanes_body<n>(xl, val, er);
    for (int e = 0; e < n; e++) {
        slope[e] = (2.0 / sqrt(erfinv_pi)) * val[e];
        xl[e] = xl[e] - (er[e] - yl[e]) / slope[e];
    }
    /* second correction, with the same slope */
    errf_lane_exps<n>(xl, val);
    errf_lanes_body<n>(xl, val, er);
    for (int e = 0; e < n; e++) xl[e] = xl[e] - (er[e] - yl[e]) / slope[e];
    for (int e = 0; e < count; e++) x[e] = xl[e];
}

/* Each kernel compiled twice, for the plain instruction set and for AVX2
 * (taken where the processor has it); the tests can hold the plain one. */
static void errf_chunk_plain(int count, const double *x, double *y)
{
    errf_chunk_body(count, x, y);
}

static void erfinv_chunk_plain(int count, const double *y, double *x)
{
    erfinv_chunk_body(count, y, x);
}

static int erf_forced_plain = 0;

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) static void errf_chunk_avx2(int count, const double *x,
                                                            double *y)
{
    errf_chunk_body(count, x, y);
}

__attribute__((target("avx2"))) static void erfinv_chunk_avx2(int count, const double *y,
                                                              double *x)
{
    erfinv_chunk_body(count, y, x);
}

static int erf_avx2(void)
{
    static const int yes = __builtin_cpu_supports("avx2") ? 1 : 0;
    return !erf_forced_plain && yes;
}
#else
static int erf_avx2(void) { return 0; }
#endif
#endif

void erf_lanes_force_plain(int on)
{
#ifndef GIBBS_PLAIN_PATHS
    erf_forced_plain = on != 0;
#else
    (void)on;
#endif
}

/* y[e] = errf(&x[e]) for e = 0..n-1, bit for bit: the elements with |x| of
 * 5.8 or more (the infinite bounds of the truncated draws among them) take
 * errf's constant directly, the others are gathered kErrfBatch at a time
 * into errf_chunk_body.  The plain form calls errf for each element. */
void errf_batch(int n, const double *x, double *y)
{
#ifdef GIBBS_PLAIN_PATHS
    for (int e = 0; e < n; e++) y[e] = errf(&x[e]);
#else
    const int avx2 = erf_avx2();
    double xl[kErrfBatch], yl[kErrfBatch];
    int at[kErrfBatch];
    int held = 0;
    for (int e = 0; e < n; e++) {
        const double xv = x[e];
        /* each element written to the gathered lanes, kept there unless
         * it lies in the constant range (NaN does not) */
        xl[held] = xv;
        at[held] = e;
        held += !(fabs(xv) >= 5.8);
        y[e] = dsign(1.0, xv);
        if (held < kErrfBatch && e < n - 1) continue;
        if (held == 0) continue;
#if defined(__x86_64__) || defined(__i386__)
        if (avx2)
            errf_chunk_avx2(held, xl, yl);
        else
#endif
            errf_chunk_plain(held, xl, yl);
        (void)avx2;
        for (int k = 0; k < held; k++) y[at[k]] = yl[k];
        held = 0;
    }
#endif
}

double erfinv(double y)
{
    const double pi = erfinv_pi;
    double x, q;

    if (!(y > -1.0 && y < 1.0)) {
        /* |y| >= 1 or NaN */
        host_error("erfinv --Illegal Argument to Inverse \n");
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
 * same arithmetic as erfinv: the starting values of kErfinvBatch values
 * first, then the first correction of all, then the second.  One inverse
 * is a long chain of dependent divisions, exponentials and logarithms;
 * taken step by step over several values, each step runs over the lanes
 * in vector instructions, and its logarithms (of the tail ranges'
 * starting values) and exponentials (the slope's, which is also the first
 * errf's, then the second errf's) are formed together by xlog_vec and
 * xexp_vec.  The plain form calls erfinv for each value. */
void erfinv_batch(int m, const double *y, double *x)
{
#ifdef GIBBS_PLAIN_PATHS
    for (int e = 0; e < m; e++) x[e] = erfinv(y[e]);
#else
    const int avx2 = erf_avx2();
    for (int e0 = 0; e0 < m; e0 += kErfinvBatch) {
        const int count = m - e0 < kErfinvBatch ? m - e0 : kErfinvBatch;
#if defined(__x86_64__) || defined(__i386__)
        if (avx2) {
            erfinv_chunk_avx2(count, y + e0, x + e0);
            continue;
        }
#endif
        (void)avx2;
        erfinv_chunk_plain(count, y + e0, x + e0);
    }
#endif
}

double normq(double p)
{
    return erfinv(2.0 * p - 1.0) * sqrt(2.0);
}
