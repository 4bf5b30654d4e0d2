/* Gibbs chain of the heteroscedastic probit model (Albert and Chib 1993,
 * with Geweke's 1993 scale mixture on the latent errors).
 *
 * Each draw takes, in turn, beta | z, v (normal, weighted regression of z
 * on X plus the prior, error scale fixed), each z_j | beta, v (normal with
 * mean x_j beta and variance v_j truncated to the negative half-line for a
 * zero response and to the positive one otherwise), each v_j | beta, z, r
 * (squared latent residual plus r over a chi-square with r + 1 degrees of
 * freedom).  When r_rate is not zero, the update moves along the
 * posterior's ridges instead: after beta, r is drawn given beta alone,
 * with z and the v_j integrated out (each outcome's probability a Student
 * t cumulative with r degrees of freedom), jointly with the scale of
 * beta, which a heavier-tailed link ties to r (rlink_rnd, a slice sampler
 * under the gamma prior); then each z_j from the t truncated to its side
 * (trunct_given_range) and each v_j given z_j and r, which completes an
 * exact draw of (r, z, v) given beta; then the scale of (beta, z) given
 * the v_j, a move along the group of scalings as in parameter-expanded
 * data augmentation (Liu and Wu 1999; van Dyk and Meng 2001; Liu 2004 for
 * the t link; gscale_rnd).  Both scale moves hold for the normal prior of
 * beta as given (prior_prec, prior_pm), a flat one (both zero) included:
 * its density at the scaled beta enters each.  Drawn given the v_j, r
 * would move by about 1/sqrt(n) of its posterior width per draw; drawn
 * given the latent z_j it is still pinned by their spread; and the
 * one-at-a-time draws crawl along the ridge of the scale.
 *
 * The latent draws run over the whole half-line: any finite cut-off would
 * make the likelihood that of an interval model, and pulls the
 * coefficients toward zero wherever x_j beta is a few units from zero or
 * the latent errors are heavy-tailed.  truncn_rnd takes the infinite
 * bound (errf gives exactly -1 or 1 there) and never returns it.
 *
 * The latent draws are centred on the unscaled x_j beta: the model is
 * z_j = x_j beta + e_j with var e_j = v_j, and centring on the weighted
 * x_j beta / sqrt(v_j) would sample the wrong conditional whenever v_j
 * differs from 1.  The same product then serves the variance update and
 * the mean of X beta; the random stream is consumed as in the weighted
 * form.
 *
 * The order of the generator calls and of every sum fixes the draws for a
 * given seed: loops run in ascending index order, sums start at 0.0 and
 * add each new term on the left, and the chi-square and gamma arguments
 * are rounded to single precision exactly where the generators take them.
 */
#include "probit_gibbs.h"

#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "../common/chain_pool.h"
#include "../common/lanes.h"
#include "../common/progress.h"
#include "distributions.h"
#include "matrix.h"
#include "mex.h"
#include "random.h"
#include "coef_draw.h"

static const char inversion_notice[] = "nuvor: Inversion error in beta conditional \n";
static const char out_of_memory[] = "nuvor: out of memory.";

/* beta'P beta and beta'pm, the coefficients' normal prior at beta (up to
 * its constant, -1/2 the first plus the second), in ascending order */
static double prior_quad(double **P, const double *beta, int k)
{
    double s = 0.0;
    for (int a = 0; a < k; a++) {
        double t = 0.0;
        for (int c = 0; c < k; c++)
            t = P[a][c] * beta[c] + t;
        s = beta[a] * t + s;
    }
    return s;
}

static double prior_lin(const double *pm, const double *beta, int k)
{
    double s = 0.0;
    for (int a = 0; a < k; a++)
        s = pm[a] * beta[a] + s;
    return s;
}

/* With r drawn, a start or prior parameters the generators refuse end the
 * call with their reports, as they always have. */
