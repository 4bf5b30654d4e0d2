% -*- texinfo -*-
% @deftypefn  {} {[@var{vals}, @var{status}, @var{bound}] =} hetdist (@var{dist}, @var{which}, @var{vals})
% @deftypefnx {} {@var{p} =} hetdist ("cdf", @var{dist}, @var{params}, @var{x})
% The distribution package's front ends and vectorised cumulatives.
%
% This is the low-level call; @code{dist_cdf}, @code{dist_inv},
% @code{dist_param} and @code{dist_pdf} give the same values with
% broadcasting, the support's edges, discrete quantiles and errors that
% name the argument.
%
% @strong{Front ends.}  @var{dist} is one of "beta", "binom", "chisq",
% "chisqnc", "f", "fnc", "gamma", "negbin", "normal", "poisson", "t".  Each
% row of @var{vals} holds the front end's quantities in its own order:
% @table @code
% @item beta
% p, q, x, y = 1 - x, a, b
% @item binom
% p, q, s, trials, prob, qprob = 1 - prob
% @item chisq
% p, q, x, df
% @item chisqnc
% p, q, x, df, nc
% @item f
% p, q, f, dfn, dfd
% @item fnc
% p, q, f, dfn, dfd, nc
% @item gamma
% p, q, x, shape, rate (p = P(shape, x*rate))
% @item negbin
% p, q, s, successes, prob, qprob
% @item normal
% p, q, x, mean, sd
% @item poisson
% p, q, s, lambda
% @item t
% p, q, t, df
% @end table
% p is the lower tail P(X <= x), q the upper tail.  @var{which} 1 computes
% p and q from the rest, 2 the point (with its complement for the beta),
% 3 and above the parameters in their order (the pair prob, qprob for the
% binomial and negative binomial).  The selected columns are overwritten;
% the others come back as given.  @var{status} is 0 on success, -k when
% the k-th argument of the front end (counting @var{which} as the first:
% -2 p, -3 q, -4 the third column, ...) is out of range, with the limit
% in @var{bound}; 1 or 2 when the search found no solution, the answer
% lying below or above @var{bound}; 3 when p + q, 4 when the second pair
% is off 1 by more than 3 eps; 10 when the cumulative gave no value.
%
% @strong{Vectorised cumulatives.}  @code{hetdist ("cdf", dist, params,
% x)} gives the lower tail at every element of @var{x} (any shape) with
% the parameters @var{params}: beta [a, b], binom [trials, prob], chisq
% df, chisqnc [df, nc], f [dfn, dfd], fnc [dfn, dfd, nc], gamma shape
% (unit rate), negbin [successes, prob], poisson lambda, t df.  Nothing is
% checked but the shapes: the parameters must be in range.
%
% @example
% @group
% [v, st] = hetdist ("t", 2, [0.975, 0.025, 0, 10])   % v(3) = 2.2281...
% p = hetdist ("cdf", "chisq", 3, [1, 2, 7.8147])
% @end group
% @end example
%
% @seealso{dist_cdf, dist_inv, dist_param}
% @end deftypefn

%!test
%! [v, st, b] = hetdist ("t", 2, [0.975, 0.025, 0, 10]);
%! assert (st, 0);
%! assert (v([1, 2, 4]), [0.975, 0.025, 10]);
%! assert (v(3), 2.228138851986273, 1e-8);   # the search's relative tolerance
%!test
%! ## One row per call; a failed row reports its own status and bound.
%! [v, st, b] = hetdist ("beta", 1, [0, 0, 0.5, 0.5, 2, 2; 0, 0, 0.5, 0.5, -1, 2]);
%! assert (v(1,1:2), [0.5, 0.5], eps);
%! assert (st, [0; -6]);
%! assert (b(2), 0);
%! assert (v(2,:), [0, 0, 0.5, 0.5, -1, 2]);
%!test
%! assert (hetdist ("cdf", "t", 3, [0, 0; 0, 0]), 0.5 * ones (2));
%!error <which must be a whole number from 1 to 3> hetdist ("t", 4, [0.5, 0.5, 0, 1])
%!error <vals must be a matrix of 4 columns> hetdist ("t", 1, [0.5, 0.5, 0])
%!error <dist "cauchy" is not one of> hetdist ("cauchy", 1, [0.5, 0.5, 0, 1])
%!error <no vectorised cumulative for "normal"> hetdist ("cdf", "normal", [0, 1], 1)
%!error <params must hold 2 numbers> hetdist ("cdf", "beta", 1, 0.5)
%!error <3 inputs required> hetdist ("t", 1)
