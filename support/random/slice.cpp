/* The degrees of freedom r of the normal scale mixture, drawn from its
 * full conditional given the variance scalars v_1 .. v_n.
 *
 * With v_j ~ r / chi2(r) independently and the gamma prior of shape s and
 * rate a on r,
 *   p(r | v) ~ r^(s-1) e^(-a r) prod_j (r/2)^(r/2) / Gamma(r/2)
 *                                      v_j^(-r/2-1) e^(-r/(2 v_j)).
 * In u = log r, with h = r/2 and S = sum_j (1/v_j - 1 - log(1/v_j)) >= 0,
 *   log p(u | v) = s u - a r + n (h log h - h - lngamma(h)) - h S + const,
 * so one pass over the v_j gives S and every later evaluation costs one
 * log-gamma.  S is formed term by term with xm1lnx(1/v_j), accurate near
 * 1, where the terms are small and carry the information about a large r.
 *
 * The draw is one update of the slice sampler with stepping out and
 * shrinkage (Neal, "Slice sampling", Annals of Statistics 31, 2003,
 * 705-767, sections 4.1 and 4.2) on u, with step width 1 and no limit on
 * the number of steps: exact for its target, free of tuning, and it
 * cannot stick.  u is confined to [log rmin, log rmax]; the stepping-out
 * interval is clipped to it (the clipped procedure keeps the symmetry
 * Neal's proof needs, the density being zero outside), so r never leaves
 * the range where the chi-square draw of the v update with r + 1 degrees
 * of freedom is valid in single precision and where lngamma(r/2) leaves
 * n h log h - n lngamma(h) accurate.  Below rmin the factor
 * (r/2)^(n r/2) / Gamma(r/2)^n ~ (r/2)^n leaves no posterior mass to
 * speak of; above rmax only a prior with a rate below about 1e-7 meeting
 * nearly homoscedastic data would have any, and there r is cut at rmax.
 *
 * The uniforms are those of unif01 taken in double precision, before
 * their rounding to single precision: the next raw value of the current
 * generator times 4.656613057e-10, strictly inside (0, 1), one raw value
 * each.  The update consumes one for the slice level, one to place the
 * first interval and one per shrinkage proposal, and nothing else.
 */
#include <math.h>

#include "distributions.h"
#include "random.h"

static const double kRMin = 1e-6;
static const double kRMax = 1e8;
static const double kWidth = 1.0;
/* Shrinkage halves the interval on average; a proposal never accepted
 * within this many would mean a density that changes between calls. */
static const int kMaxShrink = 200;

static double slice_unif(void)
{
    return (double)ignraw() * 4.656613057e-10;
}

/* log p(u | v) up to a constant */
static double logdens(double u, double n, double S, double shape, double rate)
{
    double r = xexp(u);
    double h = 0.5 * r;
    return shape * u - rate * r + n * ((h * xlog(h) - h) - lngamma(&h)) - h * S;
}

double rslice_rnd(double r, int n, const double *v, double r_shape, double r_rate)
{
    const double lo = xlog(kRMin), hi = xlog(kRMax);
    double S = 0.0;
    for (int j = 0; j < n; j++) {
        double x = 1.0 / v[j];
        S = xm1lnx(&x) + S;
    }

    /* a start outside the range (only r0 can be) is brought into it */
    double u0 = r >= kRMin ? (r <= kRMax ? xlog(r) : hi) : lo;
    double nn = (double)n;
    double h0 = logdens(u0, nn, S, r_shape, r_rate);
    /* no density to sample (a non-finite v_j or prior parameter): r stays */
    if (!(h0 > -HUGE_VAL && h0 < HUGE_VAL)) return r;

    /* slice level; the slice {u : logdens(u) >= y} always holds u0 */
    double y = h0 + xlog(slice_unif());

    double L = u0 - kWidth * slice_unif();
    double R = L + kWidth;
    if (L < lo) L = lo;
    if (R > hi) R = hi;
    while (L > lo && logdens(L, nn, S, r_shape, r_rate) >= y) {
        L = L - kWidth;
        if (L < lo) L = lo;
    }
    while (R < hi && logdens(R, nn, S, r_shape, r_rate) >= y) {
        R = R + kWidth;
        if (R > hi) R = hi;
    }

    for (int it = 0; it < kMaxShrink; it++) {
        double u1 = L + slice_unif() * (R - L);
        if (logdens(u1, nn, S, r_shape, r_rate) >= y) return xexp(u1);
        if (u1 < u0)
            L = u1;
        else
            R = u1;
    }
    return xexp(u0);
}
