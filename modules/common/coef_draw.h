/* The coefficient draw both chains make once per draw, from the weighted
 * normal equations A = Xs'Xs and b = Xs'ys (normeq):
 *
 *   b = sigma2 pm + b, A = sigma2 P + A, A inverted (matinv; a failure
 *   prints the module's notice and goes on), beta = A b, Q = sigma2 A,
 *   d ~ N(0, Q) (normal_rnd), beta = beta + d.
 *
 * The probit chain's draw is this step with sigma2 = 1: 1 * pm and 1 * A
 * are pm and A exactly, and the sums are the same sums.  All scratch
 * storage is taken once (coef_work_take), so a draw allocates nothing.
 */
#ifndef MODULES_COEF_DRAW_H
#define MODULES_COEF_DRAW_H

struct coef_work {
    int k;
    double **Q, **y;
    double *col, *vv, *z, *p;
    int *indx;
};

/* 1 when all the scratch for k coefficients was had, 0 otherwise; either
 * way coef_work_give releases what was taken. */
int coef_work_take(struct coef_work *w, int k);
void coef_work_give(struct coef_work *w);

/* Returns 0 when Q is not positive definite: nothing is drawn and the
 * caller raises "cholesky error in normal_rnd \n", as normal_rnd does.
 * z: the k standard normal deviates of the draw, drawn beforehand in
 * order (stdnormal, widened), or NULL to draw them here. */
int coef_draw(double **A, double *b, double **P, const double *pm, double sigma2, int k,
              double *beta, double *d, struct coef_work *w, const char *notice,
              const double *z);

#endif
