## -*- texinfo -*-
## @deftypefn {} {@var{p} =} __tcdf_draws__ (@var{t}, @var{r})
## T_r(t), the Student t cumulative, for an S-by-n @var{t} whose row s
## takes the draw's own degrees of freedom @var{r}(s) (S-by-1, or one value
## for all): one vectorised call of @code{dist_cdf} per distinct r, so a
## single one when r is fixed.  Not meant to be called directly.
## @end deftypefn

function p = __tcdf_draws__ (t, r)
  if (isscalar (r))
    p = dist_cdf ("t", t, r);
    return;
  endif
  p = zeros (size (t));
  [ru, ~, idx] = unique (r);
  for u = 1:numel (ru)
    p(idx == u,:) = dist_cdf ("t", t(idx == u,:), ru(u));
  endfor
endfunction

%!test
%! t = [0, 1; -1, 2; 0.5, 0.5];
%! r = [3; 5; 3];
%! assert (__tcdf_draws__ (t, r), [dist_cdf("t", t(1,:), 3); dist_cdf("t", t(2,:), 5);
%!                                 dist_cdf("t", t(3,:), 3)], 0);
%! assert (__tcdf_draws__ (t, 4), dist_cdf ("t", t, 4), 0);
