## -*- texinfo -*-
## @deftypefn {} {@var{P} =} __prior_prec__ (@var{o}, @var{k})
## The prior precision of beta as a full k-by-k matrix from the options of
## a fit: @code{beta_prec} (a scalar times the identity, or a matrix), or
## the inverse of @code{beta_cov} where that is given, made exactly
## symmetric, and full: Octave 7.3 leaks a few bytes a call when a MEX
## file reads a diagonal matrix (s * eye (k)) or a range.  Internal to the
## package.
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

%!test
%! ## a scalar precision, a matrix, and a covariance that takes precedence
%! o = struct ("beta_prec", 0.5, "beta_cov", []);
%! assert (__prior_prec__ (o, 3), 0.5 * eye (3));
%! o.beta_prec = [2, 1; 1, 3];
%! assert (__prior_prec__ (o, 2), [2, 1; 1, 3]);
%! o.beta_cov = [4, 1; 1, 2];
%! P = __prior_prec__ (o, 2);
%! assert (P, inv ([4, 1; 1, 2]), 1e-15);
%! assert (P, P');
%! o.beta_cov = 4;
%! assert (__prior_prec__ (o, 2), 0.25 * eye (2));
