/* Gibbs chain of the heteroscedastic linear model (Geweke 1993).
 *
 * Each draw takes, in turn, beta | sigma2, v (normal, weighted normal
 * equations plus the prior scaled by sigma2), sigma2 | beta, v (prior sum
 * of squares plus weighted residual sum of squares over a chi-square with
 * n + sig_df degrees of freedom), each v_j | beta, sigma2, r (squared
 * standardised residual plus r over a chi-square with r + 1 degrees of
 * freedom).  When r_rate is not zero, r and the v_j are drawn together:
 * r | beta, sigma2 with the v_j integrated out (each standardised
 * residual a Student t with r degrees of freedom; rmarg_rnd, a slice
 * sampler, under the gamma prior), then each v_j given that r.  Drawn
 * after the v_j and given them, r would move by about 1/sqrt(n) of its
 * posterior width per draw.
 *
 * The order of the generator calls and of every sum fixes the draws for a
 * given seed: loops run in ascending index order, sums start at 0.0 and
 * add each new term on the left, and the chi-square and gamma arguments
 * are rounded to single precision exactly where the generators take them.
 */
#include "regress_gibbs.h"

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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static const char inversion_notice[] = "temmar: Inversion error in beta conditional \n";
static const char out_of_memory[] = "tembol: out of memory.";

#ifdef GIBBS_PLAIN_PATHS /* the plain form: the steps one by one */