static void refused_as_before(double r, double r_rate, double r_shape)
{
    if (!((float)(r + 1.0) > 0.0f))
        genchisq((float)(r + 1.0));
    if ((float)r_rate <= 0.0f || (float)r_shape <= 0.0f)
        gengamma((float)r_rate, (float)r_shape);
}

#ifdef GIBBS_PLAIN_PATHS /* the plain form: the steps one by one */

void probit_gibbs(const double *y, const double *X, int n, int k, double r,
                  int ndraws, int nburn, double r_rate, double r_shape,
                  double *beta_draws, double *xb_mean, double *z_mean,
                  double *r_draws, double *v_mean, const double *prior_prec,
                  const double *prior_pm)
{
    double **Xt = mat_alloc(0, k - 1, 0, n - 1);
    double **Xs = mat_alloc(0, n - 1, 0, k - 1);
    double **A = mat_alloc(0, k - 1, 0, k - 1);
    double **Xc = mat_alloc(0, n - 1, 0, k - 1);
    double **P = mat_alloc(0, k - 1, 0, k - 1);
    double *zs = vec_alloc(0, n - 1);
    double *v = vec_alloc(0, n - 1);
    double *b = vec_alloc(0, k - 1);
    double *pm = vec_alloc(0, k - 1);
    double *beta = vec_alloc(0, k - 1);
    double *d = vec_alloc(0, k - 1);
    double *fit = vec_alloc(0, n - 1);
    double *z = vec_alloc(0, n - 1);
    double *bhat = vec_alloc(0, k - 1);
    double *lo = vec_alloc(0, n - 1);
    double *hi = vec_alloc(0, n - 1);
    double *e2 = vec_alloc(0, n - 1);
    double *rwork = vec_alloc(0, rlink_worksize(n) - 1);

    /* Formed in double: the int difference overflows for extreme nburn. */
    const double m = (double)ndraws - (double)nburn;

    /* Exhausted memory shows as a null result; everything taken is given
     * back in one place at the end, on this path too. */
    const int held = Xt && Xs && A && Xc && P && zs && v && b && pm && beta && d && fit && z &&
                     bhat && lo && hi && e2 && rwork;
    if (!held)
        goto release;

    /* Host arrays are column-major; offsets are formed in size_t because
     * n*k and ndraws*k may exceed the int range. */
    for (int j = 0; j < n; j++)
        for (int c = 0; c < k; c++)
            Xc[j][c] = X[(size_t)j + (size_t)n * (size_t)c];
    for (int i = 0; i < k; i++)
        for (int c = 0; c < k; c++)
            P[i][c] = prior_prec[(size_t)i + (size_t)k * (size_t)c];
    for (int i = 0; i < k; i++)
        pm[i] = prior_pm[i];

    /* The first coefficient draw regresses the observed values themselves. */
    for (int j = 0; j < n; j++) {
        v[j] = 1.0;
        z[j] = y[j];
        if (y[j] == 0.0) {
            lo[j] = -HUGE_VAL;
            hi[j] = 0.0;
        } else {
            lo[j] = 0.0;
            hi[j] = HUGE_VAL;
        }
    }

    progress_start("nuvask", ndraws);
    for (int i = 0; i < ndraws; i++) {
        /* Division by the root, not multiplication by its reciprocal. */
        for (int j = 0; j < n; j++) {
            double s = sqrt(v[j]);
            zs[j] = z[j] / s;
            for (int c = 0; c < k; c++)
                Xs[j][c] = Xc[j][c] / s;
        }
        mattrans(Xs, n, k, Xt);
        matprod(Xt, k, n, Xs, k, A);
        matvec(Xt, k, n, zs, b);
        for (int a = 0; a < k; a++) {
            b[a] = b[a] + pm[a];
            for (int c = 0; c < k; c++)
                A[a][c] = A[a][c] + P[a][c];
        }
        if (matinv(A, k) != 1)
            mexPrintf("%s", inversion_notice);

        matvec(A, k, k, b, bhat);
        normal_rnd(A, k, d); /* A becomes its Cholesky factor; rebuilt next draw */
        for (int a = 0; a < k; a++)
            beta[a] = bhat[a] + d[a];

        matvec(Xc, n, k, beta, fit);

        if (r_rate == 0.0) {
            truncn_rnd(n, fit, v, lo, hi, z);
            for (int j = 0; j < n; j++) {
                double e = z[j] - fit[j];
                double chij = (double)genchisq((float)(r + 1.0));
                v[j] = (e * e + r) / chij;
            }
        } else {
            /* r and the scale of beta with z and v integrated out, then
             * each z_j and v_j given them, then the scale of (beta, z)
             * given the v_j */
            for (int j = 0; j < n; j++)
                e2[j] = hi[j] == 0.0 ? -fit[j] : fit[j];
            refused_as_before(r, r_rate, r_shape);
            struct rscale sc = {(double)k, prior_quad(P, beta, k), prior_lin(pm, beta, k)};
            double rho = 1.0;
            r = rlink_rnd(r, n, e2, r_shape, r_rate, &sc, &rho, NULL, rwork);
            for (int a = 0; a < k; a++)
                beta[a] = rho * beta[a];
            for (int j = 0; j < n; j++) {
                fit[j] = rho * fit[j];
                zs[j] = (double)ignraw() * 4.656613057e-10;
            }
            trunct_given_range(0, n, fit, r, tlogc(r), lo, hi, zs, z);
            for (int j = 0; j < n; j++) {
                double e = z[j] - fit[j];
                double chij = (double)genchisq((float)(r + 1.0));
                v[j] = (e * e + r) / chij;
                e2[j] = e * e / v[j];
            }
            double Q = 0.0;
            for (int j = 0; j < n; j++)
                Q = e2[j] + Q;
            double g = gscale_rnd((double)n + (double)k, Q + prior_quad(P, beta, k), prior_lin(pm, beta, k));
            for (int a = 0; a < k; a++)
                beta[a] = g * beta[a];
            for (int j = 0; j < n; j++) {
                z[j] = g * z[j];
                fit[j] = g * fit[j];
            }
        }

        for (int c = 0; c < k; c++)
            beta_draws[(size_t)i + (size_t)c * (size_t)ndraws] = beta[c];
        r_draws[i] = r;

        if (i >= nburn)
            for (int j = 0; j < n; j++) {
                v_mean[j] = v[j] / m + v_mean[j];
                xb_mean[j] = fit[j] / m + xb_mean[j];
                z_mean[j] = z[j] / m + z_mean[j];
            }
        progress_draw(i + 1);
    }

release:
    mat_free(Xt, 0, k - 1, 0);
    mat_free(Xs, 0, n - 1, 0);
    mat_free(A, 0, k - 1, 0);
    mat_free(Xc, 0, n - 1, 0);
    mat_free(P, 0, k - 1, 0);
    vec_free(zs, 0);
    vec_free(v, 0);
    vec_free(b, 0);
    vec_free(pm, 0);
    vec_free(beta, 0);
    vec_free(d, 0);
    vec_free(fit, 0);
    vec_free(z, 0);
    vec_free(bhat, 0);
    vec_free(lo, 0);
    vec_free(hi, 0);
    vec_free(e2, 0);
    vec_free(rwork, 0);
    if (!held)
        mexErrMsgTxt(out_of_memory);
}

