## -*- texinfo -*-
## @deftypefn  {} {@var{p} =} dist_cdf (@var{dist}, @var{x}, @var{par1}, @dots{})
## @deftypefnx {} {[@var{p}, @var{q}] =} dist_cdf (@dots{})
## @deftypefnx {} {[@var{p}, @var{q}, @var{status}] =} dist_cdf (@dots{})
## Cumulative distribution function, both tails: @var{p} = P(X <= @var{x})
## and @var{q} = P(X > @var{x}), each computed to full relative accuracy
## (so that a tiny upper tail is not lost as 1 - p).
##
## @var{dist} and its parameters, in order:
## @table @code
## @item "beta"
## a, b (shapes)
## @item "binom"
## n (trials), prob
## @item "chisq"
## df
## @item "chisqnc"
## df, nc (noncentrality)
## @item "f"
## dfn, dfd
## @item "fnc"
## dfn, dfd, nc
## @item "gamma"
## shape, rate (density proportional to x^(shape-1) exp(-rate x))
## @item "negbin"
## r (successes), prob: X counts the failures before the r-th success
## @item "normal"
## mean, sd
## @item "poisson"
## lambda
## @item "t"
## df (Student t)
## @end table
##
## @var{x} and the parameters are arrays that broadcast together, as for
## Octave's arithmetic (a column of points against a row of degrees of
## freedom gives a matrix).  A point outside the support gives 0 or 1; for
## the discrete distributions (binom, negbin, poisson) P(X <= floor(x)).
## NaN in any argument gives NaN.  A parameter out of range is an error
## naming it, unless @var{status} is asked for: then its elements are NaN
## and @var{status} holds the library's code (0 success, -k the k-th
## quantity of its front end out of range, 10 no value).
##
## The values are the distribution package's own (accurate to about
## 1e-14 relative, in either tail), the same as @code{nuvask} and
## @code{tembrik} use.
##
## @example
## @group
## [p, q] = dist_cdf ("t", [-2; 0; 40], 5)
## p = dist_cdf ("chisq", 3.84, [1, 2, 3])
## @end group
## @end example
##
## @seealso{dist_inv, dist_param, dist_pdf}
## @end deftypefn

function [p, q, status] = dist_cdf (dist, x, varargin)
  if (nargin < 3)
    print_usage ();
  endif
  s = __dist__ ("dist_cdf", dist);
  np = numel (s.params);
  if (numel (varargin) != np)
    error ("dist_cdf: \"%s\" takes %d parameters (%s), %d given", s.name, np,
           strjoin (upper (s.params), ", "), numel (varargin));
  endif
  [sz, a] = __dist__ ("broadcast", "dist_cdf", ["x", s.params], [{x}, varargin]);
  x = a{1}(:);
  par = cell2mat (cellfun (@(v) v(:), a(2:end), "UniformOutput", false));
  m = numel (x);
  p = NaN (m, 1);
  q = NaN (m, 1);
  status = zeros (m, 1);

  if (s.discrete)
    x = floor (x);
  endif
  nan_in = isnan (x) | any (isnan (par), 2);
  status(nan_in) = NaN;
  ## Points beyond the support: the library's front ends take only the
  ## support itself.
  below = ! nan_in & x < s.lo;
  above = ! nan_in & x > s.hi;
  if (strcmp (s.name, "binom"))
    above = ! nan_in & x > par(:,1) & par(:,1) > 0;
  endif
  p(below) = 0; q(below) = 1;
  p(above) = 1; q(above) = 0;
  rest = find (! (nan_in | below | above));

  scalar_par = all (cellfun (@isscalar, varargin));
  if (nargout < 2 && s.cdf && scalar_par && ! isempty (rest) && plainly_valid (s, par(1,:)))
    ## One vectorised call: the lower tail only, bit for bit the front end's.
    [pv, xv] = vectorised (s, par(1,:), x(rest));
    p(rest) = hetdist ("cdf", s.name, pv, xv);
  elseif (! isempty (rest))
    [vals, names] = __dist__ ("vals", s, x(rest), par(rest,:));
    [vals, st] = __dist__ ("call", "dist_cdf", s, 1, vals, names, nargout > 2);
    ok = st == 0;
    p(rest(ok)) = vals(ok,1);
    q(rest(ok)) = vals(ok,2);
    status(rest) = st;
  endif
  p = reshape (p, sz);
  q = reshape (q, sz);
  status = reshape (status, sz);
