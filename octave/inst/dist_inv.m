## -*- texinfo -*-
## @deftypefn  {} {@var{x} =} dist_inv (@var{dist}, @var{p}, @var{par1}, @dots{})
## @deftypefnx {} {@var{x} =} dist_inv (@dots{}, "upper")
## @deftypefnx {} {[@var{x}, @var{status}] =} dist_inv (@dots{})
## Quantile: the point @var{x} with P(X <= @var{x}) = @var{p}, or with
## "upper", P(X > @var{x}) = @var{p}.
##
## The distributions and their parameters are those of @code{dist_cdf}.
## The upper form keeps a tiny upper tail exact: @code{dist_inv ("t",
## 1e-300, 3, "upper")} is the point whose upper tail is 1e-300, where
## @code{1 - 1e-300} would be 1.  For the discrete distributions (binom,
## negbin, poisson) @var{x} is the smallest whole number with P(X <= x) >=
## p (upper: with P(X > x) <= p).  @var{p} = 0 and 1 give the ends of the
## support (-Inf or 0, and Inf, 1 or n).
##
## The point is found by the distribution package's search (Bus and
## Dekker's zero finder on the smaller tail, relative tolerance 1e-8 in
## the point), directly for the normal and the gamma.  The noncentral
## searches (chisqnc, fnc) match the lower tail, so their upper tails are
## resolved only down to about 1e-15.  Arguments broadcast
## as for @code{dist_cdf}; a probability outside [0, 1] or a parameter out
## of range is an error naming it, unless @var{status} is asked for (then
## those elements are NaN; 1 and 2 say the search found no solution).
##
## @example
## @group
## x = dist_inv ("t", [0.9, 0.95, 0.975], 10)
## x = dist_inv ("chisq", 1e-20, 4, "upper")
## k = dist_inv ("poisson", 0.5, 3.2)
## @end group
## @end example
##
## @seealso{dist_cdf, dist_param, dist_pdf}
## @end deftypefn

function [x, status] = dist_inv (dist, p, varargin)
  if (nargin < 3)
    print_usage ();
  endif
  [upper_tail, varargin] = __dist__ ("word", "dist_inv", varargin, "upper");
  s = __dist__ ("dist_inv", dist);
  np = numel (s.params);
  if (numel (varargin) != np)
    error ("dist_inv: \"%s\" takes %d parameters (%s), %d given", s.name, np,
           strjoin (upper (s.params), ", "), numel (varargin));
  endif
  [sz, a] = __dist__ ("broadcast", "dist_inv", ["p", s.params], [{p}, varargin]);
  pr = a{1}(:);
  par = cell2mat (cellfun (@(v) v(:), a(2:end), "UniformOutput", false));
  m = numel (pr);
  x = NaN (m, 1);
  status = zeros (m, 1);

  nan_in = isnan (pr) | any (isnan (par), 2);
  status(nan_in) = NaN;
  bad = ! nan_in & (pr < 0 | pr > 1);
  if (any (bad) && nargout < 2)
    i = find (bad, 1);
    error ("dist_inv: P must lie in [0, 1]: element %d is %.17g", i, pr(i));
  endif
  status(bad) = -2 - upper_tail;
  ## The probabilities of the lower and the upper tail
  if (upper_tail)
    q = pr;
    p = (0.5 - q) + 0.5;
  else
    p = pr;
    q = (0.5 - p) + 0.5;
  endif
  hi = s.hi * ones (m, 1);
  if (strcmp (s.name, "binom"))
    hi = par(:,1);
  endif
  lo = s.lo * ones (m, 1);
  ok = ! (nan_in | bad);
  at_lo = ok & p == 0;
  at_hi = ok & q == 0;
  x(at_lo) = lo(at_lo);
  x(at_hi) = hi(at_hi);
  rest = find (ok & ! at_lo & ! at_hi);
  if (isempty (rest))
    x = reshape (x, sz);
    status = reshape (status, sz);
    return;
  endif

  [vals, names] = __dist__ ("vals", s, zeros (numel (rest), 1), par(rest,:));
  vals(:,1) = p(rest);
  vals(:,2) = q(rest);
  names(1:2) = {"p", "p"};
  if (s.pair)
    vals(:,s.pair) = 0;
  endif
  [vals, st, bound] = __dist__ ("call", "dist_inv", s, 2, vals, names,
                                nargout > 1 || s.discrete);
  c = vals(:,3);
  if (s.discrete)
    ## The search solves the continuous extension F(c) = p; the discrete
    ## quantile is the smallest whole k with F(k) >= p.  Below the first
    ## atom the search reports no solution under its low end: k = 0.
    low = st == 1;
    c(low) = 0;
    st(low) = 0;
    failed = st != 0;
    if (any (failed) && nargout < 2)
      __dist__ ("call", "dist_inv", s, 2, vals(find (failed, 1),:), names, false);
    endif
    k = max (0, ceil (c) - 2);
    k(failed) = NaN;
    k = discrete_quantile (s, k, p(rest), q(rest), par(rest,:), upper_tail, hi(rest));
    c = k;
  endif
  good = st == 0;
  x(rest(good)) = c(good);
  status(rest) = st;
  x = reshape (x, sz);
  status = reshape (status, sz);