#else /* the fast form */

/* The fast form of the same chain: the same steps and the same arithmetic
 * with the storage taken once (X read by columns where the host holds
 * it, no per-draw allocation), the normal equations in one pass over X
 * (with few tiles a thread, formed by a few threads beside the draw's
 * chi-square run while the others draw it, normeq_beside_run; with many,
 * after the first draw, block by block behind the rows of the draw before,
 * shared among all, fused_run),
 * the coefficient draw shared with the regression chain (coef_draw, with
 * sigma2 = 1), the latent draws by truncn_fill, the chi-square runs by
 * genchisq_fill and the per-observation work shared out among worker
 * threads.  The tests hold it
 * equal to the plain form bit for bit for every thread count. */

/* rows a pass takes at a time */
static const int kRows = 256;
/* below this many observations a draw's passes are too short to share */
static const int kThreadMin = 4096;
/* with r drawn, each observation takes some ten t cumulatives a draw */
static const int kThreadMinLink = 256;

static void release_fast(double **Xc, double **A, double **P, double *v, double *fit, double *z,
                         double *lo, double *hi, float *chi, double *b, double *pm,
                         double *beta, double *d, double *nwork, double *fwork,
                         struct coef_work *cw, int k)
{
    free(Xc);
    mat_free(A, 0, k - 1, 0);
    mat_free(P, 0, k - 1, 0);
    vec_free(v, 0);
    vec_free(fit, 0);
    vec_free(z, 0);
    vec_free(lo, 0);
    vec_free(hi, 0);
    ivec_free((int *)chi, 0);
    vec_free(b, 0);
    vec_free(pm, 0);
    vec_free(beta, 0);
    vec_free(d, 0);
    vec_free(nwork, 0);
    vec_free(fwork, 0);
    coef_work_give(cw);
}

