## -*- texinfo -*-
## @deftypefn {} {@var{ll} =} fit_loglik (@var{fit}, @var{y}, @var{X})
## Pointwise log-likelihood of each observation at each kept draw of a
## fit made by @code{hetprobit} or @code{hetregress}: an S-by-n matrix
## (S draws of all chains together, n rows of @var{X}), with the variance
## scalars v_j integrated out.
##
## For @code{hetprobit}, log P(y_j | beta, r) = log T_r(x_j*beta) when y_j
## = 1 and log T_r(-x_j*beta) when y_j = 0, T_r the Student t cumulative
## with r degrees of freedom (the latent error's law), evaluated in the
## tail that keeps its precision (@code{dist_cdf}).  For @code{hetregress},
## the log density of y_j under the Student t with r degrees of freedom,
## centre x_j*beta and scale sqrt(sigma2) (@code{dist_pdf}).  r is the
## draw's own when r has a prior.
##
## @var{y} and @var{X} are the data of the fit (or new data with the same
## columns).  The matrix is what @code{fit_compare} needs for WAIC and
## PSIS-LOO.
##
## @example
## @group
## fit = hetprobit (y, X, "r", 5, "seed", "ll");
## ll = fit_loglik (fit, y, X);
## lppd = sum (log (mean (exp (ll))))
## @end group
## @end example
##
## @seealso{fit_compare, fit_marglik, dist_cdf}
## @end deftypefn

function ll = fit_loglik (fit, y, X)
  if (nargin != 3)
    print_usage ();
  endif
  d = __fit_draws__ ("fit_loglik", fit, X, "X", y);
  ll = __loglik__ (d, d.beta, d.r, ifelse_sigma2 (d));
endfunction

function s2 = ifelse_sigma2 (d)
  if (d.probit)
    s2 = [];
  else
    s2 = d.sigma2;
  endif
endfunction

%!shared X, y, yb
%! X = [ones(40, 1), ((1:40)' - 20) / 10];
%! y = X * [1; 0.5] + sin (1:40)';
%! yb = double (y > 1);
%!test
%! ## The probit terms are logs of t cumulatives on the observed side.
%! fit = hetprobit (yb, X, "draws", 30, "burnin", 10, "r", 4, "seed", "ll p", "beta_prec", 0.1);
%! ll = fit_loglik (fit, yb, X);
%! assert (size (ll), [30, 40]);
%! xb = fit.beta * X';
%! s = 2 * yb' - 1;
%! p4 = 0.5 + 0.5 * sign (s .* xb) .* (1 - betainc (4 ./ (4 + xb .^ 2), 2, 0.5));
%! assert (ll, log (p4), 1e-10);   # Octave's betainc, near x = 1, to about 1e-12
%!test
%! ## With r drawn each draw uses its own r; the regression terms are t densities.
%! fit = hetregress (y, X, "draws", 25, "burnin", 10, "r_prior", [4, 1], "seed", "ll r");
%! ll = fit_loglik (fit, y, X);
%! e = y' - fit.beta * X';
%! r = fit.r;
%! s2 = fit.sigma2;
%! want = gammaln ((r + 1) / 2) - gammaln (r / 2) - 0.5 * log (pi * r .* s2) ...
%!        - (r + 1) / 2 .* log1p (e .^ 2 ./ (r .* s2));
%! assert (ll, want, 1e-10);
%!error <Y must hold the outcomes 0 and 1> fit_loglik (hetprobit (yb, X, "draws", 5, "burnin", 0, "seed", "e", "beta_prec", 1), y, X)
%!error <X must be a real matrix with 2 columns> fit_loglik (hetregress (y, X, "draws", 5, "burnin", 0, "seed", "e"), y, X(:,1))
%!error <Invalid call> fit_loglik (1, 2)
