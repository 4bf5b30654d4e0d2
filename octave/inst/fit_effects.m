## -*- texinfo -*-
## @deftypefn  {} {@var{eff} =} fit_effects (@var{fit}, @var{X})
## @deftypefnx {} {@var{eff} =} fit_effects (@var{fit}, @var{X}, @var{name}, @var{value}, @dots{})
## Average partial effects of the regressors, with posterior intervals,
## from a fit made by @code{hetprobit} or @code{hetregress}.
##
## For @code{hetprobit} the effect of regressor j on P(y = 1 | x) =
## T_r(x*beta), averaged over the rows of @var{X} at each kept draw:
## @itemize
## @item a continuous regressor: the derivative, mean over the rows of
## f_r(x_i*beta) * beta_j (f_r the t density with r degrees of freedom);
## @item a 0/1 regressor: the discrete difference, mean over the rows of
## T_r(x_i*beta with x_ij = 1) - T_r(x_i*beta with x_ij = 0).
## @end itemize
## For @code{hetregress} both forms are beta_j.  Columns that are constant
## (the intercept) have no effect and are left out.
##
## Options:
## @table @asis
## @item @qcode{"binary"}, detected
## the columns taken as 0/1 regressors: indices or a logical mask; by
## default every column whose values are all 0 or 1 (both present).
## @item @qcode{"at"}, [] (average over the rows)
## a 1-by-k row of covariate values: the effects at that point instead
## of averaged over @var{X} (several rows: one set of effects each, in
## @var{eff}.draws(:,:,row)).
## @item @qcode{"level"}, 0.95
## the probability of the central posterior interval.
## @end table
##
## @var{eff} holds @code{names}, @code{columns} (indices into X),
## @code{kind} ("derivative" or "difference" per column), @code{draws}
## (S-by-p, one row per kept draw), @code{mean}, @code{sd}, @code{lower},
## @code{upper} (p-by-1; p-by-rows of "at") and @code{level}.
##
## @example
## @group
## fit = hetprobit (y, X, "r", 5, "seed", "ape", "names", @{"const", "age", "kids"@});
## eff = fit_effects (fit, X);
## [eff.mean, eff.lower, eff.upper]
## @end group
## @end example
##
## @seealso{fit_predict, hetprobit}
## @end deftypefn

function eff = fit_effects (fit, X, varargin)
  if (nargin < 2)
    print_usage ();
  endif
  d = __fit_draws__ ("fit_effects", fit, X, "X");
  o = __fit_options__ ("fit_effects", varargin, struct ("binary", [], "at", [], "level", 0.95));
  k = columns (d.X);
  if (isempty (o.binary))
    binary = all (d.X == 0 | d.X == 1, 1) & any (d.X == 0, 1) & any (d.X == 1, 1);
  else
    binary = false (1, k);
    b = o.binary;
    if (islogical (b) && numel (b) == k)
      binary = b(:)';
    elseif (isnumeric (b) && all (b(:) == fix (b(:))) && all (b(:) >= 1 & b(:) <= k))
      binary(b) = true;
    else
      error ("fit_effects: \"binary\" must be column indices (1 to %d) or a logical mask of %d", k, k);
    endif
    bad = binary & ! all (d.X == 0 | d.X == 1, 1);
    if (any (bad))
      error ("fit_effects: \"binary\" names column %d, whose values are not all 0 or 1", find (bad, 1));
    endif
  endif
  if (isempty (o.at))
    points = {d.X};
  else
    at = o.at;
    if (! (isnumeric (at) && isreal (at) && columns (at) == k && all (isfinite (at(:)))))
      error ("fit_effects: \"at\" must be rows of %d finite covariate values", k);
    endif
    points = num2cell (double (at), 2);
  endif
  cols = find (! all (d.X == d.X(1,:), 1));
  if (isempty (cols))
    error ("fit_effects: every column of X is constant: there is no effect to compute");
  endif
  S = d.S;
  draws = zeros (S, numel (cols), numel (points));
  for g = 1:numel (points)
    Xg = points{g};
    if (! d.probit)
      draws(:,:,g) = d.beta(:,cols);
      continue;
    endif
    xb = d.beta * Xg';
    dens = dist_pdf ("t", xb, d.r);
    for c = 1:numel (cols)
      j = cols(c);
      if (binary(j))
        X1 = Xg; X1(:,j) = 1;
        X0 = Xg; X0(:,j) = 0;
        draws(:,c,g) = mean (__tcdf_draws__ (d.beta * X1', d.r) - __tcdf_draws__ (d.beta * X0', d.r), 2);
      else
        draws(:,c,g) = mean (dens, 2) .* d.beta(:,j);
      endif
    endfor
  endfor
  eff.names = d.names(cols);
  eff.columns = cols;
  kinds = {"derivative", "difference"};
  eff.kind = kinds(1 + binary(cols));
  eff.draws = draws;
  a = (1 - o.level) / 2;
  eff.mean = squeeze (mean (draws, 1));
  eff.sd = squeeze (std (draws, 0, 1));
  eff.lower = squeeze (quantile (draws, a, 1, 7));
  eff.upper = squeeze (quantile (draws, 1 - a, 1, 7));
  if (numel (points) == 1)
    eff.mean = eff.mean(:); eff.sd = eff.sd(:); eff.lower = eff.lower(:); eff.upper = eff.upper(:);
  endif
  eff.level = o.level;
