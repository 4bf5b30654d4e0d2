/* Standard normal, exponential and gamma variates from unif01.
 *
 *   stdexpo   Ahrens and Dieter, algorithm SA (Comm. ACM 15, 1972).
 *   stdnormal Ahrens and Dieter, algorithm FL with 32 intervals
 *             (Math. Comp. 27, 1973).
 *   stdgamma  Ahrens and Dieter, algorithm GD for shapes >= 1
 *             (Comm. ACM 25, 1982), algorithm GS for shapes < 1
 *             (Computing 12, 1974).
 *
 * Every named quantity is single precision.  Each expression is evaluated
 * in double and rounded to float only where it is assigned; the casts below
 * spell that out, because the draws for a seed depend on where rounding
 * happens.  The order in which uniforms are taken is equally fixed.  The
 * gamma variates' tests decide their exponentials and logarithms on the
 * enclosures of enclose.h, with the results of xexp and xlog themselves.
 * Long runs of gamma variates decide some of their steps for several
 * positions of the stream, or several passes, at once: plain loops of the
 * same operations, and AVX2 forms beside them where the processor has
 * it, each equal to the variates drawn one after another.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "distributions.h"
#include "enclose.h"
#include "random.h"
#include "rawstep.h"

/* Q(k) = sum_{j=1..k} (ln 2)^j / j!, k = 1..8 */
static const float q[8] = {0.6931472f, 0.9333737f, 0.9888778f, 0.9984959f,
                           0.9998293f, 0.9999833f,
                           0.9999986f, 0.9999999f};

/* The algorithms are written over a stream (rawstep.h): the public
 * generators open the current generator's stream, draw and close it, so
 * that the seeds stay in registers through a whole variate; runs of
 * variates drawn in parallel give each thread a stream of its own.  The
 * plain form (GIBBS_PLAIN_PATHS) takes every uniform from unif01. */
#ifdef GIBBS_PLAIN_PATHS
#define UNIF(st) ((void)(st), unif01())
#else
#define UNIF(st) stream_unif01(st)
#endif

/* A variate reads its uniforms from a stream or, in long runs, through
 * raw values drawn ahead; the bodies below are written once for both. */
static inline float stream_unif01(struct rng_stream *st) { return rng_stream_unif01(st); }
static inline float stream_unif01(struct rng_ahead *r) { return rng_ahead_unif01(r); }

template <typename Stream>
static inline __attribute__((always_inline)) float expo_body(Stream *st)
{
    float a = 0.0f;
    float u = UNIF(st);
    float ustar, umin;
    int i;

    /* Each doubling that stays below 1 is one more ln 2 of integer part. */
    for (;;) {
        u = (float)((double)u + (double)u);
        if (!(u < 1.0f))
            break;
        a = (float)((double)a + (double)q[0]);
    }
    u = (float)((double)u - 1.0);
    if (u <= q[0])
        return (float)((double)a + (double)u);

    /* Minimum of i uniforms, where i is the first index with u <= Q(i).
     * u = 1 (from a first uniform of exactly 1.0) exceeds every Q(i); the
     * search then stops at the last entry. */
    i = 1;
    ustar = UNIF(st);
    umin = ustar;
    do {
        ustar = UNIF(st);
        if (ustar < umin)
            umin = ustar;
        i = i + 1;
    } while (u > q[i - 1] && i < 8);
    return (float)((double)a + (double)umin * (double)q[0]);
}

/* A(i+1): standard normal quantile at 1/2 + i/64, i = 0..31 */
static const float fa[32] = {
    0.0f,       0.03917609f, 0.07841241f, 0.11777f,   0.1573107f, 0.1970991f,
    0.2372021f, 0.2776904f,  0.3186394f,  0.36013f,   0.4022501f, 0.4450965f,
    0.4887764f, 0.5334097f,  0.5791322f,  0.626099f,  0.6744898f, 0.7245144f,
    0.7764218f, 0.8305109f,  0.8871466f,  0.9467818f, 1.00999f,   1.077516f,
    1.150349f,  1.229859f,   1.318011f,   1.417797f,  1.534121f,  1.67594f,
    1.862732f,  2.153875f};
/* D(i): tail interval widths (only i = 6..30 are used) */
static const float fd[31] = {
    0.0f,       0.0f,       0.0f,       0.0f,       0.0f,       0.2636843f,
    0.2425085f, 0.2255674f, 0.2116342f, 0.1999243f, 0.1899108f, 0.1812252f,
    0.1736014f, 0.1668419f, 0.1607967f, 0.1553497f, 0.1504094f, 0.1459026f,
    0.14177f,   0.1379632f, 0.1344418f, 0.1311722f, 0.128126f,  0.1252791f,
    0.1226109f, 0.1201036f, 0.1177417f, 0.1155119f, 0.1134023f, 0.1114027f,
    0.1095039f};
/* T(i): acceptance thresholds of the centre intervals */
static const float ft[31] = {
    0.0007673828f, 0.00230687f, 0.003860618f, 0.005438454f, 0.0070507f,
    0.008708396f,  0.01042357f, 0.01220953f,  0.01408125f,  0.01605579f,
    0.0181529f,    0.02039573f, 0.02281177f,  0.02543407f,  0.02830296f,
    0.03146822f,   0.03499233f, 0.03895483f,  0.04345878f,  0.04864035f,
    0.05468334f,   0.06184222f, 0.07047983f,  0.08113195f,  0.09462444f,
    0.1123001f,    0.136498f,   0.1716886f,   0.2276241f,   0.330498f,
    0.5847031f};
/* H(i): slopes of the centre intervals */
static const float fh[31] = {
    0.03920617f, 0.03932705f, 0.03951f,   0.03975703f, 0.04007093f,
    0.04045533f, 0.04091481f, 0.04145507f, 0.04208311f, 0.04280748f,
    0.04363863f, 0.04458932f, 0.04567523f, 0.04691571f, 0.04833487f,
    0.04996298f, 0.05183859f, 0.05401138f, 0.05654656f, 0.0595313f,
    0.06308489f, 0.06737503f, 0.07264544f, 0.07926471f, 0.08781922f,
    0.09930398f, 0.11556f,    0.1404344f,  0.1836142f,  0.2790016f,
    0.7010474f};

/* The tables are indexed from 1 in the algorithm; A(i) is fa[i - 1]. */
#define A(i) fa[(i) - 1]
#define D(i) fd[(i) - 1]
#define T(i) ft[(i) - 1]
#define H(i) fh[(i) - 1]

/* signless: the sign taken as a value rather than by a branch (for
 * stdnormal's callers, who use the variate itself); stdgamma branches on
 * the sign anyway, and is faster with the branch decided at the first
 * uniform. */
