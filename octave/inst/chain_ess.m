## -*- texinfo -*-
## @deftypefn  {} {@var{ess} =} chain_ess (@var{draws})
## @deftypefnx {} {[@var{ess}, @var{mcse}, @var{iact}, @var{lrvar}] =} chain_ess (@var{draws}, @var{b})
## Effective sample size of each column of a draws matrix, by overlapping
## batch means.
##
## @var{draws} is n-by-k, one draw per row (as @code{nuvask} and
## @code{tembrik} return them, burn-in removed).  For each column,
## @var{lrvar} estimates the long-run variance (the variance of the mean
## times n, which is 2@*pi times the spectral density at frequency zero)
## from the means of all n-@var{b}+1 overlapping batches of @var{b}
## consecutive draws (Flegal and Jones, Annals of Statistics 38, 2010),
## with the default batch size @var{b} = floor (sqrt (n)):
##
## @example
## lrvar = n*b / ((n-b)*(n-b+1)) * sum_j (batch_mean_j - mean)^2
## @end example
##
## The integrated autocorrelation time is @var{iact} = @var{lrvar} / s^2
## (1 for independent draws; (1+rho)/(1-rho) for an AR(1) chain with
## coefficient rho), the effective sample size @var{ess} = n /
## @var{iact}, and the Monte Carlo standard error of the column's mean
## @var{mcse} = sqrt (@var{lrvar} / n).  The estimate is reliable when
## @var{b} is large against @var{iact}; a constant column has @var{ess}
## NaN and @var{mcse} 0.  @var{draws} needs at least 4 rows.
##
## @seealso{chain_summary, chain_geweke, chain_rhat}
## @end deftypefn

function [ess, mcse, iact, lrvar] = chain_ess (draws, b)
  if (nargin < 1 || nargin > 2)
    print_usage ();
  endif
  if (! (isnumeric (draws) && isreal (draws) && ndims (draws) == 2))
    error ("gibbsmex:invalid_input", "chain_ess: DRAWS must be a real n-by-k matrix");
  endif
  if (isvector (draws))
    draws = draws(:);
  endif
  n = rows (draws);
  if (n < 4)
    error ("gibbsmex:invalid_input", "chain_ess: DRAWS needs at least 4 rows, has %d", n);
  endif
  if (nargin < 2)
    b = floor (sqrt (n));
  elseif (! (isscalar (b) && b == fix (b) && b >= 1 && b < n))
    error ("gibbsmex:invalid_input", "chain_ess: B must be a whole number from 1 to %d", n - 1);
  endif
  draws = double (draws);
  centred = draws - mean (draws, 1);
  sums = [zeros(1, columns (draws)); cumsum(centred, 1)];
  batch = (sums(b+1:end,:) - sums(1:end-b,:)) / b;
  lrvar = n * b / ((n - b) * (n - b + 1)) * sum (batch .^ 2, 1);
  s2 = sum (centred .^ 2, 1) / (n - 1);
  iact = lrvar ./ s2;
  iact(s2 == 0) = NaN;
  ess = n ./ iact;
  mcse = sqrt (lrvar / n);
endfunction

%!test
%! ## Independent draws: iact 1, ess n, mcse the standard error sd/sqrt(n).
%! ## With n = 40000 and b = 200 the estimate's relative sd is about 7%.
%! randn ("state", 11);
%! x = randn (40000, 3) .* [1, 10, 0.1] + [0, 5, -3];
%! [ess, mcse, iact] = chain_ess (x);
%! assert (iact, [1, 1, 1], 0.25);
%! assert (mcse ./ (std (x) / 200), [1, 1, 1], 0.15);
%! assert (ess / 40000, [1, 1, 1], 0.25);
%!test
%! ## AR(1) with coefficient rho has iact (1+rho)/(1-rho): 19 for 0.9,
%! ## 3 for 0.5; the batch size 223 is large against both.
%! randn ("state", 12);
%! n = 50000;
%! e = randn (n, 2);
%! rho = [0.9, 0.5];
%! x = filter (1, [1, -rho(1)], e(:,1));
%! x(:,2) = filter (1, [1, -rho(2)], e(:,2));
%! [ess, mcse, iact] = chain_ess (x);
%! assert (iact ./ ((1 + rho) ./ (1 - rho)), [1, 1], 0.2);
%! ## Long-run sd of the AR(1) mean: sigma_e / (1 - rho).
%! assert (mcse .* sqrt (n) .* (1 - rho), [1, 1], 0.1);
%!test
%! [ess, mcse, iact] = chain_ess (ones (10, 1) * 3);
%! assert (isnan (ess) && isnan (iact) && mcse == 0);
%!test
%! ## A row vector is one chain.
%! randn ("state", 13);
%! x = randn (1, 400);
%! assert (chain_ess (x), chain_ess (x'));
%!error <at least 4 rows> chain_ess ([1; 2; 3])
%!error <real n-by-k> chain_ess (ones (4, 2, 2))
%!error <B must be> chain_ess (randn (10, 1), 10)
