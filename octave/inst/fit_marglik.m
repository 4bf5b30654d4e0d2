## -*- texinfo -*-
## @deftypefn  {} {@var{m} =} fit_marglik (@var{fit}, @var{y}, @var{X})
## @deftypefnx {} {@var{m} =} fit_marglik (@var{fit}, @var{y}, @var{X}, @var{name}, @var{value}, @dots{})
## Log marginal likelihood log p(y) of a fit made by @code{hetprobit} or
## @code{hetregress}, with its numerical standard error, for r fixed or
## drawn.  Needs a proper prior: @qcode{"beta_prec"} (or
## @qcode{"beta_cov"}) positive definite, and for @code{hetregress}
## @qcode{"sigma2_df"} and @qcode{"sigma2_scale"} above 0.
##
## Method: importance sampling of p(y) = integral of p(y | theta)
## p(theta) over theta = (beta, log sigma2, log r) (sigma2 for
## @code{hetregress}, r when it is drawn), with the v_j (and the latent
## responses) integrated out exactly: p(y | theta) is the product of the
## terms of @code{fit_loglik}.  The proposal is a multivariate t with 4
## degrees of freedom, centred at the posterior mean of theta with its
## posterior covariance (from the kept draws), so that its tails are
## heavier than the posterior's.  The estimate is the log of the mean
## importance weight; its standard error the sd of the weights over their
## mean over sqrt(N).  The draws of the proposal are independent, so the
## error does not depend on the chain's autocorrelation; @code{ess} (the
## importance sampling's effective sample size) well below N asks for
## more draws.
##
## Options: @qcode{"draws"}, 20000 (N, proposal draws); @qcode{"seed"}, a
## whole number for Octave's generators (their states are put back).
##
## @var{m} holds @code{logml}, @code{nse}, @code{ess}, @code{draws}.  The
## Bayes factor of fit 1 over fit 2 is exp(m1.logml - m2.logml).
##
## @example
## @group
## fit = hetprobit (y, X, "r", 5, "beta_prec", 0.01, "seed", "ml");
## m = fit_marglik (fit, y, X, "seed", 1)
## @end group
## @end example
##
## @seealso{fit_compare, fit_loglik}
## @end deftypefn