void regress_gibbs(const double *y, const double *X, int n, int k, double r,
                   int ndraws, int nburn, double sig_df, double sig_ss,
                   double r_rate, double r_shape, double *beta_draws,
                   double *sigma2_draws, double *r_draws, double *v_mean,
                   const double *prior_prec, const double *prior_pm)
{
    double **Xt = mat_alloc(0, k - 1, 0, n - 1);
    double **Xs = mat_alloc(0, n - 1, 0, k - 1);
    double **A = mat_alloc(0, k - 1, 0, k - 1);
    double **Q = mat_alloc(0, k - 1, 0, k - 1);
    double **Xc = mat_alloc(0, n - 1, 0, k - 1);
    double **P = mat_alloc(0, k - 1, 0, k - 1);
    double *ys = vec_alloc(0, n - 1);
    double *v = vec_alloc(0, n - 1);
    double *b = vec_alloc(0, k - 1);
    double *pm = vec_alloc(0, k - 1);
    double *beta = vec_alloc(0, k - 1);
    double *d = vec_alloc(0, k - 1);
    double *fit = vec_alloc(0, n - 1);
    double *e2 = vec_alloc(0, n - 1);
    double *rwork = vec_alloc(0, rmarg_worksize(n) - 1);

    double sigma2 = 1.0;
    const double dfs = (double)n + sig_df;
    /* Formed in double: the int difference overflows for extreme nburn. */
    const double m = (double)ndraws - (double)nburn;

    /* Exhausted memory shows as a null result; everything taken is given
     * back in one place at the end, on this path too. */
    const int held = Xt && Xs && A && Q && Xc && P && ys && v && b && pm && beta && d && fit &&
                     e2 && rwork;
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
    for (int j = 0; j < n; j++)
        v[j] = 1.0;

    progress_start("tembrik", ndraws);
    for (int i = 0; i < ndraws; i++) {
        /* Weights as a reciprocal, then multiplied; the draws depend on it. */
        for (int j = 0; j < n; j++) {
            double w = 1.0 / sqrt(v[j]);
            ys[j] = w * y[j];
            for (int c = 0; c < k; c++)
                Xs[j][c] = w * Xc[j][c];
        }
        mattrans(Xs, n, k, Xt);
        matprod(Xt, k, n, Xs, k, A);
        matvec(Xt, k, n, ys, b);

        /* The prior enters scaled by the sigma2 of the previous draw. */
        for (int a = 0; a < k; a++) {
            b[a] = sigma2 * pm[a] + b[a];
            for (int c = 0; c < k; c++)
                A[a][c] = sigma2 * P[a][c] + A[a][c];
        }
        if (matinv(A, k) != 1)
            mexPrintf("%s", inversion_notice);

        matvec(A, k, k, b, beta);
        for (int a = 0; a < k; a++)
            for (int c = 0; c < k; c++)
                Q[a][c] = sigma2 * A[a][c];
        normal_rnd(Q, k, d);
        for (int a = 0; a < k; a++)
            beta[a] = beta[a] + d[a];

        matvec(Xs, n, k, beta, fit);
        double sse = 0.0;
        for (int j = 0; j < n; j++) {
            double e = ys[j] - fit[j];
            sse = e * e + sse;
        }
        double chi = (double)genchisq((float)dfs);
        sigma2 = (sig_ss + sse) / chi;

        matvec(Xc, n, k, beta, fit);
        if (r_rate == 0.0) {
            for (int j = 0; j < n; j++) {
                double e = y[j] - fit[j];
                double chij = (double)genchisq((float)(r + 1.0));
                v[j] = (e * e / sigma2 + r) / chij;
            }
        } else {
            /* r with the v_j integrated out, then each v_j given that r */
            for (int j = 0; j < n; j++) {
                double e = y[j] - fit[j];
                e2[j] = e * e / sigma2;
            }
            /* a start the chi-square or the gamma generator refuses ends
             * the call with its report, as it always has */
            if (!((float)(r + 1.0) > 0.0f))
                genchisq((float)(r + 1.0));
            if ((float)r_rate <= 0.0f || (float)r_shape <= 0.0f)
                gengamma((float)r_rate, (float)r_shape);
            r = rmarg_rnd(r, n, e2, r_shape, r_rate, NULL, NULL, NULL, rwork);
            for (int j = 0; j < n; j++) {
                double chij = (double)genchisq((float)(r + 1.0));
                v[j] = (e2[j] + r) / chij;
            }
        }

        sigma2_draws[i] = sigma2;
        for (int c = 0; c < k; c++)
            beta_draws[(size_t)i + (size_t)c * (size_t)ndraws] = beta[c];
        r_draws[i] = r;

        if (i >= nburn)
            for (int j = 0; j < n; j++)
                v_mean[j] = v[j] / m + v_mean[j];
        progress_draw(i + 1);
    }

release:
    mat_free(Xt, 0, k - 1, 0);
    mat_free(Xs, 0, n - 1, 0);
    mat_free(A, 0, k - 1, 0);
    mat_free(Q, 0, k - 1, 0);
    mat_free(Xc, 0, n - 1, 0);
    mat_free(P, 0, k - 1, 0);
    vec_free(ys, 0);
    vec_free(v, 0);
    vec_free(b, 0);
    vec_free(pm, 0);
    vec_free(beta, 0);
    vec_free(d, 0);
    vec_free(fit, 0);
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
 * after the first draw, shared among the threads behind the pass over the
 * variance scalars of the draw before, fused_run), the
 * rows' weights 1 / sqrt(v_j) formed once for the normal equations and
 * the fits, the coefficient draw shared with the probit chain
 * (coef_draw), the per-observation work
 * in fused passes shared out among worker threads, and the chi-square runs
 * drawn by genchisq_fill.  What depends on the order of a sum over
 * observations (sse) is summed on the calling thread, in order.  The tests
 * hold it equal to the plain form bit for bit for every thread count. */

/* rows a pass takes at a time */
static const int kRows = 256;
/* below this many observations a draw's passes are too short to share */
static const int kThreadMin = 4096;

static void release_fast(double **Xc, double **A, double **P, double *v, double *fit, double *esq,
                         float *chi, double *b, double *pm, double *beta, double *d,
                         double *nwork, double *fwork, struct coef_work *cw, int n, int k)
{
    (void)n;
    free(Xc);
    mat_free(A, 0, k - 1, 0);
    mat_free(P, 0, k - 1, 0);
    vec_free(v, 0);
    vec_free(fit, 0);
    vec_free(esq, 0);
    ivec_free((int *)chi, 0);
    vec_free(b, 0);
    vec_free(pm, 0);
    vec_free(beta, 0);
    vec_free(d, 0);
    vec_free(nwork, 0);
    vec_free(fwork, 0);
    coef_work_give(cw);
}

struct regress_pass {
    double *const *Xc;
    const double *y, *beta;
    double *v, *fit, *esq, *v_mean, *e2;
    const float *chi;
    int n, k;
    double sigma2, r, m;
    int means;
    /* esq holds the weights 1 / sqrt(v_j) of the v_j at hand (from the
     * pass over the variance scalars) until the fits replace them */
    int weights;
};