template <typename Stream>
static inline __attribute__((always_inline)) float normal_body(Stream *st, const bool signless)
{
    float u, s, ustar, base, w, tt, y;
    int i;

    u = UNIF(st);
    unsigned neg = 0;
    if (!signless) {
        s = (float)(u > 0.5f);
    } else {
        /* The sign is a coin toss: held as a value (the empty asm keeps
         * the compiler from turning it back into a branch, and the rest
         * of the variate into two copies, one for each sign), then
         * applied at the end by flipping the sign bit, which is what
         * negation does. */
        neg = (unsigned)(u > 0.5f);
        __asm__("" : "+r"(neg));
        s = (float)(int)neg;
    }
    /* Both steps are exact: 2u - s in [0, 1], then scaled by 32.  Being
     * exact, they are taken in single precision: the values are those of
     * the double forms, without the conversions (u - 1 is exact by
     * Sterbenz's lemma for u in (1/2, 1], and 2u - 1 is a multiple of
     * 2^-24 in [0, 1]). */
    u = u - s + u;
    u = u * 32.0f;
    i = (int)u;
    if (i == 32)
        i = 31;

    if (i != 0) {
        /* centre; u - i is exact (i <= u <= 2i), so single precision */
        ustar = u - (float)i;
        base = A(i);
        for (;;) {
            /* loop A */
            if (ustar > T(i)) {
                w = (float)(((double)ustar - (double)T(i)) * (double)H(i));
                goto deliver;
            }
            u = UNIF(st);
            w = (float)((double)u * ((double)A(i + 1) - (double)base));
            tt = (float)(((double)w * 0.5 + (double)base) * (double)w);
            for (;;) {
                /* loop B */
                if (ustar > tt)
                    goto deliver;
                u = UNIF(st);
                if (ustar < u) {
                    ustar = UNIF(st);
                    break;
                }
                tt = u;
                ustar = UNIF(st);
            }
        }
    }

    /* tail: the leading zero bits of u pick the interval beyond A(32) */
    i = 6;
    base = A(32);
    for (;;) {
        u = (float)((double)u + (double)u);
        if (!(u < 1.0f))
            break;
        base = (float)((double)base + (double)D(i));
        i = i + 1;
    }
    u = (float)((double)u - 1.0);
    for (;;) {
        /* loop W */
        w = (float)((double)u * (double)D(i));
        tt = (float)(((double)w * 0.5 + (double)base) * (double)w);
        for (;;) {
            /* loop E */
            ustar = UNIF(st);
            if (ustar > tt)
                goto deliver;
            u = UNIF(st);
            if (ustar < u) {
                u = UNIF(st);
                break;
            }
            tt = u;
        }
    }

deliver:
    /* one operation on two floats: evaluated in double and rounded, or
     * in single precision directly, the result is the same (double holds
     * more than 2 * 24 + 2 bits, so the double rounding is innocuous;
     * Figueroa, "When is double rounding innocuous?", 1995) */
    y = base + w;
    if (!signless)
        return s == 1.0f ? -y : y;
    {
        uint32_t bits;
        memcpy(&bits, &y, sizeof bits);
        bits ^= neg << 31;
        memcpy(&y, &bits, sizeof y);
        return y;
    }
}

#undef A
#undef D
#undef T
#undef H

float stdexpo(void)
{
#ifdef GIBBS_PLAIN_PATHS
    return expo_body((struct rng_stream *)NULL);
#else
    struct rng_stream st;
    rng_stream_open(&st);
    float x = expo_body(&st);
    rng_stream_close(&st);
    return x;
#endif
}

float stdnormal(void)
{
#ifdef GIBBS_PLAIN_PATHS
    return normal_body((struct rng_stream *)NULL, false);
#else
    struct rng_stream st;
    rng_stream_open(&st);
    float x = normal_body(&st, true);
    rng_stream_close(&st);
    return x;
#endif
}

float signxfer(float a, float b)
{
    if ((b > 0.0f && a < 0.0f) || (b < 0.0f && a > 0.0f))
        return -a;
    return a;
}

/* GD, shapes < 1 go to GS below */
static const float q1 = 0.04166669f, q2 = 0.02083148f, q3 = 0.00801191f,
                   q4 = 0.00144121f, q5 = -7.388e-05f, q6 = 0.00024511f,
                   q7 = 0.0002424f;
static const float a1 = 0.3333333f, a2 = -0.250003f, a3 = 0.2000062f,
                   a4 = -0.1662921f, a5 = 0.1423657f, a6 = -0.1367177f,
                   a7 = 0.1233795f;
static const float e1 = 1.0f, e2 = 0.4999897f, e3 = 0.166829f,
                   e4 = 0.0407753f, e5 = 0.010293f;
static const float sqrt32 = 5.656854f;

/* Remembered set-ups, keyed on the shape they were made for. */
struct gamma_setup gamma_remembered = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

/* ln of the normal-to-gamma density ratio at t; series in v = t/(2s) near 0
 * to avoid the cancellation in ln(1 + v) - v */
static inline __attribute__((always_inline)) float gdq(float t, float v,
                                                       const struct gamma_setup *gs)
{
    if (fabs((double)v) > 0.25)
        return affine_log_float((double)gs->q0 - (double)gs->s * (double)t +
                                    (double)t * (double)t * 0.25,
                                (double)gs->s2 + (double)gs->s2, 1.0 + (double)v);
    double poly = ((((((double)a7 * (double)v + (double)a6) * (double)v +
                       (double)a5) * (double)v + (double)a4) * (double)v +
                     (double)a3) * (double)v + (double)a2) * (double)v +
                  (double)a1;
    return (float)((double)gs->q0 + (double)t * (double)t * 0.5 * poly * (double)v);
}

template <typename Stream>
static float gamma_gs(float a, Stream *st)
{
    float b0, p, g, e;

    b0 = (float)(1.0 + 0.3678794 * (double)a);
    for (;;) {
        p = (float)((double)b0 * (double)UNIF(st));
        if (p < 1.0f) {
            g = exp_log_ratio_float((double)p, (double)a);
            e = expo_body(st);
            if (e >= g)
                return g;
        } else {
            g = neg_log_float(((double)b0 - (double)p) / (double)a);
            e = expo_body(st);
            if (scaled_log_at_most(1.0 - (double)a, (double)g, (double)e))
                return g;
        }
    }
}

/* Set-up 2: the polynomial q0 and the double-exponential hat for a. */
static void gamma_setup2(float a, struct gamma_setup *gs)
{
    gs->shape2 = a;
    gs->r = (float)(1.0 / (double)a);
    gs->q0 = (float)((((((((double)q7 * (double)gs->r + (double)q6) * (double)gs->r +
                      (double)q5) * (double)gs->r + (double)q4) * (double)gs->r +
                    (double)q3) * (double)gs->r + (double)q2) * (double)gs->r +
                  (double)q1) * (double)gs->r);
    if (a <= 3.686) {
        gs->b = (float)(0.463 + (double)gs->s + 0.178 * (double)gs->s2);
        gs->si = 1.235f;
        gs->c = (float)(0.195 / (double)gs->s - 0.079 + 0.16 * (double)gs->s);
    } else if (a <= 13.022) {
        gs->b = (float)(1.654 + 0.0076 * (double)gs->s2);
        gs->si = (float)(1.68 / (double)gs->s + 0.275);
        gs->c = (float)(0.062 / (double)gs->s + 0.024);
    } else {
        gs->b = 1.77f;
        gs->si = 0.75f;
        gs->c = (float)(0.1515 / (double)gs->s);
    }
}

/* One pass of GD's double-exponential rejection on its exponential deviate
 * e and uniform u: true, with the candidate t, where it accepts. */
static inline __attribute__((always_inline)) bool gd_pass(const struct gamma_setup *gs, float e,
                                                          float u, float *tp)
{
    float t, v, qq, w;
    u = (float)((double)u + (double)u - 1.0);
    t = (float)((double)gs->b + (double)signxfer((float)((double)gs->si * (double)e), u));
    if (t < -0.7187449)
        return false;
    v = (float)((double)t / ((double)gs->s + (double)gs->s));
    qq = gdq(t, v, gs);
    if (qq <= 0.0f)
        return false;
    if (qq <= 0.5) {
        w = (float)((((((double)e5 * (double)qq + (double)e4) * (double)qq +
                       (double)e3) * (double)qq + (double)e2) * (double)qq +
                     (double)e1) * (double)qq);
    } else if (qq < 15.0) {
        w = exp_less1_float((double)qq);
    } else {
        /* exp(q) - 1 would overflow single precision: test the product
         * exp(q) * exp(e - t^2/2) as one exponent */
        double arg = (double)qq + (double)e - (double)t * (double)t * 0.5;
        if (!(arg > 87.49823) && above_scaled_exp((double)gs->c * fabs((double)u), 1.0, arg))
            return false;
        *tp = t;
        return true;
    }
    if (above_scaled_exp((double)gs->c * fabs((double)u), (double)w,
                         (double)e - (double)t * (double)t * 0.5))
        return false;
    *tp = t;
    return true;
}

