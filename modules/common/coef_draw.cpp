/* The coefficient draw shared by the two chains; see coef_draw.h. */
#include "coef_draw.h"

#include <stddef.h>

#include "matrix.h"
#include "mex.h"
#include "random.h"

int coef_work_take(struct coef_work *w, int k)
{
    // Stored before any allocation, because coef_work_give takes its index bounds from it.
    w->k = k;
    w->Q = mat_alloc(0, k - 1, 0, k - 1);
    w->y = mat_alloc(0, k - 1, 0, k - 1);
    w->col = vec_alloc(0, k - 1);
    w->vv = vec_alloc(0, k - 1);
    w->z = vec_alloc(0, k - 1);
    w->p = vec_alloc(0, k - 1);
    w->indx = ivec_alloc(0, k - 1);
    // Tested only once every pointer has been assigned, so coef_work_give never meets an unset one
    // after a failure.
    return w->Q && w->y && w->col && w->vv && w->z && w->p && w->indx;
}

void coef_work_give(struct coef_work *w)
{
    const int k = w->k;
    ivec_free(w->indx, 0);
    vec_free(w->p, 0);
    vec_free(w->z, 0);
    vec_free(w->vv, 0);
    vec_free(w->col, 0);
    mat_free(w->y, 0, k - 1, 0);
    mat_free(w->Q, 0, k - 1, 0);
}

// Overwrites the caller's A and b, so both must be formed afresh for each draw. With k = 1, sigma2
// = 2, A = 4, b = 6, P = 1, pm = 0: A becomes 6, then 1/6; beta is 1 and Q 1/3.
int coef_draw(double **A, double *b, double **P, const double *pm, double sigma2, int k,
              double *beta, double *d, struct coef_work *w, const char *notice,
              const double *z)
{
    /* the prior enters scaled by sigma2 */
    for (int a = 0; a < k; a++) {
        b[a] = sigma2 * pm[a] + b[a];
        for (int c = 0; c < k; c++)
            A[a][c] = sigma2 * P[a][c] + A[a][c];
    }
    if (matinv_with(A, k, w->y, w->col, w->indx, w->vv) != 1)
        mexPrintf("%s", notice);

    // A now holds the inverse, so this gives the conditional mean.
    matvec(A, k, k, b, beta);
    for (int a = 0; a < k; a++)
        for (int c = 0; c < k; c++)
            w->Q[a][c] = sigma2 * A[a][c];
    // On failure beta is left at the mean, without a deviation added.
    if (z != NULL ? !normal_rnd_given(w->Q, k, d, z, w->p) : !normal_rnd_with(w->Q, k, d, w->z, w->p))
        return 0;
    for (int a = 0; a < k; a++)
        beta[a] = beta[a] + d[a];
    return 1;
}
