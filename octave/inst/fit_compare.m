## -*- texinfo -*-
## @deftypefn  {} {@var{c} =} fit_compare (@var{fit}, @var{y}, @var{X})
## @deftypefnx {} {@var{c} =} fit_compare (@var{ll})
## @deftypefnx {} {@var{table} =} fit_compare (@var{c1}, @var{c2}, @dots{})
## WAIC and PSIS-LOO of a fit, with standard errors and Pareto-k
## diagnostics (Vehtari, Gelman and Gabry, Statistics and Computing 27,
## 2017), from the pointwise log-likelihood of @code{fit_loglik} (S draws
## by n observations), given directly as @var{ll} or computed from
## @var{fit}, @var{y} and @var{X}.
##
## @var{c} holds, each as a total over the observations with its standard
## error (sqrt(n) times the sd of the pointwise values): @code{elpd_loo},
## @code{se_elpd_loo}, @code{p_loo}, @code{looic} (-2 elpd_loo),
## @code{elpd_waic}, @code{se_elpd_waic}, @code{p_waic}, @code{waic},
## @code{lppd}; and per observation @code{pointwise} (n-by-4: elpd_loo,
## elpd_waic, lppd, p_waic) and @code{pareto_k}.
##
## PSIS: the importance ratios 1/p(y_i | draw) of each observation, their
## largest M = min(S/5, 3 sqrt(S)) replaced by the quantiles of a
## generalized Pareto fitted to them (Zhang and Stephens 2009, with the
## weakly informative prior on k), then truncated at S^(3/4) times their
## mean.  A k above 0.7 says the estimate for that observation is not
## reliable (a warning lists them); between 0.5 and 0.7 it is still
## usable; k is meaningful with draws that are nearly independent.
##
## With several results @var{c1}, @var{c2}, @dots{} of the same data the
## comparison is printed (or returned): elpd_loo of each, its difference
## from the best and the standard error of that difference (from the
## pointwise differences).
##
## @example
## @group
## t5 = hetprobit (y, X, "r", 5, "seed", "a");
## pr = hetprobit (y, X, "r", 1e6, "seed", "a");
## fit_compare (fit_compare (t5, y, X), fit_compare (pr, y, X))
## @end group
## @end example
##
## @seealso{fit_loglik, fit_marglik}
## @end deftypefn

function out = fit_compare (varargin)
  if (nargin < 1)
    print_usage ();
  endif
  if (isstruct (varargin{1}) && isfield (varargin{1}, "elpd_loo"))
    if (nargout > 0)
      out = compare_table (varargin, nargout);
    else
      compare_table (varargin, 0);
    endif
    return;
  endif
  if (nargin == 3)
    ll = fit_loglik (varargin{:});
  elseif (nargin == 1)
    ll = varargin{1};
    if (! (isnumeric (ll) && isreal (ll) && ndims (ll) == 2 && rows (ll) >= 2 && columns (ll) >= 1
           && ! any (isnan (ll(:))) && ! any (ll(:) == Inf)))
      error ("fit_compare: LL must be a real S-by-n matrix of log-likelihoods (S >= 2, no NaN or +Inf)");
    endif
  else
    print_usage ();
  endif
  [S, n] = size (ll);
  ## WAIC
  mx = max (ll, [], 1);
  lppd = mx + log (mean (exp (ll - mx), 1));
  p_waic = var (ll, 0, 1);
  elpd_waic = lppd - p_waic;
  ## PSIS-LOO
  elpd_loo = zeros (1, n);
  khat = zeros (1, n);
  for i = 1:n
    [lw, khat(i)] = psis (-ll(:,i));
    elpd_loo(i) = logsumexp (lw + ll(:,i)) - logsumexp (lw);
  endfor
  c.elpd_loo = sum (elpd_loo);
  c.se_elpd_loo = sqrt (n * var (elpd_loo));
  c.p_loo = sum (lppd) - c.elpd_loo;
  c.looic = -2 * c.elpd_loo;
  c.elpd_waic = sum (elpd_waic);
  c.se_elpd_waic = sqrt (n * var (elpd_waic));
  c.p_waic = sum (p_waic);
  c.waic = -2 * c.elpd_waic;
  c.lppd = sum (lppd);
  c.pointwise = [elpd_loo', elpd_waic', lppd', p_waic'];
  c.pareto_k = khat';
  c.n = n;
  c.S = S;
  bad = find (khat > 0.7);
  if (! isempty (bad))
    warning ("fit_compare:pareto_k",
             "fit_compare: Pareto k above 0.7 for %d observation(s) (%s): their PSIS-LOO terms are not reliable",
             numel (bad), strjoin (arrayfun (@(j) sprintf ("%d", j), bad(1:min(end, 10)),
                                             "UniformOutput", false), ", "));
  endif
  out = c;
endfunction

function v = logsumexp (x)
  m = max (x);
  if (isinf (m))
    v = m;
  else
    v = m + log (sum (exp (x - m)));
  endif
endfunction

