/* The Student t restricted to an interval, by inversion of its cumulative:
 * the latent responses of the probit chain drawn given the coefficients
 * and r, with the variance scalars integrated out.
 *
 * For the standardised bounds a < b and the uniform u the draw is the w
 * with F(w) = (1 - u) F(a) + u F(b), or equally Q(w) = (1 - u) Q(a) +
 * u Q(b), Q = 1 - F the upper tail: both sums of positive terms, free of
 * cancellation.  The smaller of the two is solved for, in its own tail
 * (tail_point, by symmetry always the upper one), so the far tail keeps
 * its relative accuracy.  Where both tails of the interval lie below the
 * double range (tcum gives 0), the draw is the bound nearer the mean.
 *
 * tail_point solves log Q(w) = log p for w >= 0 by Halley's method, in a
 * bracket from two bounds of Q on w >= 0: Q is convex there, so Q(w) >=
 * 1/2 - C w (C the density at 0), and the density is below
 * C (w^2/df)^(-(df+1)/2), so Q(w) <= C df^((df-1)/2) w^-df.  A step that
 * leaves the bracket is replaced by bisection (geometric where the bracket
 * spans more than a factor 4).  Each step takes one t cumulative (tcum,
 * whose smaller tail keeps full relative accuracy) and one density.
 */
#include <float.h>
#include <math.h>

#include "distributions.h"
#include "random.h"

/* Steps below this fraction of the point end the iteration: the error
 * left after such a step is of the order of its square or less. */
static const double kStepTol = 1e-10;
static const double kHalleyTol = 1e-6;
static const int kMaxSteps = 100;

double tlogc(double df)
{
    const double h = 0.5 * df, hp = h + 0.5, half = 0.5;
    const double lr = hp >= 8.0 ? -lngamrat(&half, &h) : lngamma(&hp) - lngamma(&h);
    return lr - 0.5 * xlog(df * 3.14159265358979323846);
}

/* the w >= 0 with Q(w) = p, 0 < p <= 1/2 */
static double tail_point(double p, double df, double lc)
{
    if (!(p < 0.5)) return 0.0;
    const double target = xlog(p);
    double lo = (0.5 - p) / xexp(lc);
    double hi = xexp((lc + 0.5 * (df - 1.0) * xlog(df) - target) / df);
    if (!(hi < DBL_MAX)) hi = DBL_MAX;
    if (!(lo < hi)) return hi; /* the two bounds met in rounding */
    /* the expansion about the normal quantile where it lies in the
     * bracket (for all but small df), else the nearer bound */
    const double pc = 0.5 + (0.5 - p);
    double w = tstart(&pc, &p, &df);
    if (!(w > lo && w < hi)) w = p >= 0.15 ? lo : hi;
    for (int it = 0; it < kMaxSteps; it++) {
        double cum, ccum;
        tcum(&w, &df, &cum, &ccum);
        const double h = xlog(ccum) - target;
        if (h == 0.0) break;
        if (h > 0.0)
            lo = w;
        else
            hi = w;
        /* Halley's step on h = log Q - log p: h' = -H with the hazard
         * H = f / Q, h'' = H (df + 1) w / (df + w^2) - H^2; where the
         * correction is large, Newton's step h / H alone */
        const double hz = xexp(lc - 0.5 * (df + 1.0) * xlog1p(w * w / df)) / ccum;
        const double h2 = hz * (df + 1.0) * w / (df + w * w) - hz * hz;
        const double den = 1.0 - h * h2 / (2.0 * hz * hz);
        const int halley = den > 0.5 && den < 2.0;
        const double step = halley ? h / hz / den : h / hz;
        const double next = w + step;
        if (next > lo && next < hi) {
            w = next;
            if (fabs(step) <= (halley ? kHalleyTol : kStepTol) * w) break;
        } else {
            w = hi > 4.0 * lo && lo > 0.0 ? sqrt(lo) * sqrt(hi) : 0.5 * lo + 0.5 * hi;
            if (!(w > lo && w < hi)) break; /* the bracket cannot shrink further */
        }
    }
    return w;
}

void trunct_given_range(int first, int last, const double *mu, double df, double lc,
                        const double *lower, const double *upper, const double *u, double *out)
{
    for (int i = first; i < last; i++) {
        double a = lower[i] - mu[i], b = upper[i] - mu[i];
        if (a > b) {
            const double t = a;
            a = b;
            b = t;
        }
        if (!(a < b)) {
            /* one point (or a NaN): the mass sits there */
            out[i] = mu[i] + a;
            continue;
        }
        double Fa = 0.0, Qa = 1.0, Fb = 1.0, Qb = 0.0;
        if (a > -HUGE_VAL) tcum(&a, &df, &Fa, &Qa);
        if (b < HUGE_VAL) tcum(&b, &df, &Fb, &Qb);
        const double p = (1.0 - u[i]) * Fa + u[i] * Fb;
        const double q = (1.0 - u[i]) * Qa + u[i] * Qb;
        double w;
        if (q <= p)
            /* no tail left above a in double precision: the mass sits at a */
            w = q > 0.0 ? tail_point(q, df, lc) : a;
        else
            w = p > 0.0 ? -tail_point(p, df, lc) : b;
        if (w < a) w = a;
        if (w > b) w = b;
        out[i] = mu[i] + w;
    }
}
