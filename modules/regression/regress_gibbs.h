/* Gibbs sampler of the heteroscedastic linear model
 *   y = X beta + e,  e_j ~ N(0, sigma2 v_j),  r / v_j ~ chi2(r),
 * after Geweke (1993), "Bayesian treatment of the independent Student-t
 * linear model", J. Applied Econometrics 8, S19-S40.  One chain per call
 * of the tembrik entry point.
 */
#ifndef MODULES_REGRESS_GIBBS_H
#define MODULES_REGRESS_GIBBS_H

/* Runs ndraws draws of (beta, sigma2, v, r).  beta_draws is ndraws-by-k
 * column-major; sigma2_draws and r_draws hold one value per draw; v_mean
 * (n values, zero on entry) receives the mean of v over draws nburn and
 * later.  X is n-by-k and prior_prec k-by-k, both column-major.  Raises a
 * host error when its working storage cannot be had. */
void regress_gibbs(const double *y, const double *X, int n, int k, double r,
                   int ndraws, int nburn, double sig_df, double sig_ss,
                   double r_rate, double r_shape, double *beta_draws,
                   double *sigma2_draws, double *r_draws, double *v_mean,
                   const double *prior_prec, const double *prior_pm);

#endif
