/* Logarithms: xlog (correctly rounded), the double-double log_dd for the
 * power function, xlog1p and the vector form xlog_vec.
 *
 * xlog itself is inline (log_inline.h): a fast path on a finer table,
 * integer work up to the polynomial, in the caller; the arguments it
 * leaves (the two intervals at 1, the special values, the rare ones whose
 * rounding test fails) come here, to xlog_plain, which is the whole
 * function below on its own and the plain form the inline path is tested
 * against.
 *
 * Method: a table-driven reduction (Tang, ACM TOMS 16, 1990) with Ziv's
 * strategy for correct rounding (a fast evaluation and a rounding test,
 * then a more precise one), every step a fixed sequence of IEEE-754 basic
 * operations in double precision, so the results are the same on every
 * machine.  Tables and coefficients: scripts/gen_log_coefficients.py
 * (log_tables.h).
 *
 * Reduction.  x = 2^e m, m in [1, 2); i = the nearest multiple of 2^-8 to
 * m - 1 (i = 0..256) and inv_i = k 2^-9 near 1/m.  Then r = m inv_i - 1
 * is a multiple of 2^-61 below 2^-8 in size, a double, and it is computed
 * exactly: with m = 1 + mant 2^-52, r = (mant k + (k - 512) 2^52) 2^-61,
 * mant k below 2^61 and the sum below 2^53 in size, so a 64-bit integer
 * product and sum and the conversion to double are all exact.  (The vector
 * form, lacking 64-bit integer products, gets the same r from m = mh + ml,
 * mh holding m's upper 44 bits: mh inv_i and ml inv_i are exact, mh inv_i
 * - 1 is exact (Sterbenz) and so is the sum.)  |r| <= rho = 2^-8.417, and
 * |r| <= 2^-9 in the two intervals at 1, where inv_0 = 1 and inv_256 =
 * 1/2: near x = 1 the reduction is r = x - 1 (or 2x - 1) and the logarithm
 * is log1p(r) alone, so a tiny result keeps its relative accuracy.  For
 * the double-double and triple-double forms one log 2 moves from i = 107
 * (m > sqrt 2) into E = e + 1, so log x = E log 2 + L_i + log1p(r) with
 * |L_i| = |-log(inv_i) - [i >= 107] log 2| <= 0.347, and |L_i| >= 2^-8.003
 * > rho for 0 < i < 256.
 *
 * Fast path.  y = e log 2 - log(inv_i) + log1p(r), evaluated as
 *   th = e ln2_hi + g0                       exact
 *   bh + bl = th + r                         fast_two_sum, exact
 *   low = ((bl - r^2/2) + (e ln2_lo + g1)) + r^3 Q(r)
 *   up, dn = bh + (low + b), bh + (low - b)
 * with Q Taylor's of degree 5 (Estrin's scheme), ln2_hi with 42 bits and
 * -log(inv_i) = g0 + g1 (g0 a multiple of 2^-42, the unfolded entries of
 * log_fast_table), so th is exact, and th is the same number as E ln2_hi +
 * f0 of the folded tables: |th| >= 2^-8.003 unless i is 0 or 256 and E =
 * 0, and then th = 0, bl = 0 and e ln2_lo + g1 = 0 exactly, and |th| >=
 * 0.3464 |E| for E != 0.  The pair bh + low is left unnormalised: the
 * rounding test below needs no |low| <= ulp(bh)/2.
 *   The error of bh + low and of the roundings of low +- b is below eps2
 * r^2 + eps0 th^2.  The r^2 part: five roundings of sums of size r^2/2
 * (1 + 2^-8) (r*r, bl - r^2/2, the sum with e ln2_lo + g1, the sum with
 * r^3 Q, and low +- b), 5 2^-54 (1 + 2^-8) r^2; r^3 Q(r) to six roundings
 * of its leading term r^3/3 and the coefficients' own, 2^-60.4 r^2; the
 * series truncated after r^8, |r|^9/9/(1 - rho) <= 2^-62.1 r^2; in all
 * below 2.519 2^-53 r^2 <= eps2 r^2 with eps2 = 2.53125 2^-53.  The rest
 * (g0 + g1 to 2^-96, log 2 to 2^-101.9 |e|, the roundings of e ln2_lo +
 * g1 and of the three sums with it, 5 2^-53 (2^-44.05 |e| + 2^-42.4), and
 * those of bl, 2^-104 |bh|) is below 2^-93.1 for E = 0 (e = 0 or -1, and
 * |e ln2_lo + g1| <= 2^-43 (1 + 2^-50) there), against th^2 >= 2^-16.006,
 * and below 2^-92.2 |E| otherwise (|e| <= 2 |E|), against th^2 >= 0.1199
 * E^2: eps0 = 2^-77 covers it with room.  The rounding test (Ziv): b >= that
 * bound (its constants raised for its own roundings and for u (|low| + b)
 * of low +- b), so up >= y >= dn before their last rounding, and when up
 * and dn round to the same double that double is the rounded y (rounding
 * is monotone).  Measured: the test fails for about one argument in 2^14
 * uniform in (0, 1), one in 2^18 spread over many binades and one in 2^8
 * with |x - 1| < 2^-8 (where r^2 is large beside y).
 *
 * Where the test fails, log_dd's form (below) is tried with the same
 * test and a bound of 2^-99 |y|: it decides almost every argument very
 * near 1, where the fast path's coarse r^2/2 fails most often.
 *
 * Accurate path (triple-double).  The same reduction; log1p(r) by its
 * Taylor series to degree 17 by Horner's rule in triple-double (td_mul_d,
 * td_add of dd.h), then E log 2 and L_i added in triple-double.  The
 * error is below 2^-140 |y|: truncation below 2^-145.7 |y| (2^-157 near 1),
 * each of the 35 triple-double operations below 2^-150 relative with no
 * cancellation in Horner's rule, the coefficients, L_i and log 2 to 159
 * bits or better, and the two final sums at most a factor 4.2 of
 * cancellation (|L_i| >= 2^-8.003 against |log1p r| <= 2^-8.417).  The
 * result is rounded to nearest exactly (td_round).  The published
 * searches for the hardest-to-round cases of the double-precision
 * logarithm (Lefevre and Muller) found no argument whose logarithm lies
 * closer to a midpoint between doubles than about 2^-118 relative, so an
 * error of 2^-140 always gives the correctly rounded result.
 *
 * log_dd: the same reduction, log1p(r) = r + r^2 P(r) with P's first five
 * coefficients in double-double (Horner by dd_mul_d, each sum led by a
 * coefficient at least 100 times the other term, so that a fast_two_sum
 * of the leading parts and the low parts added to its error lose
 * nothing beyond 2^-104) and its
 * last six in double, r^2 exact (two_prod), E log 2 from an exact product
 * and the sums in double-double; error below 2^-99 |y| (truncation
 * 2^-103 |y|, 2^-104 per double-double operation, a factor 4.2 of
 * cancellation at most).
 *
 * xlog1p: 1 + x = s + t exactly (two_sum), log1p(x) = log(s) + log1p(q)
 * with q = t / s in double-double and log1p(q) = q - q^2/2 + q^3/3; the
 * fast form uses log_dd (error below 2^-96 |y| in all), the accurate form
 * the triple-double logarithm, with the same rounding test between them.
 *
 * Measured against mpmath (xlog with its inline path, and xlog_plain
 * alone on the table): xlog correctly rounded on every point of
 * tests/data/log_table.inc and on 10^8 points of scripts/check_log.py
 * (random over the whole range with subnormals, dense near 1 and near
 * powers of two); xlog1p correctly rounded on its table and on 10^7
 * points. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "dd.h"
#include "distributions.h"
#include "elementary.h"
#include "log_tables.h"

static_assert(LOG_FINE_H == LOG_FINE_H_VALUE && LOG_FINE_L == LOG_FINE_L_VALUE &&
                  LOG_FINE_B == LOG_FINE_B_VALUE,
              "log 2 and the bound of log_inline.h as the table's generator has them");

/* the reduction for x = 2^e m given by its bit pattern (positive,
 * normal): the table index, e and the exact r = m inv_i - 1 in integers.
 * With m = 1 + mant 2^-52 and inv_i = k 2^-9, m inv_i - 1 = (mant k +
 * (k - 512) 2^52) 2^-61, mant k below 2^61 and the sum below 2^53 in size,
 * so the integer operations and the conversion are exact. */