bool gd_pass_accepts(const struct gamma_setup *gs, float e, float u, float *t)
{
    return gd_pass(gs, e, u, t);
}

#ifndef GIBBS_PLAIN_PATHS
/* kGdPasses passes of the rejection decided side by side, each as gd_pass
 * decides it, without branches: status[k] = 1 (t[k] the candidate) where
 * pass k accepts, 0 where it rejects, 2 where it is left to gd_pass (a
 * bound that does not decide, or q >= 15).  The tests are gd_pass's, in
 * its order: a pass rejected early decides nothing after. */
static inline __attribute__((always_inline)) void gd_passes_body(
    const struct gamma_setup *gs, const float *__restrict e, const float *__restrict u,
    int32_t *__restrict status, float *__restrict t)
{
    for (int k = 0; k < kGdPasses; k++) {
        const float uu = (float)((double)u[k] + (double)u[k] - 1.0);
        const float sie = (float)((double)gs->si * (double)e[k]);
        /* signxfer(sie, uu) */
        const float sx = ((uu > 0.0f && sie < 0.0f) || (uu < 0.0f && sie > 0.0f)) ? -sie : sie;
        const float tk = (float)((double)gs->b + (double)sx);
        const int low = tk < -0.7187449;
        const float v = (float)((double)tk / ((double)gs->s + (double)gs->s));
        /* gdq: the logarithm's form on its enclosure, or the series */
        double llo, lhi;
        const int lok = log_enclose(1.0 + (double)v, &llo, &lhi);
        const double pp = (double)gs->q0 - (double)gs->s * (double)tk +
                          (double)tk * (double)tk * 0.25;
        const double pq = (double)gs->s2 + (double)gs->s2;
        const float qlo = (float)(pp + pq * llo), qhi = (float)(pp + pq * lhi);
        const double poly = ((((((double)a7 * (double)v + (double)a6) * (double)v +
                                 (double)a5) * (double)v + (double)a4) * (double)v +
                               (double)a3) * (double)v + (double)a2) * (double)v +
                            (double)a1;
        const float qs = (float)((double)gs->q0 + (double)tk * (double)tk * 0.5 * poly * (double)v);
        const int big = fabs((double)v) > 0.25;
        const float qq = big ? qlo : qs;
        const int qopen = big & ((lok & (qlo == qhi)) ^ 1);
        const int qneg = qq <= 0.0f;
        /* w = exp(q) - 1: the series, or the exponential on its enclosure */
        const float ws = (float)((((((double)e5 * (double)qq + (double)e4) * (double)qq +
                                     (double)e3) * (double)qq + (double)e2) * (double)qq +
                                   (double)e1) * (double)qq);
        double elo, ehi;
        const int eok = exp_enclose((double)qq, &elo, &ehi);
        const float wlo = (float)(elo - 1.0), whi = (float)(ehi - 1.0);
        const int mid = !(qq <= 0.5);
        const int huge = !(qq < 15.0);
        const float w = mid ? wlo : ws;
        const int wopen = huge | (mid & ((eok & (wlo == whi)) ^ 1));
        /* c |u| > w exp(e - t^2/2) rejects */
        const double cu = (double)gs->c * fabs((double)uu);
        double flo, fhi;
        const int fok = exp_enclose((double)e[k] - (double)tk * (double)tk * 0.5, &flo, &fhi);
        const int rej = cu > (double)w * fhi;
        const int acc = (cu > (double)w * flo) ^ 1;
        const int fopen = (fok ^ 1) | ((rej | acc) ^ 1);
        const int open = (low ^ 1) & (qopen | ((qneg ^ 1) & (wopen | fopen)));
        const int accept = ((low | qneg | wopen | fopen) ^ 1) & acc;
        status[k] = open ? 2 : accept;
        t[k] = tk;
    }
}

static void gd_passes_plain(const struct gamma_setup *gs, const float *e, const float *u,
                            int32_t *status, float *t)
{
    gd_passes_body(gs, e, u, status, t);
}

#if defined(__x86_64__) || defined(__i386__)
/* gd_passes_body on four lanes of doubles, one pass a lane: the same
 * operations in the same order (the single-precision quantities held as
 * doubles, rounded through single precision where gd_pass assigns them),
 * the enclosures of enclose.h written out on the lanes. */
#define GDV __attribute__((target("avx2"))) static inline
typedef __m256d gdv;

GDV gdv gdv_set(double x) { return _mm256_set1_pd(x); }
GDV gdv gdv_add(gdv a, gdv b) { return _mm256_add_pd(a, b); }
GDV gdv gdv_sub(gdv a, gdv b) { return _mm256_sub_pd(a, b); }
GDV gdv gdv_mul(gdv a, gdv b) { return _mm256_mul_pd(a, b); }
/* rounded to single precision and back */
GDV gdv gdv_single(gdv a) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(a)); }
GDV gdv gdv_abs(gdv a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
GDV gdv gdv_bits(__m256i b) { return _mm256_castsi256_pd(b); }
GDV __m256i gdv_int(gdv a) { return _mm256_castpd_si256(a); }
/* lanes where the comparison holds: all ones, as C's comparisons decide
 * (false where a NaN is compared) */
#define GDV_LT(a, b) _mm256_cmp_pd(a, b, _CMP_LT_OQ)
#define GDV_LE(a, b) _mm256_cmp_pd(a, b, _CMP_LE_OQ)
#define GDV_GT(a, b) _mm256_cmp_pd(a, b, _CMP_GT_OQ)
#define GDV_GE(a, b) _mm256_cmp_pd(a, b, _CMP_GE_OQ)
#define GDV_EQ(a, b) _mm256_cmp_pd(a, b, _CMP_EQ_OQ)

/* log_enclose on the lanes */
GDV gdv gdv_log_enclose(gdv x, gdv *lo, gdv *hi)
{
    const __m256i b = gdv_int(x);
    const __m256i top = _mm256_srli_epi64(b, 52); /* the biased exponent, sign bit above */
    /* 2^-60 <= x < 2^61: biased exponents 963 .. 1083 */
    const __m256i ok = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(963), top),
                        _mm256_cmpgt_epi64(top, _mm256_set1_epi64x(1083))),
        _mm256_set1_epi64x(-1));
    const __m256i i = _mm256_and_si256(_mm256_srli_epi64(b, 45), _mm256_set1_epi64x(127));
    const gdv m = gdv_bits(_mm256_or_si256(_mm256_and_si256(b, _mm256_set1_epi64x(0x000fffffffffffffLL)),
                                           _mm256_set1_epi64x(0x3ff0000000000000LL)));
    const gdv recip = _mm256_i64gather_pd(enclose_tab.recip, i, 8);
    const gdv neglog = _mm256_i64gather_pd(enclose_tab.neglog, i, 8);
    const gdv z = gdv_sub(gdv_mul(m, recip), gdv_set(1.0));
    const gdv z2 = gdv_mul(z, z);
    const gdv p = gdv_add(z, gdv_mul(z2, gdv_add(gdv_add(gdv_set(-0.5), gdv_mul(z, gdv_set(0x1.5555555555555p-2))),
                                                 gdv_mul(z2, gdv_add(gdv_set(-0.25), gdv_mul(z, gdv_set(0.2)))))));
    /* the exponent e = top - 1023 as a double, exactly: 2^52 + top - 2^52 */
    const gdv de = gdv_sub(gdv_sub(gdv_bits(_mm256_or_si256(top, _mm256_set1_epi64x(0x4330000000000000LL))),
                                   gdv_set(0x1p52)),
                           gdv_set(1023.0));
    const gdv v = gdv_add(gdv_add(gdv_mul(de, gdv_set(0x1.62e42fefa3800p-1)), neglog),
                          gdv_add(p, gdv_mul(de, gdv_set(0x1.ef35793c76730p-45))));
    *lo = gdv_sub(v, gdv_set(0x1p-45));
    *hi = gdv_add(v, gdv_set(0x1p-45));
    return _mm256_castsi256_pd(ok);
}

