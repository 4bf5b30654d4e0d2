## -*- texinfo -*-
## @deftypefn  {} {@var{z} =} chain_geweke (@var{draws})
## @deftypefnx {} {@var{z} =} chain_geweke (@var{draws}, @var{first}, @var{last})
## Geweke's convergence diagnostic for each column of a draws matrix.
##
## Compares the mean of the first @var{first} fraction of the draws
## (default 0.1) with the mean of the last @var{last} fraction (default
## 0.5):
##
## @example
## z = (mean_A - mean_B) / sqrt (lrvar_A / n_A + lrvar_B / n_B)
## @end example
##
## where each long-run variance is the overlapping batch-means estimate of
## @code{chain_ess} on its own segment.  For a chain in its stationary
## distribution, z is close to a standard normal variate; |z| above 2 in
## several coefficients says the start of the chain has not yet been
## forgotten (drop more burn-in or run longer).  Geweke (1992), in
## Bayesian Statistics 4, Oxford University Press.  A constant column
## gives NaN.
##
## @seealso{chain_summary, chain_ess}
## @end deftypefn

function z = chain_geweke (draws, first = 0.1, last = 0.5)
  if (nargin < 1 || nargin > 3)
    print_usage ();
  endif
  if (! (isnumeric (draws) && isreal (draws) && ndims (draws) == 2))
    error ("gibbsmex:invalid_input", "chain_geweke: DRAWS must be a real n-by-k matrix");
  endif
  if (! (isscalar (first) && isscalar (last) && first > 0 && last > 0
         && first + last <= 1))
    error ("gibbsmex:invalid_input", "chain_geweke: FIRST and LAST must be positive fractions adding up to at most 1");
  endif
  if (isvector (draws))
    draws = draws(:);
  endif
  n = rows (draws);
  na = floor (first * n);
  nb = floor (last * n);
  if (na < 4 || nb < 4)
    error ("gibbsmex:invalid_input", "chain_geweke: too few draws (%d) for segments of at least 4", n);
  endif
  a = double (draws(1:na,:));
  b = double (draws(n-nb+1:n,:));
  [~, ~, ~, va] = chain_ess (a);
  [~, ~, ~, vb] = chain_ess (b);
  z = (mean (a, 1) - mean (b, 1)) ./ sqrt (va / na + vb / nb);
  z(va == 0 & vb == 0) = NaN;
endfunction

%!test
%! ## Stationary chains: z behaves as a standard normal variate.  Over 200
%! ## independent AR(1) chains its mean is within 4 sd of 0 and its sd
%! ## within 20% of 1 (the batch estimates run slightly low, so the sd a
%! ## little high).
%! randn ("state", 21);
%! x = filter (1, [1, -0.7], randn (5000, 200));
%! z = chain_geweke (x);
%! assert (abs (mean (z)) < 4 / sqrt (200));
%! assert (std (z), 1, 0.2);
%!test
%! ## A chain that drifts from its start: |z| far beyond 2.
%! randn ("state", 22);
%! n = 2000;
%! x = randn (n, 1) + 3 * exp (-(1:n)' / 300);
%! assert (chain_geweke (x) > 5);
%!assert (isnan (chain_geweke (ones (100, 1))))
%!error <too few draws> chain_geweke (randn (20, 1))
%!error <fractions> chain_geweke (randn (100, 1), 0.6, 0.5)
