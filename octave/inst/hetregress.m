## -*- texinfo -*-
## @deftypefn  {} {@var{fit} =} hetregress (@var{y}, @var{X})
## @deftypefnx {} {@var{fit} =} hetregress (@var{y}, @var{X}, @var{name}, @var{value}, @dots{})
## @deftypefnx {} {@var{fit} =} hetregress (@var{y}, @var{X}, @var{options}, @var{name}, @var{value}, @dots{})
## Bayesian linear regression with heteroscedastic (Student t) errors,
## fitted by a Gibbs chain of @code{tembrik}.
##
## The model: y_j = x_j * beta + e_j with e_j ~ N(0, sigma2 * v_j) and
## v_j ~ r / chi2(r), so that the errors are Student t with r degrees of
## freedom and scale sqrt(sigma2) (Geweke, J. Applied Econometrics 8,
## 1993).  @var{y} is an n-vector, @var{X} the n-by-k regressors (include
## a column of ones for an intercept).
##
## @example
## @group
## fit = hetregress (y, X, "draws", 5000, "burnin", 1000, "r", 5, "seed", "my run");
## fit_summary (fit)
## fit_plot (fit, "trace.png")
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
## degrees of freedom of the errors: fixed, or the starting value when r
## has a prior.  Large r (say 100) gives nearly normal errors.
## @item @qcode{"r_prior"}, [] (r fixed)
## [shape, rate] of a gamma prior of r (mean shape/rate); r is then drawn
## in the chain as @code{help tembrik} describes.
## @item @qcode{"beta_mean"}, zeros
## prior mean b0 of beta (a k-vector, or a number for every coefficient).
## @item @qcode{"beta_prec"}, 0 (flat)
## prior precision of beta, a k-by-k symmetric positive semi-definite
## matrix or a number s for s*eye(k); the prior is beta ~ N(b0,
## inv(beta_prec)), independent of sigma2.  The default 0 is the flat
## (improper) prior, as MCMCpack's @code{MCMCregress} default @code{B0 = 0}.
## @item @qcode{"beta_cov"}, [] (use beta_prec)
## the prior covariance instead of the precision (positive definite).
## @item @qcode{"sigma2_df"}, 0 and @qcode{"sigma2_scale"}, 0
## prior degrees of freedom nu0 and scale s0^2 of sigma2: a scaled
## inverse chi-square, sigma2 ~ nu0 * s0^2 / chi2(nu0), i.e.@: inverse
## gamma with shape nu0/2 and scale nu0*s0^2/2 (MCMCpack's c0 = nu0, d0
## = nu0*s0^2).  The default is the improper prior 1/sigma2.
## @item @qcode{"seed"}, from the clock
## the seed phrase: the same phrase, data and options give the same draws
## every time.  Without one a phrase is made from the clock's milliseconds
## and kept in @code{fit.options.seed}; fits started at different times
## (within 14 days of each other) get different seed pairs.  Phrases with the same characters in another
## order give the same chain (see @code{seed_pair}).
## @item @qcode{"chains"}, 1
## the number of chains.  One chain runs @code{tembrik} with the phrase
## itself; several run through @code{chains_run} with the phrases
## @code{seed_phrases (seed, chains)}, in parallel where the
## @code{parallel} package is installed, and the summary shows split R-hat.
## @item @qcode{"workers"}, [] (one per processor)
## processes for several chains (1: one after another).
## @item @qcode{"progress"}, [] (as the environment says: off)
## true for a progress line every 10 seconds while a chain runs (draws
## done, time elapsed, time left), or the seconds between lines; false
## for none.  The draws do not depend on it.  The modules read it from
## the environment variable GIBBS_PROGRESS, which can also be set for the
## whole session.
## @item @qcode{"names"}, @{"beta1", @dots{}@}
## names of the coefficients, for the summary and the plots.
## @end table
##
## @var{options} may be a structure of options, for example
## @code{fit.options} of an earlier fit: @code{hetregress (y, X,
## fit.options)} runs that fit again and gives the same draws; pairs after
## it change single options.
##
## @var{fit} is a structure:
## @table @code
## @item beta, sigma2, r
## the draws after the burn-in: draws-by-k-by-chains, draws-by-1-by-chains;
## @item burn
## the burn-in draws, in fields beta, sigma2 and r;
## @item coef
## the posterior mean of beta (1-by-k, over all chains);
## @item v_mean
## the posterior means of the variance scalars v_j (n-by-chains), as
## @code{tembrik} returns them;
## @item summary
## mean, sd, 2.5/50/97.5% quantiles, effective sample size, Monte Carlo
## standard error and Geweke's z (one chain) or split R-hat (several) of
## each parameter (see @code{fit_summary});
## @item options, phrases
## every option as used, and the seed phrase of each chain;
## @item model, module, n, k, names, params, elapsed
## what was fitted, the sizes, the coefficients' and all parameters'
## names and the seconds the run took.
## @end table
##
## The raw module, with every input by position, stays available as
## @code{tembrik}.
##
## @seealso{hetprobit, fit_summary, fit_plot, tembrik, chains_run}
## @end deftypefn

