/* Exponential functions: xexp, exp_dd, xexpm1 and the vector form xexp_vec.
 *
 * xexp and exp_dd are correctly rounded (round to nearest), xexpm1 too;
 * each is one fixed sequence of IEEE-754 basic operations (no fused
 * multiply-add), so the result depends on the argument alone.
 *
 * Method: table-driven argument reduction (Tang, ACM TOMS 15, 1989) with
 * the rounding test and the more precise second step of Ziv (ACM TOMS 17,
 * 1991).  The constants and tables are in exp_table.h, from
 * scripts/gen_exp_tables.py.
 *
 * Fast path, in double-double, reduced by ln(2)/256: x = (k/256) ln 2 + r,
 * k = round(256 x / ln 2) = 256 e + j, |r| <= rho = (1 + 2^-30) ln(2)/512
 * < 2^-9.52, exp(x) = 2^e 2^(j/256) exp(r).  ln(2)/256 = N1 + N23 with N1
 * of 34 bits, so that k N1 is exact for |k| < 2^19 (|x| < 746) and
 * a = x - k N1 is exact (a multiple of min(ulp(x), 2^-42) below 2^-9.5).
 * a is rounded to the grid of 2^-26 into rh (|rh| < 2^-9.5: 18 bits), and
 * rl = (a - rh) - k N23 [+ xl for exp_dd], a - rh exact; rd = a - k N23
 * [+ xl] starts the series at once.  The table gives 2^(j/256) = th + tl
 * with th of 26 bits (|tl| <= 2^-26, rounded at 2^-80) and near = th + tl
 * rounded (|near - T| <= 2^-53 + 2^-80).  th rh is exact (26 + 18 bits)
 * and so is s = th + th rh: both are multiples of 2^-51 and |s| < 4.
 * With q(r) = r^2/2 + r^3/6 + c4 r^4 + r^5/120 evaluated in double at rd
 * (c4 = 1/24 + alpha rho^2/720 takes up the term r^6/720, see the script),
 *     exp(x) / 2^e ~ s + low,  low = near q + (th rl + (tl + tl rd)),
 * from T e^r = th (1 + rh + rl) + tl (1 + r) + T q(r).  Absolute error of
 * s + low (the value lies in [0.99, 2.02]), in units of 2^-70:
 *   truncation of q, with the coefficients' rounding (the script)  1.07
 *   q at rd instead of r (|q'| <= 2^-9.52, |rd - r| <= 2^-62)       0.35
 *   rounding in q (4 2^-53 relative, q < 2^-20.06)                 0.48
 *     the three above times near < 2                               3.80
 *   near - T times q, and the rounding of near q (< 2^-19.06)      0.26
 *   the last addition (|low| < 2^-19)                              0.13
 *   the bracket (below 2^-23.9: three roundings below 2^-77), the
 *   reduction (k N23, its rounding, rl's rounding, the rest of
 *   ln(2)/256, below 2^-76 after th), tl's own rounding            0.04
 * in all below 4.3 2^-70 < 2^-67.8.  The rounding test forms
 * s + (low + E) and s + (low - E) with E = 2^-67, which covers the bound
 * plus the rounding of low +- E (2^-73); equal results are the correctly
 * rounded value, since rounding is monotone.  The test leaves about 6
 * arguments in 10^5 to the accurate path.
 *
 * The fast path (exp_fast and exp_fast_try) is inline in every caller
 * (exp_inline.h, included by distributions.h); only what it leaves comes
 * here, to exp_slow.  So is xexpm1's main branch (expm1_fast, the same
 * steps as xexpm1_plain's below, where its rounding test passes).  Its range is tested on k, whose bits it has already:
 * |k| <= 1022 * 256 - 1 keeps y1 2^e normal (2^e from 2^-1022 to 2^1021,
 * and s + low > 1 where e = -1022), so 2^e is an addition to y1's
 * exponent field.  Within the range k N1 is exact and the bound above
 * holds, also below 2^-54 in magnitude (k = 0, s = 1, low = x + q(x), q
 * underflowing harmlessly); NaNs, infinities and the arguments beyond the
 * range fail the test on k and go to exp_slow with the rounding test's
 * failures.
 *
 * Accurate path, in triple-double (dd.h), reduced by ln(2)/128:
 * x = (k/128) ln 2 + r, k = round(128 x / ln 2) = 128 e + j, |r| <= rho =
 * (1 + 2^-30) ln(2)/256 < 2^-8.52.  ln(2)/128 is cut into three 35-bit
 * parts L1, L2, L3 and a rest L4, so that k L1, k L2 and k L3 are exact
 * for |k| < 2^18 and a = x - k L1 is exact as above.  r = a - k L2 - k L3
 * - k L4 [+ xl] as a triple-double: k L2 and k L3 are exact, k L4 rounds by at
 * most 2^-148 and L beyond L4 costs k 2^-166 < 2^-148.  exp(r) - 1 =
 * r (1 + r/2! + ... + r^12/13!) by Horner's rule with td_mul and td_add
 * on triple-double coefficients (rounded at 2^-159 relative); the series
 * is cut at 2^-155.  Each Horner step adds c_n to p r with |p r| below
 * rho c_(n+1) < c_n/380, so there is no cancellation and each step adds
 * at most 2^-150 relative (dd.h): over 13 steps below 2^-146.  Then
 * 1 + that, times 2^(j/128) as a triple-double (2^-159), one more td_mul
 * (2^-150): the relative error of exp is below 2^-145, a bound of
 * 2^-140 with room.  For expm1 the same value less 2^-e, or for k = 0 the
 * series itself: the subtraction raises the relative error by
 * exp(x)/|exp(x) - 1| <= 1/(1 - e^(-rho)) < 2^8.6, to below 2^-136.
 * The published searches for the hardest-to-round arguments of the
 * double-precision exponential (Lefevre and Muller) find no result nearer
 * a midpoint between doubles than about 2^-111 relative (the hardest,
 * x = 0x1.9e9cbbfd6080bp-31 of tests/data/exp_table.inc, lies 2^-110.6
 * from one, as scripts/gen_exp_reference.py prints), so the correct
 * rounding of the triple-double value (round3: its tail rounded to odd,
 * then one addition; Boldo and Melquiond, IEEE TC 57, 2008) is the
 * correctly rounded exponential.  Subnormal results are rounded once, at their own
 * quantum 2^-1074 (round_sub), never first to 53 bits; there and for
 * expm1 the margin of 2^-136 rests on counting (about 2^62 arguments, so
 * none expected nearer a midpoint than about 2^-116), which the
 * campaigns confirm.
 *
 * Measured: every value of tests/data/exp_table.inc and expm1_table.inc
 * bit for bit, and 10^8 arguments of xexp and 10^7 of xexpm1 against
 * mpmath (scripts/check_exp.py): no result differs. */
