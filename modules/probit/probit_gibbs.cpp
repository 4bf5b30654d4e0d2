/* Gibbs chain of the heteroscedastic probit model (Albert and Chib 1993,
 * with Geweke's 1993 scale mixture on the latent errors).
 *
 * Each draw takes, in turn, beta | z, v (normal, weighted regression of z
 * on X plus the prior, error scale fixed), each z_j | beta, v (normal with
 * mean x_j beta and variance v_j truncated to the negative half-line for a
 * zero response and to the positive one otherwise), each v_j | beta, z, r
 * (squared latent residual plus r over a chi-square with r + 1 degrees of
 * freedom) and, when r_rate is not zero, r | v from its full
 * conditional under the gamma prior (rslice_rnd, a slice sampler).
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

#include "../common/progress.h"
#include "matrix.h"
#include "mex.h"
#include "random.h"

static const char inversion_notice[] = "nuvor: Inversion error in beta conditional \n";
static const char out_of_memory[] = "nuvor: out of memory.";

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

    /* Formed in double: the int difference overflows for extreme nburn. */
    const double m = (double)ndraws - (double)nburn;

    /* Exhausted memory shows as a null result; everything taken is given
     * back in one place at the end, on this path too. */
    const int held = Xt && Xs && A && Xc && P && zs && v && b && pm && beta && d && fit && z &&
                     bhat && lo && hi;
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
        truncn_rnd(n, fit, v, lo, hi, z);

        for (int j = 0; j < n; j++) {
            double e = z[j] - fit[j];
            double chij = (double)genchisq((float)(r + 1.0));
            v[j] = (e * e + r) / chij;
        }

        if (r_rate != 0.0) {
            /* prior parameters the gamma generator refuses end the call
             * with its report, as they always have */
            if ((float)r_rate <= 0.0f || (float)r_shape <= 0.0f)
                gengamma((float)r_rate, (float)r_shape);
            r = rslice_rnd(r, n, v, r_shape, r_rate);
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
    if (!held)
        mexErrMsgTxt(out_of_memory);
}