function [lw, k] = psis (lw)
  ## Pareto smoothed log weights of one observation from its raw log
  ## ratios lw (S-by-1), and the shape estimate k.
  S = numel (lw);
  lw = lw - max (lw);
  M = ceil (min (0.2 * S, 3 * sqrt (S)));
  [sorted, order] = sort (lw);
  k = Inf;
  if (M >= 5)
    cutoff = sorted(S - M);
    tail = order(S - M + 1:S);
    x = exp (lw(tail)) - exp (cutoff);
    [k, sigma] = gpd_fit (x);
    if (isfinite (k))
      ## the fitted quantiles, in the order of the ratios they replace
      p = ((1:M)' - 0.5) / M;
      if (abs (k) < 1e-12)
        qf = -sigma * log1p (-p);
      else
        qf = sigma * ((1 - p) .^ (-k) - 1) / k;
      endif
      lw(tail) = log (qf + exp (cutoff));
    endif
  endif
  ## truncation at S^(3/4) times the mean weight
  lw = lw - max (lw);
  top = log (S ^ 0.75) + logsumexp (lw) - log (S);
  lw = min (lw, top);
endfunction

function [k, sigma] = gpd_fit (x)
  ## Zhang and Stephens (Technometrics 51, 2009): the posterior mean of
  ## theta over a grid, with a weakly informative prior pulling k towards
  ## 0.5 (Vehtari et al.); x are the exceedances, sorted ascending.
  x = sort (x(:));
  n = numel (x);
  prior = 3;
  m = 30 + floor (sqrt (n));
  xstar = x(max (1, floor (n / 4 + 0.5)));
  theta = 1 / x(n) + (1 - sqrt (m ./ ((1:m)' - 0.5))) / (prior * xstar);
  kk = zeros (m, 1);
  for j = 1:m
    kk(j) = mean (log1p (-theta(j) * x));
  endfor
  l_theta = n * (log (-theta ./ kk) - kk - 1);
  w = 1 ./ sum (exp (l_theta' - l_theta), 2);
  theta_hat = sum (theta .* w);
  k = mean (log1p (-theta_hat * x));
  sigma = -k / theta_hat;
  k = (n * k + 10 * 0.5) / (n + 10);
  if (! isfinite (k))
    k = Inf;
  endif
endfunction

function out = compare_table (cs, nout)
  ## the table of several results; printed when nout is 0
  m = numel (cs);
  for i = 1:m
    if (! (isstruct (cs{i}) && isfield (cs{i}, "elpd_loo")))
      error ("fit_compare: argument %d is not a result of fit_compare", i);
    endif
    if (cs{i}.n != cs{1}.n)
      error ("fit_compare: argument %d has %d observations, argument 1 has %d", i, cs{i}.n, cs{1}.n);
    endif
  endfor
  elpd = cellfun (@(c) c.elpd_loo, cs);
  [~, best] = max (elpd);
  diff = elpd - elpd(best);
  se = zeros (1, m);
  for i = 1:m
    dp = cs{i}.pointwise(:,1) - cs{best}.pointwise(:,1);
    se(i) = sqrt (cs{i}.n * var (dp));
  endfor
  t.elpd_loo = elpd(:);
  t.se = cellfun (@(c) c.se_elpd_loo, cs)(:);
  t.elpd_diff = diff(:);
  t.se_diff = se(:);
  t.p_loo = cellfun (@(c) c.p_loo, cs)(:);
  t.waic = cellfun (@(c) c.waic, cs)(:);
  t.max_k = cellfun (@(c) max (c.pareto_k), cs)(:);
  if (nout > 0)
    out = t;
    return;
  endif
  printf ("%8s %10s %8s %10s %8s %8s %10s %6s\n", "model", "elpd_loo", "se", "elpd_diff",
          "se_diff", "p_loo", "waic", "max_k");
  for i = 1:m
    printf ("%8d %10.2f %8.2f %10.2f %8.2f %8.2f %10.2f %6.2f\n", i, t.elpd_loo(i), t.se(i),
            t.elpd_diff(i), t.se_diff(i), t.p_loo(i), t.waic(i), t.max_k(i));
  endfor
endfunction

%!test
%! ## WAIC by its definition; PSIS-LOO near plain importance sampling when
%! ## the ratios have a light tail (small k).
%! randn ("state", 1);
%! ll = -0.5 * (1 + 0.1 * randn (2000, 30)) .^ 2;
%! c = fit_compare (ll);
%! lppd = log (mean (exp (ll)));
%! assert (c.elpd_waic, sum (lppd - var (ll)), 1e-10);
%! assert (c.waic, -2 * c.elpd_waic, 1e-12);
%! is = -log (mean (exp (-ll)));
%! assert (c.pointwise(:,1), is', 1e-4);
%! assert (all (c.pareto_k < 0.5));
%! assert (c.se_elpd_loo, sqrt (30 * var (c.pointwise(:,1))), 1e-12);
%!test
%! ## The shape estimate recovers the tail of Pareto ratios: k = 0.2 and
%! ## 0.8 from 4000 draws each, within 0.15 (its sd is about 0.05).
%! rand ("state", 3);
%! u = rand (4000, 2);
%! k = [0.2, 0.8];
%! ratio = u .^ (-k);            # Pareto with shape 1/k: tail index k
%! warning ("off", "fit_compare:pareto_k", "local");
%! c = fit_compare (-log (ratio));
%! assert (c.pareto_k', k, 0.15);
%!test
%! ## Several results: the table's differences from the best.
%! randn ("state", 2);
%! a = fit_compare (-0.5 * (1 + 0.1 * randn (500, 20)) .^ 2);
%! b = fit_compare (-0.5 * (1.5 + 0.1 * randn (500, 20)) .^ 2);
%! t = fit_compare (a, b);
%! assert (t.elpd_diff, [0; b.elpd_loo - a.elpd_loo], 1e-12);
%! assert (t.se_diff(1), 0);
%!error <LL must be a real S-by-n matrix> fit_compare (ones (1, 5))
%!error <argument 2 has 3 observations> fit_compare (fit_compare (zeros (10, 2)), fit_compare (zeros (10, 3)))