/* exp_enclose on the lanes */
GDV gdv gdv_exp_enclose(gdv x, gdv *lo, gdv *hi)
{
    const gdv ok = _mm256_and_pd(GDV_GE(x, gdv_set(-700.0)), GDV_LE(x, gdv_set(700.0)));
    const gdv shift = gdv_set(0x1.8p52);
    const gdv t = gdv_add(gdv_mul(x, gdv_set(0x1.71547652b82fep+6)), shift);
    const gdv kd = gdv_sub(t, shift);
    const __m256i k = _mm256_sub_epi64(gdv_int(t), gdv_int(shift));
    const gdv r = gdv_sub(gdv_sub(x, gdv_mul(kd, gdv_set(0x1.62e42fefa0000p-7))),
                          gdv_mul(kd, gdv_set(0x1.cf79abc9e3b3ap-46)));
    const gdv r2 = gdv_mul(r, r);
    const gdv p = gdv_add(gdv_set(1.0),
                          gdv_add(r, gdv_mul(r2, gdv_add(gdv_add(gdv_set(0.5), gdv_mul(r, gdv_set(0x1.5555555555555p-3))),
                                                         gdv_mul(r2, gdv_set(0x1.5555555555555p-5))))));
    const __m256i j = _mm256_and_si256(k, _mm256_set1_epi64x(63));
    /* 2^ex, ex = (k - j) / 64: its biased exponent put in place */
    const gdv scale = gdv_bits(_mm256_add_epi64(_mm256_slli_epi64(_mm256_sub_epi64(k, j), 46),
                                                _mm256_set1_epi64x(0x3ff0000000000000LL)));
    const gdv v = gdv_mul(gdv_mul(_mm256_i64gather_pd(enclose_tab.pow2, j, 8), p), scale);
    *lo = gdv_mul(v, gdv_set(1.0 - 0x1p-41));
    *hi = gdv_mul(v, gdv_set(1.0 + 0x1p-41));
    return ok;
}

/* the series of gd_pass in v and in q */
GDV gdv gdv_qseries(gdv v)
{
    gdv p = gdv_add(gdv_mul(gdv_set(a7), v), gdv_set(a6));
    p = gdv_add(gdv_mul(p, v), gdv_set(a5));
    p = gdv_add(gdv_mul(p, v), gdv_set(a4));
    p = gdv_add(gdv_mul(p, v), gdv_set(a3));
    p = gdv_add(gdv_mul(p, v), gdv_set(a2));
    return gdv_add(gdv_mul(p, v), gdv_set(a1));
}

GDV gdv gdv_wseries(gdv q)
{
    gdv p = gdv_add(gdv_mul(gdv_set(e5), q), gdv_set(e4));
    p = gdv_add(gdv_mul(p, q), gdv_set(e3));
    p = gdv_add(gdv_mul(p, q), gdv_set(e2));
    p = gdv_add(gdv_mul(p, q), gdv_set(e1));
    return gdv_mul(p, q);
}

__attribute__((target("avx2"))) static void gd_passes_avx2(const struct gamma_setup *gs,
                                                            const float *e, const float *u,
                                                            int32_t *status, float *t)
{
    static_assert(kGdPasses == 4, "one pass a lane of doubles");
    const gdv E = _mm256_cvtps_pd(_mm_loadu_ps(e));
    const gdv U = _mm256_cvtps_pd(_mm_loadu_ps(u));
    const gdv zero = _mm256_setzero_pd();
    const gdv uu = gdv_single(gdv_sub(gdv_add(U, U), gdv_set(1.0)));
    const gdv sie = gdv_single(gdv_mul(gdv_set((double)gs->si), E));
    /* signxfer(sie, uu) */
    const gdv flip = _mm256_or_pd(_mm256_and_pd(GDV_GT(uu, zero), GDV_LT(sie, zero)),
                                  _mm256_and_pd(GDV_LT(uu, zero), GDV_GT(sie, zero)));
    const gdv sx = _mm256_blendv_pd(sie, _mm256_xor_pd(sie, gdv_set(-0.0)), flip);
    const gdv tk = gdv_single(gdv_add(gdv_set((double)gs->b), sx));
    const gdv low = GDV_LT(tk, gdv_set(-0.7187449));
    const gdv s = gdv_set((double)gs->s);
    const gdv v = gdv_single(_mm256_div_pd(tk, gdv_add(s, s)));
    /* gdq */
    gdv llo, lhi;
    const gdv lok = gdv_log_enclose(gdv_add(gdv_set(1.0), v), &llo, &lhi);
    const gdv tt = gdv_mul(tk, tk);
    const gdv pp = gdv_add(gdv_sub(gdv_set((double)gs->q0), gdv_mul(s, tk)), gdv_mul(tt, gdv_set(0.25)));
    const gdv pq = gdv_add(gdv_set((double)gs->s2), gdv_set((double)gs->s2));
    const gdv qlo = gdv_single(gdv_add(pp, gdv_mul(pq, llo)));
    const gdv qhi = gdv_single(gdv_add(pp, gdv_mul(pq, lhi)));
    const gdv qs = gdv_single(gdv_add(gdv_set((double)gs->q0),
                                      gdv_mul(gdv_mul(gdv_mul(tt, gdv_set(0.5)), gdv_qseries(v)), v)));
    const gdv big = GDV_GT(gdv_abs(v), gdv_set(0.25));
    const gdv qq = _mm256_blendv_pd(qs, qlo, big);
    const gdv qopen = _mm256_andnot_pd(_mm256_and_pd(lok, GDV_EQ(qlo, qhi)), big);
    const gdv qneg = GDV_LE(qq, zero);
    /* w */
    const gdv ws = gdv_single(gdv_wseries(qq));
    gdv elo, ehi;
    const gdv eok = gdv_exp_enclose(qq, &elo, &ehi);
    const gdv wlo = gdv_single(gdv_sub(elo, gdv_set(1.0)));
    const gdv whi = gdv_single(gdv_sub(ehi, gdv_set(1.0)));
    const gdv small = GDV_LE(qq, gdv_set(0.5));
    const gdv below15 = GDV_LT(qq, gdv_set(15.0));
    const gdv w = _mm256_blendv_pd(wlo, ws, small);
    const gdv wopen = _mm256_or_pd(_mm256_andnot_pd(below15, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))),
                                   _mm256_andnot_pd(_mm256_or_pd(small, _mm256_and_pd(eok, GDV_EQ(wlo, whi))),
                                                    _mm256_castsi256_pd(_mm256_set1_epi64x(-1))));
    /* the final test */
    const gdv cu = gdv_mul(gdv_set((double)gs->c), gdv_abs(uu));
    gdv flo, fhi;
    const gdv fok = gdv_exp_enclose(gdv_sub(E, gdv_mul(tt, gdv_set(0.5))), &flo, &fhi);
    const gdv rej = GDV_GT(cu, gdv_mul(w, fhi));
    const gdv nacc = GDV_GT(cu, gdv_mul(w, flo));
    const int mlow = _mm256_movemask_pd(low), mqopen = _mm256_movemask_pd(qopen);
    const int mqneg = _mm256_movemask_pd(qneg), mwopen = _mm256_movemask_pd(wopen);
    const int mfok = _mm256_movemask_pd(fok), mrej = _mm256_movemask_pd(rej);
    const int macc = _mm256_movemask_pd(nacc) ^ 15;
    const int mfopen = (mfok ^ 15) | ((mrej | macc) ^ 15);
    const int mopen = (mlow ^ 15) & (mqopen | ((mqneg ^ 15) & (mwopen | mfopen)));
    const int maccept = ((mlow | mqneg | mwopen | mfopen) ^ 15) & macc;
    for (int k = 0; k < 4; k++) status[k] = (mopen >> k) & 1 ? 2 : (maccept >> k) & 1;
    _mm_storeu_ps(t, _mm256_cvtpd_ps(tk));
}
#undef GDV_LT
#undef GDV_LE
#undef GDV_GT
#undef GDV_GE
#undef GDV_EQ
#undef GDV
#endif

