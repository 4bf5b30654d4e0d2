## -*- texinfo -*-
## @deftypefn {} {@var{ll} =} __loglik__ (@var{d}, @var{beta}, @var{r}, @var{sigma2})
## Pointwise log-likelihood, S-by-n, at the S parameter values given by the
## rows of @var{beta} (S-by-k), @var{r} and @var{sigma2} (S-by-1, or one
## value for all), for the data @var{d}.X and @var{d}.y of
## @code{__fit_draws__}; @var{d}.probit says which model.  The v_j are
## integrated out: the probit terms are t cumulatives, the regression
## terms t densities.  Not meant to be called directly.
## @end deftypefn

function ll = __loglik__ (d, beta, r, sigma2)
  xb = beta * d.X';
  S = rows (xb);
  if (isscalar (r))
    r = r * ones (S, 1);
  endif
  if (d.probit)
    ## P(y = 1) = T_r(xb) and P(y = 0) = T_r(-xb): one lower tail at s*xb
    ll = log (__tcdf_draws__ (xb .* (2 * d.y' - 1), r));
  else
    if (isscalar (sigma2))
      sigma2 = sigma2 * ones (S, 1);
    endif
    e = (d.y' - xb) ./ sqrt (sigma2);
    ll = dist_pdf ("t", e, r, "log") - 0.5 * log (sigma2);
  endif
endfunction

%!test
%! d = struct ("probit", true, "X", [1, 0; 1, 2], "y", [1; 0]);
%! ll = __loglik__ (d, [0, 1; 1, 0], [3; 5], []);
%! assert (ll(1,:), log ([0.5, dist_cdf("t", -2, 3)]), 1e-15);
%! assert (ll(2,:), log (dist_cdf ("t", [1, -1], 5)), 1e-15);