endfunction

function k = discrete_quantile (s, k, p, q, par, upper_tail, hi)
  ## Steps k up from below the answer until its tail passes p (or q): a
  ## few steps at most, as the search's answer is within 1e-8 of it.
  live = ! isnan (k);
  for step = 1:6
    if (! any (live))
      break;
    endif
    args = num2cell (par(live,:), 1);
    [pk, qk] = dist_cdf (s.name, k(live), args{:});
    if (upper_tail)
      done = qk <= q(live);
    else
      done = pk >= p(live);
    endif
    idx = find (live);
    k(idx(! done)) += 1;
    live(idx(done)) = false;
  endfor
  k = min (k, hi);
endfunction

%!test
%! ## Known quantiles, and the round trip through dist_cdf in either tail.
%! assert (dist_inv ("normal", 0.975, 0, 1), 1.959963984540054, 1e-14);
%! assert (dist_inv ("t", 0.975, [1, 10]), [12.70620473617471, 2.228138851986273], 1e-8);
%! cases = {"t", {4}; "chisq", {3}; "gamma", {2.5, 0.5}; "beta", {0.5, 3};
%!          "f", {4, 9}; "chisqnc", {3, 2}; "fnc", {3, 8, 1.5}; "normal", {1, 2}};
%! pr = [1e-12; 0.01; 0.5; 0.9];
%! for i = 1:rows (cases)
%!   x = dist_inv (cases{i,1}, pr, cases{i,2}{:});
%!   p = dist_cdf (cases{i,1}, x, cases{i,2}{:});
%!   assert (p, pr, 1e-7 * pr);
%!   ## the noncentral searches work on the lower tail: an upper tail of
%!   ## 1e-12 is beyond them
%!   pu = pr(1 + any (strcmp (cases{i,1}, {"chisqnc", "fnc"})):end);
%!   xu = dist_inv (cases{i,1}, pu, cases{i,2}{:}, "upper");
%!   [~, q] = dist_cdf (cases{i,1}, xu, cases{i,2}{:});
%!   assert (q, pu, 1e-7 * pu);
%! endfor
%!test
%! ## Discrete quantiles are the smallest whole number reaching p.
%! k = dist_inv ("poisson", [0.01, 0.5, 0.99], 3.2);
%! assert (k, [0, 3, 8]);
%! k = dist_inv ("binom", [0, 0.001, 0.5, 1], 10, 0.3);
%! assert (k, [0, 0, 3, 10]);
%! assert (dist_inv ("binom", dist_cdf ("binom", 4, 10, 0.3), 10, 0.3), 4);
%! k = dist_inv ("negbin", 0.5, 3, 0.4, "upper");
%! [~, q] = dist_cdf ("negbin", [k - 1, k], 3, 0.4);
%! assert (q(1) > 0.5 && q(2) <= 0.5);
%!test
%! ## The ends of the support, NaN, and the status output.
%! assert (dist_inv ("t", [0, 1], 3), [-Inf, Inf]);
%! assert (dist_inv ("chisq", [0, 1], 3), [0, Inf]);
%! assert (dist_inv ("beta", [0, 1], 2, 2), [0, 1]);
%! assert (isnan (dist_inv ("t", NaN, 3)));
%! [x, st] = dist_inv ("t", [0.5, 2], 3);
%! assert (x(1), 0, 1e-12);
%! assert (isnan (x(2)) && st(2) == -2);
%!error <P must lie in \[0, 1\]: element 2> dist_inv ("t", [0.5, 1.5], 3)
%!error <DF out of range> dist_inv ("t", 0.5, 0)
%!error <can only be "upper"> dist_inv ("t", 0.5, 3, "lower")
%!error <takes 1 parameters> dist_inv ("t", 0.5, 3, 4)