struct probit_pass {
    double *const *Xc;
    const double *beta;
    double *v, *fit, *z, *v_mean, *xb_mean, *z_mean;
    const float *chi;
    const double *lo, *hi, *u; /* the latent draws' bounds and uniforms */
    int n, k;
    double r, m;
    int means;
    /* r drawn: the squared residuals, then each over its v_j, and the two
     * scale factors of (beta, z) */
    double *e2;
    double rho, g;
    double lc; /* tlogc(r) */
};

/* fit = Xc beta for rows first..last-1 */
static void probit_fit_rows(const struct probit_pass *ps, int first, int last)
{
    double fu[kRows];
    for (int j0 = first; j0 < last; j0 += kRows) {
        const int rows = last - j0 < kRows ? last - j0 : kRows;
        for (int t = 0; t < rows; t++) fu[t] = 0.0;
        /* each row's sum over the columns in ascending order, eight rows
         * at a time with their sums held in registers over all the
         * columns (each column's next lines asked for ahead) */
        int t0 = 0;
        for (; t0 + 8 <= rows; t0 += 8) {
            v2d a0 = {0.0, 0.0}, a1 = {0.0, 0.0}, a2 = {0.0, 0.0}, a3 = {0.0, 0.0};
            for (int c = 0; c < ps->k; c++) {
                const double *col = ps->Xc[c] + j0 + t0;
                const double bc = ps->beta[c];
                column_ahead(col);
                a0 = load2(col) * bc + a0;
                a1 = load2(col + 2) * bc + a1;
                a2 = load2(col + 4) * bc + a2;
                a3 = load2(col + 6) * bc + a3;
            }
            store2(fu + t0, a0);
            store2(fu + t0 + 2, a1);
            store2(fu + t0 + 4, a2);
            store2(fu + t0 + 6, a3);
        }
        for (int c = 0; c < ps->k; c++) {
            const double *col = ps->Xc[c] + j0;
            const double bc = ps->beta[c];
            for (int t = t0; t < rows; t++) fu[t] = col[t] * bc + fu[t];
        }
        for (int t = 0; t < rows; t++) ps->fit[j0 + t] = fu[t];
    }
}

/* fit = Xc beta for the rows of this part */
static void probit_fits(void *ctx, int part, int nparts)
{
    const struct probit_pass *ps = (const struct probit_pass *)ctx;
    const int first = (int)((long long)part * ps->n / nparts);
    const int last = (int)((long long)(part + 1) * ps->n / nparts);
    probit_fit_rows(ps, first, last);
}

