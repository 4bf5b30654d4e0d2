## -*- texinfo -*-
## @deftypefn  {} {@var{pred} =} fit_predict (@var{fit}, @var{X0})
## @deftypefnx {} {@var{pred} =} fit_predict (@var{fit}, @var{X0}, @var{name}, @var{value}, @dots{})
## Posterior predictions for new rows @var{X0} (m-by-k, the columns of the
## fit's X) from a fit made by @code{hetprobit} or @code{hetregress}.
##
## For @code{hetprobit}: the posterior of P(y = 1 | x0) = T_r(x0*beta),
## T_r the Student t cumulative with r degrees of freedom (the latent
## error's law; each draw's own r when r has a prior).  @var{pred}.draws
## is S-by-m (one row per kept draw), @var{pred}.mean, @var{pred}.sd,
## @var{pred}.lower and @var{pred}.upper are m-by-1 (the central interval
## of @qcode{"level"}).
##
## For @code{hetregress}: posterior predictive draws of y0 = x0*beta +
## e, e ~ N(0, sigma2 v), v ~ r/chi2(r), one per kept draw (S-by-m in
## @var{pred}.draws), with their mean, sd and interval as above, and
## @var{pred}.mu the posterior mean of x0*beta.  The draws come from
## Octave's own generators (@code{randn}, @code{randg}); give
## @qcode{"seed"} for the same draws every time.
##
## Options: @qcode{"level"}, 0.95; @qcode{"seed"} (hetregress only), a
## number that seeds @code{randn} and @code{randg} for this call (their
## states are put back afterwards).
##
## @example
## @group
## fit = hetprobit (y, X, "r", 5, "seed", "p");
## pred = fit_predict (fit, [1, 0.5; 1, 2]);
## [pred.mean, pred.lower, pred.upper]
## @end group
## @end example
##
## @seealso{fit_effects, fit_ppcheck, hetprobit, hetregress}
## @end deftypefn

function pred = fit_predict (fit, X0, varargin)
  if (nargin < 2)
    print_usage ();
  endif
  d = __fit_draws__ ("fit_predict", fit, X0, "X0");
  o = __fit_options__ ("fit_predict", varargin, struct ("level", 0.95, "seed", []));
  xb = d.beta * d.X';
  if (d.probit)
    draws = __tcdf_draws__ (xb, d.r);
  else
    restore = __fit_options__ ("seed", o.seed);
    [S, m] = size (xb);
    z = randn (S, m);
    ## v = r / chi2(r); chi2(r) = 2 gamma(r/2)
    chi = 2 * randg (repmat (d.r / 2, 1, m));
    draws = xb + sqrt (d.sigma2 .* d.r ./ chi) .* z;
    pred.mu = mean (xb, 1)';
  endif
  pred.draws = draws;
  a = (1 - o.level) / 2;
  pred.mean = mean (draws, 1)';
  pred.sd = std (draws, 0, 1)';
  q = quantile (draws, [a; 1 - a], 1, 7);
  pred.lower = q(1,:)';
  pred.upper = q(2,:)';
  pred.level = o.level;
endfunction

%!shared X, y, yb
%! X = [ones(60, 1), ((1:60)' - 30) / 15];
%! y = X * [1; 0.8] + 0.5 * sin (1:60)';
%! yb = double (y > 1);
%!test
%! ## Probit: the draws are the t cumulatives of x0*beta at each draw.
%! fit = hetprobit (yb, X, "draws", 200, "burnin", 20, "r", 6, "seed", "pr", "beta_prec", 0.1);
%! X0 = [1, -1; 1, 0; 1, 2];
%! pred = fit_predict (fit, X0, "level", 0.9);
%! assert (pred.draws, dist_cdf ("t", fit.beta * X0', 6), 0);
%! assert (pred.mean, mean (pred.draws)', 1e-15);
%! assert (all (pred.lower < pred.mean & pred.mean < pred.upper));
%! assert (pred.mean(1) < pred.mean(2) && pred.mean(2) < pred.mean(3));
%!test
%! ## Regression: the predictive draws' mean and spread follow the model,
%! ## and a seed gives the same draws again.
%! fit = hetregress (y, X, "draws", 3000, "burnin", 200, "r", 5, "seed", "rg");
%! a = fit_predict (fit, [1, 0.5], "seed", 7);
%! b = fit_predict (fit, [1, 0.5], "seed", 7);
%! assert (a.draws, b.draws);
%! assert (a.mu, mean (fit.beta * [1; 0.5]), 1e-14);
%! ## predictive sd of a t5 with scale sqrt(sigma2): sqrt(sigma2 * 5/3)
%! s = sqrt (mean (fit.sigma2) * 5 / 3);
%! assert (a.sd, s, 0.15 * s);
%! assert (abs (a.mean - a.mu) < 4 * s / sqrt (3000));
%!error <X0 must be a real matrix with 2 columns> fit_predict (hetregress (y, X, "draws", 5, "burnin", 0, "seed", "e"), [1, 2, 3])
%!error <"level" must be a number in \(0, 1\)> fit_predict (hetregress (y, X, "draws", 5, "burnin", 0, "seed", "e"), X, "level", 2)
%!error <unknown option "lvl"> fit_predict (hetregress (y, X, "draws", 5, "burnin", 0, "seed", "e"), X, "lvl", 2)