static inline __attribute__((always_inline)) int log_split(uint64_t ix, int *e, double *r)
{
    const uint64_t mant = ix & 0x000FFFFFFFFFFFFFULL;
    const int idx = (int)((mant + (1ULL << 43)) >> 44);
    const struct log_fast_entry *t = &log_fast_table[idx];
    *e = (int)(ix >> 52) - 1023;
    *r = (double)((int64_t)(mant * (uint64_t)t->k) + t->t) * 0x1p-61;
    return idx;
}

/* the same with E = e + 1 from LOG_FOLD on, for the tables of the
 * double-double and triple-double forms */
static inline __attribute__((always_inline)) void log_reduce(uint64_t ix, int *E, int *i,
                                                             double *r)
{
    *i = log_split(ix, E, r);
    *E += *i >= LOG_FOLD;
}

/* the vector form's reduction (no 64-bit integer products in AVX2): m =
 * mh + ml with mh holding m's upper 44 bits, mh inv_i and ml inv_i exact,
 * mh inv_i - 1 exact (Sterbenz) and so their sum, which is the same r */
static inline __attribute__((always_inline)) int log_index(uint64_t ix, int *e, double *mh,
                                                           double *ml)
{
    const uint64_t mant = ix & 0x000FFFFFFFFFFFFFULL;
    const int idx = (int)((mant + (1ULL << 43)) >> 44);
    const uint64_t mbits = mant | 0x3FF0000000000000ULL;
    *mh = from_bits(mbits & ~0x1FFULL);
    *ml = from_bits(mbits) - *mh;
    *e = (int)(ix >> 52) - 1023;
    return idx;
}

