/* Distribution front ends: for each of eleven distributions, whichever one
 * of the tail pair (p, q), the point, or a parameter the selector `which`
 * asks for, computed from all the others.
 *
 * The tail pair comes from the distribution's cumulative routine.  Every
 * other quantity is found by the monotone-inverse search invr (start 5,
 * first step max(0.5, 0.5 |start|), steps growing by 5, tolerances 1e-50
 * absolute and 1e-8 relative) or, for a probability pair, by the zero
 * finder on [0, 1]; the normal quantities and two gamma quantities have
 * direct inverses.  A search matches the smaller tail: the value handed to
 * the solver is lower - p when p <= q and upper - q otherwise, so a tail
 * of 1e-100 is found to the relative tolerance.
 *
 * Results: status 0 success; -k the k-th argument (which = 1) out of range,
 * with the violated limit in bound; 1 and 2 no solution in the search
 * range, the answer below or above bound; 3 p + q and 4 the second pair
 * off 1 by more than 3 eps; 10 the cumulative gave no value (a NaN, or an
 * error of the incomplete gamma routines, for the given point or at any
 * step of a search; for the gamma quantile and scale, an error of the
 * incomplete gamma inverse; for the normal point and mean, a NaN from
 * their direct inverse).  A failed check returns before anything is
 * written; status 10 leaves p and q (which = 1) and the normal point and
 * mean as they were, and a search the sought quantity at the step that
 * failed.
 *
 * Range checks are written so that a NaN fails them (reported with bound
 * 0).  Arguments that pass them can still be beyond what a cumulative can
 * evaluate (infinite ones, or combinations at the ends of the double
 * range); its result is checked on every call, in whichever tail the
 * failure arrives, before it can steer a search.
 */
#include <math.h>

#include "distributions.h"

static const double rangelo = 1e-300, rangehi = 1e300;
static const double pmax = 0.9999999999999999; /* p limit of the noncentral front ends */
static const double ncmax = 10000.0;           /* noncentrality search limit */

/* invr set up for a search on [lo, hi] with the front ends' steps and tolerances */
static void search_setup(double lo, double hi)
{
    double absstep = 0.5, relstep = 0.5, stepmul = 5.0, abstol = 1e-50, reltol = 1e-8;
    setinvr(&lo, &hi, &absstep, &relstep, &stepmul, &abstol, &reltol);
}

static void pair_setup(void)
{
    double lo = 0.0, hi = 1.0, abstol = 1e-50, reltol = 1e-8;
    setzfind(&lo, &hi, &abstol, &reltol);
}

/* invr's failure as the front ends report it */
static void search_result(int *status, double *bound, int lowend, double lo, double hi)
{
    if (*status != -1) {
        *status = 0;
        return;
    }
    if (lowend) {
        *status = 1;
        *bound = lo;
    } else {
        *status = 2;
        *bound = hi;
    }
}

static void pair_result(int *status, double *bound, int lowend)
{
    search_result(status, bound, lowend, 0.0, 1.0);
}

/* The range checks: each returns 1 and sets status and bound when v fails. */

static int fail(int code, double limit, int *status, double *bound)
{
    *status = code;
    *bound = limit;
    return 1;
}

/* v in [0, hi] */
static int outside(double v, double hi, int code, int *status, double *bound)
{
    if (!(v >= 0.0)) return fail(code, 0.0, status, bound);
    if (v > hi) return fail(code, hi, status, bound);
    return 0;
}

/* v in (0, 1] */
static int outside_open(double v, int code, int *status, double *bound)
{
    if (!(v > 0.0)) return fail(code, 0.0, status, bound);
    if (v > 1.0) return fail(code, 1.0, status, bound);
    return 0;
}

static int not_positive(double v, int code, int *status, double *bound)
{
    if (!(v > 0.0)) return fail(code, 0.0, status, bound);
    return 0;
}

static int negative(double v, int code, int *status, double *bound)
{
    if (!(v >= 0.0)) return fail(code, 0.0, status, bound);
    return 0;
}

/* a pair's sum off 1 by more than 3 eps */
static int sum_off(double sum, int code, int *status, double *bound)
{
    int one = 1;
    if (fabs((sum - 0.5) - 0.5) > 3.0 * mchdbl(&one))
        return fail(code, sum < 0.0 ? 0.0 : 1.0, status, bound);
    return 0;
}

