## -*- texinfo -*-
## @deftypefn  {} {@var{chk} =} fit_ppcheck (@var{fit}, @var{y}, @var{X})
## @deftypefnx {} {@var{chk} =} fit_ppcheck (@var{fit}, @var{y}, @var{X}, @var{name}, @var{value}, @dots{})
## Posterior predictive check of a fit made by @code{hetprobit} or
## @code{hetregress}: one replicated data set per kept draw, statistics
## of the replicates against those of the data, and their posterior
## predictive p-values.
##
## Replicates: @code{hetprobit}, y_rep_j ~ Bernoulli(T_r(x_j*beta));
## @code{hetregress}, y_rep_j = x_j*beta + e_j, e_j ~ N(0, sigma2 v_j), v_j
## ~ r/chi2(r), fresh for every draw.
##
## Statistics T(y, X, beta) (vectors allowed), by default:
## @itemize
## @item @code{hetprobit}: the share of ones in each group, the groups
## being the quintiles of the posterior mean of x*beta (or the labels
## given by @qcode{"groups"});
## @item @code{hetregress}: the 5, 25, 50, 75 and 95% quantiles of the
## residuals y - x*beta at the same draw.
## @end itemize
## The p-value of each statistic is the share of draws with T(y_rep) >=
## T(y) (for the residual quantiles both at the same draw); values near 0
## or 1 point to what the model misses.
##
## Options:
## @table @asis
## @item @qcode{"stat"}
## a function handle @code{@@(y, X, beta)} returning a row of statistics
## (beta a 1-by-k draw), or a cell array of such handles;
## @item @qcode{"names"}
## their names (a cell array, one per statistic);
## @item @qcode{"groups"}
## the group label of each row, for the default probit statistics;
## @item @qcode{"plot"}
## a file name for a PNG of the replicated statistics (one panel each,
## histogram with the data's value marked), or true to draw in a figure;
## @item @qcode{"seed"}
## a whole number for Octave's generators (their states are put back).
## @end table
##
## @var{chk} holds @code{names}, @code{observed} (S-by-p: T(y) at each
## draw), @code{replicated} (S-by-p), @code{p_value} (1-by-p).
##
## @example
## @group
## fit = hetregress (y, X, "r_prior", [2, 0.1], "seed", "pp");
## chk = fit_ppcheck (fit, y, X, "plot", "ppcheck.png");
## [chk.names', num2cell(chk.p_value')]
## @end group
## @end example
##
## @seealso{fit_predict, fit_compare}
## @end deftypefn

