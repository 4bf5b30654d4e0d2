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
/* The batched forms.  The two common ranges of errf (|x| <= 0.5 and up to
 * 4) are taken by one loop over the whole batch that forms both ranges'
 * polynomials for every element and keeps, for each, the numerator and
 * denominator of its own range before the one division: the compiler
 * takes several elements in each vector instruction, and every value kept
 * is formed by the operations of errf_at, in its order, so it has errf's
 * bits.  The values beyond 4 (rare) are then formed one at a time by
 * errf_at.  The exponentials of the middle range are formed together by
 * xexp_vec over the indices gathered into a dense run, erfinv's
 * logarithms by xlog_vec over the tail values gathered likewise; each run
 * is padded to whole vectors (with arguments whose results are thrown
 * away) so that none is left to the scalar functions.  kErfMany values at
 * a time. */
enum { kErfMany = kErrfBatch, kErfPad = kErfMany + 4 };
static_assert((int)kErfinvBatch == (int)kErfMany, "erfinv_many_body takes errf_many_body's batch");

/* n rounded up to whole vectors of xexp_vec and xlog_vec, the arguments
 * from n on set to one (any finite value would do) */
static inline __attribute__((always_inline)) int erf_padded(int n, double *arg)
{
    const int m = (n + 3) & ~3;
    for (int k = n; k < m; k++) arg[k] = 1.0;
    return m;
}

/* y[e] = errf_at(x[e], &ex[e]) for every e with |x[e]| <= 4 or NaN (ex[e]
 * read only where 0.5 < |x[e]|) and for |x[e]| >= 5.8; returns whether
 * some |x[e]| lies in (4, 5.8), whose y[e] the caller forms. */