static int bad_which(int which, int n, int *status, double *bound)
{
    if (which < 1) return fail(-1, 1.0, status, bound);
    if (which > n) return fail(-1, (double)n, status, bound);
    return 0;
}

/* A tail pair from a cumulative that is no answer (status 10): a NaN in
 * either tail, which arguments that passed the range checks can still give
 * (an infinite point or parameter, x scale beyond the largest double, ...);
 * a tail far outside [0, 1], as the incomplete gamma ratio's error value 2
 * (it leaves the other tail as it was, so the gamma-side calls start both
 * at 0); or both tails 0, as incbeta leaves arguments it cannot take.
 * Rounding moves a tail only a few eps outside [0, 1]. */
static int no_value(double cum, double ccum)
{
    return !(cum >= -0.5 && cum <= 1.5 && ccum >= -0.5 && ccum <= 1.5 && cum + ccum >= 0.5);
}

/* the tail pair of a which = 1 call, or status 10 without it */
static void pair_answer(double cum, double ccum, double *p, double *q, int *status)
{
    if (no_value(cum, ccum)) {
        *status = 10;
        return;
    }
    *p = cum;
    *q = ccum;
    *status = 0;
}

/* A cumulative of four arguments to both tails: betacum, bincum, nbincum. */
typedef void (*cum4)(const double *, const double *, const double *, const double *, double *,
                     double *);

/* The pair search of the beta (x, y), binomial and negative binomial
 * (prob, qprob) front ends: *u and *w = 1 - *u, two of the arguments a1 ..
 * a4 of cumfn, found together by zfind on the one that goes with the
 * smaller of p and q. */
static void pair_search(cum4 cumfn, double *a1, double *a2, double *a3, double *a4, double *u,
                        double *w, const double *p, const double *q, int qporq, int *status,
                        double *bound)
{
    double cum, ccum, fx = 0.0, xlo, xhi;
    int lowend, fpos;

    pair_setup();
    *status = 0;
    if (qporq) {
        zfind(status, u, &fx, &xlo, &xhi, &lowend, &fpos);
        *w = 1.0 - *u;
        while (*status == 1) {
            cumfn(a1, a2, a3, a4, &cum, &ccum);
            if (no_value(cum, ccum)) {
                *status = 10;
                return;
            }
            fx = cum - *p;
            zfind(status, u, &fx, &xlo, &xhi, &lowend, &fpos);
            *w = 1.0 - *u;
        }
    } else {
        zfind(status, w, &fx, &xlo, &xhi, &lowend, &fpos);
        *u = 1.0 - *w;
        while (*status == 1) {
            cumfn(a1, a2, a3, a4, &cum, &ccum);
            if (no_value(cum, ccum)) {
                *status = 10;
                return;
            }
            fx = ccum - *q;
            zfind(status, w, &fx, &xlo, &xhi, &lowend, &fpos);
            *u = 1.0 - *w;
        }
    }
    pair_result(status, bound, lowend);
}

/* The search of the same three front ends for one of cumfn's arguments,
 * *sought (started by the caller), by invr on [lo, hi]. */
static void one_search(cum4 cumfn, double *a1, double *a2, double *a3, double *a4,
                       double *sought, double lo, double hi, const double *p, const double *q,
                       int qporq, int *status, double *bound)
{
    double cum, ccum, fx = 0.0;
    int lowend, fpos;

    search_setup(lo, hi);
    *status = 0;
    invr(status, sought, &fx, &lowend, &fpos);
    while (*status == 1) {
        cumfn(a1, a2, a3, a4, &cum, &ccum);
        if (no_value(cum, ccum)) {
            *status = 10;
            return;
        }
        fx = qporq ? cum - *p : ccum - *q;
        invr(status, sought, &fx, &lowend, &fpos);
    }
    search_result(status, bound, lowend, lo, hi);
}

/* A cumulative of two arguments to both tails: chicum, poicum, tcum. */
typedef void (*cum2)(const double *, const double *, double *, double *);

/* The search of the chi-square, Poisson and t front ends for one of
 * cumfn's two arguments, *sought (started by the caller), by invr on
 * [lo, hi]; the tails start at 0 for each call, so that a cumulative that
 * sets neither shows as no value. */
