## -*- texinfo -*-
## @deftypefn  {} {[@var{y}, @var{X}, @var{yb}] =} gibbs_demo_data ()
## @deftypefnx {} {[@var{y}, @var{X}, @var{yb}, @var{truth}] =} gibbs_demo_data ()
## The simulated data of the package's demo (@file{sampler_demo.m},
## behind @command{run-demo}), for trying the samplers.
##
## n = 5000 observations of an intercept and three standard normal
## regressors (@var{X}), with variance scalars v_j ~ 4 / chi2(4), so that
## the errors are Student t with 4 degrees of freedom:
## @itemize
## @item @var{y} = X * [1; 0.5; -1; 2] + sqrt (0.49 * v) .* e,
## a linear regression with sigma2 = 0.49;
## @item @var{yb} = (X * [0.3; 1; -0.8; 0.5] + sqrt (v) .* e2 > 0),
## a probit outcome of 0 and 1.
## @end itemize
## @var{truth} holds the values used: @code{beta_reg}, @code{sigma2},
## @code{beta_prb}, @code{r} and @code{v}.  The data come from Octave's
## @code{randn} with a fixed state, so they are the same every time; the
## caller's @code{randn} state is put back.
##
## @example
## @group
## [y, X, yb] = gibbs_demo_data ();
## fit = hetregress (y, X, "r", 4, "seed", "demo");
## @end group
## @end example
##
## @seealso{hetregress, hetprobit}
## @end deftypefn

function [y, X, yb, truth] = gibbs_demo_data ()
  if (nargin != 0)
    print_usage ();
  endif
  old_state = randn ("state");
  restore = onCleanup (@() randn ("state", old_state));
  ## The same draws in the same order as the demo script.
  randn ("state", 20240601);
  n = 5000;
  k = 4;
  r = 4;
  X = [ones(n, 1), randn(n, k - 1)];
  v = r ./ sum (randn (n, r) .^ 2, 2);
  beta_reg = [1.0; 0.5; -1.0; 2.0];
  sigma2 = 0.49;
  y = X * beta_reg + sqrt (sigma2 * v) .* randn (n, 1);
  beta_prb = [0.3; 1.0; -0.8; 0.5];
  yb = double (X * beta_prb + sqrt (v) .* randn (n, 1) > 0);
  truth = struct ("beta_reg", beta_reg, "sigma2", sigma2, "beta_prb", beta_prb,
                  "r", r, "v", v);
endfunction

%!test
%! randn ("state", 5);
%! before = randn ();
%! randn ("state", 5);
%! [y, X, yb, t] = gibbs_demo_data ();
%! assert (randn (), before);
%! assert (size (X), [5000, 4]);
%! assert (all (yb == 0 | yb == 1));
%! assert (X \ y, t.beta_reg, 0.05);
%! [y2, X2] = gibbs_demo_data ();
%! assert (isequal (y, y2) && isequal (X, X2));