static inline __attribute__((always_inline)) double log_remainder(double mh, double ml, double inv)
{
    return (mh * inv - 1.0) + ml * inv;
}

/* the rounding test's bound: eps0 th^2 + eps2 r^2 (see the header), each
 * constant raised by 2^-40 of itself for the roundings of the bound and
 * of low +- b */
static const double log_eps0 = 0x1p-77 * (1.0 + 0x1p-40);
static const double log_eps2 = 0x1.44p-52 * (1.0 + 0x1p-40);

/* the fast path's operations, from the unfolded e, -log(inv_i) = g0 + g1
 * and r: the two roundings of the rounding test, equal when it passes */
static inline __attribute__((always_inline)) void log_fast_core(double dE, double f0, double f1,
                                                                double r, double *up, double *dn)
{
    /* exact: multiples of 2^-42 below 2^10 */
    const double th = dE * ln2_hi + f0;
    double bh, bl;
    /* |th| > rho >= |r|, or th = 0 */
    fast_two_sum(th, r, &bh, &bl);
    const double r2 = r * r;
    const double *q = log_q;
    /* r^3 Q(r), Q Taylor's of degree 5 */
    const double r3 = r * r2;
    const double qa = q[0] + r * q[1];
    const double qb = (q[2] + r * q[3]) + r2 * (q[4] + r * q[5]);
    const double p = r3 * qa + (r3 * r2) * qb;
    const double low = ((bl - 0.5 * r2) + (dE * ln2_lo + f1)) + p;
    const double b = log_eps0 * (th * th) + log_eps2 * r2;
    /* bh + low unnormalised: the roundings of low +- b are in the bound */
    *up = bh + (low + b);
    *dn = bh + (low - b);
}

/* the fast path on the unfolded e: 1 and *y the rounded log x when the
 * rounding test passes, 0 otherwise */
