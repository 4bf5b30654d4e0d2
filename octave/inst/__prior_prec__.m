## -*- texinfo -*-
## @deftypefn {} {@var{P} =} __prior_prec__ (@var{o}, @var{k})
## The prior precision of beta as a full k-by-k matrix from the options of
## a fit: @code{beta_prec} (a scalar times the identity, or a matrix), or
## the inverse of @code{beta_cov} where that is given, made exactly
## symmetric.  Internal to the package.
## @end deftypefn

function P = __prior_prec__ (o, k)
  P = o.beta_prec;
  if (isscalar (P))
    P = P * eye (k);
  endif
  if (! isempty (o.beta_cov))
    C = o.beta_cov;
    if (isscalar (C))
      C = C * eye (k);
    endif
    P = inv (C);
    P = (P + P') / 2;
  endif
  P = full (P);
endfunction