#include <math.h> /* INFINITY only */
#include <stdint.h>
#include <string.h>

#include "distributions.h"
#include "dd.h"
#include "elementary.h"
#include "exp_table.h"


/* 2^e for -1022 <= e <= 1023 */
static inline double pow2i(int e) { return from_bits((uint64_t)(e + 1023) << 52); }

/* round to odd: th + te rounded to 53 bits, toward zero and then to the
 * odd neighbour if inexact (|te| <= ulp(th)/2) */
static inline double odd_tail(double th, double te)
{
    uint64_t b = bits_of(th);
    if (te != 0.0 && (b & 1) == 0) {
        if ((te > 0.0) == (th > 0.0))
            b = b + 1;
        else
            b = b - 1;
    }
    return from_bits(b);
}

/* h + m + l correctly rounded to double (the sum not near the overflow or
 * underflow thresholds): the tail rounded to odd at 53 bits keeps the
 * side of every midpoint of the leading part's grid, whose spacing is at
 * least eight times the tail's ulp */
static inline double round3(double h, double m, double l)
{
    double H, T, th, te;
    two_sum(h, m, &H, &T);
    two_sum(T, l, &th, &te);
    return H + odd_tail(th, te);
}

/* (h + m + l) 2^e correctly rounded where the result is below 2^-1022:
 * scaled by 2^(e + 1074) the value Y lies in [0, 2^52), and G + Y with
 * G = 2^52 rounds at quantum 1, that is at 2^-1074 before scaling.  The
 * tail of G + Y is rounded to odd at a quantum below 1/8 first. */