static int gd_have_avx2(void);

void gd_passes_decide(const struct gamma_setup *gs, const float *e, const float *u,
                      int32_t *status, float *t)
{
#if defined(__x86_64__) || defined(__i386__)
    if (gd_have_avx2()) {
        gd_passes_avx2(gs, e, u, status, t);
        return;
    }
#endif
    gd_passes_plain(gs, e, u, status, t);
}

/* expo_int[k]: the integer part expo_body reaches after k + 1 doublings,
 * ln 2 added k times in its own roundings */
static float expo_int[32];

namespace {
struct expo_int_maker {
    expo_int_maker()
    {
        float a = 0.0f;
        for (int k = 0; k < 32; k++) {
            expo_int[k] = a;
            a = (float)((double)a + (double)q[0]);
        }
    }
} expo_int_made;
}  // namespace

/* expo_body's deviate from the uniforms u[0], u[1], ... (u[1..8] readable),
 * without its branches; *taken the uniforms it takes.  u[0] = 2^x f, f in
 * [1, 2), x <= 0, is doubled max(1, -x) times, exactly, and the integer
 * part added for each doubling but the last comes from expo_int; the
 * search for i ends at the first i >= 2 with u - 1 <= Q(i), or at 8. */
static inline __attribute__((always_inline)) float expo_at(const float *u, int *taken)
{
    uint32_t b;
    memcpy(&b, &u[0], sizeof b);
    const int x = (int)(b >> 23) - 127; /* u[0] >= 2^-31: a normal number */
    const int m = x < 0 ? -x : 1;
    const uint32_t sb = (uint32_t)(127 + m) << 23;
    float scale;
    memcpy(&scale, &sb, sizeof scale);
    const float uf = (float)((double)(u[0] * scale) - 1.0);
    const float a = expo_int[m - 1];
    int c = 0;
    for (int k = 1; k < 8; k++) c += uf > q[k];
    const int i = c + 2 < 8 ? c + 2 : 8;
    float umin = u[1];
    for (int k = 2; k <= 8; k++) umin = (k <= i && u[k] < umin) ? u[k] : umin;
    const int quick = uf <= q[0];
    *taken = quick ? 1 : 1 + i;
    return quick ? (float)((double)a + (double)uf)
                 : (float)((double)a + (double)umin * (double)q[0]);
}

/* GD's quotient test of the candidate t with its uniform u (for x > 0) */
static inline bool gd_quotient(const struct gamma_setup *gs, float t, float u)
{
    const float v = (float)((double)t / ((double)gs->s + (double)gs->s));
    const float qq = gdq(t, v, gs);
    return log_at_most(1.0 - (double)u, (double)qq);
}

float expo_read_ahead(const float *u, int *taken)
{
    struct rng_ahead r;
    memset(&r, 0, sizeof r);
    memcpy(r.u, u, 9 * sizeof(float));
    r.len = 9;
    const float e = expo_body(&r);
    *taken = r.pos;
    return e;
}

float expo_read_at(const float *u, int *taken) { return expo_at(u, taken); }

/* The quotient test (where quotient is set) and the rejection of
 * gamma_body, from a reader of blocks drawn ahead: true where the test
 * accepts, the reader unmoved; false otherwise, with *tp the candidate
 * the rejection accepts and the reader after it.  A pass takes one
 * exponential deviate and one uniform whatever it decides, so the
 * deviates of kGdPasses passes are drawn in turn, the passes decided side
 * by side, and the reader left after the first that accepts (or after
 * the last, to go on); the quotient test, which takes no uniform, is
 * decided after the first of them have been set going, so that the two
 * overlap.  The passes are drawn ahead only within the block (a pass
 * takes at most 10 uniforms), so that going back is only setting the
 * position; near its end, one pass after another. */
static bool gd_quotient_reject_ahead(const struct gamma_setup *gs, struct rng_ahead *r,
                                     bool quotient, float t0, float u0, float *tp)
{
    float e[kGdPasses], u[kGdPasses], t[kGdPasses];
    int32_t status[kGdPasses];
    int after[kGdPasses];
    /* the hat of shapes up to 3.686 accepts 14 % (near 3.686) to 40 % (at
     * 1) of the passes, the others about 72 %: where most passes accept
     * (shapes below 1.5 or above 3.686) one pass goes after another */
    const bool side = (double)gs->shape2 >= 1.5 && (double)gs->shape2 <= 3.686;
    if (!side || r->len - r->pos < 10 * kGdPasses + 8) {
        if (quotient && gd_quotient(gs, t0, u0)) return true;
        quotient = false;
    }
    for (;;) {
        if (r->len - r->pos < 10 * kGdPasses + 8) {
            const float ee = expo_body(r);
            const float uu = UNIF(r);
            if (gd_pass(gs, ee, uu, tp)) return false;
            continue;
        }
        const int start = r->pos;
        int p = start;
        if (!side) {
            int taken;
            const float ee = expo_at(r->u + p, &taken);
            const float uu = r->u[p + taken];
            r->pos = p + taken + 1;
            if (gd_pass(gs, ee, uu, tp)) return false;
            continue;
        }
        for (int k = 0; k < kGdPasses; k++) {
            int taken;
            e[k] = expo_at(r->u + p, &taken);
            u[k] = r->u[p + taken];
            p += taken + 1;
            after[k] = p;
        }
        gd_passes_decide(gs, e, u, status, t);
        if (quotient && gd_quotient(gs, t0, u0)) return true;
        quotient = false;
        for (int k = 0; k < kGdPasses; k++) {
            const bool yes = status[k] == 2 ? gd_pass(gs, e[k], u[k], &t[k]) : status[k] == 1;
            if (yes) {
                r->pos = after[k];
                *tp = t[k];
                return false;
            }
        }
        r->pos = p;
    }
}
#endif

template <typename Stream>
static inline __attribute__((always_inline)) float gamma_body(float a, struct gamma_setup *gs,
                                                              Stream *st)
{
    float t, x, g, u, v, qq, e;

    if (a != gs->shape1) {
        if (a < 1.0f)
            return gamma_gs(a, st);
        gs->shape1 = a;
        gs->s2 = (float)((double)a - 0.5);
        gs->s = (float)sqrt((double)gs->s2);
        gs->d = (float)((double)sqrt32 - 12.0 * (double)gs->s);
    }

    /* normal deviate t; x = s + t/2 is the candidate's square root */
    t = normal_body(st, false);
    /* single operations on floats (t/2 is exact), taken in single
     * precision with the same results; see normal_body's delivery */
    x = gs->s + t * 0.5f;
    g = x * x;
    if (t >= 0.0f)
        return g;

    u = UNIF(st);
    if ((double)gs->d * (double)u <= (double)t * (double)t * (double)t)
        return g;

    if (a != gs->shape2)
        gamma_setup2(a, gs);

#ifndef GIBBS_PLAIN_PATHS
    if constexpr (std::is_same<Stream, struct rng_ahead>::value) {
        if (gd_quotient_reject_ahead(gs, st, x > 0.0f, t, u, &t))
            return g;
        x = gs->s + t * 0.5f;
        return x * x;
    }
#endif

    /* quotient acceptance */
    if (x > 0.0f) {
        v = (float)((double)t / ((double)gs->s + (double)gs->s));
        qq = gdq(t, v, gs);
        if (log_at_most(1.0 - (double)u, (double)qq))
            return g;
    }

    /* double-exponential rejection */
    for (;;) {
        e = expo_body(st);
        u = UNIF(st);
        if (gd_pass(gs, e, u, &t)) break;
    }
    x = gs->s + t * 0.5f;
    return x * x;
}

float gamma_stream(float a, struct gamma_setup *gs, struct rng_stream *st)
{
    return gamma_body(a, gs, st);
}

