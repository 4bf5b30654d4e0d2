/* Gibbs sampler of the heteroscedastic probit model
 *   z_j = x_j beta + e_j,  e_j ~ N(0, v_j),  r / v_j ~ chi2(r),
 *   y_j = 0 when z_j < 0, the one outcome when z_j > 0,
 * by data augmentation (Albert and Chib 1993, JASA 88, 669-679) with the
 * scale mixture of Geweke (1993).  One chain per call of the nuvask entry
 * point.
 */
#ifndef MODULES_PROBIT_GIBBS_H
#define MODULES_PROBIT_GIBBS_H

/* Runs ndraws draws of (beta, z, v, r).  beta_draws is ndraws-by-k
 * column-major and r_draws holds one value per draw; xb_mean, z_mean and
 * v_mean (n values each, zero on entry) receive the means of X beta, z and
 * v over draws nburn and later.  X is n-by-k and prior_prec k-by-k, both
 * column-major.  Raises a host error when its working storage cannot be
 * had. */
void probit_gibbs(const double *y, const double *X, int n, int k, double r,
                  int ndraws, int nburn, double r_rate, double r_shape,
                  double *beta_draws, double *xb_mean, double *z_mean,
                  double *r_draws, double *v_mean, const double *prior_prec,
                  const double *prior_pm);

#endif
