% NUVASK  Gibbs sampler for a probit model with heteroscedastic latent errors.
%
%   [beta_draws, xb_mean, v_mean, r_draws, z_mean] = ...
%       nuvask(y, X, r0, ndraws, nburn, r_rate, r_shape, prior_prec, prior_pm)
%   [...] = nuvask(..., seed)
%
%   Model.  Each observation j has a latent response
%       z_j = x_j * beta + e_j,   e_j ~ N(0, v_j),
%   and the observed y_j is the zero outcome when z_j < 0 and the one
%   outcome when z_j > 0.  The latent scale is fixed: there is no overall
%   variance parameter.
%
%   Priors.
%     beta      normal, given through its precision matrix P = prior_prec
%               and the vector P * prior_mean = prior_pm.  A zero P and a
%               zero prior_pm give a flat prior.
%     v_j | r   independent scalars, v_j ~ r / chi2(r).  Small r gives
%               heavy-tailed (Student-t-like) latent errors; a large r
%               (say 100) gives nearly homoscedastic normal errors.
%     r         gamma with shape r_shape and rate r_rate (mean
%               r_shape / r_rate).  r_rate = 0 keeps r fixed at r0.
%
%   One draw updates, in turn: beta given z and v; every z_j given beta
%   and v, as a normal draw truncated to z_j > 0 when y_j is the one
%   outcome and to z_j < 0 when it is the zero outcome; every v_j, as
%   ((z_j - x_j*beta)^2 + r) / chi2(r + 1); and, when r_rate is not 0, r,
%   from its posterior given the v_j and its gamma(r_shape, r_rate) prior
%   (one slice-sampling update on log r, kept within [1e-6, 1e8]).  The
%   chain starts from z = y and v = 1.  r_draws are draws of r from its
%   posterior.
%
%   Inputs.
%     1  y           n-vector of zeros (the zero outcome) and ones (the
%                    one outcome).
%     2  X           n-by-k regressor matrix (include a column of ones
%                    for an intercept); n and k are taken from X.
%     3  r0          starting value of r.
%     4  ndraws      number of draws (truncated to an integer).
%     5  nburn       number of leading draws left out of the posterior
%                    means (truncated to an integer).
%     6  r_rate      rate of the gamma prior of r; 0 keeps r fixed.
%     7  r_shape     shape of the gamma prior of r.
%     8  prior_prec  k-by-k prior precision of beta.
%     9  prior_pm    k-vector, prior precision times prior mean of beta.
%    10  seed        optional character row vector, the seed phrase.
%
%   Outputs (all five must be asked for).
%     1  beta_draws  ndraws-by-k; row i is the coefficient draw i.
%     2  xb_mean     n-by-1 posterior mean of X*beta.
%     3  v_mean      n-by-1 posterior mean of the variance scalars v_j.
%     4  r_draws     ndraws-by-1; the r in force after draw i.
%     5  z_mean      n-by-1 posterior mean of the latent responses z_j.
%   The three means average draws nburn+1 to ndraws; beta_draws and
%   r_draws hold every draw, burn-in included.
%
%   Refused inputs.  Each ends the call with an error "nuvor: ..." that
%   names the input, before anything is allocated: an input that is not a
%   real, full double array; an input of another shape than the call
%   needs (y of n elements, prior_prec k-by-k, prior_pm of k elements,
%   every scalar 1-by-1) -- extra elements are refused, not ignored; NaN
%   or Inf anywhere; y values other than 0 and 1; r0 not above 0 (or above
%   1e30); ndraws negative or from 2^31 on; r_rate, and r_shape when r_rate
%   is not 0, outside the positive single-precision range (1.2e-38 to
%   3.4e38); a prior_prec that is not symmetric or has a negative diagonal
%   element; a call whose outputs and working storage exceed the machine's
%   memory (the message says how much it needs).  A posterior precision
%   that is not positive definite (collinear columns of X with a flat
%   prior, an indefinite prior_prec) ends the call in the chain, with the
%   cause; so do results that overflow to NaN or Inf.  In Octave, Ctrl-C
%   ends a long call within one draw.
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
%     n = 2000;  X = [ones(n,1) randn(n,2)];  beta = [0.5; 1; -1];
%     z = X*beta + randn(n,1) ./ sqrt(sum(randn(n,5).^2, 2) / 5);
%     y = double(z > 0);
%     k = size(X, 2);
%     [bd, xb, vm, rd, zm] = nuvask(y, X, 5, 1100, 100, 0, 0, ...
%                                   eye(k)/100, zeros(k,1), 'my seed');
%     mean(bd(101:end,:))      % posterior means of beta
%
%   See also TEMBRIK.

% The module itself is the compiled MEX file of the same name; this file
% only carries its help text and must sit in the same directory.