static void one_search2(cum2 cumfn, double *a1, double *a2, double *sought, double lo, double hi,
                        const double *p, const double *q, int qporq, int *status, double *bound)
{
    double cum, ccum, fx = 0.0;
    int lowend, fpos;

    search_setup(lo, hi);
    *status = 0;
    invr(status, sought, &fx, &lowend, &fpos);
    while (*status == 1) {
        cum = ccum = 0.0;
        cumfn(a1, a2, &cum, &ccum);
        if (no_value(cum, ccum)) {
            *status = 10;
            return;
        }
        fx = qporq ? cum - *p : ccum - *q;
        invr(status, sought, &fx, &lowend, &fpos);
    }
    search_result(status, bound, lowend, lo, hi);
}

void dist_beta(const int *which, double *p, double *q, double *x, double *y, double *a, double *b,
               int *status, double *bound)
{
    double cum, ccum;
    int qporq;

    if (bad_which(*which, 4, status, bound)) return;
    if (*which != 1) {
        if (outside(*p, 1.0, -2, status, bound)) return;
        if (outside(*q, 1.0, -3, status, bound)) return;
    }
    if (*which != 2) {
        if (outside(*x, 1.0, -4, status, bound)) return;
        if (outside(*y, 1.0, -5, status, bound)) return;
    }
    if (*which != 3 && not_positive(*a, -6, status, bound)) return;
    if (*which != 4 && not_positive(*b, -7, status, bound)) return;
    if (*which != 1 && sum_off(*p + *q, 3, status, bound)) return;
    if (*which != 2 && sum_off(*x + *y, 4, status, bound)) return;

    if (*which == 1) {
        betacum(x, y, a, b, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    qporq = *p <= *q;

    if (*which == 2) {
        pair_search(betacum, x, y, a, b, x, y, p, q, qporq, status, bound);
        return;
    }

    /* a or b */
    double *sought = *which == 3 ? a : b;
    *sought = 5.0;
    one_search(betacum, x, y, a, b, sought, rangelo, rangehi, p, q, qporq, status, bound);
}

void dist_binom(const int *which, double *p, double *q, double *s, double *trials, double *prob,
                double *qprob, int *status, double *bound)
{
    double cum, ccum, lo, hi;
    int qporq;

    if (bad_which(*which, 4, status, bound)) return;
    if (*which != 1) {
        if (outside(*p, 1.0, -2, status, bound)) return;
        if (outside(*q, 1.0, -3, status, bound)) return;
    }
    if (*which != 3 && not_positive(*trials, -5, status, bound)) return;
    if (*which != 2) {
        if (negative(*s, -4, status, bound)) return;
        if (*which != 3 && *s > *trials) {
            fail(-4, *trials, status, bound);
            return;
        }
    }
    if (*which != 4) {
        if (outside(*prob, 1.0, -6, status, bound)) return;
        if (outside(*qprob, 1.0, -7, status, bound)) return;
    }
    if (*which != 1 && sum_off(*p + *q, 3, status, bound)) return;
    if (*which != 4 && sum_off(*prob + *qprob, 4, status, bound)) return;

    if (*which == 1) {
        bincum(s, trials, prob, qprob, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    qporq = *p <= *q;

    if (*which == 4) {
        pair_search(bincum, s, trials, prob, qprob, prob, qprob, p, q, qporq, status, bound);
        return;
    }

    double *sought;
    if (*which == 2) {
        /* s on [0, trials]; with fewer than 5 trials the start 5 would lie
         * outside the range, so the search starts halfway */
        sought = s;
        lo = 0.0;
        hi = *trials;
        *s = *trials < 5.0 ? *trials * 0.5 : 5.0;
    } else {
        sought = trials;
        lo = rangelo;
        hi = rangehi;
        *trials = 5.0;
    }
    one_search(bincum, s, trials, prob, qprob, sought, lo, hi, p, q, qporq, status, bound);
}

void dist_chisq(const int *which, double *p, double *q, double *x, double *df, int *status,
                double *bound)
{
    double cum, ccum, lo;
    int qporq;

    if (bad_which(*which, 3, status, bound)) return;
    if (*which != 1) {
        if (outside(*p, 1.0, -2, status, bound)) return;
        if (outside_open(*q, -3, status, bound)) return;
    }
    if (*which != 2 && negative(*x, -4, status, bound)) return;
    if (*which != 3 && not_positive(*df, -5, status, bound)) return;
    if (*which != 1 && sum_off(*p + *q, 3, status, bound)) return;

    if (*which == 1) {
        cum = ccum = 0.0;
        chicum(x, df, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    qporq = *p <= *q;

    double *sought = *which == 2 ? x : df;
    lo = *which == 2 ? 0.0 : rangelo;
    *sought = 5.0;
    one_search2(chicum, x, df, sought, lo, rangehi, p, q, qporq, status, bound);
}

void dist_chisqnc(const int *which, double *p, double *q, double *x, double *df, double *nc,
                  int *status, double *bound)
{
    double cum, ccum, fx, lo, hi, lobound;
    int lowend, fpos;

    if (bad_which(*which, 4, status, bound)) return;
    if (*which != 1 && outside(*p, pmax, -2, status, bound)) return;
    if (*which != 2 && negative(*x, -4, status, bound)) return;
    if (*which != 3 && not_positive(*df, -5, status, bound)) return;
    if (*which != 4 && negative(*nc, -6, status, bound)) return;

    if (*which == 1) {
        chincum(x, df, nc, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    fx = 0.0;

    double *sought;
    if (*which == 2) {
        sought = x, lo = 0.0, hi = rangehi, lobound = 0.0;
    } else if (*which == 3) {
        sought = df, lo = rangelo, hi = rangehi, lobound = rangelo;
    } else {
        /* the search starts at 0, but an answer below it is reported
         * against 1e-300 */
        sought = nc, lo = 0.0, hi = ncmax, lobound = rangelo;
    }
    *sought = 5.0;
    search_setup(lo, hi);
    *status = 0;
    invr(status, sought, &fx, &lowend, &fpos);
    while (*status == 1) {
        chincum(x, df, nc, &cum, &ccum);
        if (no_value(cum, ccum)) {
            *status = 10;
            return;
        }
        fx = cum - *p;
        invr(status, sought, &fx, &lowend, &fpos);
    }
    search_result(status, bound, lowend, lobound, hi);
}

void dist_f(const int *which, double *p, double *q, double *f, double *dfn, double *dfd,
            int *status, double *bound)
{
    double cum, ccum, fx, lo;
    int qporq, lowend, fpos;

    if (bad_which(*which, 4, status, bound)) return;
    if (*which != 1) {
        if (outside(*p, 1.0, -2, status, bound)) return;
        if (outside_open(*q, -3, status, bound)) return;
    }
    if (*which != 2 && negative(*f, -4, status, bound)) return;
    if (*which != 3 && not_positive(*dfn, -5, status, bound)) return;
    if (*which != 4 && not_positive(*dfd, -6, status, bound)) return;
    if (*which != 1 && sum_off(*p + *q, 3, status, bound)) return;

    if (*which == 1) {
        fcum(f, dfn, dfd, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    qporq = *p <= *q;
    fx = 0.0;

    double *sought = *which == 2 ? f : *which == 3 ? dfn : dfd;
    lo = *which == 2 ? 0.0 : rangelo;
    *sought = 5.0;
    search_setup(lo, rangehi);
    *status = 0;
    invr(status, sought, &fx, &lowend, &fpos);
    while (*status == 1) {
        fcum(f, dfn, dfd, &cum, &ccum);
        if (no_value(cum, ccum)) {
            *status = 10;
            return;
        }
        fx = qporq ? cum - *p : ccum - *q;
        invr(status, sought, &fx, &lowend, &fpos);
    }
    search_result(status, bound, lowend, lo, rangehi);
}

void dist_fnc(const int *which, double *p, double *q, double *f, double *dfn, double *dfd,
              double *nc, int *status, double *bound)
{
    double cum, ccum, fx, lo, hi;
    int lowend, fpos;

    if (bad_which(*which, 5, status, bound)) return;
    if (*which != 1 && outside(*p, pmax, -2, status, bound)) return;
    if (*which != 2 && negative(*f, -4, status, bound)) return;
    if (*which != 3 && not_positive(*dfn, -5, status, bound)) return;
    if (*which != 4 && not_positive(*dfd, -6, status, bound)) return;
    if (*which != 5 && negative(*nc, -7, status, bound)) return;

    if (*which == 1) {
        fnccum(f, dfn, dfd, nc, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    fx = 0.0;

    double *sought;
    if (*which == 2)
        sought = f, lo = 0.0, hi = rangehi;
    else if (*which == 3)
        sought = dfn, lo = rangelo, hi = rangehi;
    else if (*which == 4)
        sought = dfd, lo = rangelo, hi = rangehi;
    else
        sought = nc, lo = 0.0, hi = ncmax;
    *sought = 5.0;
    search_setup(lo, hi);
    *status = 0;
    invr(status, sought, &fx, &lowend, &fpos);
    while (*status == 1) {
        fnccum(f, dfn, dfd, nc, &cum, &ccum);
        if (no_value(cum, ccum)) {
            *status = 10;
            return;
        }
        fx = cum - *p;
        invr(status, sought, &fx, &lowend, &fpos);
    }
    search_result(status, bound, lowend, lo, hi);
}

void dist_gamma(const int *which, double *p, double *q, double *x, double *shape, double *scale,
                int *status, double *bound)
{
    double cum, ccum, fx, xx, xscale, start;
    int qporq, lowend, fpos, ierr;

    if (bad_which(*which, 4, status, bound)) return;
    if (*which != 1) {
        if (outside(*p, 1.0, -2, status, bound)) return;
        if (outside_open(*q, -3, status, bound)) return;
    }
    if (*which != 2) {
        /* at x = 0 every scale gives p = 0, so none can be solved for */
        if (*which == 4 ? not_positive(*x, -4, status, bound) : negative(*x, -4, status, bound))
            return;
    }
    if (*which != 3 && not_positive(*shape, -5, status, bound)) return;
    if (*which != 4 && not_positive(*scale, -6, status, bound)) return;
    if (*which != 1 && sum_off(*p + *q, 3, status, bound)) return;

    if (*which == 1) {
        xscale = *x * *scale;
        cum = ccum = 0.0;
        gamcum(&xscale, shape, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }

    if (*which == 2 || *which == 4) {
        start = -1.0; /* no start value */
        incgaminv(shape, &xx, &start, p, q, &ierr);
        if (ierr < 0) {
            *status = 10;
            return;
        }
        if (*which == 2)
            *x = xx / *scale;
        else
            *scale = xx / *x;
        *status = 0;
        return;
    }

    /* shape, with x scale held fixed */
    qporq = *p <= *q;
    fx = 0.0;
    xscale = *x * *scale;
    *shape = 5.0;
    search_setup(rangelo, rangehi);
    *status = 0;
    invr(status, shape, &fx, &lowend, &fpos);
    while (*status == 1) {
        cum = ccum = 0.0;
        gamcum(&xscale, shape, &cum, &ccum);
        if (no_value(cum, ccum)) {
            *status = 10;
            return;
        }
        fx = qporq ? cum - *p : ccum - *q;
        invr(status, shape, &fx, &lowend, &fpos);
    }
    search_result(status, bound, lowend, rangelo, rangehi);
}

void dist_negbin(const int *which, double *p, double *q, double *s, double *successes,
                 double *prob, double *qprob, int *status, double *bound)
{
    double cum, ccum;
    int qporq;

    if (bad_which(*which, 4, status, bound)) return;
    if (*which != 1) {
        if (outside(*p, 1.0, -2, status, bound)) return;
        if (outside_open(*q, -3, status, bound)) return;
    }
    if (*which != 2 && negative(*s, -4, status, bound)) return;
    if (*which != 3 && negative(*successes, -5, status, bound)) return;
    if (*which != 4) {
        if (outside(*prob, 1.0, -6, status, bound)) return;
        if (outside(*qprob, 1.0, -7, status, bound)) return;
    }
    if (*which != 1 && sum_off(*p + *q, 3, status, bound)) return;
    if (*which != 4 && sum_off(*prob + *qprob, 4, status, bound)) return;

    if (*which == 1) {
        nbincum(s, successes, prob, qprob, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    qporq = *p <= *q;

    if (*which == 4) {
        pair_search(nbincum, s, successes, prob, qprob, prob, qprob, p, q, qporq, status,
                    bound);
        return;
    }

    double *sought = *which == 2 ? s : successes;
    *sought = 5.0;
    one_search(nbincum, s, successes, prob, qprob, sought, 0.0, rangehi, p, q, qporq, status,
               bound);
}

void dist_normal(const int *which, double *p, double *q, double *x, double *mean, double *sd,
                 int *status, double *bound)
{
    double z, v, cum, ccum;
    int big = 3;

    *status = 0;
    if (bad_which(*which, 4, status, bound)) return;
    if (*which != 1) {
        if (outside_open(*p, -2, status, bound)) return;
        if (outside_open(*q, -3, status, bound)) return;
        if (sum_off(*p + *q, 3, status, bound)) return;
    }
    if (*which != 4 && not_positive(*sd, -6, status, bound)) return;

    if (*which == 1) {
        v = (*x - *mean) / *sd;
        normcum(&v, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    z = normquant(p, q);
    if (*which == 2 || *which == 3) {
        /* the point and the mean take the whole real line, so NaN and
         * infinities pass the checks: a NaN answer is no value */
        v = *which == 2 ? *sd * z + *mean : *x - *sd * z;
        if (v != v) {
            *status = 10;
            return;
        }
        if (*which == 2)
            *x = v;
        else
            *mean = v;
    } else {
        /* only a positive sd is an answer: x on the wrong side of the
         * mean for p (or p = 1/2 with x at the mean) has none, and p = 1/2
         * with x off the mean needs an infinite one */
        v = (*x - *mean) / z;
        if (v > 0.0 && !isinf(v))
            *sd = v;
        else if (v > 0.0)
            fail(2, mchdbl(&big), status, bound);
        else
            fail(1, 0.0, status, bound);
    }
}

void dist_poisson(const int *which, double *p, double *q, double *s, double *lambda, int *status,
                  double *bound)
{
    double cum, ccum;
    int qporq;

    if (bad_which(*which, 3, status, bound)) return;
    if (*which != 1) {
        if (outside(*p, 1.0, -2, status, bound)) return;
        if (outside_open(*q, -3, status, bound)) return;
    }
    if (*which != 2 && negative(*s, -4, status, bound)) return;
    if (*which != 3 && negative(*lambda, -5, status, bound)) return;
    if (*which != 1 && sum_off(*p + *q, 3, status, bound)) return;

    /* the Poisson tails are the chi-square tails exchanged, so an error of
     * the incomplete gamma ratio arrives in the upper one */
    if (*which == 1) {
        cum = ccum = 0.0;
        poicum(s, lambda, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    qporq = *p <= *q;

    double *sought = *which == 2 ? s : lambda;
    *sought = 5.0;
    one_search2(poicum, s, lambda, sought, 0.0, rangehi, p, q, qporq, status, bound);
}

void dist_t(const int *which, double *p, double *q, double *t, double *df, int *status,
            double *bound)
{
    double cum, ccum, lo, hi;
    int qporq;

    if (bad_which(*which, 3, status, bound)) return;
    if (*which != 1) {
        if (outside_open(*p, -2, status, bound)) return;
        if (outside_open(*q, -3, status, bound)) return;
    }
    if (*which != 3 && not_positive(*df, -5, status, bound)) return;
    if (*which != 1 && sum_off(*p + *q, 3, status, bound)) return;

    if (*which == 1) {
        tcum(t, df, &cum, &ccum);
        pair_answer(cum, ccum, p, q, status);
        return;
    }
    qporq = *p <= *q;

    double *sought;
    if (*which == 2) {
        /* the start value is kept inside the range, which a far tail with
         * few degrees of freedom could otherwise leave */
        sought = t, lo = -rangehi, hi = rangehi;
        *t = tstart(p, q, df);
        if (*t != *t)
            *t = 0.0;
        else if (*t < lo)
            *t = lo;
        else if (*t > hi)
            *t = hi;
    } else {
        sought = df, lo = rangelo, hi = 1e10;
        *df = 5.0;
    }
    one_search2(tcum, t, df, sought, lo, hi, p, q, qporq, status, bound);
}