static inline __attribute__((always_inline)) int log_fast(int e, int i, double r, double *y)
{
    double up, dn;
    log_fast_core((double)e, log_fast_table[i].g[0], log_fast_table[i].g[1], r, &up, &dn);
    *y = up;
    return up == dn;
}

/* log x = z[0] + z[1] + z[2] with a relative error below 2^-140 */
static void log_td(int E, int i, double r, double z[3])
{
    double t[3] = {log_ptd[16][0], log_ptd[16][1], log_ptd[16][2]};
    for (int n = 15; n >= 0; n--) {
        td_mul_d(t, r, t);
        td_add(log_ptd[n], t, t);
    }
    td_mul_d(t, r, t);
    /* E log 2: E ln2_hi exact, E ln2_lo exact as a pair */
    const double dE = (double)E;
    double p, pe, e[3];
    two_prod(dE, ln2_lo, &p, &pe);
    td_renorm(dE * ln2_hi, p, pe + dE * ln2_lo2, &e[0], &e[1], &e[2]);
    td_add(e, log_table[i].l, e);
    td_add(e, t, z);
}

/* log(x) = hi + lo from the reduced argument, error below 2^-99 |log x| */
static void log_dd_reduced(int E, int i, double r, double *hi, double *lo)
{
    /* P(r) = sum over n = 2..12 of (-1)^(n+1) r^(n-2) / n */
    const double *c = log_pd;
    double ph = c[0] + r * (c[1] + r * (c[2] + r * (c[3] + r * (c[4] + r * c[5])))), pl = 0.0;
    for (int k = 4; k >= 0; k--) {
        /* c_k + r P with |r P| < |c_k| / 100: the sum of the leading parts
         * by fast_two_sum, the low parts added to its error */
        double s, e;
        dd_mul_d(ph, pl, r, &ph, &pl);
        fast_two_sum(log_pdd[k][0], ph, &s, &e);
        e = e + (log_pdd[k][1] + pl);
        fast_two_sum(s, e, &ph, &pl);
    }
    double sh, sl, th, tl;
    two_prod(r, r, &sh, &sl);
    dd_mul(sh, sl, ph, pl, &th, &tl);
    dd_add_d(th, tl, r, &th, &tl); /* log1p(r) */
    const double dE = (double)E;
    double p, pe, eh, el;
    two_prod(dE, ln2_lo, &p, &pe);
    fast_two_sum(dE * ln2_hi, p, &eh, &el);
    el = el + (pe + dE * ln2_lo2);
    const struct log_entry *t = &log_table[i];
    dd_add(eh, el, t->l[0], t->l[1], &eh, &el);
    dd_add(eh, el, th, tl, hi, lo);
}

/* the rounding test's bound for a result of log_dd_reduced: 2^-99 |y|
 * raised for the roundings of the bound and the test */
static const double log_dd_eps = 0x1p-99 * (1.0 + 0x1p-40) + 0x1p-105;

/* log x rounded to nearest where the fast path's test failed: first the
 * double-double form (which decides most arguments very near 1, where
 * the fast path's rounding of r^2/2 is too coarse), then the
 * triple-double one */
static double log_rounded(int E, int i, double r)
{
    double hi, lo, z[3];
    log_dd_reduced(E, i, r, &hi, &lo);
    const double b = log_dd_eps * (hi < 0 ? -hi : hi);
    const double up = hi + (lo + b);
    if (up == hi + (lo - b)) return up;
    log_td(E, i, r, z);
    return td_round(z);
}

/* the positive normal x's bit pattern for any positive finite x (the
 * subnormals scaled by 2^54, *shift = 54) */
static inline uint64_t log_normalise(double x, int *shift)
{
    uint64_t ix = bits_of(x);
    *shift = 0;
    if (ix < 0x0010000000000000ULL) {
        ix = bits_of(x * 0x1p54);
        *shift = 54;
    }
    return ix;
}