static inline __attribute__((always_inline)) int errf_blend(int n, const double *__restrict x,
                                                            const double *__restrict ex,
                                                            double *__restrict y)
{
    const double *a = erf_a, *b = erf_b, *p = erf_p, *q = erf_q;
    int far = 0;
    for (int e = 0; e < n; e++) {
        const double xv = x[e], ax = fabs(xv), t = xv * xv;
        const double top0 = ((((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4]) + 1.0;
        const double bot0 = ((b[0] * t + b[1]) * t + b[2]) * t + 1.0;
        const double top1 = ((((((p[0] * ax + p[1]) * ax + p[2]) * ax + p[3]) * ax + p[4]) * ax
                              + p[5]) * ax + p[6]) * ax + p[7];
        const double bot1 = ((((((q[0] * ax + q[1]) * ax + q[2]) * ax + q[3]) * ax + q[4]) * ax
                              + q[5]) * ax + q[6]) * ax + q[7];
        /* !(ax > 0.5): a NaN takes the first range and propagates */
        const bool near = !(ax > 0.5);
        /* (top / bot) xv in the first range, (0.5 - (ex top) / bot) + 0.5
         * with errf's sign in the second */
        const double r = (near ? top0 : ex[e] * top1) / (near ? bot0 : bot1);
        const double mid = (0.5 - r) + 0.5;
        const double v = near ? r * xv : (xv < 0.0 ? -mid : mid);
        /* erfc(5.8) is below half an ulp of 1: dsign(1.0, x) */
        y[e] = ax >= 5.8 ? (xv < 0.0 ? -1.0 : 1.0) : v;
        far |= (ax > 4.0) & (ax < 5.8);
    }
    return far;
}

/* the values in (4, 5.8) of a batch that errf_blend left */
static void errf_far(int n, const double *x, const double *ex, double *y)
{
    for (int e = 0; e < n; e++) {
        const double ax = fabs(x[e]);
        if (ax > 4.0 && ax < 5.8) y[e] = errf_at(x[e], ex ? &ex[e] : NULL);
    }
}

/* The indices e, in order, of the values of a batch in errf's middle
 * range, 0.5 < |x[e]| <= 4 (erf_middle), or in erfinv's tails, |y[e]| >
 * 0.7 or NaN (erf_tails), into at (room for n + 8); returns their count.
 * Each index is written and kept where its value qualifies. */
static inline __attribute__((always_inline)) int erf_middle_plain(int n, const double *x,
                                                                  int *at)
{
    int m = 0;
    for (int e = 0; e < n; e++) {
        const double ax = fabs(x[e]);
        at[m] = e;
        m += (ax > 0.5) & (ax <= 4.0);
    }
    return m;
}

static inline __attribute__((always_inline)) int erf_tails_plain(int n, const double *y, int *at)
{
    int m = 0;
    for (int e = 0; e < n; e++) {
        at[m] = e;
        m += !(fabs(y[e]) <= 0.7);
    }
    return m;
}

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
/* The same indices eight values at a time, for the AVX-512 kernels: the
 * comparisons as the plain forms make them (ordered for > and <=, so a
 * NaN is in no range; unordered for not <=, so a NaN is a tail), the
 * qualifying indices packed together. */
__attribute__((target(GIBBS_AVX512))) static inline int erf_select_avx512(int n, const double *x,
                                                                        int tails, int *at)
{
    const __m512i absmask = _mm512_set1_epi64(0x7fffffffffffffffLL);
    const __m512d half = _mm512_set1_pd(0.5), four = _mm512_set1_pd(4.0);
    const __m512d edge = _mm512_set1_pd(0.7);
    __m256i idx = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i eight = _mm256_set1_epi32(8);
    int m = 0, e = 0;
    for (; e + 8 <= n; e += 8) {
        const __m512d ax =
            _mm512_castsi512_pd(_mm512_and_si512(_mm512_loadu_si512(x + e), absmask));
        const __mmask8 k = tails ? _mm512_cmp_pd_mask(ax, edge, _CMP_NLE_UQ)
                                 : _mm512_cmp_pd_mask(ax, half, _CMP_GT_OQ) &
                                       _mm512_cmp_pd_mask(ax, four, _CMP_LE_OQ);
        _mm256_storeu_si256((__m256i *)(at + m), _mm256_maskz_compress_epi32(k, idx));
        m += __builtin_popcount((unsigned)k);
        idx = _mm256_add_epi32(idx, eight);
    }
    for (; e < n; e++) {
        const double ax = fabs(x[e]);
        at[m] = e;
        m += tails ? !(ax <= 0.7) : (ax > 0.5) & (ax <= 4.0);
    }
    return m;
}
#endif

/* wide: 1 in the AVX-512 kernels, which select eight values at a time */
static inline __attribute__((always_inline)) int erf_middle(int wide, int n, const double *x,
                                                            int *at)
{
#if defined(__x86_64__) || defined(__i386__)
    if (wide) return erf_select_avx512(n, x, 0, at);
#endif
    (void)wide;
    return erf_middle_plain(n, x, at);
}

static inline __attribute__((always_inline)) int erf_tails(int wide, int n, const double *y,
                                                           int *at)
{
#if defined(__x86_64__) || defined(__i386__)
    if (wide) return erf_select_avx512(n, y, 1, at);
#endif
    (void)wide;
    return erf_tails_plain(n, y, at);
}

/* y[e] = errf_at(x[e], NULL) for e = 0..n-1, n <= kErfMany: the
 * exponentials exp(-(x x)) of the middle range together, then
 * errf_blend */
static inline __attribute__((always_inline)) void errf_many_body(int wide, int n,
                                                                 const double *x, double *y)
{
    int at[kErfMany + 8];
    double arg[kErfPad], es[kErfPad], ex[kErfMany];
    /* the middle range's exponentials; the other lanes' factors are
     * zeros */
    for (int e = 0; e < n; e++) ex[e] = 0.0;
    const int m = erf_middle(wide, n, x, at);
    if (m > 0) {
        for (int k = 0; k < m; k++) arg[k] = -(x[at[k]] * x[at[k]]);
        xexp_vec(erf_padded(m, arg), arg, es);
        for (int k = 0; k < m; k++) ex[at[k]] = es[k];
    }
    if (errf_blend(n, x, ex, y)) errf_far(n, x, NULL, y);
}

/* x[e] = erfinv(y[e]) for e = 0..n-1, n <= kErfMany, every y[e] inside
 * (-1, 1): the starting values, then the first correction of all, then
 * the second, by erfinv's own arithmetic */
static inline __attribute__((always_inline)) void erfinv_many_body(int wide, int n,
                                                                   const double *y, double *x)
{
    const double *A = erfinv_A, *B = erfinv_B, *C = erfinv_C, *D = erfinv_D;
    int att[kErfMany + 8];
    double arg[kErfPad], lg[kErfPad], xs[kErfPad], x0[kErfPad];
    double ex[kErfPad], slope[kErfPad], er[kErfPad];
    /* the tails' logarithms together: -log of (1 - |y|) / 2, gathered
     * in order; the central lanes take zero */
    const int nt = erf_tails(wide, n, y, att);
    for (int k = 0; k < nt; k++) {
        const double yv = y[att[k]];
        arg[k] = yv > 0.7 ? (1.0 - yv) / 2.0 : (1.0 + yv) / 2.0;
    }
    xlog_vec(erf_padded(nt, arg), arg, lg);
    for (int e = 0; e < n; e++) xs[e] = 0.0;
    for (int k = 0; k < nt; k++) xs[att[k]] = -lg[k];
    /* starting values: each lane's own range, one division */
    for (int e = 0; e < n; e++) {
        const double yv = y[e], zc = yv * yv, z = sqrt(xs[e]);
        const double numc = yv * (((A[3] * zc + A[2]) * zc + A[1]) * zc + A[0]);
        const double denc = (((B[3] * zc + B[2]) * zc + B[1]) * zc + B[0]) * zc + 1.0;
        const double numt = ((C[3] * z + C[2]) * z + C[1]) * z + C[0];
        const double dent = (D[1] * z + D[0]) * z + 1.0;
        const bool central = fabs(yv) <= 0.7;
        x0[e] = (central ? numc : yv > 0.7 ? numt : -numt) / (central ? denc : dent);
    }
    /* first correction: exp(-q), q = x x, is both the slope's and errf's
     * own exponential (the same double) */
    for (int e = 0; e < n; e++) arg[e] = -(x0[e] * x0[e]);
    xexp_vec(erf_padded(n, arg), arg, ex);
    if (errf_blend(n, x0, ex, er)) errf_far(n, x0, ex, er);
    for (int e = 0; e < n; e++) {
        slope[e] = (2.0 / sqrt(erfinv_pi)) * ex[e];
        xs[e] = x0[e] - (er[e] - y[e]) / slope[e];
    }
    /* second correction, with the same slope */
    errf_many_body(wide, n, xs, er);
    for (int e = 0; e < n; e++) x[e] = xs[e] - (er[e] - y[e]) / slope[e];
}

/* Each kernel compiled twice, for the plain instruction set and for AVX2
 * (taken where the processor has it); the tests can hold the plain one. */
static void errf_many_plain(int n, const double *x, double *y)
{
    errf_many_body(0, n, x, y);
}

static void erfinv_many_plain(int n, const double *y, double *x)
{
    erfinv_many_body(0, n, y, x);
}

/* 0: the processor's widest kernel, 1: the plain one, 2: at most AVX2 */
static int erf_forced_plain = 0;

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) static void errf_many_avx2(int n, const double *x, double *y)
{
    errf_many_body(0, n, x, y);
}

__attribute__((target("avx2"))) static void erfinv_many_avx2(int n, const double *y, double *x)
{
    erfinv_many_body(0, n, y, x);
}

/* Eight lanes a vector: where the processor divides eight lanes in the
 * time of four (the divisions and square roots bound these loops), the
 * same operations on each lane, twice as many at a time. */
__attribute__((target(GIBBS_AVX512_LOOPS))) static void errf_many_avx512(int n, const double *x,
                                                                 double *y)
{
    errf_many_body(1, n, x, y);
}

__attribute__((target(GIBBS_AVX512_LOOPS))) static void erfinv_many_avx512(int n, const double *y,
                                                                   double *x)
{
    erfinv_many_body(1, n, y, x);
}

/* the kernel to take: 2 AVX-512, 1 AVX2, 0 the plain one */
static int erf_lanes(void)
{
    const int best = vector_lanes();
    if (erf_forced_plain == 1) return 0;
    if (erf_forced_plain == 2 && best > 1) return 1;
    return best;
}
#else
static int erf_lanes(void) { return 0; }
#endif
#endif

void erf_lanes_force_plain(int on)
{
#ifndef GIBBS_PLAIN_PATHS
    erf_forced_plain = on == 1 || on == 2 ? on : 0;
#else
    (void)on;
#endif
}

/* y[e] = errf(&x[e]) for e = 0..n-1, bit for bit, kErfMany at a time by
 * errf_many_body.  The plain form calls errf for each element. */
void errf_batch(int n, const double *x, double *y)
{
#ifdef GIBBS_PLAIN_PATHS
    for (int e = 0; e < n; e++) y[e] = errf(&x[e]);
#else
    const int lanes = erf_lanes();
    for (int e0 = 0; e0 < n; e0 += kErfMany) {
        const int count = n - e0 < kErfMany ? n - e0 : kErfMany;
#if defined(__x86_64__) || defined(__i386__)
        if (lanes == 2) {
            errf_many_avx512(count, x + e0, y + e0);
            continue;
        }
        if (lanes == 1) {
            errf_many_avx2(count, x + e0, y + e0);
            continue;
        }
#endif
        (void)lanes;
        errf_many_plain(count, x + e0, y + e0);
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
 * same arithmetic as erfinv, kErfMany at a time by erfinv_many_body: one
 * inverse is a long chain of dependent divisions, exponentials and
 * logarithms; taken step by step over many values, each step runs over
 * them in vector instructions.  The plain form calls erfinv for each
 * value. */
void erfinv_batch(int m, const double *y, double *x)
{
#ifdef GIBBS_PLAIN_PATHS
    for (int e = 0; e < m; e++) x[e] = erfinv(y[e]);
#else
    const int lanes = erf_lanes();
    for (int e0 = 0; e0 < m; e0 += kErfMany) {
        const int count = m - e0 < kErfMany ? m - e0 : kErfMany;
#if defined(__x86_64__) || defined(__i386__)
        if (lanes == 2) {
            erfinv_many_avx512(count, y + e0, x + e0);
            continue;
        }
        if (lanes == 1) {
            erfinv_many_avx2(count, y + e0, x + e0);
            continue;
        }
#endif
        (void)lanes;
        erfinv_many_plain(count, y + e0, x + e0);
    }
#endif
}

double normq(double p)
{
    return erfinv(2.0 * p - 1.0) * sqrt(2.0);
}
