/* The degrees of freedom r of the normal scale mixture, drawn from its
 * full conditional given the variance scalars v_1 .. v_n (rslice_rnd) or
 * with them integrated out (rmarg_rnd, below), and the scale move of the
 * probit chain (gscale_rnd, below); each is one update of the slice
 * sampler described here.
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
#include "matrix.h"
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


typedef double (*slice_density)(double u, void *ctx);

/* One update of the slice sampler on u in [lo, hi] from u0, whose log
 * density h0 is finite: the slice level, the first interval of width
 * kWidth placed at random about u0, stepping out while its ends lie in the
 * slice, then shrinkage toward u0 until a proposal lies in the slice. */
static double slice_update(double u0, double h0, double lo, double hi, slice_density f, void *ctx)
{
    /* slice level; the slice {u : f(u) >= y} always holds u0 */
    double y = h0 + xlog(slice_unif());

    double L = u0 - kWidth * slice_unif();
    double R = L + kWidth;
    if (L < lo) L = lo;
    if (R > hi) R = hi;
    while (L > lo && f(L, ctx) >= y) {
        L = L - kWidth;
        if (L < lo) L = lo;
    }
    while (R < hi && f(R, ctx) >= y) {
        R = R + kWidth;
        if (R > hi) R = hi;
    }

    for (int it = 0; it < kMaxShrink; it++) {
        double u1 = L + slice_unif() * (R - L);
        if (f(u1, ctx) >= y) return u1;
        if (u1 < u0)
            L = u1;
        else
            R = u1;
    }
    return u0;
}

struct given_v {
    double n, S, shape, rate;
};

static double given_v_density(double u, void *ctx)
{
    const struct given_v *g = (const struct given_v *)ctx;
    return logdens(u, g->n, g->S, g->shape, g->rate);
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
    struct given_v g = {(double)n, S, r_shape, r_rate};
    double h0 = given_v_density(u0, &g);
    /* no density to sample (a non-finite v_j or prior parameter): r stays */
    if (!(h0 > -HUGE_VAL && h0 < HUGE_VAL)) return r;
    return xexp(slice_update(u0, h0, lo, hi, given_v_density, &g));
}

/* r with the variance scalars integrated out.
 *
 * Given the standardised residuals e_j, the v_j integrated out leave each
 * e_j a Student t with r degrees of freedom, so
 *   log p(r | e) = s u - a r + n (lngamma((r+1)/2) - lngamma(r/2) - u/2)
 *                  - (r+1)/2 sum_j log(1 + e_j^2 / r) + const,
 * u = log r, and the caller then draws each v_j given this r: together an
 * exact draw of (r, v) given the rest.  For (r+1)/2 >= 8 the difference of
 * the log-gammas is -lngamrat(1/2, r/2), which keeps it accurate where
 * both are large.
 *
 * With a scale (the probit chain), r moves together with the scale of the
 * coefficients and latent responses: in the coordinates beta / s(r) and
 * z / s(r), held fixed while r moves, the density of r gains the Jacobian
 * s(r)^(n+k) and the coefficients' normal prior; with rho = s(r) / s(r0)
 * for the current r0,
 *   + (n+k) log rho - rho^2 beta'P beta / 2 + rho beta'pm,
 * and each e_j^2 becomes rho^2 e_j^2.  s(r) = sqrt(1 + 3/r) follows the
 * scale at which a Student t with r degrees of freedom fits residuals
 * drawn with another r0 best (in Kullback-Leibler divergence): the ratio
 * s(r)/s(r0) lies within about 5 % of the fitted one for r and r0
 * between 2 and 16, so the residuals' spread no longer pins r; any
 * positive smooth s would be exact.
 *
 * The sum over j is the cost of an evaluation: it runs in blocks of
 * kSumBlock rows with fixed bounds, each block in ascending order, the
 * workers of the pool taking the blocks, and the block sums are added in
 * ascending order on the calling thread: the same value for every thread
 * count. */

static const int kSumBlock = 1024;

int rmarg_worksize(int n)
{
    return n / kSumBlock + (n % kSumBlock != 0) + 1;
}

struct marginal {
    int n, nblocks;
    double nn, shape, rate;
    const double *e2;
    const struct rscale *sc;
    double ls0;          /* log s(r) at the current r */
    struct par_pool *pool;
    double *part;        /* the block sums */
    double scale, r;     /* of the evaluation in progress: rho^2 and r */
};

/* log s(r) */
static double log_scale(double r)
{
    return 0.5 * xlog1p(3.0 / r);
}