static double round_sub(double h, double m, double l, int e)
{
    const double G = 0x1p52;
    double sc = from_bits((uint64_t)(e + 1074 + 1023) << 52);
    double hs = h * sc, ms = m * sc, ls = l * sc;
    double P, Q, U, W, A, B, C, D;
    two_sum(G, hs, &P, &Q);
    two_sum(Q, ms, &U, &W);
    two_sum(W, ls, &A, &B);
    two_sum(U, A, &C, &D);
    double t = D + B;
    double tau;
    if (C == 0.0) {
        tau = t;
    } else {
        tau = C;
        if (t != 0.0 && (bits_of(C) & 1) == 0) {
            double q = from_bits(bits_of(C) & 0x7ff0000000000000ULL) * 0x1p-52;
            tau = t > 0.0 ? C + q : C - q;
        }
    }
    double n = (P + tau) - G;
    return n * 0x1p-1074;
}

/* (h + m + l) 2^e correctly rounded, h + m + l positive in [0.5, 4) with
 * |m| <= ulp(h), |l| <= ulp(h); -1100 < e <= 1024 */
static double round_scaled(double h, double m, double l, int e)
{
    if (e > -1022 || (e == -1022 && h >= 1.0)) {
        double z = round3(h, m, l);
        if (e <= 1023) return z * pow2i(e);
        return (z * pow2i(1023)) * 2.0; /* exact, or the overflow to infinity */
    }
    return round_sub(h, m, l, e);
}

/* the reduction of the accurate path: r = x + xl - (k/128) ln 2 as a
 * triple-double; returns k */
static int64_t reduce_td(double x, double xl, double r[3])
{
    double t = x * kInvL + kExpShift;
    double kd = t - kExpShift;
    int64_t ki = (int64_t)(bits_of(t) - bits_of(kExpShift));
    double a = x - kd * kL1;
    two_sum(a, -(kd * kL2), &r[0], &r[1]);
    r[2] = 0.0;
    td_add_d(r, -(kd * kL3), r);
    td_add_d(r, -(kd * kL4), r);
    td_add_d(r, xl, r);
    return ki;
}

/* w = exp(r) - 1 = r (1 + r/2 + r^2/6 + ... + r^12/13!) */
static void expm1_series_td(const double r[3], double w[3])
{
    double p[3] = {kC3[13][0], kC3[13][1], kC3[13][2]};
    for (int n = 12; n >= 1; n--) {
        td_mul(p, r, p);
        td_add(p, kC3[n], p);
    }
    td_mul(p, r, w);
}

/* exp(x + xl) correctly rounded, for |x| < 746 */
__attribute__((noinline)) static double exp_accurate_dd(double x, double xl)
{
    double r[3], w[3], y[3];
    int64_t ki = reduce_td(x, xl, r);
    int j = (int)(ki & 127);
    int e = (int)((ki - j) / 128);
    expm1_series_td(r, w);
    td_add_d(w, 1.0, w);
    const double T[3] = {kTabHi[j], kTabMid[j], kTabLo[j]};
    td_mul(T, w, y);
    return round_scaled(y[0], y[1], y[2], e);
}

/* the fast path where its result may be subnormal or overflow, e the
 * exponent of 2^e with the value s + low in [0.99, 2.02].  A normal result
 * takes the rounding test as in exp_fast_try, scaled by 2^e in two steps above
 * 2^1023 (exact, or the overflow to infinity).  Below 2^-1022 the value
 * scaled by 2^(e + 1074) lies below 2^52 (or just at it), and G + that
 * with G = 2^52 rounds at quantum 1, that is at 2^-1074 before scaling:
 * P + Q = G + s 2^(e + 1074) exactly, and the test forms P + (Q + (L +- Es))
 * with L = low 2^(e + 1074).  Es is the fast path's bound scaled, plus
 * 2^-52 for the roundings of L and of the sums (at most 2^-54 from
 * |Q| <= 1/2, and below 2^-70.4 scaled from |L| < 2^-19 scaled, within
 * the bound's own margin); equal results are the correctly rounded value. */
