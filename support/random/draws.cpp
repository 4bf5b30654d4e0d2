/* The samplers' own draws, in double precision: normal draws truncated to
 * an interval, a vector of standard normal deviates, and one draw from a
 * multivariate normal with a given covariance.
 *
 * truncn_rnd inverts the normal distribution function, one raw generator
 * value per element.  The direct inversion Phi^-1(Phi(a) + u (Phi(b) -
 * Phi(a))) with errf and normq is kept wherever the interval holds enough
 * probability (1e-8) for the distribution function to resolve it and the
 * result lies in the interval.  Otherwise (an interval far out in one
 * tail, where Phi(a) and Phi(b) coincide or are exactly 0 or 1) the draw
 * inverts the tail on the interval's own side in logarithms, with the same
 * uniform: log Q(x) = log Q(a) + log(1 - u (1 - Q(b)/Q(a))), Q the
 * upper tail, solved by a bracketed Newton iteration (log Q is concave, so
 * Newton steps from above the root approach it monotonically).  Q is taken
 * from the complementary error function below 3 and, from 3 on, as phi(t) R(t) with the Mills ratio R
 * by its continued fraction R(t) = 1/(t + 1/(t + 2/(t + 3/(t + ...))))
 * (Laplace; see Abramowitz and Stegun 26.2.14), evaluated from the tail
 * end with enough terms for double precision.
 *
 * An element whose mean, bound or variance is not a number, or whose
 * variance is negative or infinite, raises a host error before any raw
 * value is drawn; a zero variance gives mu clamped to the interval.
 *
 * normal_rnd: out = L z with L the Cholesky factor of the covariance and z
 * standard normal deviates drawn after the factorisation.
 */
#include <float.h>
#include <math.h>
#include <stdio.h>

#include "distributions.h"
#include "matrix.h"
#include "mex.h"
#include "random.h"
#include "rawstep.h"

/* Below this much probability in the interval the rounding of Phi(a),
 * Phi(b) and c (a few units of 2^-53) would visibly distort the draw, so
 * such intervals go to the tail inversion; above it the distortion stays
 * under a few parts in 10^8. */
static const double kResolvedWidth = 1e-8;

static const double kSqrt2Pi = 2.5066282746310002;     /* sqrt(2 pi) */
static const double kLogSqrt2Pi = 0.91893853320467274; /* log sqrt(2 pi) */

/* the library's own complementary error function */
static double erfc0(double x)
{
    static const int zero = 0;
    return erfcsc(&zero, &x);
}

/* Mills ratio Q(t) / phi(t), for t >= 3; the term count keeps the
 * truncation error of the fraction below 1e-17 */
static double mills(double t)
{
    int terms = t < 50.0 ? (int)(200.0 / t) + 4 : 8;
    if (terms > 80) terms = 80;
    double r = t;
    for (int k = terms; k >= 1; k--) r = t + k / r;
    return 1.0 / r;
}

/* log Q(t) */
static double logq(double t)
{
    if (t < 3.0) return xlog(0.5 * erfc0(t / sqrt(2.0)));
    return -0.5 * t * t - kLogSqrt2Pi + xlog(mills(t));
}

/* log(Q(x) / Q(a)) for x >= a, and in *hazard phi(x) / Q(x), the slope of
 * -log Q at x.  ra = R(a) when a >= 3, lqa = log Q(a) otherwise.  With both
 * points at or above 3 the leading terms are combined as (x - a)(x + a), so
 * that nearby points keep their difference. */
static double logq_ratio(double x, double a, double ra, double lqa, double *hazard)
{
    if (x >= 3.0) {
        double rx = mills(x);
        *hazard = 1.0 / rx;
        if (a >= 3.0) return -0.5 * (x - a) * (x + a) + xlog(rx / ra);
        return (-0.5 * x * x - kLogSqrt2Pi + xlog(rx)) - lqa;
    }
    double q = 0.5 * erfc0(x / sqrt(2.0));
    *hazard = xexp(-0.5 * x * x) / (kSqrt2Pi * q);
    return xlog(q) - lqa;
}

/* The standard normal restricted to [a, b], a < b, at uniform u: the x
 * with Q(x) = Q(a) - u (Q(a) - Q(b)). */