/* fit = Xc beta and esq = (ys - Xs beta)^2 for rows first..last-1 */
static void regress_fit_rows(const struct regress_pass *ps, int first, int last)
{
    double w[kRows], fs[kRows], fu[kRows];
    for (int j0 = first; j0 < last; j0 += kRows) {
        const int rows = last - j0 < kRows ? last - j0 : kRows;
        for (int t = 0; t < rows; t++) {
            w[t] = ps->weights ? ps->esq[j0 + t] : 1.0 / sqrt(ps->v[j0 + t]);
            fs[t] = 0.0;
            fu[t] = 0.0;
        }
        /* each row's sums over the columns in ascending order, four rows
         * at a time with their sums held in registers over all the
         * columns (each column's next lines asked for ahead) */
        int t0 = 0;
        for (; t0 + 4 <= rows; t0 += 4) {
            v2d as0 = {0.0, 0.0}, as1 = {0.0, 0.0}, au0 = {0.0, 0.0}, au1 = {0.0, 0.0};
            const v2d w0 = load2(w + t0), w1 = load2(w + t0 + 2);
            for (int c = 0; c < ps->k; c++) {
                const double *col = ps->Xc[c] + j0 + t0;
                column_ahead(col);
                const v2d c0 = load2(col), c1 = load2(col + 2);
                const double bc = ps->beta[c];
                as0 = (w0 * c0) * bc + as0;
                as1 = (w1 * c1) * bc + as1;
                au0 = c0 * bc + au0;
                au1 = c1 * bc + au1;
            }
            store2(fs + t0, as0);
            store2(fs + t0 + 2, as1);
            store2(fu + t0, au0);
            store2(fu + t0 + 2, au1);
        }
        for (int c = 0; c < ps->k; c++) {
            const double *col = ps->Xc[c] + j0;
            const double bc = ps->beta[c];
            for (int t = t0; t < rows; t++) {
                fs[t] = (w[t] * col[t]) * bc + fs[t];
                fu[t] = col[t] * bc + fu[t];
            }
        }
        for (int t = 0; t < rows; t++) {
            double e = w[t] * ps->y[j0 + t] - fs[t];
            ps->esq[j0 + t] = e * e;
            ps->fit[j0 + t] = fu[t];
        }
    }
}

/* the fits of the rows of this part */
static void regress_fits(void *ctx, int part, int nparts)
{
    const struct regress_pass *ps = (const struct regress_pass *)ctx;
    regress_fit_rows(ps, (int)((long long)part * ps->n / nparts),
                     (int)((long long)(part + 1) * ps->n / nparts));
}

/* The fits pass in the fused pass's blocks with the weighted residual sum
 * behind it: the threads take blocks of rows in turn, and the calling
 * thread adds up each block's squared residuals, block by block in
 * ascending order, once the block's fits are in place (taking a block's
 * fits itself whenever the next is not ready), so that the serial sum runs
 * while the others' fits do.  done[blk] (the fused pass's holder, free
 * between its passes) becomes 0 once block blk's fits are in place.  A
 * worker that never started leaves its blocks to the others: the calling
 * thread waits only for blocks a running thread has taken. */
struct fits_sum {
    struct regress_pass *ps;
    const struct fused_pass *fp;
    int *done;
    int next;
    double sse;
};

/* the fits of the next block not yet taken; 0 if none was left */
static int fits_take_block(struct fits_sum *fsum)
{
    const int blk = __atomic_fetch_add(&fsum->next, 1, __ATOMIC_RELAXED);
    if (blk >= fsum->fp->nblocks) return 0;
    regress_fit_rows(fsum->ps, blk * fsum->fp->fuse, fused_block_end(fsum->fp, blk));
    __atomic_store_n(&fsum->done[blk], 0, __ATOMIC_RELEASE);
    return 1;
}