function chk = fit_ppcheck (fit, y, X, varargin)
  if (nargin < 3)
    print_usage ();
  endif
  d = __fit_draws__ ("fit_ppcheck", fit, X, "X", y);
  o = __fit_options__ ("fit_ppcheck", varargin,
                       struct ("stat", [], "names", [], "groups", [], "plot", [], "seed", []));
  n = rows (d.X);
  S = d.S;
  xb = d.beta * d.X';
  if (isempty (o.stat))
    if (d.probit)
      if (isempty (o.groups))
        mxb = mean (xb, 1)';
        edges = quantile (mxb, [0.2; 0.4; 0.6; 0.8], 1, 7);
        groups = 1 + sum (mxb > edges', 2);
      else
        groups = o.groups(:);
        if (numel (groups) != n)
          error ("fit_ppcheck: \"groups\" must give one label per row of X (%d)", n);
        endif
      endif
      [labels, ~, gi] = unique (groups);
      G = accumarray ([(1:n)', gi], 1, [n, numel(labels)]);
      share = @(yy, XX, b) (yy(:)' * G) ./ sum (G, 1);
      stats = {share};
      if (isnumeric (labels))
        names = arrayfun (@(g) sprintf ("share of ones, group %g", g), labels(:)', "UniformOutput", false);
      else
        names = cellfun (@(g) sprintf ("share of ones, group %s", g), labels(:)', "UniformOutput", false);
      endif
    else
      probs = [0.05, 0.25, 0.5, 0.75, 0.95];
      stats = {@(yy, XX, b) quantile (yy(:) - XX * b(:), probs, 1, 7)(:)'};
      names = arrayfun (@(p) sprintf ("residual %g%% quantile", 100 * p), probs, "UniformOutput", false);
    endif
  else
    stats = o.stat;
    if (is_function_handle (stats))
      stats = {stats};
    endif
    if (! (iscell (stats) && all (cellfun (@is_function_handle, stats))))
      error ("fit_ppcheck: \"stat\" must be a function handle @(y, X, beta) or a cell array of them");
    endif
    names = {};
  endif
  restore = __fit_options__ ("seed", o.seed);
  ## replicated data, one row per draw
  if (d.probit)
    yrep = double (rand (S, n) < __tcdf_draws__ (xb, d.r));
  else
    chi = 2 * randg (repmat (d.r / 2, 1, n));
    yrep = xb + sqrt (d.sigma2 .* d.r ./ chi) .* randn (S, n);
  endif
  obs = [];
  rep = [];
  for s = 1:S
    b = d.beta(s,:);
    to = [];
    tr = [];
    for i = 1:numel (stats)
      to = [to, reshape(stats{i}(d.y, d.X, b), 1, [])];
      tr = [tr, reshape(stats{i}(yrep(s,:)', d.X, b), 1, [])];
    endfor
    if (s == 1)
      obs = zeros (S, numel (to));
      rep = zeros (S, numel (tr));
      if (numel (to) != numel (tr))
        error ("fit_ppcheck: a statistic gave %d values for the data and %d for a replicate", numel (to), numel (tr));
      endif
    endif
    obs(s,:) = to;
    rep(s,:) = tr;
  endfor
  np = columns (obs);
  if (! isempty (o.names))
    names = o.names;
    if (ischar (names))
      names = {names};
    endif
    if (! (iscellstr (names) && numel (names) == np))
      error ("fit_ppcheck: \"names\" must be a cell array of %d names, one per statistic", np);
    endif
  elseif (isempty (names))
    names = arrayfun (@(j) sprintf ("T%d", j), 1:np, "UniformOutput", false);
  endif
  chk.names = names(:)';
  chk.observed = obs;
  chk.replicated = rep;
  chk.p_value = mean (rep >= obs, 1);
  if (! isempty (o.plot) && ! (islogical (o.plot) && ! o.plot))
    draw_check (chk, o.plot);
  endif
endfunction

function draw_check (chk, where)
  np = numel (chk.names);
  nc = ceil (sqrt (np));
  nr = ceil (np / nc);
  to_file = ischar (where);
  if (to_file)
    h = figure ("visible", "off", "position", [0, 0, 300 * nc, 230 * nr]);
  else
    h = figure ();
  endif
  for j = 1:np
    subplot (nr, nc, j);
    hist (chk.replicated(:,j), 30, "facecolor", [0.6, 0.7, 0.9], "edgecolor", [0.4, 0.5, 0.7]);
    hold on;
    yl = ylim ();
    o = chk.observed(:,j);
    if (all (o == o(1)))
      plot ([o(1), o(1)], yl, "r-", "linewidth", 2);
    else
      plot (quantile (o, [0.05, 0.95], 1, 7), [0.95, 0.95] * yl(2), "r-", "linewidth", 3);
      plot ([mean(o), mean(o)], yl, "r-", "linewidth", 2);
    endif
    hold off;
    title (sprintf ("%s (p = %.2f)", chk.names{j}, chk.p_value(j)), "fontsize", 9);
  endfor
  if (to_file)
    print (h, "-dpng", "-r80", where);
    close (h);
  endif
endfunction

%!shared X, y, yb
%! n = 120;
%! X = [ones(n, 1), ((1:n)' - 60) / 30];
%! y = X * [1; 1] + 0.4 * sin (3 * (1:n)');
%! yb = double (y + 0.6 * cos (5 * (1:n)') > 1);
%!test
%! ## Default probit statistics: shares of ones by quintile, p-values in [0, 1].
%! fit = hetprobit (yb, X, "draws", 300, "burnin", 50, "r", 5, "seed", "ppc", "beta_prec", 0.1);
%! chk = fit_ppcheck (fit, yb, X, "seed", 1);
%! assert (numel (chk.names), 5);
%! assert (size (chk.replicated), [300, 5]);
%! ## (the lowest group has no ones: every replicate's share is >= 0)
%! assert (chk.observed(1,1), 0);
%! assert (chk.p_value(1), 1);
%! assert (all (chk.p_value(2:5) > 0.01 & chk.p_value(2:5) < 0.99));
%! ## the observed shares do not depend on the draw
%! assert (all (chk.observed == chk.observed(1,:)));
%!test
%! ## A user statistic, and a misfit found: data with a gross outlier block
%! ## under a near-normal model put the extreme residual quantile in the tail.
%! yo = y;
%! yo(1:6) = yo(1:6) + 25;
%! fit = hetregress (yo, X, "draws", 400, "burnin", 50, "r", 1e6, "seed", "ppc r");
%! chk = fit_ppcheck (fit, yo, X, "seed", 2, "stat", @(yy, XX, b) max (yy - XX * b(:)),
%!                    "names", {"largest residual"});
%! assert (chk.names, {"largest residual"});
%! assert (chk.p_value < 0.01);
%! chk2 = fit_ppcheck (fit, yo, X, "seed", 2);
%! assert (numel (chk2.p_value), 5);
%!test
%! ## The plot is written.
%! fit = hetregress (y, X, "draws", 100, "burnin", 10, "seed", "ppc plot");
%! f = [tempname(), ".png"];
%! fit_ppcheck (fit, y, X, "plot", f, "seed", 3);
%! assert (exist (f, "file") == 2);
%! delete (f);
%!error <"stat" must be a function handle> fit_ppcheck (hetregress (y, X, "draws", 5, "burnin", 0, "seed", "e"), y, X, "stat", 3)
%!error <"groups" must give one label per row> fit_ppcheck (hetprobit (yb, X, "draws", 5, "burnin", 0, "seed", "e", "beta_prec", 1), yb, X, "groups", [1, 2])