function m = fit_marglik (fit, y, X, varargin)
  if (nargin < 3)
    print_usage ();
  endif
  d = __fit_draws__ ("fit_marglik", fit, X, "X", y);
  o = __fit_options__ ("fit_marglik", varargin, struct ("draws", 20000, "seed", []));
  N = o.draws;
  if (! (isnumeric (N) && isscalar (N) && N == fix (N) && N >= 100))
    error ("fit_marglik: \"draws\" must be a whole number, at least 100");
  endif
  fo = fit.options;
  k = columns (d.X);
  P = __prior_prec__ (fo, k);
  [R, bad] = chol (P);
  if (bad)
    error ("fit_marglik: the prior of beta is improper (\"beta_prec\" is not positive definite): the marginal likelihood does not exist; refit with a proper prior");
  endif
  b0 = fo.beta_mean(:);
  if (! d.probit && ! (fo.sigma2_df > 0 && fo.sigma2_scale > 0))
    error ("fit_marglik: the prior of sigma2 is improper (\"sigma2_df\" 0): the marginal likelihood does not exist; refit with \"sigma2_df\" and \"sigma2_scale\" above 0");
  endif

  ## theta and its posterior moments
  th = d.beta;
  if (! d.probit)
    th = [th, log(d.sigma2)];
  endif
  if (d.r_drawn)
    th = [th, log(d.r)];
  endif
  dim = columns (th);
  mu = mean (th, 1);
  Sig = cov (th);
  [L, bad] = chol (Sig, "lower");
  if (bad)
    error ("fit_marglik: the posterior draws of FIT are degenerate (their covariance is singular)");
  endif
  nu = 4;
  restore = __fit_options__ ("seed", o.seed);
  logdetS = 2 * sum (log (diag (L)));
  lw = zeros (N, 1);
  chunk = max (1, floor (2e6 / rows (d.X)));
  for first = 1:chunk:N
    idx = first:min (N, first + chunk - 1);
    nc = numel (idx);
    z = randn (nc, dim);
    w = 2 * randg (nu / 2 * ones (nc, 1)) / nu;
    t = mu + (z * L') ./ sqrt (w);
    u = (t - mu) / L';
    delta = sum (u .^ 2, 2);
    log_g = gammaln ((nu + dim) / 2) - gammaln (nu / 2) - dim / 2 * log (nu * pi) ...
            - logdetS / 2 - (nu + dim) / 2 * log1p (delta / nu);
    beta = t(:,1:k);
    db = beta - b0';
    lp = -k / 2 * log (2 * pi) + sum (log (diag (R))) - 0.5 * sum ((db * R') .^ 2, 2);
    col = k;
    sigma2 = [];
    if (! d.probit)
      col += 1;
      ls2 = t(:,col);
      sigma2 = exp (ls2);
      a = fo.sigma2_df / 2;
      b = fo.sigma2_df * fo.sigma2_scale / 2;
      ## inverse gamma, with the Jacobian of log sigma2
      lp += a * log (b) - gammaln (a) - a * ls2 - b ./ sigma2;
    endif
    r = fo.r;
    if (d.r_drawn)
      col += 1;
      lr = t(:,col);
      r = exp (lr);
      sh = fo.r_prior(1);
      rt = fo.r_prior(2);
      ## gamma, with the Jacobian of log r
      lp += sh * log (rt) - gammaln (sh) + sh * lr - rt * r;
    endif
    ll = sum (__loglik__ (d, beta, r, sigma2), 2);
    lw(idx) = ll + lp - log_g;
  endfor
  mx = max (lw);
  w = exp (lw - mx);
  m.logml = mx + log (mean (w));
  m.nse = std (w) / mean (w) / sqrt (N);
  m.ess = sum (w) ^ 2 / sum (w .^ 2);
  m.draws = N;
endfunction

%!test
%! ## A k = 2 heteroscedastic probit (r = 4 fixed) against the integral of
%! ## likelihood times prior over a fine grid of beta.
%! n = 30;
%! X = [ones(n, 1), ((1:n)' - 15) / 8];
%! y = double (X * [0.3; 1] + sin (5 * (1:n)') > 0);
%! fit = hetprobit (y, X, "r", 4, "beta_prec", [0.5, 0; 0, 0.25], "beta_mean", [0; 0.5],
%!                  "draws", 4000, "burnin", 300, "seed", "ml k2");
%! m = fit_marglik (fit, y, X, "seed", 4, "draws", 20000);
%! [b1, b2] = meshgrid (linspace (-2.5, 3, 221), linspace (-1.5, 4.5, 241));
%! B = [b1(:), b2(:)];
%! t = (B * X') .* (2 * y' - 1);
%! ll = sum (log (dist_cdf ("t", t, 4)), 2);
%! lp = -log (2 * pi) + 0.5 * log (0.5 * 0.25) - 0.5 * (0.5 * B(:,1) .^ 2 + 0.25 * (B(:,2) - 0.5) .^ 2);
%! h = (5.5 / 220) * (6 / 240);
%! mx = max (ll + lp);
%! want = mx + log (sum (exp (ll + lp - mx)) * h);
%! assert (abs (m.logml - want) < max (4 * m.nse, 0.01));
%! assert (m.nse < 0.01);
%!test
%! ## r drawn: an intercept-only probit against the integral over (beta, r).
%! y = [ones(14, 1); zeros(6, 1)];
%! X = ones (20, 1);
%! fit = hetprobit (y, X, "r", 3, "r_prior", [3, 1], "beta_prec", 1, "draws", 4000,
%!                  "burnin", 300, "seed", "ml r");
%! m = fit_marglik (fit, y, X, "seed", 5);
%! [bb, rr] = meshgrid (linspace (-2, 3, 201), linspace (0.02, 25, 500));
%! ll = 14 * log (dist_cdf ("t", bb, rr)) + 6 * log (dist_cdf ("t", -bb, rr));
%! lp = -0.5 * log (2 * pi) - 0.5 * bb .^ 2 + 3 * log (1) - gammaln (3) + 2 * log (rr) - rr;
%! h = (5 / 200) * ((25 - 0.02) / 499);
%! v = ll + lp;
%! mx = max (v(:));
%! want = mx + log (sum (exp (v(:) - mx)) * h);
%! assert (abs (m.logml - want) < max (4 * m.nse, 0.01));
%!error <the prior of beta is improper> fit_marglik (hetprobit ([0; 1; 0; 1; 1], [ones(5, 1), (1:5)'], "draws", 50, "burnin", 5, "seed", "e"), [0; 1; 0; 1; 1], [ones(5, 1), (1:5)'])
%!error <the prior of sigma2 is improper> fit_marglik (hetregress ((1:5)' + sin (1:5)', [ones(5, 1), (1:5)'], "draws", 50, "burnin", 5, "seed", "e", "beta_prec", 1), (1:5)' + sin (1:5)', [ones(5, 1), (1:5)'])
%!error <"draws" must be a whole number> fit_marglik (hetprobit ([0; 1; 0; 1; 1], [ones(5, 1), (1:5)'], "draws", 50, "burnin", 5, "seed", "e", "beta_prec", 1), [0; 1; 0; 1; 1], [ones(5, 1), (1:5)'], "draws", 10)