static double tail_inverse(double a, double b, double u)
{
    double ra = a >= 3.0 ? mills(a) : 0.0;
    double lqa = a >= 3.0 ? 0.0 : logq(a);
    double h;

    /* log(Q(a + 40) / Q(a)) < -800: beyond there nothing is left to draw */
    double cap = (a > 0.0 ? a : 0.0) + 40.0;
    double hi = b <= cap ? b : cap;
    double lo = a;
    double target = xlog1p(-u * -xexpm1(logq_ratio(hi, a, ra, lqa, &h))); /* log(Q(x) / Q(a)) */

    /* f(x) = log(Q(x) / Q(a)) - target falls from f(a) = -target >= 0; the
     * tangent at a lies above the concave f, so its root is past the root
     * of f and the iteration then comes down from above */
    logq_ratio(a, a, ra, lqa, &h);
    double x = h > 0.0 ? a - target / h : hi;
    if (!(x < hi)) x = hi;
    if (!(x > lo)) x = lo;

    for (int it = 0; it < 60; it++) {
        double f = logq_ratio(x, a, ra, lqa, &h) - target;
        if (f == 0.0) break;
        if (f > 0.0)
            lo = x;
        else
            hi = x;
        double next = x + f / h;
        if (fabs(next - x) <= 4.0 * DBL_EPSILON * fabs(x)) break;
        /* a step that leaves the bracket (only rounding or an extreme
         * start can cause one) is replaced by bisection */
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (next == lo || next == hi) break;
        x = next;
    }
    return x;
}

/* Whether an element takes the direct inversion normq(c), with
 * c = u (Fb - Fa) + Fa and y = 2c - 1, the argument normq gives erfinv: a
 * finite positive spread, an interval the distribution function resolves,
 * and y strictly inside (-1, 1). */
static inline bool truncn_direct(double sd, double Fa, double Fb, double u, double *c, double *y)
{
    const double width = Fb - Fa;
    *c = u * width + Fa;
    *y = 2.0 * *c - 1.0;
    return sd > 0.0 && sd < HUGE_VAL && fabs(width) > kResolvedWidth && *y > -1.0 && *y < 1.0;
}

/* One element of truncn_rnd, from the caller's alpha, beta, Fa, Fb and the
 * double-precision uniform u.  Bounds given the wrong way round are taken
 * as the interval between them. */
static double truncn_one(double mu, double sd, double lower, double upper, double alpha,
                         double beta, double Fa, double Fb, double u)
{
    double lo = lower <= upper ? lower : upper;
    double hi = lower <= upper ? upper : lower;

    /* zero variance: all the mass sits at mu; a NaN or infinite spread
     * has no distribution to draw from */
    if (!(sd > 0.0 && sd < HUGE_VAL)) {
        if (!(sd == 0.0)) return NAN;
        return mu < lo ? lo : (mu > hi ? hi : mu);
    }

    /* direct inversion; normq only sees arguments with 2c - 1 inside (-1, 1) */
    double c, y;
    if (truncn_direct(sd, Fa, Fb, u, &c, &y)) {
        double x = normq(c) * sd + mu;
        if (x >= lo && x <= hi) return x;
    }

    /* tail inversion on the side the interval lies in */
    double a = alpha <= beta ? alpha : beta;
    double b = alpha <= beta ? beta : alpha;
    if (a != a || b != b) return NAN;
    /* both bounds standardise to the same value, infinite when the mean
     * lies beyond the double range in units of sd: the mass sits at the
     * bound nearer the mean */
    if (a == b) return a < 0.0 ? hi : lo;
    double z;
    if (a >= -b)
        z = tail_inverse(a, b, u);
    else
        z = -tail_inverse(-b, -a, 1.0 - u);
    double x = z * sd + mu;
    return x < lo ? lo : (x > hi ? hi : x);
}