static void fits_sum_part(void *ctx, int part, int nparts)
{
    (void)nparts;
    struct fits_sum *fsum = (struct fits_sum *)ctx;
    if (part != 0) {
        while (fits_take_block(fsum)) {
        }
        return;
    }
    double sse = 0.0;
    for (int blk = 0; blk < fsum->fp->nblocks; blk++) {
        int spins = 0;
        while (__atomic_load_n(&fsum->done[blk], __ATOMIC_ACQUIRE) != 0)
            if (!fits_take_block(fsum) && ++spins % 256 == 0) std::this_thread::yield();
        for (int j = blk * fsum->fp->fuse; j < fused_block_end(fsum->fp, blk); j++)
            sse = fsum->ps->esq[j] + sse;
    }
    fsum->sse = sse;
}

/* The variance scalars of rows first..last-1, their mean, and their
 * weights 1 / sqrt(v_j) into esq (formed as normeq forms them), which the
 * next draw's normal equations and fits take (also a block of the fused
 * pass, fused_part). */
static void regress_block_rows(void *ctx, int first, int last)
{
    const struct regress_pass *ps = (const struct regress_pass *)ctx;
    for (int j = first; j < last; j++) {
        double e = ps->y[j] - ps->fit[j];
        ps->v[j] = (e * e / ps->sigma2 + ps->r) / (double)ps->chi[j];
    }
    if (ps->means)
        for (int j = first; j < last; j++) ps->v_mean[j] = ps->v[j] / ps->m + ps->v_mean[j];
    int j = first;
#ifdef __SSE2__
    /* the vector root, correctly rounded as the library's */
    const __m128d one = _mm_set1_pd(1.0);
    for (; j + 2 <= last; j += 2)
        _mm_storeu_pd(ps->esq + j, _mm_div_pd(one, _mm_sqrt_pd(_mm_loadu_pd(ps->v + j))));
#endif
    for (; j < last; j++) ps->esq[j] = 1.0 / sqrt(ps->v[j]);
}

/* the variance scalars, their mean and their weights for the rows of
 * this part */
static void regress_scalars(void *ctx, int part, int nparts)
{
    const struct regress_pass *ps = (const struct regress_pass *)ctx;
    regress_block_rows(ctx, (int)((long long)part * ps->n / nparts),
                       (int)((long long)(part + 1) * ps->n / nparts));
}

/* the squared standardised residuals of the rows of this part */
static void regress_residuals(void *ctx, int part, int nparts)
{
    const struct regress_pass *ps = (const struct regress_pass *)ctx;
    const int first = (int)((long long)part * ps->n / nparts);
    const int last = (int)((long long)(part + 1) * ps->n / nparts);
    for (int j = first; j < last; j++) {
        double e = ps->y[j] - ps->fit[j];
        ps->e2[j] = e * e / ps->sigma2;
    }
}

/* the variance scalars given the r just drawn, and their mean */
static void regress_scalars_given_r(void *ctx, int part, int nparts)
{
    const struct regress_pass *ps = (const struct regress_pass *)ctx;
    const int first = (int)((long long)part * ps->n / nparts);
    const int last = (int)((long long)(part + 1) * ps->n / nparts);
    for (int j = first; j < last; j++)
        ps->v[j] = (ps->e2[j] + ps->r) / (double)ps->chi[j];
    if (ps->means)
        for (int j = first; j < last; j++) ps->v_mean[j] = ps->v[j] / ps->m + ps->v_mean[j];
}

/* The coefficients from the normal equations in A and b, their fits and
 * squared weighted residuals, and sigma2 given them (chi0 the chi-square
 * of sigma2 drawn ahead, else drawn here, after the coefficients, as the
 * plain form draws it).  0 where the Cholesky factorisation fails, with
 * nothing further drawn. */
static int coef_and_fits(double **A, double *b, double **P, double *pm, int k, double *beta,
                         double *d, struct coef_work *cw, const double *zdev,
                         struct regress_pass *ps, struct par_pool *pool)
{
    if (!coef_draw(A, b, P, pm, ps->sigma2, k, beta, d, cw, inversion_notice, zdev))
        return 0;
    par_run(pool, regress_fits, ps);
    return 1;
}

/* the weighted residual sum of squares, in ascending order */
static double fits_sse(const struct regress_pass *ps)
{
    double sse = 0.0;
    for (int j = 0; j < ps->n; j++)
        sse = ps->esq[j] + sse;
    return sse;
}

