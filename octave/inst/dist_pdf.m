## -*- texinfo -*-
## @deftypefn  {} {@var{d} =} dist_pdf (@var{dist}, @var{x}, @var{par1}, @dots{})
## @deftypefnx {} {@var{d} =} dist_pdf (@dots{}, "log")
## Probability density of a continuous distribution at @var{x}, or with
## "log" its logarithm (finite far in the tails, where the density
## underflows).
##
## @var{dist} is one of "t" (df), "normal" (mean, sd), "chisq" (df),
## "gamma" (shape, rate) and "beta" (a, b), with the parameters of
## @code{dist_cdf}.  Arguments broadcast as for @code{dist_cdf}; a point
## outside the support has density 0; a parameter out of range is an error
## naming it; NaN gives NaN.
##
## The t density keeps full accuracy for any df: the ratio of gamma
## functions comes from its asymptotic series when df is large (above
## 100), where the difference of two log-gamma values would cancel.
##
## @example
## @group
## d = dist_pdf ("t", [-1, 0, 1], 3)
## ld = dist_pdf ("normal", 40, 0, 1, "log")     % -800.9189...
## @end group
## @end example
##
## @seealso{dist_cdf, dist_inv}
## @end deftypefn

function d = dist_pdf (dist, x, varargin)
  if (nargin < 3)
    print_usage ();
  endif
  [want_log, varargin] = __dist__ ("word", "dist_pdf", varargin, "log");
  if (! (ischar (dist) && rows (dist) == 1))
    error ("dist_pdf: DIST must be a distribution name such as \"t\"");
  endif
  switch (lower (dist))
    case "t"
      names = {"df"};
    case {"normal"}
      names = {"mean", "sd"};
    case "chisq"
      names = {"df"};
    case "gamma"
      names = {"shape", "rate"};
    case "beta"
      names = {"a", "b"};
    otherwise
      error ("dist_pdf: DIST \"%s\" is not one of t, normal, chisq, gamma, beta", dist);
  endswitch
  if (numel (varargin) != numel (names))
    error ("dist_pdf: \"%s\" takes %d parameters (%s), %d given", dist, numel (names),
           strjoin (upper (names), ", "), numel (varargin));
  endif
  [sz, a] = __dist__ ("broadcast", "dist_pdf", ["x", names], [{x}, varargin]);
  x = a{1};
  for i = 2:numel (a)
    v = a{i};
    if (strcmp (names{i-1}, "mean"))
      continue;
    endif
    bad = ! (v > 0) & ! isnan (v);
    if (any (bad(:)))
      k = find (bad, 1);
      error ("dist_pdf: %s out of range: element %d is %.17g, it must be above 0",
             upper (names{i-1}), k, v(k));
    endif
  endfor

  switch (lower (dist))
    case "t"
      r = a{2};
      ld = lgamma_half_ratio (r / 2) - 0.5 * log (pi * r) ...
           - (r + 1) / 2 .* log1p (x .^ 2 ./ r);
      ## an infinite df is the normal
      inf_r = isinf (r);
      ld(inf_r) = -0.5 * x(inf_r) .^ 2 - 0.5 * log (2 * pi);
    case "normal"
      z = (x - a{2}) ./ a{3};
      ld = -0.5 * z .^ 2 - log (a{3}) - 0.5 * log (2 * pi);
    case {"chisq", "gamma"}
      if (strcmpi (dist, "chisq"))
        shape = a{2} / 2;
        rate = 0.5 * ones (sz);
      else
        shape = a{2};
        rate = a{3};
      endif
      ld = shape .* log (rate) + (shape - 1) .* log (x) - rate .* x - gammaln (shape);
      ld(x == 0 & shape == 1) = log (rate(x == 0 & shape == 1));
      ld(x < 0) = -Inf;
    case "beta"
      aa = a{2};
      bb = a{3};
      ld = (aa - 1) .* log (x) + (bb - 1) .* log1p (-x) - betaln (aa, bb);
      ld(x == 0 & aa == 1) = -betaln (1, bb(x == 0 & aa == 1));
      ld(x == 1 & bb == 1) = -betaln (aa(x == 1 & bb == 1), 1);
      ld(x < 0 | x > 1) = -Inf;
  endswitch
  if (want_log)
    d = ld;
  else
    d = exp (ld);
  endif
endfunction

function v = lgamma_half_ratio (a)
  ## log(Gamma(a + 1/2) / Gamma(a)); beyond a = 50 (where the difference
  ## of the two log-gamma values loses about 3e-14) the asymptotic series,
  ## whose remainder there is below 1e-18 (checked with mpmath).
  v = gammaln (a + 0.5) - gammaln (a);
  big = a > 50;
  ab = a(big);
  v(big) = 0.5 * log (ab) - 1 ./ (8 * ab) + 1 ./ (192 * ab .^ 3) - 1 ./ (640 * ab .^ 5) ...
           + 17 ./ (14336 * ab .^ 7);
endfunction

%!test
%! ## Closed forms: the Cauchy, the normal, the exponential, the uniform.
%! x = [-3, 0, 0.5, 7];
%! assert (dist_pdf ("t", x, 1), 1 ./ (pi * (1 + x .^ 2)), 4 * eps);
%! assert (dist_pdf ("normal", x, 1, 2), exp (-((x - 1) / 2) .^ 2 / 2) / (2 * sqrt (2 * pi)), 4 * eps);
%! assert (dist_pdf ("gamma", [0, 1, 2], 1, 3), 3 * exp (-3 * [0, 1, 2]), 8 * eps);
%! assert (dist_pdf ("chisq", [0, 2], 2), [0.5, 0.5 * exp(-1)], 4 * eps);
%! assert (dist_pdf ("beta", [0, 0.3, 1, 1.2], 1, 1), [1, 1, 1, 0]);
%! assert (dist_pdf ("chisq", -1, 3), 0);
%!test
%! ## The t density's series for large df joins the direct form, and an
%! ## infinite df is the normal.
%! x = [0, 1, 3];
%! below = dist_pdf ("t", x, 100 * (1 - eps), "log");
%! above = dist_pdf ("t", x, 100 * (1 + eps), "log");
%! assert (above, below, 1e-13);
%! assert (dist_pdf ("t", x, Inf), dist_pdf ("normal", x, 0, 1), 4 * eps);
%! assert (dist_pdf ("t", 2, 1e12), dist_pdf ("normal", 2, 0, 1), 1e-12);
%!test
%! ## The log density stays finite where the density underflows.
%! assert (dist_pdf ("normal", 40, 0, 1, "log"), -800 - 0.5 * log (2 * pi), 1e-12);
%! assert (isnan (dist_pdf ("t", NaN, 3)));
%!error <DF out of range: element 2> dist_pdf ("t", 0, [3, 0])
%!error <SD out of range> dist_pdf ("normal", 0, 0, -1)
%!error <not one of t, normal> dist_pdf ("poisson", 1, 2)
%!error <can only be "log"> dist_pdf ("t", 1, 2, "upper")