endfunction

%!shared X, yb
%! n = 200;
%! X = [ones(n, 1), ((1:n)' - n / 2) / (n / 4), mod((1:n)', 3) == 0];
%! yb = double (X * [0.2; 0.8; 0.7] + 0.8 * sin (7 * (1:n)') > 0);
%!test
%! ## Derivative and difference forms, detected; the intercept left out.
%! fit = hetprobit (yb, X, "draws", 300, "burnin", 50, "r", 7, "seed", "ape", "beta_prec", 0.1);
%! eff = fit_effects (fit, X);
%! assert (eff.columns, [2, 3]);
%! assert (eff.kind, {"derivative", "difference"});
%! b = fit.beta;
%! xb = b * X';
%! want2 = mean (dist_pdf ("t", xb, 7), 2) .* b(:,2);
%! X1 = X; X1(:,3) = 1; X0 = X; X0(:,3) = 0;
%! want3 = mean (dist_cdf ("t", b * X1', 7) - dist_cdf ("t", b * X0', 7), 2);
%! assert (eff.draws, [want2, want3], 1e-14);
%! assert (eff.mean, mean ([want2, want3])', 1e-14);
%! assert (all (eff.lower < eff.mean & eff.mean < eff.upper));
%! ## naming the binary column as continuous changes its form only
%! e2 = fit_effects (fit, X, "binary", []);
%! assert (e2.draws, eff.draws);
%! e3 = fit_effects (fit, X, "binary", false (1, 3));
%! assert (e3.kind, {"derivative", "derivative"});
%! assert (e3.draws(:,2), mean (dist_pdf ("t", xb, 7), 2) .* b(:,3), 1e-14);
%!test
%! ## Effects at chosen covariate values.
%! fit = hetprobit (yb, X, "draws", 100, "burnin", 20, "r", 7, "seed", "at", "beta_prec", 0.1);
%! eff = fit_effects (fit, X, "at", [1, 0, 0; 1, 1, 1]);
%! assert (size (eff.draws), [100, 2, 2]);
%! b = fit.beta;
%! assert (eff.draws(:,1,1), dist_pdf ("t", b(:,1), 7) .* b(:,2), 1e-14);
%! assert (eff.draws(:,2,2), dist_cdf ("t", sum (b, 2), 7) - dist_cdf ("t", b(:,1) + b(:,2), 7), 1e-14);
%!error <"binary" names column 2> fit_effects (hetprobit (yb, X, "draws", 5, "burnin", 0, "seed", "e", "beta_prec", 1), X, "binary", 2)
%!error <"at" must be rows of 3> fit_effects (hetprobit (yb, X, "draws", 5, "burnin", 0, "seed", "e", "beta_prec", 1), X, "at", [1, 2])