static double exp_edge(double x, double xl, int has_xl)
{
    double s, low;
    int64_t ki;
    exp_fast(x, xl, has_xl, &s, &low, &ki);
    int e = (int)((ki - (ki & 255)) / 256);
    if (e >= -1022) {
        double y1 = s + (low + kExpFastErr);
        double y2 = s + (low - kExpFastErr);
        if (y1 == y2 && (e > -1022 || y1 >= 1.0)) {
            if (e <= 1023) return y1 * pow2i(e);
            return (y1 * pow2i(1023)) * 2.0;
        }
        /* at e = -1022 only a value below 1 is rounded as a subnormal
         * below: above it G + s 2^52 would round at quantum 2 */
        if (e > -1022 || y1 >= 1.0) return exp_accurate_dd(x, xl);
    }
    const double G = 0x1p52;
    double sc = from_bits((uint64_t)(e + 1074 + 1023) << 52);
    double S = s * sc, L = low * sc, Es = kExpFastErr * sc + 0x1p-52;
    double P = G + S;
    double Q = S - (P - G);
    double z1 = P + (Q + (L + Es));
    double z2 = P + (Q + (L - Es));
    /* z1 in [2^52, 2^53] on the grid of 1: its bits less those of G are
     * those of (z1 - G) 2^-1074, formed without a subnormal operation */
    if (z1 == z2) return from_bits(bits_of(z1) - bits_of(G));
    return exp_accurate_dd(x, xl);
}

static const double kOverflow = 0x1.62e42fefa39efp+9; /* the largest x with a finite exp(x) */

/* x outside (2^-54, 708) in magnitude */
__attribute__((noinline, cold)) static double exp_special(double x)
{
    double ax = x < 0.0 ? -x : x;
    if (!(ax == ax)) return x + x; /* NaN, quiet */
    if (ax <= 0x1p-54) return 1.0 + x;
    if (x > kOverflow) return INFINITY;
    if (x < -746.0) return 0.0;
    return exp_edge(x, 0.0, 0);
}

static const uint64_t kFastLo = 0x3c90000000000001ULL; /* just above 2^-54 */
static const uint64_t kFastHi = 0x4086200000000000ULL; /* 708 */

static inline int in_fast_range(double x)
{
    uint64_t ax = bits_of(x) & 0x7fffffffffffffffULL;
    return ax - kFastLo < kFastHi - kFastLo;
}

double exp_slow(double x)
{
    if (!in_fast_range(x)) return exp_special(x);
    return exp_accurate_dd(x, 0.0);
}

int exp_fast_path(double x, double *y) { return exp_fast_try(x, y); }

/* the accurate path alone, also where the edge's test would decide (the
 * subnormal results and those near the overflow threshold) */
double exp_accurate(double x)
{
    double ax = x < 0.0 ? -x : x;
    if (in_fast_range(x) || (ax >= 708.0 && x >= -746.0 && x <= kOverflow))
        return exp_accurate_dd(x, 0.0);
    return exp_special(x);
}

double exp_dd(double xh, double xl)
{
    double ax = xh < 0.0 ? -xh : xh;
    if (!(ax < 708.0)) {
        if (!(ax == ax)) return xh + xh;
        if (xh > 710.0) return INFINITY;
        if (xh < -746.0) return 0.0;
        return exp_edge(xh, xl, 1);
    }
    double s, low;
    int64_t ki;
    exp_fast(xh, xl, 1, &s, &low, &ki);
    double y1 = s + (low + kExpFastErr);
    double y2 = s + (low - kExpFastErr);
    if (y1 == y2) return y1 * from_bits(((uint64_t)(ki + 261888) >> 8) << 52);
    return exp_accurate_dd(xh, xl);
}

/* expm1 ------------------------------------------------------------- */

/* expm1(x) correctly rounded from the triple-double series: for k = 0 the
 * series itself, else 2^(j/128)(1 + w) - 2^-e, scaled by 2^e */
static double expm1_accurate(double x)
{
    double r[3], w[3], y[3];
    int64_t ki = reduce_td(x, 0.0, r);
    expm1_series_td(r, w);
    if (ki == 0) return round3(w[0], w[1], w[2]);
    int j = (int)(ki & 127);
    int e = (int)((ki - j) / 128);
    td_add_d(w, 1.0, w);
    const double T[3] = {kTabHi[j], kTabMid[j], kTabLo[j]};
    td_mul(T, w, y);
    /* y - 2^-e keeps the sign of x; beyond e = 1000 the 1 is far below
     * the triple-double's precision and every hard case's margin */
    if (e < 1000) td_add_d(y, -from_bits((uint64_t)(1023 - e) << 52), y);
    if (e <= 1023 && e >= -1022) {
        double z = round3(y[0], y[1], y[2]);
        return z * pow2i(e);
    }
    return (round3(y[0], y[1], y[2]) * pow2i(1023)) * 2.0;
}

