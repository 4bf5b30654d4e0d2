/* Reverse-communication solvers of the distribution package.
 *
 * invr finds x with F(x) = target for a monotone F over a possibly very
 * wide range [small, big]: it steps out from a start value with
 * geometrically growing steps until the sign of F - target changes, then
 * hands the bracket to zfind.  zfind is Bus and Dekker's Algorithm R
 * (ACM TOMS 1, 1975): secant steps, a rational step through three points
 * and bisection, with a counter that forces bisection when the far end of
 * the bracket stops moving.
 *
 * Neither solver calls F.  Each returns status 1 with a point x at which the
 * caller evaluates fx = F(x) - target, then calls again with status still 1;
 * status 0 ends a search with its answer, -1 reports a failure through
 * lowend and fpos.  A status <= 0 starts a new search.  The state of the
 * search in progress lives in the module-wide variables below, so there is
 * one search at a time, and invr drives zfind itself.
 *
 * The bracket test of zfind compares the signs of f at the two ends rather
 * than the sign of their product: function values of 1e-200 and -1e-200
 * (tail probabilities in the far tails) have a product that underflows to
 * -0, which would read as "same sign" and lose the bracket.
 */
#include <math.h>

#include "distributions.h"
#include "random.h"

/* parameters of invr, stored by setinvr */
static double small, big, absstep, relstep, stepmul, abstol, reltol;

/* working values of invr */
static double x0, fsmall, fbig, step, xlb, xub;
static int increasing, istate;
static int zstatus, zlowend, zfpos; /* the private outputs of zfind inside invr */
static double zxlow, zxhigh;

/* parameters of zfind, stored by setzfind */
static double xlow0, xhigh0, zabstol, zreltol;

/* working values of zfind */
static double a, b, c, d, fa, fb, fc, fd, w, m, mb, tol, p, q;
static int ext, first, zstate;

void setinvr(const double *zsmall, const double *zbig, const double *zabsstep,
             const double *zrelstep, const double *zstepmul, const double *zabstolr,
             const double *zreltolr)
{
    small = *zsmall;
    big = *zbig;
    absstep = *zabsstep;
    relstep = *zrelstep;
    stepmul = *zstepmul;
    abstol = *zabstolr;
    reltol = *zreltolr;
}

/* Hands the bracket [xlb, xub] to zfind and asks for the first value. */
static void invr_bracket(int *status, double *x, const double *fx)
{
    setzfind(&xlb, &xub, &abstol, &reltol);
    zstatus = 0;
    zfind(&zstatus, x, fx, &zxlow, &zxhigh, &zlowend, &zfpos);
    istate = 6;
    *status = 1; /* zfind always asks for f at the low end first */
}

void invr(int *status, double *x, const double *fx, int *lowend, int *fpos)
{
    int bounded, atlimit;

    if (*status <= 0) {
        if (!(small <= *x && *x <= big)) {
            istate = 0;
            rng_stop(" SMALL, X, BIG not monotone in INVR");
            return;
        }
        x0 = *x;
        *x = small;
        istate = 1;
        *status = 1;
        return;
    }

    switch (istate) {
    case 1:
        fsmall = *fx;
        *x = big;
        istate = 2;
        return;

    case 2:
        fbig = *fx;
        increasing = fbig > fsmall; /* equal values count as decreasing */
        if (increasing && fsmall > 0.0) {
            *status = -1, *lowend = 1, *fpos = 1;
        } else if (increasing && fbig < 0.0) {
            *status = -1, *lowend = 0, *fpos = 0;
        } else if (!increasing && fsmall < 0.0) {
            *status = -1, *lowend = 1, *fpos = 0;
        } else if (!increasing && fbig > 0.0) {
            *status = -1, *lowend = 0, *fpos = 1;
        }
        if (*status == -1) { /* x stays at big */
            istate = 0;
            return;
        }
        *x = x0;
        step = dmax(absstep, relstep * fabs(x0));
        istate = 3;
        return;

    case 3:
        if (*fx == 0.0) {
            *x = x0;
            *status = 0;
            istate = 0;
            return;
        }
        if ((increasing && *fx < 0.0) || (!increasing && *fx > 0.0)) {
            xlb = x0;
            xub = dmin(xlb + step, big);
            *x = xub;
            istate = 4;
        } else {
            xub = x0;
            xlb = dmax(xub - step, small);
            *x = xlb;
            istate = 5;
        }
        return;

    case 4: /* stepping up */
        bounded = (increasing && *fx >= 0.0) || (!increasing && *fx <= 0.0);
        atlimit = xub >= big;
        if (!bounded && !atlimit) {
            step = stepmul * step;
            xlb = xub;
            xub = dmin(xlb + step, big);
            *x = xub;
            return;
        }
        if (atlimit && !bounded) {
            *status = -1, *lowend = 0, *fpos = !increasing;
            *x = big;
            istate = 0;
            return;
        }
        invr_bracket(status, x, fx);
        return;

    case 5: /* stepping down */
        bounded = (increasing && *fx <= 0.0) || (!increasing && *fx >= 0.0);
        atlimit = xlb <= small;
        if (!bounded && !atlimit) {
            step = stepmul * step;
            xub = xlb;
            xlb = dmax(xub - step, small);
            *x = xlb;
            return;
        }
        if (atlimit && !bounded) {
            *status = -1, *lowend = 1, *fpos = increasing;
            *x = small;
            istate = 0;
            return;
        }
        invr_bracket(status, x, fx);
        return;

    case 6: /* inside the zero finder; its own verdict is not passed on */
        zfind(&zstatus, x, fx, &zxlow, &zxhigh, &zlowend, &zfpos);
        if (zstatus == 1) return;
        *x = zxlow;
        *status = 0;
        istate = 0;
        return;

    default: /* no search in progress */
        return;
    }
}

