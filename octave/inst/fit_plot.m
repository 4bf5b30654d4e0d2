## -*- texinfo -*-
## @deftypefn  {} {} fit_plot (@var{fit})
## @deftypefnx {} {} fit_plot (@var{fit}, @var{file})
## @deftypefnx {} {} fit_plot (@dots{}, "chain", @var{c})
## @deftypefnx {} {@var{h} =} fit_plot (@dots{})
## Trace, density and autocorrelation plots of a fit made by
## @code{hetregress} or @code{hetprobit}.
##
## One row of panels per parameter (the coefficients, sigma2 for a
## regression, r when it has a prior), drawn by @code{chain_plot}: the
## whole trace with the burn-in and a dashed line where it ends, the
## density and the autocorrelation of the draws after the burn-in.  The
## chains of a fit with several are drawn over each other, with their
## split R-hat; @qcode{"chain"}, @var{c} shows chain @var{c} alone.  With
## @var{file} the figure is written as a PNG image (also without a
## display); otherwise it is shown and @var{h} is its handle.
##
## @seealso{chain_plot, fit_summary, hetregress, hetprobit}
## @end deftypefn

function h = fit_plot (fit, varargin)
  if (nargin < 1)
    print_usage ();
  endif
  if (! (isstruct (fit) && isscalar (fit) && isfield (fit, "burn") && isfield (fit, "model")))
    error ("gibbsmex:invalid_input", "fit_plot: FIT must be a result of hetregress or hetprobit");
  endif
  file = "";
  c = [];
  i = 1;
  while (i <= numel (varargin))
    a = varargin{i};
    if (ischar (a) && strcmpi (a, "chain"))
      if (i == numel (varargin))
        error ("gibbsmex:invalid_input", "fit_plot: \"chain\" needs a value");
      endif
      c = varargin{i+1};
      i += 2;
    elseif (ischar (a) && isempty (file))
      file = a;
      i += 1;
    else
      print_usage ();
    endif
  endwhile
  m = size (fit.beta, 3);
  if (isempty (c))
    c = 1:m;
  elseif (! (isscalar (c) && c == fix (c) && c >= 1 && c <= m))
    error ("gibbsmex:invalid_input", "fit_plot: CHAIN must be a whole number from 1 to %d", m);
  endif
  draws = [fit.burn.beta(:,:,c); fit.beta(:,:,c)];
  if (isfield (fit, "sigma2"))
    draws = [draws, [fit.burn.sigma2(:,:,c); fit.sigma2(:,:,c)]];
  endif
  if (! isempty (fit.options.r_prior))
    draws = [draws, [fit.burn.r(:,:,c); fit.r(:,:,c)]];
  endif
  ## sigma2 and r are positive: their densities are kept above 0
  args = {draws, fit.params, "positive", ismember(fit.params, {"sigma2", "r"})};
  if (! isempty (file))
    args = [args(1:2), {file}, args(3:4)];
  endif
  if (nargout > 0)
    h = chain_plot (args{:}, "burn", fit.options.burnin);
  else
    chain_plot (args{:}, "burn", fit.options.burnin);
  endif
endfunction

%!test
%! randn ("state", 74);
%! X = [ones(150, 1), randn(150, 1)];
%! fit = hetregress (X * [1; 1] + randn (150, 1), X, "draws", 200, "burnin", 50, "seed", "plot",
%!                   "r_prior", [2, 0.4]);
%! file = [tempname(), ".png"];
%! unwind_protect
%!   fit_plot (fit, file);
%!   info = dir (file);
%!   assert (! isempty (info) && info.bytes > 5000);
%! unwind_protect_cleanup
%!   unlink (file);
%! end_unwind_protect
%!test
%! ## Several chains over each other, or one of them.
%! X = ones (80, 1);
%! fit = hetregress (randn (80, 1), X, "draws", 60, "burnin", 10, "chains", 2, "workers", 1,
%!                   "seed", "plot 2");
%! file = [tempname(), ".png"];
%! unwind_protect
%!   fit_plot (fit, file);
%!   assert (dir (file).bytes > 5000);
%!   unlink (file);
%!   fit_plot (fit, file, "chain", 2);
%!   assert (dir (file).bytes > 5000);
%! unwind_protect_cleanup
%!   unlink (file);
%! end_unwind_protect
%!error <CHAIN must be> fit_plot (hetregress ([1; 2; 3; 4; 5], ones (5, 1), "draws", 10, "burnin", 0, "seed", "x"), "x.png", "chain", 2)
%!error <result of hetregress> fit_plot (struct ())