/* 1/n!, n = 3..7, for the series of expm1 near 0 */
static const double kM1[5] = {kC[3], kC[4], kC[5], kC[6], 0x1.a01a01a01a01ap-13};

/* xexpm1 by the plain path for every x; exp_inline.h's expm1_fast takes
 * the same steps as the main branch below where its test passes */
double xexpm1_plain(double x)
{
    double ax = x < 0.0 ? -x : x;
    if (ax < 0x1.5p-9) {
        /* x + x^2/2 + x^3 (1/6 + ... + x^4/7!): the square exact, the rest
         * in double; relative error below 2^-69.5 */
        if (ax <= 0x1p-54) return x;
        double p, pe, s, f;
        two_prod(x, x, &p, &pe);
        double hp = 0.5 * p, hpe = 0.5 * pe;
        double R = kM1[0] + x * (kM1[1] + x * (kM1[2] + x * (kM1[3] + x * kM1[4])));
        double t3 = (p * x) * R;
        fast_two_sum(x, hp, &s, &f);
        double low = f + (hpe + t3);
        double err = (s < 0.0 ? -s : s) * 0x1p-68;
        double y1 = s + (low + err);
        double y2 = s + (low - err);
        if (y1 == y2) return y1;
        return expm1_accurate(x);
    }
    if (!(ax < 708.0)) {
        if (!(ax == ax)) return x + x;
        if (x > kOverflow) return INFINITY;
        if (x < -38.0) return -1.0; /* exp(x) < 2^-54: -1 + exp(x) rounds to -1 */
        return expm1_accurate(x);
    }
    if (x < -38.0) return -1.0;
    double s, low, zh, ze;
    int64_t ki;
    exp_fast(x, 0.0, 0, &s, &low, &ki);
    int e = (int)((ki - (ki & 255)) / 256);
    /* 2^e (s + low) - 1 = 2^e (s - 2^-e + low), the subtraction exact */
    two_sum(s, -from_bits((uint64_t)(1023 - e) << 52), &zh, &ze);
    double zl = ze + low;
    double y1 = zh + (zl + kExpm1FastErr);
    double y2 = zh + (zl - kExpm1FastErr);
    if (y1 == y2) return y1 * pow2i(e);
    return expm1_accurate(x);
}

/* the vector form ---------------------------------------------------- */

static void exp_vec_plain(int n, const double *x, double *y)
{
    for (int e = 0; e < n; e++) y[e] = xexp(x[e]);
}

#if defined(__x86_64__)
#include <immintrin.h>

/* exp_fast_try on four lanes at once, the same operations in the same
 * order (the build contracts no product into a fused multiply-add, and
 * AVX2 alone has none), inside |x| in (2^-54, 708); a lane outside that
 * range or failing the rounding test is computed by exp_slow */