void setzfind(const double *zxlow0, const double *zxhigh0, const double *zabstolr,
              const double *zreltolr)
{
    xlow0 = *zxlow0;
    xhigh0 = *zxhigh0;
    zabstol = *zabstolr;
    zreltol = *zreltolr;
}

/* fc and fb on the same side of zero, a zero counting as either side;
 * the sign form of fc * fb >= 0 that no underflow can fool */
static int same_side(double u, double v)
{
    if (u == 0.0 || v == 0.0) return 1;
    return (u > 0.0) == (v > 0.0);
}

void zfind(int *status, double *x, const double *fx, double *xlow, double *xhigh, int *lowend,
           int *fpos)
{
    double fdb, fda;

    if (*status <= 0) {
        *xlow = xlow0;
        *xhigh = xhigh0;
        b = *x = xlow0;
        zstate = 1;
        *status = 1;
        return;
    }

    switch (zstate) {
    case 1:
        fb = *fx;
        a = *x = xhigh0;
        *xlow = xhigh0; /* during the search xlow holds the latest iterate */
        zstate = 2;
        return;

    case 2:
        if (fb < 0.0 && *fx < 0.0) {
            *status = -1, *lowend = *fx < fb, *fpos = 0;
            zstate = 0;
            return;
        }
        if (fb > 0.0 && *fx > 0.0) {
            *status = -1, *lowend = *fx > fb, *fpos = 1;
            zstate = 0;
            return;
        }
        fa = *fx;
        first = 1;
        goto new_end;

    case 3:
        fb = *fx;
        if (same_side(fc, fb)) goto new_end;
        ext = (w == mb) ? 0 : ext + 1;
        goto choose;

    default: /* no search in progress */
        return;
    }

new_end: /* a becomes the far end of the bracket */
    c = a;
    fc = fa;
    ext = 0;

choose:
    if (fabs(fc) < fabs(fb)) {
        /* b takes the end with the smaller |f|; a takes the old b */
        if (c != a) {
            d = a;
            fd = fa;
        }
        a = b;
        fa = fb;
        b = c;
        fb = fc;
        c = a;
        fc = fa;
    }
    *xlow = b;
    tol = 0.5 * dmax(zabstol, zreltol * fabs(b));
    m = (c + b) * 0.5;
    mb = m - b;

    if (fabs(mb) <= tol) { /* converged */
        *xhigh = c;
        if ((fc >= 0.0 && fb <= 0.0) || (fc < 0.0 && fb >= 0.0))
            *status = 0;
        else
            *status = -1;
        zstate = 0;
        return;
    }

    if (ext > 3) {
        w = mb;
    } else {
        tol = dsign(tol, mb);
        p = (b - a) * fb;
        if (first) {
            q = fa - fb; /* secant */
            first = 0;
        } else {
            fdb = (fd - fb) / (d - b);
            fda = (fd - fa) / (d - a);
            p = fda * p;
            q = fdb * fa - fda * fb;
        }
        if (p < 0.0) {
            p = -p;
            q = -q;
        }
        if (ext == 3) p = p * 2.0;
        if (p * 1.0 == 0.0 || p <= q * tol)
            w = tol; /* the smallest step, towards m */
        else if (p < mb * q)
            w = p / q;
        else
            w = mb;
    }

    d = a;
    fd = fa;
    a = b;
    fa = fb;
    b = b + w;
    *xlow = *x = b;
    zstate = 3;
    *status = 1;
}