static void marginal_blocks(void *ctx, int part, int nparts)
{
    struct marginal *m = (struct marginal *)ctx;
    const int b0 = (int)((long long)part * m->nblocks / nparts);
    const int b1 = (int)((long long)(part + 1) * m->nblocks / nparts);
    for (int blk = b0; blk < b1; blk++) {
        const int first = blk * kSumBlock;
        const int last = first + kSumBlock < m->n ? first + kSumBlock : m->n;
        double s = 0.0;
        for (int j = first; j < last; j++)
            s = xlog1p(m->scale * m->e2[j] / m->r) + s;
        m->part[blk] = s;
    }
}

static double marginal_density(double u, void *ctx)
{
    struct marginal *m = (struct marginal *)ctx;
    const double r = xexp(u);
    const double h = 0.5 * r, hp = h + 0.5, half = 0.5;
    const double lr = hp >= 8.0 ? -lngamrat(&half, &h) : lngamma(&hp) - lngamma(&h);
    double extra = 0.0, rho = 1.0;
    if (m->sc) {
        const double lrho = log_scale(r) - m->ls0;
        rho = xexp(lrho);
        extra = m->sc->m * lrho - 0.5 * (rho * rho) * m->sc->bq + rho * m->sc->bl;
    }
    m->scale = rho * rho;
    m->r = r;
    par_run(m->pool, marginal_blocks, m);
    double S = 0.0;
    for (int blk = 0; blk < m->nblocks; blk++)
        S = m->part[blk] + S;
    return m->shape * u - m->rate * r + m->nn * (lr - 0.5 * u) - hp * S + extra;
}

double rmarg_rnd(double r, int n, const double *e2, double r_shape, double r_rate,
                 const struct rscale *sc, double *rho, struct par_pool *pool, double *work)
{
    const double lo = xlog(kRMin), hi = xlog(kRMax);
    double u0 = r >= kRMin ? (r <= kRMax ? xlog(r) : hi) : lo;
    struct marginal m = {n, rmarg_worksize(n) - 1, (double)n, r_shape, r_rate, e2, sc,
                         0.0, pool, work, 1.0, 1.0};
    if (rho) *rho = 1.0;
    /* the scale is that of the r brought into the range */
    if (sc) m.ls0 = log_scale(xexp(u0));
    double h0 = marginal_density(u0, &m);
    /* no density to sample (a non-finite residual or prior parameter):
     * r and the scale stay */
    if (!(h0 > -HUGE_VAL && h0 < HUGE_VAL)) return r;
    double u1 = slice_update(u0, h0, lo, hi, marginal_density, &m);
    double r1 = xexp(u1);
    if (sc && rho) *rho = xexp(log_scale(r1) - m.ls0);
    return r1;
}

/* r given the coefficients alone, the latent responses and the variance
 * scalars integrated out (the probit chain).
 *
 * With each latent error a Student t with r degrees of freedom, outcome j
 * has probability F_r(q_j x_j beta), F_r the t cumulative and q_j = -1 for
 * a zero outcome and 1 otherwise, so
 *   log p(r | beta, y) = s u - a r + sum_j log F_r(q_j x_j beta) + const,
 * u = log r; the caller then draws each z_j from the t truncated to its
 * side and each v_j given z_j (trunct_given_range, genchisq): together an
 * exact draw of (r, z, v) given beta.  Given the latent responses, r would
 * be pinned by their spread; given beta alone only the outcomes hold it.
 *
 * r moves jointly with the scale of beta, which a heavier-tailed link ties
 * to r: in the coordinates beta / s(r), held fixed while r moves, the
 * density of r gains the Jacobian s(r)^k and the coefficients' normal
 * prior; with rho = s(r) / s(r0),
 *   + k log rho - rho^2 beta'P beta / 2 + rho beta'pm,
 * and each q_j x_j beta becomes rho q_j x_j beta.  s(r)^2 = 1 + 1.6/r +
 * 1.2/r^2 follows the scale at which a t link with r degrees of freedom
 * fits outcomes of a normal link best (in Kullback-Leibler divergence,
 * over linear predictors of spread about 1): the fitted (s^2 - 1) r runs
 * from 2.9 at r = 1 through 1.8 at r = 4 to 1.6 for large r.  Any positive
 * smooth s would be exact.  The sum over j runs in fixed blocks as in
 * rmarg_rnd, of kLinkBlock rows: each term takes a t cumulative, so much
 * smaller blocks already share out well. */

static const int kLinkBlock = 128;

int rlink_worksize(int n)
{
    return n / kLinkBlock + (n % kLinkBlock != 0) + 1;
}