__attribute__((target("avx2"))) static void exp_vec_avx2(int n, const double *x, double *y)
{
    const __m256d inv = _mm256_set1_pd(kExpInvN), shift = _mm256_set1_pd(kExpShift);
    const __m256d shift26 = _mm256_set1_pd(kExpShift26);
    const __m256d l1 = _mm256_set1_pd(kExpN1), l23 = _mm256_set1_pd(kExpN23);
    const __m256d c2 = _mm256_set1_pd(0.5), c3 = _mm256_set1_pd(kExpQ3);
    const __m256d c4 = _mm256_set1_pd(kExpQ4), c5 = _mm256_set1_pd(kExpQ5);
    const __m256d err = _mm256_set1_pd(kExpFastErr);
    const __m256i absmask = _mm256_set1_epi64x(0x7fffffffffffffffLL);
    const __m256i lo = _mm256_set1_epi64x((long long)kFastLo - 1);
    const __m256i hi = _mm256_set1_epi64x((long long)kFastHi);
    const __m256i shiftbits = _mm256_set1_epi64x((long long)bits_of(kExpShift));
    const __m256i m255 = _mm256_set1_epi64x(255), bias = _mm256_set1_epi64x(261888);
    const __m256i one = _mm256_set1_epi64x(0x3ff0000000000000LL);
    int e = 0;
    for (; e + 4 <= n; e += 4) {
        __m256d vx = _mm256_loadu_pd(x + e);
        __m256i ax = _mm256_and_si256(_mm256_castpd_si256(vx), absmask);
        __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi64(ax, lo), _mm256_cmpgt_epi64(hi, ax));
        __m256d t = _mm256_add_pd(_mm256_mul_pd(vx, inv), shift);
        __m256d kd = _mm256_sub_pd(t, shift);
        __m256i ki = _mm256_sub_epi64(_mm256_castpd_si256(t), shiftbits);
        __m256d a = _mm256_sub_pd(vx, _mm256_mul_pd(kd, l1));
        __m256d P = _mm256_mul_pd(kd, l23);
        __m256d rd = _mm256_sub_pd(a, P);
        __m256d rh = _mm256_sub_pd(_mm256_add_pd(a, shift26), shift26);
        __m256d rl = _mm256_sub_pd(_mm256_sub_pd(a, rh), P);
        __m256d r2 = _mm256_mul_pd(rd, rd);
        __m256d r4 = _mm256_mul_pd(r2, r2);
        __m256d qa = _mm256_mul_pd(r2, _mm256_add_pd(c2, _mm256_mul_pd(rd, c3)));
        __m256d qb = _mm256_add_pd(c4, _mm256_mul_pd(rd, c5));
        __m256d q = _mm256_add_pd(qa, _mm256_mul_pd(r4, qb));
        __m256i j = _mm256_and_si256(ki, m255);
        __m256d th = _mm256_i64gather_pd(kExpShort, j, 8);
        __m256d tl = _mm256_i64gather_pd(kExpRest, j, 8);
        __m256d sh = _mm256_add_pd(th, _mm256_mul_pd(th, rh));
        __m256d tn = _mm256_add_pd(th, tl); /* kExpNear[j], as the table holds it */
        __m256d u = _mm256_add_pd(_mm256_mul_pd(th, rl), _mm256_add_pd(tl, _mm256_mul_pd(tl, rd)));
        __m256d low = _mm256_add_pd(_mm256_mul_pd(tn, q), u);
        __m256d y1 = _mm256_add_pd(sh, _mm256_add_pd(low, err));
        __m256d y2 = _mm256_add_pd(sh, _mm256_sub_pd(low, err));
        __m256i sb = _mm256_slli_epi64(_mm256_srli_epi64(_mm256_add_epi64(ki, bias), 8), 52);
        __m256i yb = _mm256_sub_epi64(_mm256_add_epi64(_mm256_castpd_si256(y1), sb), one);
        _mm256_storeu_pd(y + e, _mm256_castsi256_pd(yb));
        __m256d ok = _mm256_and_pd(_mm256_cmp_pd(y1, y2, _CMP_EQ_OQ), _mm256_castsi256_pd(inside));
        int mask = _mm256_movemask_pd(ok);
        if (mask != 15)
            for (int l = 0; l < 4; l++)
                if (!(mask >> l & 1)) y[e + l] = exp_slow(x[e + l]);
    }
    for (; e < n; e++) y[e] = xexp(x[e]);
}

typedef unsigned long long u64x8 __attribute__((vector_size(64)));

/* exp_vec_avx2 on eight lanes at once, for processors with AVX-512: the
 * same operations, the same tables, the same lanes to exp_slow; the
 * elements left over (fewer than eight) by exp_vec_avx2 */