/* below this many variates a run reads its stream directly: a block drawn
 * ahead takes RNG_AHEAD raw values and a jump at the end */
static const int kAheadRun = 512;

#ifndef GIBBS_PLAIN_PATHS
/* Runs drawn ahead of shapes below 1 decide several passes of GS
 * together, so that the chains of their logarithms and exponentials (on
 * the enclosures of enclose.h) overlap: a pass of GS takes one uniform
 * and one exponential deviate whatever it decides, so several passes are
 * drawn ahead and decided together, in order, each accepting pass ending
 * a variate; at the end of the run the reader goes back to just after
 * the last variate the run keeps.  Every value and every raw value taken
 * is that of the variates drawn one after another.
 *
 * GD (shapes of at least 1) goes one variate after another, but decides
 * its first attempt for every position of a block at once (85 to 90 % of
 * variates end there), and, for the variates that go further, the
 * rejection's passes several at a time within the variate (see
 * gd_quotient_reject_ahead).  Variates beyond one still open are not
 * drawn ahead: it reaches the quotient test in 1 to 15 % of cases for the
 * shapes the chains draw, that test rejects most of the candidates it
 * sees (60 to 95 %), and the rejection's consumption of the stream
 * depends on its own exponentials, so variates drawn beyond it would
 * mostly be drawn in vain. */

/* The reader back at raw position pos (as rng_ahead_used counts), where
 * at0 is the reader's block start when pos was passed: within the block
 * by its index, or by a jump from at0 and a new block. */
static void ahead_back(struct rng_ahead *r, const struct rng_stream *at0, long long pos)
{
    if (pos >= r->at.used) {
        r->pos = (int)(pos - r->at.used);
        return;
    }
    struct rng_stream s = *at0;
    rng_stream_jump(&s, pos - at0->used);
    rng_ahead_open(r, &s);
}

/* passes of GS drawn ahead */
enum { kGsAhead = 8 };

/* GS variates 2 g of shape a < 1 while count < cap and the position <
 * limit, end[i] (if end) the position after variate i */
static int gs_run(float a, struct rng_ahead *r, int cap, long long limit, float *value,
                  int32_t *end)
{
    const float b0 = (float)(1.0 + 0.3678794 * (double)a);
    float p[kGsAhead], e[kGsAhead], g[kGsAhead];
    bool accept[kGsAhead];
    long long pos[kGsAhead]; /* the position after each pass */
    int count = 0;
    if (!(count < cap && rng_ahead_used(r) < limit)) return 0;
    /* the passes held, decided, start the next variate; at0 is the reader's
     * block start at or before the first of them */
    int held = 0;
    struct rng_stream at0 = r->at;
    for (;;) {
        if (held == 0) at0 = r->at;
        for (int i = held; i < kGsAhead; i++) {
            p[i] = (float)((double)b0 * (double)UNIF(r));
            e[i] = expo_body(r);
            pos[i] = rng_ahead_used(r);
        }
        /* each pass decided as gamma_gs decides it, on the enclosures
         * (the passes are independent, so their chains overlap) */
        for (int i = held; i < kGsAhead; i++) {
            if (p[i] < 1.0f) {
                g[i] = exp_log_ratio_float((double)p[i], (double)a);
                accept[i] = e[i] >= g[i];
            } else {
                g[i] = neg_log_float(((double)b0 - (double)p[i]) / (double)a);
                accept[i] = scaled_log_at_most(1.0 - (double)a, (double)g[i], (double)e[i]);
            }
        }

        /* each accepting pass ends a variate */
        int last = -1;
        for (int i = 0; i < kGsAhead; i++) {
            if (!accept[i]) continue;
            value[count] = 2.0f * g[i];
            if (end) end[count] = (int32_t)pos[i];
            count++;
            last = i;
            if (!(count < cap && pos[i] < limit)) {
                ahead_back(r, &at0, pos[i]);
                return count;
            }
        }
        /* the passes after the last variate are the next one's first;
         * with no variate ended, the one in progress goes on */
        held = 0;
        if (last >= 0)
            for (int i = last + 1; i < kGsAhead; i++, held++) {
                p[held] = p[i];
                e[held] = e[i];
                g[held] = g[i];
                accept[held] = accept[i];
                pos[held] = pos[i];
            }
    }
}

/* c ? a : b for c = 0 or 1, by the bits: selects written as such send the
 * compiler into copies of the loop below, one for each outcome, which it
 * then does not vectorise */
static inline __attribute__((always_inline)) float pick_float(int c, float a, float b)
{
    uint32_t ab, bb;
    memcpy(&ab, &a, sizeof ab);
    memcpy(&bb, &b, sizeof bb);
    const uint32_t mask = 0u - (uint32_t)c;
    const uint32_t r = (ab & mask) | (bb & ~mask);
    float x;
    memcpy(&x, &r, sizeof x);
    return x;
}

/* GD's first attempt at every position of a block drawn ahead.  Most
 * variates of GD end within three uniforms: the normal deviate t taken at
 * its first uniform (FL's centre, accepted at once) or at its second
 * (FL's centre, accepted in loop B's first test), then t >= 0, or else
 * one more uniform and the squeeze.  Which of these ends a variate
 * started at position p depends on u[p], u[p + 1] and u[p + 2] alone, so
 * it is decided here for every p of the block at once, in a loop without
 * branches, by gamma_body's and normal_body's own operations: code[p] =
 * 1, 2 or 3 (the uniforms the variate takes) with val[p] its chi-square,
 * or 0 where the variate goes further.  A run then walks the block from
 * variate to variate, and takes gamma_body for the others.  The set-up gs
 * is made for the shape; u holds m + 2 uniforms. */
static inline __attribute__((always_inline)) void gd_first_attempts_body(
    const struct gamma_setup *gs, const float *__restrict u, int m, int32_t *__restrict code,
    float *__restrict val)
{
    const float gs_s = gs->s;
    const double gs_d = (double)gs->d;
    for (int p = 0; p < m; p++) {
        /* normal_body: the sign, the interval i and ustar */
        const float u0 = u[p];
        const int neg = u0 > 0.5f;
        const float s = (float)neg;
        const float u32 = (u0 - s + u0) * 32.0f;
        int i = (int)u32;
        i = i < 31 ? i : 31;
        const int c = i > 1 ? i : 1; /* the tail (i = 0) goes further */
        const float ustar = u32 - (float)c;
        const float T = ft[c - 1];
        const float base = fa[c - 1];
        /* loop A accepts at once, or loop B at its first test */
        const int quick = (i != 0) & (ustar > T);
        const float wq = (float)(((double)ustar - (double)T) * (double)fh[c - 1]);
        const float u1 = u[p + 1], u2 = u[p + 2];
        const float wb = (float)((double)u1 * ((double)fa[c] - (double)base));
        const float tt = (float)(((double)wb * 0.5 + (double)base) * (double)wb);
        const int second = (i != 0) & (quick ^ 1) & (ustar > tt);
        const float w = pick_float(quick, wq, wb);
        const float y = base + w;
        const float t = pick_float(neg, -y, y);
        /* gamma_body, the squeeze on the uniform after the deviate's */
        const float x = gs_s + t * 0.5f;
        val[p] = 2.0f * (x * x);
        const int one = t >= 0.0f;
        const float us = pick_float(quick, u1, u2);
        const int squeeze = gs_d * (double)us <= (double)t * (double)t * (double)t;
        code[p] = (quick + 2 * second) * one + (quick * 2 + second * 3) * ((1 - one) & squeeze);
    }
}

/* compiled for the plain instruction set and for AVX2 (taken where the
 * processor has it) */
static void gd_first_attempts_plain(const struct gamma_setup *gs, const float *u, int len,
                                    int32_t *code, float *val)
{
    gd_first_attempts_body(gs, u, len, code, val);
}

static int gd_forced_plain = 0;

#if defined(__x86_64__) || defined(__i386__)
/* FL's tables, each in 32 entries (T and H padded), for the lookups of
 * eight positions at a time by permutes */
