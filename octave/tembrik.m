% TEMBRIK  Gibbs sampler for a linear regression with heteroscedastic errors.
%
%   [beta_draws, sigma2_draws, v_mean, r_draws] = ...
%       tembrik(y, X, r0, ndraws, nburn, sig_df, sig_ss, r_rate, r_shape, ...
%               prior_prec, prior_pm)
%   [...] = tembrik(..., seed)
%
%   Model.
%       y_j = x_j * beta + e_j,   e_j ~ N(0, sigma2 * v_j),
%   an overall error variance sigma2 times one variance scalar v_j per
%   observation.
%
%   Priors.
%     beta      normal, given through its precision matrix P = prior_prec
%               and the vector P * prior_mean = prior_pm; in the
%               conditional of beta both enter scaled by sigma2.  A zero
%               P and a zero prior_pm give a flat prior.
%     sigma2    sig_ss / chi2(sig_df), an inverse chi-square with sig_df
%               degrees of freedom and prior sum of squares sig_ss;
%               sig_df = sig_ss = 0 is the diffuse prior 1/sigma2.
%     v_j | r   independent scalars, v_j ~ r / chi2(r).  Small r gives
%               heavy-tailed (Student-t-like) errors; a large r (say 100)
%               gives nearly homoscedastic normal errors.
%     r         gamma with shape r_shape and rate r_rate (mean
%               r_shape / r_rate).  r_rate = 0 keeps r fixed at r0.
%
%   One draw updates, in turn: beta given sigma2 and v; sigma2, as
%   (sig_ss + weighted sum of squared residuals) / chi2(n + sig_df); every
%   v_j, as ((y_j - x_j*beta)^2 / sigma2 + r) / chi2(r + 1); and, when
%   r_rate is not 0, r, from its posterior given the v_j and its
%   gamma(r_shape, r_rate) prior (one slice-sampling update on log r,
%   kept within [1e-6, 1e8]).  The chain starts from sigma2 = 1 and
%   v = 1.  r_draws are draws of r from its posterior.
%
%   Inputs.
%     1  y           n-vector of responses.
%     2  X           n-by-k regressor matrix (include a column of ones
%                    for an intercept); n and k are taken from X.
%     3  r0          starting value of r.
%     4  ndraws      number of draws (truncated to an integer).
%     5  nburn       number of leading draws left out of v_mean
%                    (truncated to an integer).
%     6  sig_df      prior degrees of freedom of sigma2.
%     7  sig_ss      prior sum of squares of sigma2.
%     8  r_rate      rate of the gamma prior of r; 0 keeps r fixed.
%     9  r_shape     shape of the gamma prior of r.
%    10  prior_prec  k-by-k prior precision of beta.
%    11  prior_pm    k-vector, prior precision times prior mean of beta.
%    12  seed        optional character row vector, the seed phrase.
%
%   Outputs (all four must be asked for).
%     1  beta_draws    ndraws-by-k; row i is the coefficient draw i.
%     2  sigma2_draws  ndraws-by-1 draws of the overall variance.
%     3  v_mean        n-by-1 posterior mean of the variance scalars v_j,
%                      over draws nburn+1 to ndraws.
%     4  r_draws       ndraws-by-1; the r in force after draw i.
%   beta_draws, sigma2_draws and r_draws hold every draw, burn-in
%   included.
%
%   Refused inputs.  Each ends the call with an error "tembol: ..." that
%   names the input, before anything is allocated: an input that is not a
%   real, full double array; an input of another shape than the call
%   needs (y of n elements, prior_prec k-by-k, prior_pm of k elements,
%   every scalar 1-by-1) -- extra elements are refused, not ignored; NaN
%   or Inf anywhere; r0 not above 0 (or above 1e30); sig_df or sig_ss
%   negative; ndraws negative or from 2^31 on; r_rate, and r_shape when
%   r_rate is not 0, outside the positive single-precision range (1.2e-38
%   to 3.4e38); a prior_prec that is not symmetric or has a negative
%   diagonal element; a call whose outputs and working storage exceed the
%   machine's memory (the message says how much it needs).  A posterior
%   precision that is not positive definite (collinear columns of X with a
%   flat prior, an indefinite prior_prec) ends the call in the chain, with
%   the cause; so do results that overflow to NaN or Inf.  In Octave,
%   Ctrl-C ends a long call within one draw.
%
%   Seed and reproducibility.  With a seed phrase the whole chain is
%   reproducible: the same phrase and the same inputs give identical
%   outputs, call after call and session after session.  Letters, digits
%   and the common punctuation marks count; trailing blanks are ignored.
%   Without a phrase the generator is seeded from the clock, which ticks
%   once a second, so two calls within the same second give the same
%   draws.
%
%   Example.
%     n = 2000;  X = [ones(n,1) randn(n,2)];  beta = [1; 2; -0.5];
%     y = X*beta + randn(n,1) ./ sqrt(sum(randn(n,4).^2, 2) / 4);
%     k = size(X, 2);
%     [bd, s2, vm, rd] = tembrik(y, X, 4, 1100, 100, 0, 0, 0, 0, ...
%                                eye(k)/1e4, zeros(k,1), 'my seed');
%     mean(bd(101:end,:))      % posterior means of beta
%     mean(s2(101:end))        % posterior mean of sigma2
%
%   See also NUVASK.

% The module itself is the compiled MEX file of the same name; this file
% only carries its help text and must sit in the same directory.