static int coef_and_sigma2(double **A, double *b, double **P, double *pm, int k, double *beta,
                           double *d, struct coef_work *cw, const double *zdev, int ahead,
                           double chi0, double dfs, double sig_ss, struct fits_sum *fsum,
                           struct par_pool *pool)
{
    struct regress_pass *ps = fsum->ps;
    if (!coef_draw(A, b, P, pm, ps->sigma2, k, beta, d, cw, inversion_notice,
                   ahead ? zdev : NULL))
        return 0;
    /* the fits with their sum behind them (fits_sum_part) */
    for (int blk = 0; blk < fsum->fp->nblocks; blk++) fsum->done[blk] = -1;
    fsum->next = 0;
    par_run(pool, fits_sum_part, fsum);
    const double sse = fsum->sse;
    if (!ahead)
        chi0 = (double)genchisq((float)dfs);
    ps->sigma2 = (sig_ss + sse) / chi0;
    return 1;
}

/* sigma2 from the fits, as the task beside the chi-square run (the
 * serial sum off the workers' way) */
struct sigma2_task_args {
    struct regress_pass *ps;
    double sig_ss, chi0;
};

static void sigma2_task(void *ctx)
{
    struct sigma2_task_args *t = (struct sigma2_task_args *)ctx;
    t->ps->sigma2 = (t->sig_ss + fits_sse(t->ps)) / t->chi0;
}

/* draw i into the output arrays, then the progress line */
static void store_draw(int i, int ndraws, int k, double sigma2, const double *beta, double r,
                       double *sigma2_draws, double *beta_draws, double *r_draws)
{
    sigma2_draws[i] = sigma2;
    for (int c = 0; c < k; c++)
        beta_draws[(size_t)i + (size_t)c * (size_t)ndraws] = beta[c];
    r_draws[i] = r;
    progress_draw(i + 1);
}

