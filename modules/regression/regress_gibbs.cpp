/* Gibbs chain of the heteroscedastic linear model (Geweke 1993).
 *
 * Each draw takes, in turn, beta | sigma2, v (normal, weighted normal
 * equations plus the prior scaled by sigma2), sigma2 | beta, v (prior sum
 * of squares plus weighted residual sum of squares over a chi-square with
 * n + sig_df degrees of freedom), each v_j | beta, sigma2, r (squared
 * standardised residual plus r over a chi-square with r + 1 degrees of
 * freedom) and, when r_rate is not zero, r | v from its full
 * conditional under the gamma prior (rslice_rnd, a slice sampler).
 *
 * The order of the generator calls and of every sum fixes the draws for a
 * given seed: loops run in ascending index order, sums start at 0.0 and
 * add each new term on the left, and the chi-square and gamma arguments
 * are rounded to single precision exactly where the generators take them.
 */
#include "regress_gibbs.h"

#include <math.h>
#include <stddef.h>

#include "../common/progress.h"
#include "matrix.h"
#include "mex.h"
#include "random.h"

static const char inversion_notice[] = "temmar: Inversion error in beta conditional \n";
static const char out_of_memory[] = "tembol: out of memory.";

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

    double sigma2 = 1.0;
    const double dfs = (double)n + sig_df;
    /* Formed in double: the int difference overflows for extreme nburn. */
    const double m = (double)ndraws - (double)nburn;

    /* Exhausted memory shows as a null result; everything taken is given
     * back in one place at the end, on this path too. */
    const int held = Xt && Xs && A && Q && Xc && P && ys && v && b && pm && beta && d && fit;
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
        for (int j = 0; j < n; j++) {
            double e = y[j] - fit[j];
            double chij = (double)genchisq((float)(r + 1.0));
            v[j] = (e * e / sigma2 + r) / chij;
        }

        if (r_rate != 0.0) {
            /* prior parameters the gamma generator refuses end the call
             * with its report, as they always have */
            if ((float)r_rate <= 0.0f || (float)r_shape <= 0.0f)
                gengamma((float)r_rate, (float)r_shape);
            r = rslice_rnd(r, n, v, r_shape, r_rate);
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
    if (!held)
        mexErrMsgTxt(out_of_memory);
}