void truncn_rnd(int n, const double *mu, const double *var, const double *lower,
                const double *upper, double *out)
{
    if (n < 1) return;
    double *sd = vec_alloc(0, n - 1);
    double *alpha = vec_alloc(0, n - 1);
    double *beta = vec_alloc(0, n - 1);
    double *Fa = vec_alloc(0, n - 1);
    double *Fb = vec_alloc(0, n - 1);
    double *u = vec_alloc(0, n - 1);
    /* exhausted memory shows as a null result; whatever was taken is
     * given back below before the error ends the call */
    const int held = sd && alpha && beta && Fa && Fb && u;
    /* an element with no distribution to draw from (a NaN mean, bound or
     * variance, a negative or infinite variance) ends the call, as the
     * inversion would return NaN for it without a word */
    int bad = -1;
    if (held)
        for (int i = 0; i < n && bad < 0; i++)
            if (mu[i] != mu[i] || lower[i] != lower[i] || upper[i] != upper[i] ||
                !(var[i] >= 0.0 && var[i] < HUGE_VAL))
                bad = i;
    if (held && bad < 0) {
#ifndef GIBBS_PLAIN_PATHS
        /* the same raw values, then the batched transform of every element */
        for (int i = 0; i < n; i++) u[i] = (double)RNG_RAW() * 4.656613057e-10;
        truncn_given_range(0, n, mu, var, lower, upper, u, out);
#else
        int i;
        for (i = 0; i < n; i++) sd[i] = sqrt(var[i]);
        for (i = 0; i < n; i++) {
            alpha[i] = (lower[i] - mu[i]) / sd[i];
            beta[i] = (upper[i] - mu[i]) / sd[i];
        }
        for (i = 0; i < n; i++) {
            double ta = alpha[i] / sqrt(2.0);
            double tb = beta[i] / sqrt(2.0);
            Fa[i] = (errf(&ta) + 1.0) * 0.5;
            Fb[i] = (errf(&tb) + 1.0) * 0.5;
        }
        /* the uniform before its rounding to single precision: strictly
         * inside (0, 1), where the float value can be exactly 1.0 */
        for (i = 0; i < n; i++) u[i] = (double)RNG_RAW() * 4.656613057e-10;
        for (i = 0; i < n; i++)
            out[i] = truncn_one(mu[i], sd[i], lower[i], upper[i], alpha[i], beta[i], Fa[i],
                                Fb[i], u[i]);
#endif
    }

    vec_free(u, 0);
    vec_free(Fb, 0);
    vec_free(Fa, 0);
    vec_free(beta, 0);
    vec_free(alpha, 0);
    vec_free(sd, 0);
    if (!held)
        host_error("truncn_rnd: out of memory");
    if (bad >= 0) {
        /* the host may read the text after control has left here */
        static char failure[160];
        snprintf(failure, sizeof failure,
                 "truncn_rnd: element %d has a NaN mean, bound or variance, or a negative or "
                 "infinite variance", bad + 1);
        host_error(failure);
    }
}

/* truncn_rnd without scratch storage, its element-wise work shared among
 * worker threads: the n raw values are drawn first, in order, on the
 * calling thread (into out), then each element is transformed where it
 * lies, by the same expressions as truncn_rnd's.  The plain form is
 * truncn_rnd itself. */
struct truncn_job {
    int n;
    const double *mu, *var, *lower, *upper, *u;
    double *out;
};

#ifndef GIBBS_PLAIN_PATHS
/* The element-wise steps of a block of the transform around the error
 * function and its inverse, each a loop over the block's elements that
 * the compiler takes several at a time: the standardised bounds over
 * sqrt(2), errf's arguments (t[e] the lower, t[count + e] the upper
 * bound's), and then from their errf values the argument y of erfinv
 * and whether the element takes the direct inversion (truncn_direct's
 * operations). */
static inline __attribute__((always_inline)) void truncn_bounds_body(
    int count, const double *__restrict mu, const double *__restrict var,
    const double *__restrict lower, const double *__restrict upper, double *__restrict sd,
    double *__restrict t)
{
    for (int e = 0; e < count; e++) {
        sd[e] = sqrt(var[e]);
        const double alpha = (lower[e] - mu[e]) / sd[e];
        const double beta = (upper[e] - mu[e]) / sd[e];
        t[e] = alpha / sqrt(2.0);
        t[count + e] = beta / sqrt(2.0);
    }
}

static inline __attribute__((always_inline)) void truncn_args_body(
    int count, const double *__restrict F, const double *__restrict u,
    const double *__restrict sd, double *__restrict Fa, double *__restrict Fb,
    double *__restrict y, int *__restrict direct)
{
    for (int e = 0; e < count; e++) {
        Fa[e] = (F[e] + 1.0) * 0.5;
        Fb[e] = (F[count + e] + 1.0) * 0.5;
        double c, ye;
        direct[e] = truncn_direct(sd[e], Fa[e], Fb[e], u[e], &c, &ye);
        /* erfinv's argument; zero for an element that does not take it */
        y[e] = direct[e] ? ye : 0.0;
    }
}