static struct {
    alignas(32) float t[32], h[32], a[32];
} fl32;

namespace {
struct fl32_maker {
    fl32_maker()
    {
        for (int k = 0; k < 32; k++) {
            fl32.t[k] = k < 31 ? ft[k] : 0.0f;
            fl32.h[k] = k < 31 ? fh[k] : 0.0f;
            fl32.a[k] = fa[k];
        }
    }
} fl32_made;
}  // namespace

/* tab[j] for each lane of j in 0..31 */
__attribute__((target("avx2"))) static inline __m256 fl_lookup(const float *tab, __m256i j)
{
    const __m256 lo = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_load_ps(tab), j),
                                       _mm256_permutevar8x32_ps(_mm256_load_ps(tab + 8), j),
                                       _mm256_castsi256_ps(_mm256_slli_epi32(j, 28)));
    const __m256 hi = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_load_ps(tab + 16), j),
                                       _mm256_permutevar8x32_ps(_mm256_load_ps(tab + 24), j),
                                       _mm256_castsi256_ps(_mm256_slli_epi32(j, 28)));
    return _mm256_blendv_ps(lo, hi, _mm256_castsi256_ps(_mm256_slli_epi32(j, 27)));
}

/* gd_first_attempts_body, eight positions at a time (the rest by the body
 * itself): the same operations on the same values, FL's tables looked up
 * by permutes */
__attribute__((target("avx2"))) static void gd_first_attempts_avx2(
    const struct gamma_setup *gs, const float *u, int len, int32_t *code, float *val)
{
    const __m256 gs_s = _mm256_set1_ps(gs->s);
    const __m256d gs_d = _mm256_set1_pd((double)gs->d);
    const __m256 one_f = _mm256_set1_ps(1.0f);
    const __m256i one_i = _mm256_set1_epi32(1);
    int p = 0;
    for (; p + 8 <= len; p += 8) {
        const __m256 u0 = _mm256_loadu_ps(u + p);
        const __m256 u1 = _mm256_loadu_ps(u + p + 1);
        const __m256 u2 = _mm256_loadu_ps(u + p + 2);
        const __m256 neg = _mm256_cmp_ps(u0, _mm256_set1_ps(0.5f), _CMP_GT_OQ);
        const __m256 s = _mm256_and_ps(neg, one_f);
        const __m256 u32 = _mm256_mul_ps(_mm256_add_ps(_mm256_sub_ps(u0, s), u0), _mm256_set1_ps(32.0f));
        const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(u32), _mm256_set1_epi32(31));
        const __m256i c = _mm256_max_epi32(i, one_i);
        const __m256 ustar = _mm256_sub_ps(u32, _mm256_cvtepi32_ps(c));
        const __m256i c1 = _mm256_sub_epi32(c, one_i);
        const __m256 T = fl_lookup(fl32.t, c1);
        const __m256 H = fl_lookup(fl32.h, c1);
        const __m256 base = fl_lookup(fl32.a, c1);
        const __m256 a1 = fl_lookup(fl32.a, c);
        const __m256 nz = _mm256_castsi256_ps(_mm256_cmpgt_epi32(i, _mm256_setzero_si256()));
        const __m256 quick = _mm256_and_ps(nz, _mm256_cmp_ps(ustar, T, _CMP_GT_OQ));
        __m256 wq, wb, tt;
        {
            const __m256 d = ustar; /* (ustar - T) H */
            __m256d d_d, T_d, H_d;
            d_d = _mm256_cvtps_pd(_mm256_castps256_ps128(d));
            T_d = _mm256_cvtps_pd(_mm256_castps256_ps128(T));
            H_d = _mm256_cvtps_pd(_mm256_castps256_ps128(H));
            const __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(d_d, T_d), H_d));
            d_d = _mm256_cvtps_pd(_mm256_extractf128_ps(d, 1));
            T_d = _mm256_cvtps_pd(_mm256_extractf128_ps(T, 1));
            H_d = _mm256_cvtps_pd(_mm256_extractf128_ps(H, 1));
            wq = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(d_d, T_d), H_d)), lo);
        }
        {
            /* u1 (A(i + 1) - base), then ((w / 2) + base) w */
            __m256d u1_d, a1_d, b_d;
            u1_d = _mm256_cvtps_pd(_mm256_castps256_ps128(u1));
            a1_d = _mm256_cvtps_pd(_mm256_castps256_ps128(a1));
            b_d = _mm256_cvtps_pd(_mm256_castps256_ps128(base));
            const __m128 wlo = _mm256_cvtpd_ps(_mm256_mul_pd(u1_d, _mm256_sub_pd(a1_d, b_d)));
            const __m256d wlo_d = _mm256_cvtps_pd(wlo);
            const __m128 tlo = _mm256_cvtpd_ps(
                _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(wlo_d, _mm256_set1_pd(0.5)), b_d), wlo_d));
            u1_d = _mm256_cvtps_pd(_mm256_extractf128_ps(u1, 1));
            a1_d = _mm256_cvtps_pd(_mm256_extractf128_ps(a1, 1));
            b_d = _mm256_cvtps_pd(_mm256_extractf128_ps(base, 1));
            const __m128 whi = _mm256_cvtpd_ps(_mm256_mul_pd(u1_d, _mm256_sub_pd(a1_d, b_d)));
            const __m256d whi_d = _mm256_cvtps_pd(whi);
            const __m128 thi = _mm256_cvtpd_ps(
                _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(whi_d, _mm256_set1_pd(0.5)), b_d), whi_d));
            wb = _mm256_set_m128(whi, wlo);
            tt = _mm256_set_m128(thi, tlo);
        }
        const __m256 second = _mm256_andnot_ps(quick, _mm256_and_ps(nz, _mm256_cmp_ps(ustar, tt, _CMP_GT_OQ)));
        const __m256 w = _mm256_blendv_ps(wb, wq, quick);
        const __m256 y = _mm256_add_ps(base, w);
        const __m256 t = _mm256_xor_ps(y, _mm256_and_ps(neg, _mm256_set1_ps(-0.0f)));
        const __m256 x = _mm256_add_ps(gs_s, _mm256_mul_ps(t, _mm256_set1_ps(0.5f)));
        _mm256_storeu_ps(val + p, _mm256_mul_ps(_mm256_set1_ps(2.0f), _mm256_mul_ps(x, x)));
        const __m256 one = _mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_GE_OQ);
        const __m256 us = _mm256_blendv_ps(u2, u1, quick);
        __m256 squeeze;
        {
            __m256d us_d = _mm256_cvtps_pd(_mm256_castps256_ps128(us));
            __m256d t_d = _mm256_cvtps_pd(_mm256_castps256_ps128(t));
            const __m256d lo = _mm256_cmp_pd(_mm256_mul_pd(gs_d, us_d),
                                             _mm256_mul_pd(_mm256_mul_pd(t_d, t_d), t_d), _CMP_LE_OQ);
            us_d = _mm256_cvtps_pd(_mm256_extractf128_ps(us, 1));
            t_d = _mm256_cvtps_pd(_mm256_extractf128_ps(t, 1));
            const __m256d hi = _mm256_cmp_pd(_mm256_mul_pd(gs_d, us_d),
                                             _mm256_mul_pd(_mm256_mul_pd(t_d, t_d), t_d), _CMP_LE_OQ);
            /* the 64-bit masks narrowed to 32 bits, in lane order */
            const __m256i idx = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
            const __m128i lo32 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(lo), idx));
            const __m128i hi32 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(hi), idx));
            squeeze = _mm256_castsi256_ps(_mm256_set_m128i(hi32, lo32));
        }
        const __m256 sq = _mm256_andnot_ps(one, squeeze);
        /* 1 or 2 for a quick deviate, 2 or 3 for one of loop B, 0 else */
        const __m256i qi = _mm256_castps_si256(quick), si = _mm256_castps_si256(second);
        const __m256i oi = _mm256_castps_si256(one), qs = _mm256_castps_si256(sq);
        __m256i cd = _mm256_and_si256(_mm256_and_si256(qi, oi), one_i);
        cd = _mm256_add_epi32(cd, _mm256_and_si256(_mm256_and_si256(qi, qs), _mm256_set1_epi32(2)));
        cd = _mm256_add_epi32(cd, _mm256_and_si256(_mm256_and_si256(si, oi), _mm256_set1_epi32(2)));
        cd = _mm256_add_epi32(cd, _mm256_and_si256(_mm256_and_si256(si, qs), _mm256_set1_epi32(3)));
        _mm256_storeu_si256((__m256i *)(code + p), cd);
    }
    gd_first_attempts_body(gs, u + p, len - p, code + p, val + p);
}