/* x not positive and finite: NaN, -inf, +inf as IEEE-754 says */
static double log_special(double x)
{
    if (x != x) return x + x;
    if (x == 0.0) return -INFINITY;
    if (x < 0.0) return (x - x) / (x - x); /* NaN, and the invalid flag */
    return x;                              /* +inf */
}

static double xlog_slow(double x)
{
    int shift, e;
    double r, y;
    if (!(x > 0.0) || x == INFINITY) return log_special(x);
    const int i = log_split(log_normalise(x, &shift), &e, &r);
    e -= shift;
    if (log_fast(e, i, r, &y)) return y;
    return log_rounded(e + (i >= LOG_FOLD), i, r);
}

/* xlog for every argument (log_inline.h's xlog takes its fast path first
 * and leaves the rest here) */
double xlog_plain(double x)
{
    const uint64_t ix = bits_of(x);
    /* positive normal numbers only (biased exponent 1..2046); zeros,
     * subnormals, negatives, infinities and NaNs take the slow road */
    if ((uint32_t)(ix >> 52) - 1U >= 0x7FEU) return xlog_slow(x);
    int e;
    double r, y;
    const int i = log_split(ix, &e, &r);
    if (log_fast(e, i, r, &y)) return y;
    return log_rounded(e + (i >= LOG_FOLD), i, r);
}

/* the accurate path alone, for the tests: xlog as the triple-double path
 * rounds it */
double xlog_accurate(double x)
{
    int shift, E, i;
    double r, z[3];
    if (!(x > 0.0) || x == INFINITY) return log_special(x);
    log_reduce(log_normalise(x, &shift), &E, &i, &r);
    log_td(E - shift, i, r, z);
    return td_round(z);
}

void log_td_value(double x, double z[3])
{
    int shift, E, i;
    double r;
    log_reduce(log_normalise(x, &shift), &E, &i, &r);
    log_td(E - shift, i, r, z);
}

/* the fast path alone, for the tests: 1 and *y when its test passes */
int xlog_fast(double x, double *y)
{
    int shift, e;
    double r;
    if (!(x > 0.0) || x == INFINITY) return 0;
    const int i = log_split(log_normalise(x, &shift), &e, &r);
    return log_fast(e - shift, i, r, y);
}

void log_dd(double x, double *hi, double *lo)
{
    int shift, E, i;
    double r;
    log_reduce(log_normalise(x, &shift), &E, &i, &r);
    log_dd_reduced(E - shift, i, r, hi, lo);
}

/* the rounding test's bound for xlog1p's fast form: 2^-96 |y| raised for
 * the roundings of the bound and the test */
static const double log1p_eps = 0x1p-96 * (1.0 + 0x1p-40) + 0x1p-105;

double xlog1p(double x)
{
    if (x != x) return x + x;
    if (x <= -1.0) return x == -1.0 ? -INFINITY : 0.0 / 0.0;
    if (x == INFINITY) return x;
    /* |x| < 2^-54: log1p(x) = x (1 - x/2 + ...) rounds to x, zeros keep
     * their sign */
    if ((x < 0 ? -x : x) < 0x1p-54) return x;
    double s, t;
    two_sum(1.0, x, &s, &t);
    /* q = t / s as a double-double; q = 0 when 1 + x is a double */
    double qh = t / s, ql = 0.0;
    if (t != 0.0) {
        /* the remainder t - qh s exactly; both scaled by 2^-600 where s's
         * split would overflow (the quotient is the same) */
        double ss = s, ts = t, p, pe;
        if (s > 0x1p500) {
            ss = s * 0x1p-600;
            ts = t * 0x1p-600;
        }
        two_prod(qh, ss, &p, &pe);
        ql = ((ts - p) - pe) / ss;
    }
    int shift, E, i;
    double r;
    log_reduce(log_normalise(s, &shift), &E, &i, &r);
    E -= shift;
    /* log(s) + q - q^2/2; q^3/3 is below 2^-159 of the result */
    double hi, lo;
    log_dd_reduced(E, i, r, &hi, &lo);
    dd_add(hi, lo, qh, ql - 0.5 * (qh * qh), &hi, &lo);
    const double b = log1p_eps * (hi < 0 ? -hi : hi);
    const double up = hi + (lo + b);
    const double dn = hi + (lo - b);
    if (up == dn) return up;
    double z[3], w1, w2;
    log_td(E, i, r, z);
    const double q[3] = {qh, ql, 0.0};
    td_add(z, q, z);
    two_prod(qh, qh, &w1, &w2);
    const double q2[3] = {-0.5 * w1, -0.5 * w2, qh * (qh * qh) / 3.0};
    td_add(z, q2, z);
    return td_round(z);
}

