## -*- texinfo -*-
## @deftypefn  {} {} chain_summary (@var{draws})
## @deftypefnx {} {} chain_summary (@var{draws}, @var{names})
## @deftypefnx {} {} chain_summary (@var{draws}, @var{names}, @var{probs})
## @deftypefnx {} {@var{s} =} chain_summary (@dots{})
## Posterior summary of a draws matrix: mean, standard deviation,
## quantiles, effective sample size, Monte Carlo standard error and
## Geweke's z for each column.
##
## @var{draws} is n-by-k (n at least 40), one draw per row, burn-in
## already removed (for
## example @code{beta_draws(nburn+1:end,:)}).  @var{names} is a cell array
## of k labels (default @qcode{"p1"}, @qcode{"p2"}, @dots{}); @var{probs}
## the quantile levels (default [0.025, 0.5, 0.975]), computed by linear
## interpolation between order statistics (@code{quantile} method 7, as
## R's default).  Without an output the summary is printed as a table;
## with one, @var{s} is a structure with fields @code{names},
## @code{mean}, @code{sd}, @code{probs}, @code{quantiles} (k-by-numel
## (@var{probs})), @code{ess}, @code{mcse}, @code{iact} (see
## @code{chain_ess}), @code{geweke} (see @code{chain_geweke}) and
## @code{n}.
##
## Read it as: the posterior mean of a coefficient is known to about
## 2*@code{mcse}; an @code{ess} of a few hundred is enough for means and
## central intervals, tail quantiles need more; |@code{geweke}| above 2
## in several columns asks for a longer burn-in.
##
## @seealso{chain_ess, chain_geweke, chain_rhat, chain_plot}
## @end deftypefn

function s = chain_summary (draws, names = {}, probs = [0.025, 0.5, 0.975])
  if (nargin < 1 || nargin > 3)
    print_usage ();
  endif
  if (! (isnumeric (draws) && isreal (draws) && ndims (draws) == 2))
    error ("gibbsmex:invalid_input", "chain_summary: DRAWS must be a real n-by-k matrix");
  endif
  if (isvector (draws))
    draws = draws(:);
  endif
  [n, k] = size (draws);
  if (isempty (names))
    names = arrayfun (@(c) sprintf ("p%d", c), 1:k, "uniformoutput", false);
  elseif (ischar (names))
    names = cellstr (names);
  endif
  if (! iscellstr (names) || numel (names) != k)
    error ("gibbsmex:invalid_input", "chain_summary: NAMES must be a cell array of %d labels", k);
  endif
  if (! (isnumeric (probs) && isvector (probs) && all (probs >= 0 & probs <= 1)))
    error ("gibbsmex:invalid_input", "chain_summary: PROBS must be a vector of levels between 0 and 1");
  endif
  if (n < 40)
    error ("gibbsmex:invalid_input", "chain_summary: DRAWS needs at least 40 rows, has %d", n);
  endif
  draws = double (draws);
  r.names = names(:)';
  r.n = n;
  r.mean = mean (draws, 1);
  r.sd = std (draws, 0, 1);
  r.probs = probs(:)';
  r.quantiles = reshape (quantile (draws, r.probs(:), 1, 7), numel (r.probs), k)';
  [r.ess, r.mcse, r.iact] = chain_ess (draws);
  r.geweke = chain_geweke (draws);
  if (nargout > 0)
    s = r;
    return;
  endif
  qlabels = arrayfun (@(p) sprintf ("%g%%", 100 * p), r.probs, "uniformoutput", false);
  width = max ([9, cellfun(@numel, r.names)]);
  printf ("%d draws\n", n);
  printf ("  %-*s %10s %10s", width, "", "mean", "sd");
  printf (" %10s", qlabels{:});
  printf (" %8s %10s %7s\n", "ess", "mcse", "geweke");
  for c = 1:k
    printf ("  %-*s %10.4g %10.4g", width, r.names{c}, r.mean(c), r.sd(c));
    printf (" %10.4g", r.quantiles(c,:));
    printf (" %8.0f %10.3g %7.2f\n", r.ess(c), r.mcse(c), r.geweke(c));
  endfor
endfunction

%!test
%! ## Independent normal draws with known mean and sd.
%! randn ("state", 41);
%! x = [2 + 0.5 * randn(20000, 1), -1 + 3 * randn(20000, 1)];
%! s = chain_summary (x, {"a", "b"});
%! assert (s.mean, [2, -1], 4 * [0.5, 3] / sqrt (20000));
%! assert (s.sd, [0.5, 3], 0.03 * [0.5, 3]);
%! assert (s.quantiles(:,2)', [2, -1], 6 * [0.5, 3] / sqrt (20000));
%! assert (s.quantiles(:,[1, 3]), [2, -1]' + [-1.96, 1.96] .* [0.5, 3]', 0.05 * [0.5; 3]);
%! assert (s.ess / 20000, [1, 1], 0.25);
%! assert (s.mcse, [0.5, 3] / sqrt (20000), 0.15 * [0.5, 3] / sqrt (20000));
%! assert (abs (s.geweke) < 3.5);
%!test
%! ## The quantiles interpolate between order statistics as R's type 7.
%! s = chain_summary ((1:41)', "x", [0, 0.1, 0.25, 1]);
%! assert (s.quantiles, [1, 5, 11, 41]);
%!test
%! txt = evalc ("chain_summary (randn (100, 2), {\"alpha\", \"beta\"})");
%! assert (! isempty (strfind (txt, "alpha")) && ! isempty (strfind (txt, "geweke")));
%!error <NAMES must be> chain_summary (randn (100, 2), {"a"})
%!error <at least 40 rows> chain_summary (randn (39, 2))
%!error <PROBS must be> chain_summary (randn (100, 2), {}, [0.5, 2])