/* The direct inversions' results, x[e] * sqrt(2) * sd[e] + mu[e] (normq
 * times sd plus mu), stored into out[e] where the element takes the
 * inversion and the result lies in the interval (ok[e] = 1); out[e] is
 * left as it was elsewhere (it may hold the element's uniform).  Returns
 * whether every element was stored. */
static inline __attribute__((always_inline)) int truncn_finish_body(
    int count, const double *__restrict x, const double *__restrict sd,
    const double *__restrict mu, const double *__restrict lower,
    const double *__restrict upper, const int *__restrict direct, double *out,
    int *__restrict ok)
{
    int all = 1;
    for (int e = 0; e < count; e++) {
        const double lo = lower[e] <= upper[e] ? lower[e] : upper[e];
        const double hi = lower[e] <= upper[e] ? upper[e] : lower[e];
        const double xv = x[e] * sqrt(2.0) * sd[e] + mu[e];
        const int good = direct[e] & (xv >= lo) & (xv <= hi);
        out[e] = good ? xv : out[e];
        ok[e] = good;
        all &= good;
    }
    return all;
}

static void truncn_bounds_plain(int count, const double *mu, const double *var,
                                const double *lower, const double *upper, double *sd, double *t)
{
    truncn_bounds_body(count, mu, var, lower, upper, sd, t);
}

static void truncn_args_plain(int count, const double *F, const double *u, const double *sd,
                              double *Fa, double *Fb, double *y, int *direct)
{
    truncn_args_body(count, F, u, sd, Fa, Fb, y, direct);
}

static int truncn_finish_plain(int count, const double *x, const double *sd, const double *mu,
                               const double *lower, const double *upper, const int *direct,
                               double *out, int *ok)
{
    return truncn_finish_body(count, x, sd, mu, lower, upper, direct, out, ok);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) static void truncn_bounds_avx2(
    int count, const double *mu, const double *var, const double *lower, const double *upper,
    double *sd, double *t)
{
    truncn_bounds_body(count, mu, var, lower, upper, sd, t);
}

__attribute__((target("avx2"))) static void truncn_args_avx2(int count, const double *F,
                                                             const double *u, const double *sd,
                                                             double *Fa, double *Fb, double *y,
                                                             int *direct)
{
    truncn_args_body(count, F, u, sd, Fa, Fb, y, direct);
}

__attribute__((target("avx2"))) static int truncn_finish_avx2(
    int count, const double *x, const double *sd, const double *mu, const double *lower,
    const double *upper, const int *direct, double *out, int *ok)
{
    return truncn_finish_body(count, x, sd, mu, lower, upper, direct, out, ok);
}

/* Eight lanes a vector where the processor has AVX-512 (its divisions
 * and square roots bound these loops): the same operations on each
 * lane. */
__attribute__((target(GIBBS_AVX512_LOOPS))) static void truncn_bounds_avx512(
    int count, const double *mu, const double *var, const double *lower, const double *upper,
    double *sd, double *t)
{
    truncn_bounds_body(count, mu, var, lower, upper, sd, t);
}

__attribute__((target(GIBBS_AVX512_LOOPS))) static void truncn_args_avx512(
    int count, const double *F, const double *u, const double *sd, double *Fa, double *Fb,
    double *y, int *direct)
{
    truncn_args_body(count, F, u, sd, Fa, Fb, y, direct);
}

__attribute__((target(GIBBS_AVX512_LOOPS))) static int truncn_finish_avx512(
    int count, const double *x, const double *sd, const double *mu, const double *lower,
    const double *upper, const int *direct, double *out, int *ok)
{
    return truncn_finish_body(count, x, sd, mu, lower, upper, direct, out, ok);
}

/* 0: the processor's widest kernels, 1: the plain ones, 2: at most AVX2 */
static int truncn_forced_plain = 0;

/* the kernels to take: 2 AVX-512, 1 AVX2, 0 the plain ones */
static int truncn_lanes(void)
{
    const int best = vector_lanes();
    if (truncn_forced_plain == 1) return 0;
    if (truncn_forced_plain == 2 && best > 1) return 1;
    return best;
}
#else
static int truncn_lanes(void) { return 0; }
#endif

/* elements of a block of the transform */
enum { kTruncnBlock = kErfinvBatch };
#endif