struct linkr {
    int n, nblocks;
    double shape, rate;
    const double *qfit;
    const struct rscale *sc;
    double ls0;
    struct par_pool *pool;
    double *part;
    double rho, r;
};

/* log s(r) of the link */
static double log_link_scale(double r)
{
    return 0.5 * xlog1p((1.6 + 1.2 / r) / r);
}

/* log F_r(x), the smaller tail taken directly */
static double log_tcum(double x, double r)
{
    double cum, ccum;
    tcum(&x, &r, &cum, &ccum);
    return x <= 0.0 ? xlog(cum) : xlog1p(-ccum);
}

static void link_blocks(void *ctx, int part, int nparts)
{
    struct linkr *m = (struct linkr *)ctx;
    const int b0 = (int)((long long)part * m->nblocks / nparts);
    const int b1 = (int)((long long)(part + 1) * m->nblocks / nparts);
    for (int blk = b0; blk < b1; blk++) {
        const int first = blk * kLinkBlock;
        const int last = first + kLinkBlock < m->n ? first + kLinkBlock : m->n;
        double s = 0.0;
        for (int j = first; j < last; j++)
            s = log_tcum(m->rho * m->qfit[j], m->r) + s;
        m->part[blk] = s;
    }
}

static double link_density(double u, void *ctx)
{
    struct linkr *m = (struct linkr *)ctx;
    const double r = xexp(u);
    const double lrho = log_link_scale(r) - m->ls0;
    const double rho = xexp(lrho);
    m->rho = rho;
    m->r = r;
    par_run(m->pool, link_blocks, m);
    double S = 0.0;
    for (int blk = 0; blk < m->nblocks; blk++)
        S = m->part[blk] + S;
    return m->shape * u - m->rate * r + S + m->sc->m * lrho - 0.5 * (rho * rho) * m->sc->bq +
           rho * m->sc->bl;
}

double rlink_rnd(double r, int n, const double *qfit, double r_shape, double r_rate,
                 const struct rscale *sc, double *rho, struct par_pool *pool, double *work)
{
    const double lo = xlog(kRMin), hi = xlog(kRMax);
    double u0 = r >= kRMin ? (r <= kRMax ? xlog(r) : hi) : lo;
    struct linkr m = {n, rlink_worksize(n) - 1, r_shape, r_rate, qfit, sc,
                      0.0, pool, work, 1.0, 1.0};
    *rho = 1.0;
    m.ls0 = log_link_scale(xexp(u0));
    double h0 = link_density(u0, &m);
    /* no density to sample (a non-finite fit or prior parameter, or an
     * outcome of probability zero): r and the scale stay */
    if (!(h0 > -HUGE_VAL && h0 < HUGE_VAL)) return r;
    double r1 = xexp(slice_update(u0, h0, lo, hi, link_density, &m));
    *rho = xexp(log_link_scale(r1) - m.ls0);
    return r1;
}

/* The scale g of the coefficients and latent responses together.
 *
 * Moving (beta, z) to (g beta, g z) along the group of scalings leaves the
 * posterior unchanged when g is drawn from the posterior density at
 * (g beta, g z) times the Jacobian g^(n+k) against the group's invariant
 * measure dg/g (Liu and Wu 1999; Liu and Sabatti 2000).  The latent
 * Gaussian factors give exp(-g^2 Q/2), Q = sum_j (z_j - x_j beta)^2 / v_j,
 * the signs of the z_j do not change, and the normal prior adds
 * -g^2 beta'P beta/2 + g beta'pm; so in u = log g
 *   log p(u) = m u - a e^(2u)/2 + c e^u,  m = n + k, a = Q + beta'P beta,
 *   c = beta'pm.
 * For c = 0 (a flat prior or one centred on zero) g^2 is a chi-square with
 * m degrees of freedom over a; the slice sampler on u covers every prior
 * with the same update.  u is confined to [-kGMax, kGMax]. */

static const double kGMax = 30.0;

struct gscale {
    double m, a, c;
};

static double gscale_density(double u, void *ctx)
{
    const struct gscale *g = (const struct gscale *)ctx;
    const double x = xexp(u);
    return g->m * u - 0.5 * g->a * (x * x) + g->c * x;
}

double gscale_rnd(double m, double a, double c)
{
    struct gscale g = {m, a, c};
    /* an improper or undefined density: the scale stays */
    if (!(m > 0.0 && a > 0.0 && a < HUGE_VAL && c > -HUGE_VAL && c < HUGE_VAL)) return 1.0;
    double h0 = gscale_density(0.0, &g);
    return xexp(slice_update(0.0, h0, -kGMax, kGMax, gscale_density, &g));
}