/* The vector form: blocks of kLogLanes arguments through the fast path
 * side by side, the same r (exact by either reduction) and then the same
 * operations as log_fast in the same order (so the same bits), with AVX2
 * four lanes to an instruction; a lane whose
 * rounding test fails, or whose argument is not a positive normal number
 * (its lane computes on 1 instead), is then recomputed by xlog. */
static const int kLogLanes = 8;

static inline __attribute__((always_inline)) void log_lanes(const double *x, double *y, int *ok)
{
    double dE[kLogLanes], mh[kLogLanes], ml[kLogLanes], inv[kLogLanes], f0[kLogLanes],
        f1[kLogLanes], dn[kLogLanes];
    int idx[kLogLanes], special[kLogLanes];
    for (int l = 0; l < kLogLanes; l++) {
        uint64_t ix = bits_of(x[l]);
        special[l] = ix - 0x0010000000000000ULL >= 0x7FE0000000000000ULL;
        ix = special[l] ? 0x3FF0000000000000ULL : ix;
        int E;
        idx[l] = log_index(ix, &E, &mh[l], &ml[l]);
        dE[l] = (double)E;
    }
    for (int l = 0; l < kLogLanes; l++) {
        inv[l] = log_table[idx[l]].inv;
        f0[l] = log_fast_table[idx[l]].g[0];
        f1[l] = log_fast_table[idx[l]].g[1];
    }
    for (int l = 0; l < kLogLanes; l++)
        log_fast_core(dE[l], f0[l], f1[l], log_remainder(mh[l], ml[l], inv[l]), &y[l], &dn[l]);
    for (int l = 0; l < kLogLanes; l++) ok[l] = (y[l] == dn[l]) & !special[l];
}

static inline __attribute__((always_inline)) void log_block(int n, const double *x, double *y)
{
    int e = 0;
    for (; e + kLogLanes <= n; e += kLogLanes) {
        int ok[kLogLanes];
        log_lanes(x + e, y + e, ok);
        for (int l = 0; l < kLogLanes; l++)
            if (!ok[l]) y[e + l] = xlog(x[e + l]);
    }
    for (; e < n; e++) y[e] = xlog(x[e]);
}

static void log_vec_plain(int n, const double *x, double *y) { log_block(n, x, y); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) static void log_vec_avx2(int n, const double *x, double *y)
{
    log_block(n, x, y);
}

/* a block's eight lanes in one instruction where the processor has
 * AVX-512 */
__attribute__((target(GIBBS_AVX512_LOOPS))) static void log_vec_avx512(int n, const double *x,
                                                                      double *y)
{
    log_block(n, x, y);
}

#endif

/* which kernel xlog_vec takes: 0 the processor's best, 1 the plain one,
 * 2 at most AVX2 (for the tests) */
static int log_vec_forced_plain = 0;

void log_vec_force_plain(int on) { log_vec_forced_plain = on == 1 || on == 2 ? on : 0; }

void xlog_vec(int n, const double *x, double *y)
{
#if defined(__x86_64__) || defined(__i386__)
    const int lanes = log_vec_forced_plain == 1 ? 0 : vector_lanes();
    if (lanes == 2 && log_vec_forced_plain != 2) {
        log_vec_avx512(n, x, y);
        return;
    }
    if (lanes) {
        log_vec_avx2(n, x, y);
        return;
    }
#endif
    log_vec_plain(n, x, y);
}