void truncn_lanes_force_plain(int on)
{
#if !defined(GIBBS_PLAIN_PATHS) && (defined(__x86_64__) || defined(__i386__))
    truncn_forced_plain = on == 1 || on == 2 ? on : 0;
#else
    (void)on;
#endif
}

void truncn_given_range(int first, int last, const double *mu, const double *var,
                        const double *lower, const double *upper, const double *u, double *out)
{
#ifdef GIBBS_PLAIN_PATHS
    for (int i = first; i < last; i++) {
        const double sd = sqrt(var[i]);
        const double alpha = (lower[i] - mu[i]) / sd;
        const double beta = (upper[i] - mu[i]) / sd;
        double ta = alpha / sqrt(2.0);
        double tb = beta / sqrt(2.0);
        const double Fa = (errf(&ta) + 1.0) * 0.5;
        const double Fb = (errf(&tb) + 1.0) * 0.5;
        out[i] = truncn_one(mu[i], sd, lower[i], upper[i], alpha, beta, Fa, Fb, u[i]);
    }
#else
    /* kTruncnBlock elements at a time: the error function at their bounds
     * (errf_batch) and the direct inversions (erfinv_batch, over all of
     * them, so that no element is gathered or scattered) are computed
     * together, the elements that do not take the inversion and any whose
     * inverse falls outside its interval by truncn_one, which then
     * computes the same inverse again before the tail inversion */
    const int B = kTruncnBlock;
    const int lanes = truncn_lanes();
    (void)lanes;
    double sd[B], Fa[B], Fb[B], y[B], x[B], t[2 * B], F[2 * B];
    int direct[B], ok[B];
    for (int i0 = first; i0 < last; i0 += B) {
        const int count = last - i0 < B ? last - i0 : B;
#if defined(__x86_64__) || defined(__i386__)
        if (lanes == 2)
            truncn_bounds_avx512(count, mu + i0, var + i0, lower + i0, upper + i0, sd, t);
        else if (lanes == 1)
            truncn_bounds_avx2(count, mu + i0, var + i0, lower + i0, upper + i0, sd, t);
        else
#endif
            truncn_bounds_plain(count, mu + i0, var + i0, lower + i0, upper + i0, sd, t);
        /* the error function at both bounds of all of them together */
        errf_batch(2 * count, t, F);
#if defined(__x86_64__) || defined(__i386__)
        if (lanes == 2)
            truncn_args_avx512(count, F, u + i0, sd, Fa, Fb, y, direct);
        else if (lanes == 1)
            truncn_args_avx2(count, F, u + i0, sd, Fa, Fb, y, direct);
        else
#endif
            truncn_args_plain(count, F, u + i0, sd, Fa, Fb, y, direct);
        /* normq(c) takes erfinv at y, the same double; the elements that
         * do not take it come along with y = 0 */
        erfinv_batch(count, y, x);
        int all;
#if defined(__x86_64__) || defined(__i386__)
        if (lanes == 2)
            all = truncn_finish_avx512(count, x, sd, mu + i0, lower + i0, upper + i0, direct,
                                       out + i0, ok);
        else if (lanes == 1)
            all = truncn_finish_avx2(count, x, sd, mu + i0, lower + i0, upper + i0, direct,
                                     out + i0, ok);
        else
#endif
            all = truncn_finish_plain(count, x, sd, mu + i0, lower + i0, upper + i0, direct,
                                      out + i0, ok);
        if (all) continue;
        for (int e = 0; e < count; e++) {
            if (ok[e]) continue;
            const int i = i0 + e;
            const double alpha = (lower[i] - mu[i]) / sd[e];
            const double beta = (upper[i] - mu[i]) / sd[e];
            out[i] = truncn_one(mu[i], sd[e], lower[i], upper[i], alpha, beta, Fa[e], Fb[e],
                                u[i]);
        }
    }
#endif
}

/* the transform of the elements of this part, with given u */
static void truncn_part(void *ctx, int part, int nparts)
{
    const struct truncn_job *job = (const struct truncn_job *)ctx;
    const int first = (int)((long long)part * job->n / nparts);
    const int last = (int)((long long)(part + 1) * job->n / nparts);
    truncn_given_range(first, last, job->mu, job->var, job->lower, job->upper, job->u, job->out);
}

#ifndef GIBBS_PLAIN_PATHS
/* u[0..n-1] from the next n raw values of the stream, drawn ahead in
 * blocks */