/* the variance scalars and the three means for rows first..last-1 */
static void probit_scalar_rows(const struct probit_pass *ps, int first, int last)
{
    for (int j = first; j < last; j++) {
        double e = ps->z[j] - ps->fit[j];
        ps->v[j] = (e * e + ps->r) / (double)ps->chi[j];
    }
    if (ps->means)
        for (int j = first; j < last; j++) {
            ps->v_mean[j] = ps->v[j] / ps->m + ps->v_mean[j];
            ps->xb_mean[j] = ps->fit[j] / ps->m + ps->xb_mean[j];
            ps->z_mean[j] = ps->z[j] / ps->m + ps->z_mean[j];
        }
}

/* the variance scalars and the three means for the rows of this part */
static void probit_scalars(void *ctx, int part, int nparts)
{
    const struct probit_pass *ps = (const struct probit_pass *)ctx;
    const int first = (int)((long long)part * ps->n / nparts);
    const int last = (int)((long long)(part + 1) * ps->n / nparts);
    probit_scalar_rows(ps, first, last);
}

/* The three steps after the coefficient draw for the rows of this part,
 * one after the other: each row's values depend on that row alone (the
 * latent draw reads the variance scalar before the row's new one replaces
 * it).  One pass keeps a part's rows in its thread's cache. */
static void probit_row_steps(const struct probit_pass *ps, int first, int last)
{
    probit_fit_rows(ps, first, last);
    truncn_given_range(first, last, ps->fit, ps->v, ps->lo, ps->hi, ps->u, ps->z);
    probit_scalar_rows(ps, first, last);
}

static void probit_rows(void *ctx, int part, int nparts)
{
    const struct probit_pass *ps = (const struct probit_pass *)ctx;
    const int first = (int)((long long)part * ps->n / nparts);
    const int last = (int)((long long)(part + 1) * ps->n / nparts);
    probit_row_steps(ps, first, last);
}

/* r drawn, first pass: the fits of the rows of this part, each with the
 * sign of its outcome's side */
static void probit_side_fits(void *ctx, int part, int nparts)
{
    const struct probit_pass *ps = (const struct probit_pass *)ctx;
    const int first = (int)((long long)part * ps->n / nparts);
    const int last = (int)((long long)(part + 1) * ps->n / nparts);
    probit_fit_rows(ps, first, last);
    for (int j = first; j < last; j++)
        ps->e2[j] = ps->hi[j] == 0.0 ? -ps->fit[j] : ps->fit[j];
}

/* r drawn, second pass: the fits scaled by rho, the latent draws given
 * the new r, the variance scalars given them, and each squared residual
 * over its v_j */
static void probit_latent_given_r(void *ctx, int part, int nparts)
{
    const struct probit_pass *ps = (const struct probit_pass *)ctx;
    const int first = (int)((long long)part * ps->n / nparts);
    const int last = (int)((long long)(part + 1) * ps->n / nparts);
    for (int j = first; j < last; j++)
        ps->fit[j] = ps->rho * ps->fit[j];
    trunct_given_range(first, last, ps->fit, ps->r, ps->lc, ps->lo, ps->hi, ps->u, ps->z);
    for (int j = first; j < last; j++) {
        double e = ps->z[j] - ps->fit[j];
        ps->v[j] = (e * e + ps->r) / (double)ps->chi[j];
        ps->e2[j] = e * e / ps->v[j];
    }
}

/* r drawn, last pass: z and the fits scaled by g, and the three means */
static void probit_rescaled(void *ctx, int part, int nparts)
{
    const struct probit_pass *ps = (const struct probit_pass *)ctx;
    const int first = (int)((long long)part * ps->n / nparts);
    const int last = (int)((long long)(part + 1) * ps->n / nparts);
    for (int j = first; j < last; j++) {
        ps->z[j] = ps->g * ps->z[j];
        ps->fit[j] = ps->g * ps->fit[j];
    }
    if (ps->means)
        for (int j = first; j < last; j++) {
            ps->v_mean[j] = ps->v[j] / ps->m + ps->v_mean[j];
            ps->xb_mean[j] = ps->fit[j] / ps->m + ps->xb_mean[j];
            ps->z_mean[j] = ps->z[j] / ps->m + ps->z_mean[j];
        }
}