void regress_gibbs(const double *y, const double *X, int n, int k, double r,
                   int ndraws, int nburn, double sig_df, double sig_ss,
                   double r_rate, double r_shape, double *beta_draws,
                   double *sigma2_draws, double *r_draws, double *v_mean,
                   const double *prior_prec, const double *prior_pm)
{
    double sigma2 = 1.0;
    const double dfs = (double)n + sig_df;
    const double m = (double)ndraws - (double)nburn;

    /* Threads only where every worker is sure to do pure arithmetic: with
     * degrees of freedom the chi-square generator accepts and, when r is
     * drawn, prior parameters the gamma generator accepts.  Otherwise the
     * chain runs on this thread and the generators raise their errors as
     * the plain form does. */
    int nthreads = n >= kThreadMin ? par_threads() : 1;
    if (!((float)dfs > 0.0f) || !((float)(r + 1.0) > 0.0f) ||
        (r_rate != 0.0 && !((float)r_rate > 0.0f && (float)r_shape > 0.0f)))
        nthreads = 1;

    /* column c of X, read in place: the passes only read it */
    double **Xc = (double **)malloc(sizeof(double *) * (size_t)k);
    double **A = mat_alloc(0, k - 1, 0, k - 1);
    double **P = mat_alloc(0, k - 1, 0, k - 1);
    double *v = vec_alloc(0, n - 1);
    double *fit = vec_alloc(0, n - 1);
    double *esq = vec_alloc(0, n - 1);
    float *chi = (float *)ivec_alloc(0, n - 1); /* n floats */
    double *b = vec_alloc(0, k - 1);
    double *pm = vec_alloc(0, k - 1);
    double *beta = vec_alloc(0, k - 1);
    double *d = vec_alloc(0, k - 1);
    double *zdev = vec_alloc(0, k - 1);
    double *e2 = r_rate != 0.0 ? vec_alloc(0, n - 1) : NULL;
    double *rwork = r_rate != 0.0 ? vec_alloc(0, rmarg_worksize(n) - 1) : NULL;
    const int nework = normeq_worksize(k, nthreads);
    double *nwork = nework > 0 ? vec_alloc(0, nework - 1) : NULL;
    /* the fused pass: its blocks and two scaled blocks for each thread */
    const int fuse = fused_block_rows(n, k, nthreads);
    const int nblocks = n / fuse + (n % fuse != 0);
    const long long swords = fused_buffers(n, k, nthreads);
    double *scaled = swords < 2147483647LL ? vec_alloc(0, (int)swords - 1) : NULL;
    int *holder = ivec_alloc(0, nblocks - 1);
    const long long fbytes = genchisq_fill_worksize(n, nthreads);
    /* in doubles, rounded up; a size beyond int means no parallel fill */
    const long long fwords = (fbytes + 7) / 8;
    double *fwork = fwords > 0 && fwords < 2147483647LL ? vec_alloc(0, (int)fwords - 1) : NULL;
    struct coef_work cw;
    const int have_cw = coef_work_take(&cw, k);

    const int held = Xc && A && P && v && fit && esq && chi && b && pm && beta && d && zdev &&
                     scaled && holder && nwork && have_cw && (fwords == 0 || fwork) && (r_rate == 0.0 || (e2 && rwork));
    if (held) {
        for (int c = 0; c < k; c++)
            Xc[c] = const_cast<double *>(X + (size_t)n * (size_t)c);
        for (int i = 0; i < k; i++)
            for (int c = 0; c < k; c++)
                P[i][c] = prior_prec[(size_t)i + (size_t)k * (size_t)c];
        for (int i = 0; i < k; i++)
            pm[i] = prior_pm[i];
        for (int j = 0; j < n; j++)
            v[j] = 1.0;

        pool_guard guard = {par_start(nthreads)};
        {
            struct first_touch ft = {0, {NULL}, {0}};
            first_touch_add(&ft, fit, sizeof(double) * (size_t)n);
            first_touch_add(&ft, esq, sizeof(double) * (size_t)n);
            first_touch_add(&ft, chi, sizeof(float) * (size_t)n);
            first_touch_add(&ft, e2, sizeof(double) * (size_t)n);
            if (nburn < ndraws) first_touch_add(&ft, v_mean, sizeof(double) * (size_t)n);
            par_run(guard.pool, first_touch_part, &ft);
        }
        struct regress_pass ps = {Xc, y, beta, v, fit, esq, v_mean, e2, chi, n, k, 0.0, 0.0, m, 0, 0};
        /* with few tiles a thread the normal equations are formed by a few
         * threads beside the chi-square run (normeq_beside_run), with many
         * shared among all behind the variance scalars (fused_run) */
        const int shared = fused_shared(k, nthreads);
        /* the variance scalars and, behind them, the next draw's normal
         * equations from their weights */
        struct fused_pass fp = {n, fuse, nblocks, 0, regress_block_rows, &ps,
                                1, {0}, {0}, holder, Xc, y, v, esq, k, 0, nwork, scaled};
        /* the fits in the fused pass's blocks, their sum behind them */
        struct fits_sum fsum = {&ps, &fp, holder, 0, 0.0};
        /* A and b already hold this draw's normal equations (from the
         * fused pass of the draw before) */
        int have_ne = 0;
        int failed = 0;
        /* progress lines, like the interrupt poll, on this thread only */
        progress_start("tembrik", ndraws);
        for (int i = 0; i < ndraws && !failed; i++) {
            /* a draw takes no storage, so it polls for an interrupt itself
             * (on this thread, with the workers idle) */
            mat_poll();
            if (r_rate != 0.0) {
                /* r drawn: its draw, with the v_j integrated out, comes
                 * between the chi-square of sigma2 and those of the v_j,
                 * which take the new r; the k normal deviates and the
                 * chi-square of sigma2 are drawn first (where the
                 * generator refuses its degrees of freedom, where the
                 * plain form draws it, so that the same report comes
                 * first) */
                const int ahead = (float)dfs > 0.0f;
                double chi0 = 0.0;
                if (ahead) {
                    for (int a = 0; a < k; a++)
                        zdev[a] = (double)stdnormal();
                    chi0 = (double)genchisq((float)dfs);
                }
                normeq(Xc, y, v, n, k, 0, A, b, nwork, guard.pool);
                ps.sigma2 = sigma2;
                if (!coef_and_sigma2(A, b, P, pm, k, beta, d, &cw, zdev, ahead, chi0, dfs, sig_ss,
                                     &fsum, guard.pool)) {
                    failed = 1;
                    break;
                }
                sigma2 = ps.sigma2;
                par_run(guard.pool, regress_residuals, &ps);
                /* a start or prior parameters the generators refuse end
                 * the call with their reports (with no workers: see
                 * nthreads) */
                if (!((float)(r + 1.0) > 0.0f))
                    genchisq((float)(r + 1.0));
                if ((float)r_rate <= 0.0f || (float)r_shape <= 0.0f)
                    gengamma((float)r_rate, (float)r_shape);
                r = rmarg_rnd(r, n, e2, r_shape, r_rate, NULL, NULL, guard.pool, rwork);
                genchisq_fill((float)(r + 1.0), n, chi, guard.pool, fwork);
                ps.r = r;
                ps.means = i >= nburn;
                par_run(guard.pool, regress_scalars_given_r, &ps);
                store_draw(i, ndraws, k, sigma2, beta, r, sigma2_draws, beta_draws, r_draws);
                continue;
            }
            /* The draw's variates do not depend on the data: its k normal
             * deviates, the chi-square of sigma2 and the n chi-squares of
             * the variance scalars are drawn first, in that order (the
             * order of the stream); the workers draw the n while a few
             * threads form the normal equations, unless (with many tiles,
             * after the first draw) they come from the draw before.  Where a
             * generator would refuse its degrees of freedom, everything is
             * drawn where the plain form draws it, so that the same report
             * comes first. */
            const int ahead = (float)dfs > 0.0f && (float)(r + 1.0) > 0.0f;
            double chi0 = 0.0;
            ps.sigma2 = sigma2;
            if (ahead) {
                for (int a = 0; a < k; a++)
                    zdev[a] = (double)stdnormal();
                chi0 = (double)genchisq((float)dfs);
            }
            if (ahead && have_ne && shared) {
                /* the coefficients and their fits need no chi-square of
                 * the run, so they come first, and this thread sums the
                 * squared residuals while the workers draw the run */
                if (!coef_and_fits(A, b, P, pm, k, beta, d, &cw, zdev, &ps, guard.pool)) {
                    failed = 1;
                    break;
                }
                struct sigma2_task_args st = {&ps, sig_ss, chi0};
                genchisq_fill_beside((float)(r + 1.0), n, chi, guard.pool, fwork, sigma2_task,
                                     &st);
            } else {
                if (ahead) {
                    normeq_beside_run((float)(r + 1.0), n, chi, guard.pool, fwork,
                                      &fp, ps.weights ? esq : NULL, A, b);
                } else if (!have_ne) {
                    normeq(Xc, y, v, n, k, 0, A, b, nwork, guard.pool);
                }
                if (!coef_and_sigma2(A, b, P, pm, k, beta, d, &cw, zdev, ahead, chi0, dfs,
                                     sig_ss, &fsum, guard.pool)) {
                    failed = 1;
                    break;
                }
                if (!ahead)
                    genchisq_fill((float)(r + 1.0), n, chi, guard.pool, fwork);
            }
            have_ne = 0;
            ps.weights = 0;
            sigma2 = ps.sigma2;

            ps.r = r;
            ps.means = i >= nburn;
            if (ahead && i + 1 < ndraws && shared) {
                /* the chi-squares at hand: the variance scalars and their
                 * weights block by block, the next draw's normal
                 * equations behind them */
                fused_run(&fp, guard.pool, A, b);
                ps.weights = 1;
                have_ne = 1;
            } else {
                par_run(guard.pool, regress_scalars, &ps);
                ps.weights = 1;
            }
            store_draw(i, ndraws, k, sigma2, beta, r, sigma2_draws, beta_draws, r_draws);
        }
        par_stop(guard.pool);
        guard.pool = NULL;
        if (failed) {
            vec_free(scaled, 0);
            ivec_free(holder, 0);
            vec_free(zdev, 0);
            vec_free(e2, 0);
            vec_free(rwork, 0);
            release_fast(Xc, A, P, v, fit, esq, chi, b, pm, beta, d, nwork, fwork, &cw, n, k);
            host_error("cholesky error in normal_rnd \n");
            return;
        }
    }
    vec_free(scaled, 0);
    ivec_free(holder, 0);
    vec_free(zdev, 0);
    vec_free(e2, 0);
    vec_free(rwork, 0);
    release_fast(Xc, A, P, v, fit, esq, chi, b, pm, beta, d, nwork, fwork, &cw, n, k);
    if (!held)
        mexErrMsgTxt(out_of_memory);
}

#endif