static void uniforms_ahead(struct rng_stream *st, int n, double *u)
{
    int raw[RNG_AHEAD];
    for (int i0 = 0; i0 < n; i0 += RNG_AHEAD) {
        const int count = n - i0 < RNG_AHEAD ? n - i0 : RNG_AHEAD;
        rng_stream_block(st, count, raw);
        for (int t = 0; t < count; t++) u[i0 + t] = (double)raw[t] * 4.656613057e-10;
    }
}

struct uniform_job {
    int n;
    double *u;
    struct rng_stream origin; /* the stream at element 0 */
};

/* u[first..last-1] from a jump of the stream to element first */
static void uniform_part(void *ctx, int part, int nparts)
{
    const struct uniform_job *job = (const struct uniform_job *)ctx;
    const int first = (int)((long long)part * job->n / nparts);
    const int last = (int)((long long)(part + 1) * job->n / nparts);
    struct rng_stream st = job->origin;
    rng_stream_jump(&st, first);
    uniforms_ahead(&st, last - first, job->u + first);
}
#endif

void truncn_uniforms(int n, double *u, struct par_pool *pool)
{
#ifdef GIBBS_PLAIN_PATHS
    (void)pool;
    for (int i = 0; i < n; i++) u[i] = (double)ignraw() * 4.656613057e-10;
#else
    if (n < 1) return;
    struct uniform_job job;
    job.n = n;
    job.u = u;
    rng_stream_open(&job.origin);
    struct rng_stream st = job.origin;
    if (par_count(pool) > 1) {
        /* each worker draws its own run from a jump of the stream */
        par_run(pool, uniform_part, &job);
        rng_stream_jump(&st, n);
    } else {
        uniforms_ahead(&st, n, u);
    }
    rng_stream_close(&st);
#endif
}

void truncn_given(int n, const double *mu, const double *var, const double *lower,
                  const double *upper, const double *u, double *out, struct par_pool *pool)
{
    if (n < 1) return;
    struct truncn_job job = {n, mu, var, lower, upper, u, out};
    par_run(pool, truncn_part, &job);
}

void truncn_fill(int n, const double *mu, const double *var, const double *lower,
                 const double *upper, double *out, struct par_pool *pool)
{
#ifdef GIBBS_PLAIN_PATHS
    (void)pool;
    truncn_rnd(n, mu, var, lower, upper, out);
#else
    /* the uniforms in out, then each element transformed where it lies */
    truncn_uniforms(n, out, pool);
    truncn_given(n, mu, var, lower, upper, out, out, pool);
#endif
}

void stdn_vec(int n, double *out)
{
    for (int i = 0; i < n; i++) out[i] = (double)stdnormal();
}

int normal_rnd_with(double **a, int n, double *out, double *z, double *p)
{
    if (n < 1) return 1;
    if (cholfact(a, n, p) != 1) return 0;
    int i, j;
    for (i = 0; i < n; i++) {
        for (j = i; j < n; j++) a[i][j] = 0.0;
        a[i][i] = p[i];
    }
    for (i = 0; i < n; i++) z[i] = (double)stdnormal();
    matvec(a, n, n, z, out);
    return 1;
}

int normal_rnd_given(double **a, int n, double *out, const double *z, double *p)
{
    if (n < 1) return 1;
    if (cholfact(a, n, p) != 1) return 0;
    int i, j;
    for (i = 0; i < n; i++) {
        for (j = i; j < n; j++) a[i][j] = 0.0;
        a[i][i] = p[i];
    }
    matvec(a, n, n, z, out);
    return 1;
}

void normal_rnd(double **a, int n, double *out)
{
    if (n < 1) return;
    double *z = vec_alloc(0, n - 1);
    double *p = vec_alloc(0, n - 1);
    /* the scratch is given back before either error ends the call */
    const char *failure = NULL;
    if (!z || !p)
        failure = "normal_rnd: out of memory";
    else if (cholfact(a, n, p) != 1)
        failure = "cholesky error in normal_rnd \n";
    else {
        int i, j;
        for (i = 0; i < n; i++) {
            for (j = i; j < n; j++) a[i][j] = 0.0;
            a[i][i] = p[i];
        }
        for (i = 0; i < n; i++) z[i] = (double)stdnormal();
        matvec(a, n, n, z, out);
    }

    vec_free(p, 0);
    vec_free(z, 0);
    if (failure)
        host_error(failure);
}
