## -*- texinfo -*-
## @deftypefn  {} {@var{v} =} dist_param (@var{dist}, @var{name}, @var{p}, @var{x}, @var{others}, @dots{})
## @deftypefnx {} {@var{v} =} dist_param (@dots{}, "upper")
## @deftypefnx {} {[@var{v}, @var{status}, @var{bound}] =} dist_param (@dots{})
## The parameter @var{name} of distribution @var{dist} at which P(X <=
## @var{x}) = @var{p} (with "upper": P(X > @var{x}) = @var{p}), given the
## other parameters @var{others} in their order.
##
## The distributions and their parameters' names are those of
## @code{dist_cdf}: for example the degrees of freedom of a t with
## @code{dist_param ("t", "df", p, x)}, the number of trials of a binomial
## with @code{dist_param ("binom", "n", p, s, prob)}, a normal's sd with
## @code{dist_param ("normal", "sd", p, x, mean)}.  For the discrete
## distributions the point @var{x} is taken as given and the parameter
## solves the continuous form of the cumulative (the incomplete beta or
## gamma ratio), so it is a real number.
##
## The answer comes from the distribution package's search (relative
## tolerance 1e-8), within the package's ranges (for example df of a t in
## [1e-300, 1e10], a noncentrality in [0, 1e4]).  When there is no
## solution in the range (P(X <= x) cannot reach p) it is an error saying
## on which side the answer lies, unless @var{status} is asked for: 1 below
## and 2 above @var{bound}, with NaN in @var{v}.  Arguments broadcast as
## for @code{dist_cdf}.
##
## @example
## @group
## df = dist_param ("t", "df", 0.975, 2.5)        % about 5.4
## n = dist_param ("binom", "n", 0.05, 3, 0.1)    % trials with P(S <= 3) = 0.05
## @end group
## @end example
##
## @seealso{dist_cdf, dist_inv}
## @end deftypefn

function [v, status, bound] = dist_param (dist, name, p, x, varargin)
  if (nargin < 4)
    print_usage ();
  endif
  [upper_tail, varargin] = __dist__ ("word", "dist_param", varargin, "upper");
  s = __dist__ ("dist_param", dist);
  if (! (ischar (name) && rows (name) == 1))
    error ("dist_param: NAME must be the name of a parameter of \"%s\" (%s)", s.name,
           strjoin (s.params, ", "));
  endif
  j = find (strcmpi (name, s.params));
  if (isempty (j))
    error ("dist_param: NAME \"%s\" is not a parameter of \"%s\" (%s)", name, s.name,
           strjoin (s.params, ", "));
  endif
  others = s.params;
  others(j) = [];
  if (numel (varargin) != numel (others))
    error ("dist_param: finding %s of \"%s\" takes the other parameters (%s), %d given",
           upper (name), s.name, strjoin (upper (others), ", "), numel (varargin));
  endif
  [sz, a] = __dist__ ("broadcast", "dist_param", ["p", "x", others], [{p, x}, varargin]);
  pr = a{1}(:);
  xv = a{2}(:);
  m = numel (pr);
  par = zeros (m, numel (s.params));
  par(:, setdiff (1:numel (s.params), j)) = cell2mat (cellfun (@(c) c(:), a(3:end),
                                                              "UniformOutput", false));
  par(:,j) = 5;   # a placeholder; the search sets its own start
  v = NaN (m, 1);
  status = NaN (m, 1);
  bound = NaN (m, 1);
  nan_in = isnan (pr) | isnan (xv) | any (isnan (par), 2);
  if (upper_tail)
    q = pr;
    pl = (0.5 - q) + 0.5;
  else
    pl = pr;
    q = (0.5 - pl) + 0.5;
  endif
  rest = find (! nan_in);
  if (! isempty (rest))
    [vals, names] = __dist__ ("vals", s, xv(rest), par(rest,:));
    vals(:,1) = pl(rest);
    vals(:,2) = q(rest);
    if (upper_tail)
      names(1:2) = {"p", "p"};
    endif
    [vals, st, bd] = __dist__ ("call", "dist_param", s, 2 + j, vals, names, nargout > 1);
    good = st == 0;
    v(rest(good)) = vals(good, s.cols(j));
    status(rest) = st;
    bound(rest) = bd;
  endif
  v = reshape (v, sz);
  status = reshape (status, sz);
  bound = reshape (bound, sz);
endfunction

%!test
%! ## The parameter found gives back the probability it was found from.
%! cases = {"t", "df", 0.975, 2.5, {};
%!          "chisq", "df", 0.3, 4, {};
%!          "beta", "b", 0.6, 0.2, {2};
%!          "gamma", "shape", 0.4, 3, {1.5};
%!          "gamma", "rate", 0.4, 3, {2};
%!          "f", "dfd", 0.9, 2.5, {4};
%!          "normal", "sd", 0.9, 3, {1};
%!          "normal", "mean", 0.9, 3, {2};
%!          "poisson", "lambda", 0.2, 4, {};
%!          "binom", "prob", 0.3, 4, {10};
%!          "chisqnc", "nc", 0.2, 5, {3}};
%! for i = 1:rows (cases)
%!   [d, nm, pr, x, o] = cases{i,:};
%!   v = dist_param (d, nm, pr, x, o{:});
%!   s = __dist__ ("t", d);
%!   args = o;
%!   j = find (strcmp (nm, s.params));
%!   args = [args(1:j-1), {v}, args(j:end)];
%!   assert (dist_cdf (d, x, args{:}), pr, 1e-7);
%!   vu = dist_param (d, nm, 1 - pr, x, o{:}, "upper");
%!   assert (vu, v, 1e-7 * abs (v));
%! endfor
%!test
%! ## Broadcasting, and the status output for no solution.
%! df = dist_param ("t", "df", [0.9; 0.95], 2.5);
%! assert (size (df), [2, 1]);
%! assert (df(1) < df(2));
%! [v, st, b] = dist_param ("t", "df", 0.999, 2);
%! assert (isnan (v) && st == 2 && b == 1e10);   # P(T <= 2) < Phi(2) for every df
%!error <no solution in the search range for element 1: the answer lies above 1e\+10> dist_param ("t", "df", 0.999, 2)
%!error <NAME "nu" is not a parameter of "t"> dist_param ("t", "nu", 0.9, 2)
%!error <takes the other parameters \(B\), 0 given> dist_param ("beta", "a", 0.5, 0.5)
%!error <P out of range> dist_param ("t", "df", 1.5, 2)