endfunction

function ok = plainly_valid (s, par)
  ## The parameters as the front end's range checks accept them (the
  ## vectorised cumulatives check nothing).
  switch (s.name)
    case {"beta", "f"}
      ok = all (par > 0);
    case {"binom", "negbin"}
      ok = ((par(1) > 0 || (par(1) == 0 && strcmp (s.name, "negbin")))
            && par(2) >= 0 && par(2) <= 1);
    case {"chisq", "gamma"}
      ok = all (par > 0);
    case "chisqnc"
      ok = par(1) > 0 && par(2) >= 0;
    case "fnc"
      ok = all (par(1:2) > 0) && par(3) >= 0;
    case "poisson"
      ok = par >= 0;
    case "t"
      ok = par > 0;
    otherwise
      ok = false;
  endswitch
  ok = ok && all (isfinite (par));
endfunction

function [pv, xv] = vectorised (s, par, x)
  ## The vectorised cumulatives' parameters: the gamma's rate goes into
  ## the point, as the front end's x*rate.
  pv = par;
  xv = x;
  if (strcmp (s.name, "gamma"))
    pv = par(1);
    xv = x * par(2);
  endif
endfunction

%!test
%! ## Both tails of the t, and broadcasting of a column against a row.
%! [p, q] = dist_cdf ("t", [-2; 0; 40], [1, 5]);
%! assert (size (p), [3, 2]);
%! assert (p(2,:), [0.5, 0.5], eps);
%! assert (p + q, ones (3, 2), 2 * eps);
%! assert (p(1,1), 0.5 - atan (2) / pi, 1e-15);
%! assert (q(3,1), atan (1 / 40) / pi, 1e-15 * q(3,1));
%!test
%! ## The vectorised path (one output, scalar parameters) equals the front
%! ## ends bit for bit, for every distribution that has it.
%! cases = {"beta", [0.1; 0.5; 0.9], {2, 3}; "binom", [0; 3; 7], {10, 0.3};
%!          "chisq", [0.5; 3; 20], {3}; "chisqnc", [1; 5; 9], {2, 1.5};
%!          "f", [0.2; 1; 4], {3, 7}; "fnc", [0.5; 2; 6], {3, 7, 2};
%!          "gamma", [0.1; 2; 9], {2.5, 1.5}; "negbin", [0; 2; 9], {3, 0.4};
%!          "poisson", [0; 4; 12], {4.5}; "t", [-3; 0.5; 8], {4}};
%! for i = 1:rows (cases)
%!   p1 = dist_cdf (cases{i,1}, cases{i,2}, cases{i,3}{:});
%!   [p2, ~] = dist_cdf (cases{i,1}, cases{i,2}, cases{i,3}{:});
%!   assert (p1, p2, 0);
%! endfor
%!test
%! ## Outside the support, discrete points, NaN.
%! assert (dist_cdf ("chisq", [-1, 0], 2), [0, 0]);
%! assert (dist_cdf ("beta", [-0.5, 1.5], 2, 2), [0, 1]);
%! assert (dist_cdf ("binom", [2.7, 11], 10, 0.5), [dist_cdf("binom", 2, 10, 0.5), 1]);
%! assert (dist_cdf ("poisson", 3.9, 2), dist_cdf ("poisson", 3, 2));
%! assert (isnan (dist_cdf ("t", [NaN, 1], [3, NaN])), [true, true]);
%!test
%! ## The status output instead of an error.
%! [p, q, st] = dist_cdf ("t", [1, 1], [-1, 3]);
%! assert (isnan (p(1)) && isnan (q(1)) && st(1) == -5 && st(2) == 0);
%! assert (p(2) + q(2), 1, eps);
%!error <DF out of range: element 2 is -1> dist_cdf ("t", 1, [3, -1])
%!error <PROB out of range> dist_cdf ("binom", 2, 10, 1.5)
%!error <does not broadcast> dist_cdf ("normal", [1, 2, 3], [0, 1], 1)
%!error <takes 2 parameters> dist_cdf ("beta", 0.5, 1)
%!error <DIST "cauchy" is not one of> dist_cdf ("cauchy", 1, 1)
%!error <X must be a real numeric array> dist_cdf ("t", "a", 1)
%!error <Invalid call> dist_cdf ("t", 1)
