## -*- texinfo -*-
## @deftypefn  {} {@var{d} =} __fit_draws__ (@var{caller}, @var{fit})
## @deftypefnx {} {@var{d} =} __fit_draws__ (@var{caller}, @var{fit}, @var{X}, @var{Xname})
## @deftypefnx {} {@var{d} =} __fit_draws__ (@var{caller}, @var{fit}, @var{X}, @var{Xname}, @var{y})
## The work shared by the functions used after a fit: checks @var{fit}
## (a result of @code{hetregress} or @code{hetprobit}), the regressors
## @var{X} (with k columns; @var{Xname} names them in messages) and the
## response @var{y}, and pools the kept draws of all chains: @var{d}.beta
## (S-by-k), @var{d}.r and @var{d}.sigma2 (S-by-1), with @var{d}.probit,
## @var{d}.r_drawn, @var{d}.X, @var{d}.y.  Not meant to be called directly.
## @end deftypefn

function d = __fit_draws__ (caller, fit, X, Xname, y)
  if (! (isstruct (fit) && isscalar (fit) && all (isfield (fit, {"model", "beta", "r", "k", "options"}))
         && any (strcmp (fit.model, {"hetregress", "hetprobit"}))))
    error ("%s: FIT must be a result of hetregress or hetprobit", caller);
  endif
  d.probit = strcmp (fit.model, "hetprobit");
  d.r_drawn = ! isempty (fit.options.r_prior);
  k = fit.k;
  pool = @(a) reshape (permute (a, [1, 3, 2]), size (a, 1) * size (a, 3), size (a, 2));
  d.beta = pool (fit.beta);
  d.r = pool (fit.r);
  if (! d.probit)
    d.sigma2 = pool (fit.sigma2);
  endif
  d.S = rows (d.beta);
  d.names = fit.names;
  if (nargin < 3)
    return;
  endif
  if (! ((isnumeric (X) || islogical (X)) && isreal (X) && ndims (X) == 2 && columns (X) == k))
    error ("%s: %s must be a real matrix with %d columns, as the X of the fit", caller, Xname, k);
  endif
  X = full (double (X));
  if (! all (isfinite (X(:))))
    error ("%s: %s must be finite (no NaN or Inf)", caller, Xname);
  endif
  if (rows (X) < 1)
    error ("%s: %s must have at least one row", caller, Xname);
  endif
  d.X = X;
  if (nargin < 5)
    return;
  endif
  n = rows (X);
  if (! ((isnumeric (y) || islogical (y)) && isreal (y) && isvector (y) && numel (y) == n))
    error ("%s: Y must be a real vector with one element per row of %s (%d)", caller, Xname, n);
  endif
  y = full (double (y(:)));
  if (! all (isfinite (y)))
    error ("%s: Y must be finite (no NaN or Inf)", caller);
  endif
  if (d.probit && ! all (y == 0 | y == 1))
    error ("%s: Y must hold the outcomes 0 and 1 only", caller);
  endif
  d.y = y;
endfunction

%!test
%! X = [ones(6, 1), (1:6)'];
%! y = [0; 0; 1; 0; 1; 1];
%! fit = hetprobit (y, X, "draws", 20, "burnin", 5, "seed", "d", "chains", 1, "beta_prec", 1);
%! d = __fit_draws__ ("f", fit, X, "X", y);
%! assert (d.beta, fit.beta);
%! assert (d.r, fit.r);
%! assert (d.probit && ! d.r_drawn && d.S == 20);
%!error <FIT must be a result of hetregress or hetprobit> __fit_draws__ ("f", struct ("a", 1))
%!error <X0 must be a real matrix with 2 columns> __fit_draws__ ("f", hetprobit ([0; 1; 1; 0], [ones(4, 1), (1:4)'], "draws", 5, "burnin", 0, "seed", "e", "beta_prec", 1), ones (3, 3), "X0")