static int gd_have_avx2(void)
{
    static const int yes = __builtin_cpu_supports("avx2") ? 1 : 0;
    return !gd_forced_plain && yes;
}
#else
static int gd_have_avx2(void) { return 0; }
#endif

/* code[p] and val[p] for the positions p < m of u, which holds m + 2
 * uniforms */
static void gd_first_attempts_of(const struct gamma_setup *gs, const float *u, int m,
                                 int32_t *code, float *val)
{
#if defined(__x86_64__) || defined(__i386__)
    if (gd_have_avx2()) {
        gd_first_attempts_avx2(gs, u, m, code, val);
        return;
    }
#endif
    gd_first_attempts_plain(gs, u, m, code, val);
}

static void gd_first_attempts(const struct gamma_setup *gs, const float *u, int len,
                              int32_t *code, float *val)
{
    if (len < 2) {
        for (int p = 0; p < len; p++) code[p] = 0;
        return;
    }
    gd_first_attempts_of(gs, u, len - 2, code, val);
    /* the last two positions' later uniforms lie in the next block: only
     * the variates ending within this one are decided there */
    const float last[4] = {u[len - 2], u[len - 1], 1.0f, 1.0f};
    gd_first_attempts_of(gs, last, 2, code + len - 2, val + len - 2);
    for (int p = len - 2; p < len; p++)
        if (p + code[p] > len) code[p] = 0;
}

/* GD variates 2 g of shape a >= 1 whose set-up gs holds (gs->shape1 ==
 * a), read through blocks drawn ahead, while count < cap and the position
 * < limit; end[i] (if end) the position after variate i.  The run walks
 * each block from variate to variate along the first attempts, and takes
 * gamma_body for the others. */
static int gd_run(float a, struct gamma_setup *gs, struct rng_ahead *r, int cap, long long limit,
                  float *value, int32_t *end)
{
    int32_t code[RNG_AHEAD];
    float val[RNG_AHEAD];
    long long coded = -1; /* the block whose first attempts code holds */
    int j = 0;
    while (j < cap && rng_ahead_used(r) < limit) {
        if (r->pos == r->len) rng_ahead_refill(r);
        if (r->at.used != coded) {
            gd_first_attempts(gs, r->u, r->len, code, val);
            coded = r->at.used;
        }
        const long long at = r->at.used;
        /* variates start at positions p < stop of this block */
        const int stop = limit - at < r->len ? (int)(limit - at) : r->len;
        int p = r->pos;
        if (end)
            while (j < cap && p < stop && code[p] != 0) {
                value[j] = val[p];
                p += code[p];
                end[j++] = (int32_t)(at + p);
            }
        else
            while (j < cap && p < stop && code[p] != 0) {
                value[j++] = val[p];
                p += code[p];
            }
        r->pos = p;
        if (j < cap && p < stop) {
            value[j] = 2.0f * gamma_body(a, gs, r);
            if (end) end[j] = (int32_t)rng_ahead_used(r);
            j++;
        }
    }
    return j;
}

/* whether a run of shape a takes GS (gamma_body's own test) */
static inline bool gs_ahead(float a, const struct gamma_setup *gs)
{
    return a < 1.0f && a != gs->shape1;
}
#endif

void gd_lanes_force_plain(int on)
{
#ifndef GIBBS_PLAIN_PATHS
    gd_forced_plain = on != 0;
#else
    (void)on;
#endif
}

void chisq_stream_run(float a, struct gamma_setup *gs, struct rng_stream *st, int n, float *out)
{
    /* the set-ups and the stream in locals, so that the stores to out
     * (which might alias them, for all the compiler knows) do not send
     * them back to memory between the variates */
#ifndef GIBBS_PLAIN_PATHS
    if (n >= kAheadRun && gs_ahead(a, gs)) {
        struct rng_ahead r;
        rng_ahead_open(&r, st);
        gs_run(a, &r, n, 1LL << 62, out, NULL);
        rng_ahead_close(&r, st);
        return;
    }
#endif
    struct gamma_setup g = *gs;
    if (n >= kAheadRun) {
        struct rng_ahead r;
        rng_ahead_open(&r, st);
#ifndef GIBBS_PLAIN_PATHS
        /* the first variate makes the set-up where it is not made yet */
        int j = 0;
        if (a != g.shape1) out[j++] = 2.0f * gamma_body(a, &g, &r);
        if (a >= 1.0f && a == g.shape1)
            gd_run(a, &g, &r, n - j, 1LL << 62, out + j, NULL);
        else
            for (; j < n; j++) out[j] = 2.0f * gamma_body(a, &g, &r);
#else
        for (int j = 0; j < n; j++) out[j] = 2.0f * gamma_body(a, &g, &r);
#endif
        rng_ahead_close(&r, st);
        *gs = g;
        return;
    }
    struct rng_stream s = *st;
    for (int j = 0; j < n; j++) out[j] = 2.0f * gamma_body(a, &g, &s);
    *gs = g;
    *st = s;
}

int chisq_stream_span(float a, struct gamma_setup *gs, struct rng_stream *st, int cap,
                      long long limit, float *value, int32_t *end)
{
    /* locals, as in chisq_stream_run; spans are long, so read ahead */
    struct rng_ahead r;
    rng_ahead_open(&r, st);
#ifndef GIBBS_PLAIN_PATHS
    if (gs_ahead(a, gs)) {
        const int count = gs_run(a, &r, cap, limit, value, end);
        rng_ahead_close(&r, st);
        return count;
    }
#endif
    struct gamma_setup g = *gs;
    int count = 0;
#ifndef GIBBS_PLAIN_PATHS
    /* the first variate makes the set-up where it is not made yet */
    if (count < cap && rng_ahead_used(&r) < limit && a != g.shape1) {
        value[count] = 2.0f * gamma_body(a, &g, &r);
        end[count] = (int32_t)rng_ahead_used(&r);
        count++;
    }
    if (a >= 1.0f && a == g.shape1)
        count += gd_run(a, &g, &r, cap - count, limit, value + count, end + count);
#endif
    while (count < cap && rng_ahead_used(&r) < limit) {
        value[count] = 2.0f * gamma_body(a, &g, &r);
        end[count] = (int32_t)rng_ahead_used(&r);
        count++;
    }
    *gs = g;
    rng_ahead_close(&r, st);
    return count;
}

/* Both set-ups for a >= 1, exactly as stdgamma makes them. */
void gamma_prepare(float a, struct gamma_setup *gs)
{
    if (a < 1.0f) return;
    gs->shape1 = a;
    gs->s2 = (float)((double)a - 0.5);
    gs->s = (float)sqrt((double)gs->s2);
    gs->d = (float)((double)sqrt32 - 12.0 * (double)gs->s);
    gamma_setup2(a, gs);
}

float stdgamma(float a)
{
#ifdef GIBBS_PLAIN_PATHS
    return gamma_body(a, &gamma_remembered, (struct rng_stream *)NULL);
#else
    struct rng_stream st;
    rng_stream_open(&st);
    float x = gamma_body(a, &gamma_remembered, &st);
    rng_stream_close(&st);
    return x;
#endif
}
