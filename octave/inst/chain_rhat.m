## -*- texinfo -*-
## @deftypefn  {} {@var{rhat} =} chain_rhat (@var{chains})
## @deftypefnx {} {[@var{rhat}, @var{W}, @var{B}] =} chain_rhat (@var{chains})
## Potential scale reduction factor (split R-hat) of several chains.
##
## @var{chains} is an n-by-k-by-m array (m chains of n draws of k
## parameters) or a cell array of m n-by-k matrices (the shortest length
## is used); take the burn-in off first.  Each chain is cut into its first
## and second half, giving 2m sequences of n' = floor (n/2) draws, and
## for each parameter (Gelman et al., Bayesian Data Analysis, 3rd ed.,
## section 11.4)
##
## @example
## @group
## W    = mean of the 2m within-sequence variances
## B    = n' times the variance of the 2m sequence means
## rhat = sqrt (((n'-1)/n' * W + B/n') / W)
## @end group
## @end example
##
## R-hat near 1 (below about 1.01 to 1.05) says the chains agree; a
## larger value says they have not yet mixed, either because they
## started in different places and have not met, or because each still
## drifts (which the split into halves detects within a single chain).
## A parameter constant in every sequence gives NaN.
##
## @seealso{chains_run, chain_summary}
## @end deftypefn

function [rhat, W, B] = chain_rhat (chains)
  if (nargin != 1)
    print_usage ();
  endif
  if (iscell (chains))
    if (isempty (chains) || ! all (cellfun (@(c) isnumeric (c) && ismatrix (c), chains(:))))
      error ("gibbsmex:invalid_input", "chain_rhat: CHAINS must be a cell array of n-by-k matrices");
    endif
    ## A vector is one parameter's chain.
    chains = cellfun (@double, chains(:), "uniformoutput", false);
    for i = 1:numel (chains)
      if (isvector (chains{i}))
        chains{i} = chains{i}(:);
      endif
    endfor
    k = cellfun (@columns, chains);
    if (any (k != k(1)))
      error ("gibbsmex:invalid_input", "chain_rhat: every chain must have the same number of columns");
    endif
    n = min (cellfun (@rows, chains));
    chains = cat (3, cellfun (@(c) c(1:n,:), chains, "uniformoutput", false){:});
  elseif (! (isnumeric (chains) && isreal (chains) && ndims (chains) <= 3))
    error ("gibbsmex:invalid_input", "chain_rhat: CHAINS must be an n-by-k-by-m array or a cell array");
  endif
  [n, k, m] = size (chains);
  half = floor (n / 2);
  if (half < 2)
    error ("gibbsmex:invalid_input", "chain_rhat: each chain needs at least 4 draws, has %d", n);
  endif
  ## The 2m half-chains, as a half-by-k-by-2m array; an odd middle draw is
  ## left out.
  seq = cat (3, chains(1:half,:,:), chains(n-half+1:n,:,:));
  means = mean (seq, 1);
  W = mean (var (seq, 0, 1), 3);
  B = half * var (means, 0, 3);
  rhat = sqrt (((half - 1) / half * W + B / half) ./ W);
  W = reshape (W, 1, k);
  B = reshape (B, 1, k);
  rhat = reshape (rhat, 1, k);
endfunction

%!test
%! ## Four chains of the same independent normal draws: R-hat near 1.
%! randn ("state", 31);
%! r = chain_rhat (randn (2000, 3, 4));
%! assert (all (r > 0.99 & r < 1.01));
%!test
%! ## Chains centred 0, 0, 0 and 2 sd apart: R-hat far above 1.  Of the
%! ## 8 half-chains, 2 have mean 2, so the means' variance is 6/7 and
%! ## rhat^2 tends to 1 + (6/7) / W with W = 1.
%! randn ("state", 32);
%! x = randn (1000, 1, 4);
%! x(:,:,4) += 2;
%! r = chain_rhat (x);
%! assert (r, sqrt (1 + 6/7), 0.05);
%!test
%! ## One chain that drifts: the split halves disagree.
%! randn ("state", 34);
%! n = 1000;
%! x = randn (n, 1) + linspace (0, 3, n)';
%! assert (chain_rhat (x) > 1.2);
%!test
%! ## A cell array of chains of unequal length gives the array's value.
%! randn ("state", 33);
%! c = {randn(100, 2), randn(120, 2), randn(100, 2)};
%! assert (chain_rhat (c), chain_rhat (cat (3, c{1}, c{2}(1:100,:), c{3})), 1e-15);
%!error <at least 4 draws> chain_rhat (randn (3, 1, 2))
%!error <same number of columns> chain_rhat ({randn(10, 2), randn(10, 3)})