function fit = hetregress (y, X, varargin)
  if (nargin < 2)
    print_usage ();
  endif
  fit = __hetfit__ ("hetregress", y, X, varargin);
endfunction

%!shared y, X
%! randn ("state", 71);
%! n = 300;
%! X = [ones(n, 1), randn(n, 2)];
%! y = X * [1; -0.5; 2] + 0.4 * randn (n, 1) ./ sqrt (sumsq (randn (n, 5), 2) / 5);
%!test
%! ## The fit holds the module's own draws for the same phrase and inputs.
%! fit = hetregress (y, X, "draws", 200, "burnin", 50, "r", 4, "seed", "fit test",
%!                   "beta_mean", [1; 0; 0], "beta_prec", 0.01, "sigma2_df", 3,
%!                   "sigma2_scale", 0.2, "r_prior", [2, 0.5], "progress", false);
%! [b, s, v, r] = tembrik (y, X, 4, 250, 50, 3, 0.6, 0.5, 2, 0.01 * eye (3),
%!                         0.01 * [1; 0; 0], "fit test");
%! assert ([fit.burn.beta; fit.beta], b);
%! assert ([fit.burn.sigma2; fit.sigma2], s);
%! assert ([fit.burn.r; fit.r], r);
%! assert (fit.v_mean, v);
%! assert (fit.coef, mean (b(51:end,:)), 1e-14);
%! assert (fit.params, {"beta1", "beta2", "beta3", "sigma2", "r"});
%! assert (fit.phrases, {"fit test"});
%! ## options as used: a rerun gives the same draws
%! again = hetregress (y, X, fit.options);
%! assert (again.beta, fit.beta);
%! assert (again.options, fit.options);
%!test
%! ## Defaults: 5000 draws after 1000, r fixed at 5, flat priors, a phrase
%! ## from the clock that reruns the chain.
%! fit = hetregress (y, X);
%! o = fit.options;
%! assert ([o.draws, o.burnin, o.r, o.sigma2_df, o.sigma2_scale, o.chains], [5000, 1000, 5, 0, 0, 1]);
%! assert (isempty (o.r_prior) && o.beta_prec == 0 && isequal (o.beta_mean, zeros (3, 1)));
%! assert (size (fit.beta), [5000, 3]);
%! assert (size (fit.burn.beta), [1000, 3]);
%! assert (all (fit.r == 5));
%! assert (fit.params, {"beta1", "beta2", "beta3", "sigma2"});
%! assert (strncmp (o.seed, "clock ", 6));
%! [b, s, ~, ~] = tembrik (y, X, 5, 6000, 1000, 0, 0, 0, 0, zeros (3), zeros (3, 1), o.seed);
%! assert (fit.beta, b(1001:end,:));
%! ## flat prior, t errors: the posterior mean is near the truth
%! assert (fit.coef, [1, -0.5, 2], 0.1);
%! assert (sqrt (mean (fit.sigma2)), 0.4, 0.08);
%!test
%! ## A covariance is a precision's inverse; names label the coefficients.
%! C = [2, 0.5, 0; 0.5, 1, 0; 0, 0, 4];
%! a = hetregress (y, X, "draws", 50, "burnin", 0, "beta_cov", C, "seed", "c",
%!                 "names", {"const", "x1", "x2"});
%! [b, ~, ~, ~] = tembrik (y, X, 5, 50, 0, 0, 0, 0, 0, inv (C), zeros (3, 1), "c");
%! assert (a.beta, b, 1e-12);
%! assert (a.summary.names, {"const", "x1", "x2", "sigma2"});
%!test
%! ## Several chains: the draws of chains_run, R-hat near 1 for this
%! ## well-mixed problem.
%! fit = hetregress (y, X, "draws", 300, "burnin", 50, "chains", 3, "workers", 1, "seed", "multi");
%! res = chains_run ("tembrik", {y, X, 5, 350, 50, 0, 0, 0, 0, zeros(3), zeros(3, 1)}, 3,
%!                   "phrase", "multi", "workers", 1);
%! assert (size (fit.beta), [300, 3, 3]);
%! assert (fit.beta, res.draws(51:end,1:3,:));
%! assert (fit.phrases, res.phrases);
%! assert (all (fit.summary.rhat < 1.05));
%! assert (size (fit.v_mean), [300, 3]);
%!test
%! ## Progress lines from the module on request only; the caller's own
%! ## GIBBS_PROGRESS is put back afterwards and the draws do not change.
%! old = getenv ("GIBBS_PROGRESS");
%! unwind_protect
%!   unsetenv ("GIBBS_PROGRESS");
%!   txt = evalc ("a = hetregress (y, X, 'draws', 30, 'burnin', 5, 'seed', 'p', 'progress', 1e-9);");
%!   lines = strsplit (strtrim (txt), "\n");
%!   assert (numel (lines), 35);
%!   assert (regexp (lines{1}, '^tembrik: draw 1 of 35 \(2%\), [0-9.]+ s elapsed, about [0-9.]+ s left$'));
%!   assert (regexp (lines{35}, '^tembrik: 35 draws done in [0-9.]+ s$'));
%!   assert (isempty (getenv ("GIBBS_PROGRESS")));
%!   txt = evalc ("b = hetregress (y, X, 'draws', 30, 'burnin', 5, 'seed', 'p');");
%!   assert (txt, "");
%!   assert (b.beta, a.beta);
%!   setenv ("GIBBS_PROGRESS", "1e-9");
%!   txt = evalc ("b = hetregress (y, X, 'draws', 30, 'burnin', 5, 'seed', 'p', 'progress', false);");
%!   assert (txt, "");
%!   assert (getenv ("GIBBS_PROGRESS"), "1e-9");
%!   ## true: a line every 10 s, so only the closing line of a short chain
%!   txt = evalc ("b = hetregress (y, X, 'draws', 30, 'burnin', 5, 'seed', 'p', 'progress', true);");
%!   assert (regexp (txt, '^tembrik: 35 draws done in [0-9.]+ s\n$'));
%! unwind_protect_cleanup
%!   if (isempty (old))
%!     unsetenv ("GIBBS_PROGRESS");
%!   else
%!     setenv ("GIBBS_PROGRESS", old);
%!   endif
%! end_unwind_protect

%!demo
%! ## Regression with Student-t(4) errors: 500 observations, two chains, r
%! ## drawn; the summary, then traces, densities and autocorrelations.
%! randn ("state", 17);
%! n = 500;
%! X = [ones(n, 1), randn(n, 1)];
%! y = X * [1; 2] + 0.5 * randn (n, 1) ./ sqrt (sumsq (randn (n, 4), 2) / 4);
%! fit = hetregress (y, X, "draws", 2000, "burnin", 500, "chains", 2, "r_prior", [2, 0.5],
%!                   "seed", "hetregress demo", "names", {"const", "slope"});
%! fit_summary (fit)
%! fit_plot (fit);