__attribute__((target(GIBBS_AVX512))) static void exp_vec_avx512(int n, const double *x,
                                                                 double *y)
{
    const __m512d inv = _mm512_set1_pd(kExpInvN), shift = _mm512_set1_pd(kExpShift);
    const __m512d shift26 = _mm512_set1_pd(kExpShift26);
    const __m512d l1 = _mm512_set1_pd(kExpN1), l23 = _mm512_set1_pd(kExpN23);
    const __m512d c2 = _mm512_set1_pd(0.5), c3 = _mm512_set1_pd(kExpQ3);
    const __m512d c4 = _mm512_set1_pd(kExpQ4), c5 = _mm512_set1_pd(kExpQ5);
    const __m512d err = _mm512_set1_pd(kExpFastErr);
    const __m512i absmask = _mm512_set1_epi64(0x7fffffffffffffffLL);
    const __m512i lo = _mm512_set1_epi64((long long)kFastLo - 1);
    const __m512i hi = _mm512_set1_epi64((long long)kFastHi);
    const __m512i shiftbits = _mm512_set1_epi64((long long)bits_of(kExpShift));
    const __m512i m255 = _mm512_set1_epi64(255), bias = _mm512_set1_epi64(261888);
    const __m512i one = _mm512_set1_epi64(0x3ff0000000000000LL);
    const __m512d zero = _mm512_setzero_pd();
    int e = 0;
    for (; e + 8 <= n; e += 8) {
        __m512d vx = _mm512_loadu_pd(x + e);
        __m512i ax = _mm512_and_si512(_mm512_castpd_si512(vx), absmask);
        __mmask8 inside = _mm512_cmpgt_epi64_mask(ax, lo) & _mm512_cmpgt_epi64_mask(hi, ax);
        __m512d t = _mm512_add_pd(_mm512_mul_pd(vx, inv), shift);
        __m512d kd = _mm512_sub_pd(t, shift);
        __m512i ki = _mm512_sub_epi64(_mm512_castpd_si512(t), shiftbits);
        __m512d a = _mm512_sub_pd(vx, _mm512_mul_pd(kd, l1));
        __m512d P = _mm512_mul_pd(kd, l23);
        __m512d rd = _mm512_sub_pd(a, P);
        __m512d rh = _mm512_sub_pd(_mm512_add_pd(a, shift26), shift26);
        __m512d rl = _mm512_sub_pd(_mm512_sub_pd(a, rh), P);
        __m512d r2 = _mm512_mul_pd(rd, rd);
        __m512d r4 = _mm512_mul_pd(r2, r2);
        __m512d qa = _mm512_mul_pd(r2, _mm512_add_pd(c2, _mm512_mul_pd(rd, c3)));
        __m512d qb = _mm512_add_pd(c4, _mm512_mul_pd(rd, c5));
        __m512d q = _mm512_add_pd(qa, _mm512_mul_pd(r4, qb));
        __m512i j = _mm512_and_si512(ki, m255);
        __m512d th = _mm512_mask_i64gather_pd(zero, 255, j, kExpShort, 8);
        __m512d tl = _mm512_mask_i64gather_pd(zero, 255, j, kExpRest, 8);
        __m512d sh = _mm512_add_pd(th, _mm512_mul_pd(th, rh));
        __m512d tn = _mm512_add_pd(th, tl); /* kExpNear[j], as the table holds it */
        __m512d u = _mm512_add_pd(_mm512_mul_pd(th, rl), _mm512_add_pd(tl, _mm512_mul_pd(tl, rd)));
        __m512d low = _mm512_add_pd(_mm512_mul_pd(tn, q), u);
        __m512d y1 = _mm512_add_pd(sh, _mm512_add_pd(low, err));
        __m512d y2 = _mm512_add_pd(sh, _mm512_sub_pd(low, err));
        /* the shifts as vector operations on unsigned lanes */
        const u64x8 kb = (u64x8)_mm512_add_epi64(ki, bias);
        __m512i sb = (__m512i)((kb >> 8) << 52);
        __m512i yb = _mm512_sub_epi64(_mm512_add_epi64(_mm512_castpd_si512(y1), sb), one);
        _mm512_storeu_pd(y + e, _mm512_castsi512_pd(yb));
        const unsigned mask = _mm512_cmp_pd_mask(y1, y2, _CMP_EQ_OQ) & inside;
        if (mask != 255)
            for (int l = 0; l < 8; l++)
                if (!(mask >> l & 1)) y[e + l] = exp_slow(x[e + l]);
    }
    if (e < n) exp_vec_avx2(n - e, x + e, y + e);
}

#endif

/* which kernel xexp_vec takes: 0 the processor's best, 1 the portable
 * loop, 2 at most AVX2 */
static int exp_vec_forced_plain = 0;

void exp_vec_force_plain(int on) { exp_vec_forced_plain = on == 1 || on == 2 ? on : 0; }

void xexp_vec(int n, const double *x, double *y)
{
#if defined(__x86_64__)
    const int lanes = exp_vec_forced_plain == 1 ? 0 : vector_lanes();
    if (lanes == 2 && exp_vec_forced_plain != 2) {
        exp_vec_avx512(n, x, y);
        return;
    }
    if (lanes) {
        exp_vec_avx2(n, x, y);
        return;
    }
#endif
    exp_vec_plain(n, x, y);
}
