## -*- texinfo -*-
## @deftypefn  {} {@var{fit} =} hetprobit (@var{y}, @var{X})
## @deftypefnx {} {@var{fit} =} hetprobit (@var{y}, @var{X}, @var{name}, @var{value}, @dots{})
## @deftypefnx {} {@var{fit} =} hetprobit (@var{y}, @var{X}, @var{options}, @var{name}, @var{value}, @dots{})
## Bayesian probit regression with heteroscedastic (Student t) latent
## errors, fitted by a Gibbs chain of @code{nuvask}.
##
## The model: y_j = 1 when z_j > 0 and 0 otherwise, z_j = x_j * beta +
## e_j, e_j ~ N(0, v_j), v_j ~ r / chi2(r): the latent errors are Student
## t with r degrees of freedom (a robust probit; large r, say 100, is
## nearly the ordinary probit).  @var{y} is an n-vector of 0 and 1 (or a
## logical vector), @var{X} the n-by-k regressors (include a column of
## ones for an intercept).
##
## @example
## @group
## fit = hetprobit (y, X, "draws", 5000, "burnin", 1000, "r", 100, "seed", "my run");
## fit_summary (fit)
## @end group
## @end example
##
## Options, by name (in any case), with their defaults:
## @table @asis
## @item @qcode{"draws"}, 5000
## draws kept after the burn-in.
## @item @qcode{"burnin"}, 1000
## draws made first and left out of every result but @code{fit.burn}.
## @item @qcode{"r"}, 5
## degrees of freedom of the latent errors: fixed, or the starting value
## when r has a prior.
## @item @qcode{"r_prior"}, [] (r fixed)
## [shape, rate] of a gamma prior of r (mean shape/rate); r is then drawn
## in the chain as @code{help nuvask} describes.
## @item @qcode{"beta_mean"}, zeros
## prior mean b0 of beta.
## @item @qcode{"beta_prec"}, 0 (flat)
## prior precision of beta (k-by-k, or a number s for s*eye(k)): beta ~
## N(b0, inv(beta_prec)).  The default is the flat prior, as MCMCpack's
## @code{MCMCprobit} default @code{B0 = 0}; with outcomes that a
## combination of the regressors separates perfectly the posterior is
## then improper, and a proper prior (say @code{"beta_prec", 0.01}) is
## needed.
## @item @qcode{"beta_cov"}, [] (use beta_prec)
## the prior covariance instead of the precision.
## @item @qcode{"seed"}, @qcode{"chains"}, @qcode{"workers"}, @qcode{"progress"}, @qcode{"names"}
## as for @code{hetregress}: the seed phrase (from the clock, kept in
## @code{fit.options.seed}, when not given), the number of chains (several
## through @code{chains_run}, with split R-hat), their processes, progress
## lines while a chain runs, and the coefficients' names.
## @end table
##
## @var{options} may be a structure of options, such as @code{fit.options}
## of an earlier fit, which runs that fit again exactly.
##
## @var{fit} is a structure as @code{hetregress} describes, without
## sigma2, and with the posterior means that @code{nuvask} returns:
## @code{xb_mean} (of the linear predictor x_j*beta), @code{v_mean} (of
## the variance scalars) and @code{z_mean} (of the latent responses), each
## n-by-chains.
##
## The raw module, with every input by position, stays available as
## @code{nuvask}.
##
## @seealso{hetregress, fit_summary, fit_plot, nuvask, chains_run}
## @end deftypefn

function fit = hetprobit (y, X, varargin)
  if (nargin < 2)
    print_usage ();
  endif
  fit = __hetfit__ ("hetprobit", y, X, varargin);
endfunction

%!shared y, X
%! randn ("state", 72);
%! n = 300;
%! X = [ones(n, 1), randn(n, 1)];
%! y = double (X * [0.3; 1] + randn (n, 1) > 0);
%!test
%! ## The fit holds the module's own outputs for the same phrase and inputs.
%! fit = hetprobit (y, X, "draws", 150, "burnin", 30, "r", 8, "seed", "probit test",
%!                  "beta_mean", [0; 1], "beta_prec", [0.5, 0.1; 0.1, 0.5]);
%! [b, xb, v, r, z] = nuvask (y, X, 8, 180, 30, 0, 0, [0.5, 0.1; 0.1, 0.5],
%!                            [0.1; 0.5], "probit test");
%! assert ([fit.burn.beta; fit.beta], b);
%! assert ([fit.burn.r; fit.r], r);
%! assert (fit.xb_mean, xb);
%! assert (fit.v_mean, v);
%! assert (fit.z_mean, z);
%! assert (! isfield (fit, "sigma2"));
%! assert (fit.params, {"beta1", "beta2"});
%!test
%! ## A logical response is taken as 0 and 1; r with a prior is summarised.
%! a = hetprobit (y == 1, X, "draws", 100, "burnin", 10, "seed", "s", "r_prior", [3, 1]);
%! [b, ~, ~, r, ~] = nuvask (y, X, 5, 110, 10, 1, 3, zeros (2), zeros (2, 1), "s");
%! assert (a.beta, b(11:end,:));
%! assert (a.r, r(11:end));
%! assert (a.params, {"beta1", "beta2", "r"});
%!test
%! ## Defaults, and the posterior near the truth with r large.
%! fit = hetprobit (y, X, "r", 100, "draws", 2000, "burnin", 200, "seed", "near");
%! assert (fit.coef, [0.3, 1], 0.25);
%! assert (fit.options.beta_prec, 0);
%!error <Y must hold> hetprobit ([0; 2; 1], [1; 1; 1])
%!error <Invalid call> hetprobit (1)

%!demo
%! ## Probit with heavy-tailed latent errors: 500 outcomes, r fixed at 5,
%! ## a weak proper prior; the summary and the plots.
%! randn ("state", 18);
%! n = 500;
%! X = [ones(n, 1), randn(n, 1)];
%! y = double (X * [-0.3; 1] + randn (n, 1) ./ sqrt (sumsq (randn (n, 5), 2) / 5) > 0);
%! fit = hetprobit (y, X, "draws", 2000, "burnin", 500, "r", 5, "beta_prec", 0.01,
%!                  "seed", "hetprobit demo", "names", {"const", "slope"});
%! fit_summary (fit)
%! fit_plot (fit);