/* A block of the fused pass (fused_part): the three steps for its rows.
 * The next draw's normal equations read only the new latent values and
 * variance scalars, so they are formed behind the blocks, each block's
 * regressors read again while still in cache. */
static void probit_block_rows(void *ctx, int first, int last)
{
    probit_row_steps((const struct probit_pass *)ctx, first, last);
}

void probit_gibbs(const double *y, const double *X, int n, int k, double r,
                  int ndraws, int nburn, double r_rate, double r_shape,
                  double *beta_draws, double *xb_mean, double *z_mean,
                  double *r_draws, double *v_mean, const double *prior_prec,
                  const double *prior_pm)
{
    const double m = (double)ndraws - (double)nburn;

    /* Threads only where every worker is sure to do pure arithmetic: with
     * degrees of freedom the chi-square generator accepts and, when r is
     * drawn, prior parameters the gamma generator accepts.  Otherwise the
     * chain runs on this thread and the generators raise their errors as
     * the plain form does. */
    int nthreads = n >= (r_rate != 0.0 ? kThreadMinLink : kThreadMin) ? par_threads() : 1;
    if (!((float)(r + 1.0) > 0.0f) ||
        (r_rate != 0.0 && !((float)r_rate > 0.0f && (float)r_shape > 0.0f)))
        nthreads = 1;

    /* column c of X, read in place: the passes only read it */
    double **Xc = (double **)malloc(sizeof(double *) * (size_t)k);
    double **A = mat_alloc(0, k - 1, 0, k - 1);
    double **P = mat_alloc(0, k - 1, 0, k - 1);
    double *v = vec_alloc(0, n - 1);
    double *fit = vec_alloc(0, n - 1);
    double *z = vec_alloc(0, n - 1);
    double *lo = vec_alloc(0, n - 1);
    double *hi = vec_alloc(0, n - 1);
    float *chi = (float *)ivec_alloc(0, n - 1); /* n floats in int-sized slots */
    double *b = vec_alloc(0, k - 1);
    double *pm = vec_alloc(0, k - 1);
    double *beta = vec_alloc(0, k - 1);
    double *d = vec_alloc(0, k - 1);
    double *zdev = vec_alloc(0, k - 1);
    double *ubuf = vec_alloc(0, n - 1);
    double *e2 = r_rate != 0.0 ? vec_alloc(0, n - 1) : NULL;
    double *rwork = r_rate != 0.0 ? vec_alloc(0, rlink_worksize(n) - 1) : NULL;
    /* the fused pass: its blocks and two scaled blocks for each thread */
    const int fuse = fused_block_rows(n, k, nthreads);
    const int nblocks = n / fuse + (n % fuse != 0);
    const long long swords = fused_buffers(n, k, nthreads);
    double *scaled = swords < 2147483647LL ? vec_alloc(0, (int)swords - 1) : NULL;
    int *holder = ivec_alloc(0, nblocks - 1);
    const int nework = normeq_worksize(k, nthreads);
    double *nwork = nework > 0 ? vec_alloc(0, nework - 1) : NULL;
    const long long fbytes = genchisq_fill_worksize(n, nthreads);
    /* in doubles, rounded up; a size beyond int means no parallel fill */
    const long long fwords = (fbytes + 7) / 8;
    double *fwork = fwords > 0 && fwords < 2147483647LL ? vec_alloc(0, (int)fwords - 1) : NULL;
    struct coef_work cw;
    const int have_cw = coef_work_take(&cw, k);

    const int held = Xc && A && P && v && fit && z && lo && hi && chi && b && pm && beta && d &&
                     zdev && ubuf && scaled && holder && nwork && have_cw && (fwords == 0 || fwork) &&
                     (r_rate == 0.0 || (e2 && rwork));
    if (held) {
        for (int c = 0; c < k; c++)
            Xc[c] = const_cast<double *>(X + (size_t)n * (size_t)c);
        for (int i = 0; i < k; i++)
            for (int c = 0; c < k; c++)
                P[i][c] = prior_prec[(size_t)i + (size_t)k * (size_t)c];
        for (int i = 0; i < k; i++)
            pm[i] = prior_pm[i];
        /* the first coefficient draw regresses the observed values themselves */
        for (int j = 0; j < n; j++) {
            v[j] = 1.0;
            z[j] = y[j];
            if (y[j] == 0.0) {
                lo[j] = -HUGE_VAL;
                hi[j] = 0.0;
            } else {
                lo[j] = 0.0;
                hi[j] = HUGE_VAL;
            }
        }

        pool_guard guard = {par_start(nthreads)};
        {
            struct first_touch ft = {0, {NULL}, {0}};
            first_touch_add(&ft, fit, sizeof(double) * (size_t)n);
            first_touch_add(&ft, chi, sizeof(float) * (size_t)n);
            first_touch_add(&ft, ubuf, sizeof(double) * (size_t)n);
            first_touch_add(&ft, e2, sizeof(double) * (size_t)n);
            if (nburn < ndraws) {
                first_touch_add(&ft, v_mean, sizeof(double) * (size_t)n);
                first_touch_add(&ft, xb_mean, sizeof(double) * (size_t)n);
                first_touch_add(&ft, z_mean, sizeof(double) * (size_t)n);
            }
            par_run(guard.pool, first_touch_part, &ft);
        }
        struct probit_pass ps = {Xc, beta, v, fit, z, v_mean, xb_mean, z_mean, chi,
                                 lo, hi, ubuf, n, k, 0.0, m, 0, e2, 1.0, 1.0, 0.0};
        /* with few tiles a thread the next draw's normal equations are
         * formed beside its chi-square run, not behind this draw's rows
         * (normeq_beside_run) */
        const int shared = fused_shared(k, nthreads);
        struct fused_pass fp = {n, fuse, nblocks, 0, probit_block_rows, &ps,
                                1, {0}, {0}, holder, Xc, z, v, NULL, k, 1, nwork, scaled};
        /* A and b already hold this draw's normal equations (from the
         * fused pass of the draw before) */
        int have_ne = 0;
        int failed = 0;
        /* progress lines, like the interrupt poll, on this thread only */
        progress_start("nuvask", ndraws);
        for (int i = 0; i < ndraws; i++) {
            /* a draw takes no storage, so it polls for an interrupt itself
             * (on this thread, with the workers idle) */
            mat_poll();
            if (r_rate != 0.0) {
                /* r drawn: the k normal deviates, then the draw of r
                 * given beta, then the n uniforms of the latent draws and
                 * the n chi-squares of the v_j, which take the new r,
                 * then the scale of (beta, z): the order of the stream */
                for (int a = 0; a < k; a++)
                    zdev[a] = (double)stdnormal();
                normeq(Xc, z, v, n, k, 1, A, b, nwork, guard.pool);
                if (!coef_draw(A, b, P, pm, 1.0, k, beta, d, &cw, inversion_notice, zdev)) {
                    failed = 1;
                    break;
                }
                par_run(guard.pool, probit_side_fits, &ps);
                /* with no workers: see nthreads */
                refused_as_before(r, r_rate, r_shape);
                struct rscale sc = {(double)k, prior_quad(P, beta, k), prior_lin(pm, beta, k)};
                double rho = 1.0;
                r = rlink_rnd(r, n, e2, r_shape, r_rate, &sc, &rho, guard.pool, rwork);
                for (int a = 0; a < k; a++)
                    beta[a] = rho * beta[a];
                truncn_uniforms(n, ubuf, guard.pool);
                genchisq_fill((float)(r + 1.0), n, chi, guard.pool, fwork);
                ps.r = r;
                ps.rho = rho;
                ps.lc = tlogc(r);
                par_run(guard.pool, probit_latent_given_r, &ps);
                double Q = 0.0;
                for (int j = 0; j < n; j++)
                    Q = e2[j] + Q;
                const double g =
                    gscale_rnd((double)n + (double)k, Q + prior_quad(P, beta, k), prior_lin(pm, beta, k));
                for (int a = 0; a < k; a++)
                    beta[a] = g * beta[a];
                ps.g = g;
                ps.means = i >= nburn;
                par_run(guard.pool, probit_rescaled, &ps);

                for (int c = 0; c < k; c++)
                    beta_draws[(size_t)i + (size_t)c * (size_t)ndraws] = beta[c];
                r_draws[i] = r;
                progress_draw(i + 1);
                continue;
            }
            /* The draw's variates do not depend on the data: its k normal
             * deviates, the n uniforms of the latent draws and the n
             * chi-squares of the variance scalars are drawn first, in
             * that order (the order of the stream), and the workers draw
             * the chi-squares while a few of the threads form the normal
             * equations (unless the pass of the draw before has formed
             * them).  Where the chi-square generator would refuse its
             * degrees of freedom, everything is drawn where the plain form
             * draws it, so that the same report comes first. */
            const int ahead = (float)(r + 1.0) > 0.0f;
            if (ahead) {
                for (int a = 0; a < k; a++)
                    zdev[a] = (double)stdnormal();
                truncn_uniforms(n, ubuf, guard.pool);
                if (have_ne)
                    genchisq_fill((float)(r + 1.0), n, chi, guard.pool, fwork);
                else
                    normeq_beside_run((float)(r + 1.0), n, chi, guard.pool, fwork,
                                      &fp, NULL, A, b);
            } else if (!have_ne) {
                normeq(Xc, z, v, n, k, 1, A, b, nwork, guard.pool);
            }
            have_ne = 0;
            if (!coef_draw(A, b, P, pm, 1.0, k, beta, d, &cw, inversion_notice,
                           ahead ? zdev : NULL)) {
                failed = 1;
                break;
            }

            ps.r = r;
            ps.means = i >= nburn;
            if (ahead && i + 1 < ndraws && shared) {
                /* the uniforms and chi-squares at hand: the fits, the
                 * latent draws and the variance scalars row by row, and
                 * the next draw's normal equations behind them */
                fused_run(&fp, guard.pool, A, b);
                have_ne = 1;
            } else if (ahead) {
                par_run(guard.pool, probit_rows, &ps);
            } else {
                par_run(guard.pool, probit_fits, &ps);
                truncn_fill(n, fit, v, lo, hi, z, guard.pool);
                genchisq_fill((float)(r + 1.0), n, chi, guard.pool, fwork);
                par_run(guard.pool, probit_scalars, &ps);
            }

            for (int c = 0; c < k; c++)
                beta_draws[(size_t)i + (size_t)c * (size_t)ndraws] = beta[c];
            r_draws[i] = r;
            progress_draw(i + 1);
        }
        par_stop(guard.pool);
        guard.pool = NULL;
        if (failed) {
            vec_free(e2, 0);
            vec_free(rwork, 0);
            vec_free(scaled, 0);
            ivec_free(holder, 0);
            vec_free(ubuf, 0);
            vec_free(zdev, 0);
            release_fast(Xc, A, P, v, fit, z, lo, hi, chi, b, pm, beta, d, nwork, fwork, &cw, k);
            host_error("cholesky error in normal_rnd \n");
            return;
        }
    }
    vec_free(e2, 0);
    vec_free(rwork, 0);
    vec_free(scaled, 0);
    ivec_free(holder, 0);
    vec_free(ubuf, 0);
    vec_free(zdev, 0);
    release_fast(Xc, A, P, v, fit, z, lo, hi, chi, b, pm, beta, d, nwork, fwork, &cw, k);
    if (!held)
        mexErrMsgTxt(out_of_memory);
}

#endif
