## -*- texinfo -*-
## @deftypefn  {} {} chain_plot (@var{draws})
## @deftypefnx {} {} chain_plot (@var{draws}, @var{names})
## @deftypefnx {} {} chain_plot (@var{draws}, @var{names}, @var{file})
## @deftypefnx {} {} chain_plot (@dots{}, "burn", @var{nburn})
## @deftypefnx {} {@var{h} =} chain_plot (@dots{})
## Trace, density and autocorrelation plot of each column of a draws
## matrix.
##
## One row of three panels per column of @var{draws} (n-by-k, one draw
## per row): the trace of the draws, with a dashed line after draw
## @var{nburn} when given; a kernel density estimate of the draws after
## the burn-in (Gaussian kernel, Silverman's bandwidth, on 512 bins); and
## the autocorrelation up to lag 40 with the band +-2/sqrt(n) inside
## which the autocorrelations of independent draws fall.  A slowly
## decaying autocorrelation means a small effective sample size.
##
## An n-by-k-by-m array holds m chains (as the @code{draws} field of
## @code{chains_run}): their traces and densities are drawn over each
## other in different colours, the trace's title gives the split R-hat
## after the burn-in, and the autocorrelation is the chains' average.
## Chains that have mixed lie on top of each other.
##
## With @var{file} the figure is drawn invisibly, written as a PNG image
## to @var{file} and closed, which also works in a session without a
## display (it then draws with gnuplot); otherwise it is drawn in a new
## figure, whose handle is @var{h}.  @var{names} labels the columns
## (default @qcode{"p1"}, @qcode{"p2"}, @dots{}).
##
## @seealso{chain_summary, chains_run}
## @end deftypefn

function h = chain_plot (draws, varargin)
  if (nargin < 1)
    print_usage ();
  endif
  names = {};
  file = "";
  nburn = 0;
  args = varargin;
  i = 1;
  positional = 0;
  while (i <= numel (args))
    a = args{i};
    if (ischar (a) && strcmpi (a, "burn"))
      if (i == numel (args))
        error ("gibbsmex:invalid_input", "chain_plot: \"burn\" needs a value");
      endif
      nburn = args{i+1};
      i += 2;
      continue;
    endif
    positional += 1;
    if (positional == 1)
      names = a;
    elseif (positional == 2)
      file = a;
    else
      print_usage ();
    endif
    i += 1;
  endwhile
  if (! (isnumeric (draws) && isreal (draws) && ndims (draws) <= 3))
    error ("gibbsmex:invalid_input", "chain_plot: DRAWS must be a real n-by-k matrix or n-by-k-by-m array");
  endif
  if (isvector (draws))
    draws = draws(:);
  endif
  [n, k, nchains] = size (draws);
  if (isempty (names))
    names = arrayfun (@(c) sprintf ("p%d", c), 1:k, "uniformoutput", false);
  elseif (ischar (names))
    names = cellstr (names);
  endif
  if (! iscellstr (names) || numel (names) != k)
    error ("gibbsmex:invalid_input", "chain_plot: NAMES must be a cell array of %d labels", k);
  endif
  if (! ischar (file))
    error ("gibbsmex:invalid_input", "chain_plot: FILE must be a file name");
  endif
  if (! (isscalar (nburn) && nburn >= 0 && nburn == fix (nburn) && nburn < n - 1))
    error ("gibbsmex:invalid_input", "chain_plot: NBURN must be a whole number below the number of draws");
  endif
  if (n - nburn < 3)
    error ("gibbsmex:invalid_input", "chain_plot: DRAWS needs at least 3 draws after the burn-in");
  endif
  draws = double (draws);
  if (nchains > 1 && n - nburn >= 4)
    rhat = chain_rhat (draws(nburn+1:end,:,:));
  else
    rhat = NaN (1, k);
  endif

  to_file = ! isempty (file);
  if (to_file)
    old_warning = warning ("off", "Octave:gnuplot-graphics");
    restore_warning = onCleanup (@() warning (old_warning));
    if (isempty (getenv ("DISPLAY")) && any (strcmp (available_graphics_toolkits (), "gnuplot")))
      ## Without a display only gnuplot can render an invisible figure.
      old_toolkit = graphics_toolkit ();
      graphics_toolkit ("gnuplot");
      restore_toolkit = onCleanup (@() graphics_toolkit (old_toolkit));
    endif
    fig = figure ("visible", "off", "position", [0, 0, 1050, 60 + 230 * k]);
  else
    fig = figure ("position", [100, 100, 1050, 60 + 230 * k]);
  endif

  kept = draws(nburn+1:end,:,:);
  m = rows (kept);
  maxlag = min (40, m - 1);
  colours = get (0, "defaultaxescolororder");
  if (nchains == 1)
    colours = [0, 0, 1];
  endif
  colour = @(j) colours(mod (j - 1, rows (colours)) + 1,:);
  for c = 1:k
    ## trace
    subplot (k, 3, 3 * c - 2);
    hold on;
    for j = 1:nchains
      plot (1:n, draws(:,c,j), "-", "color", colour (j));
    endfor
    if (nburn > 0)
      span = [min(vec (draws(:,c,:))), max(vec (draws(:,c,:)))];
      plot ([nburn, nburn], span, "k--");
    endif
    hold off;
    box on;
    xlim ([1, max(n, 2)]);
    if (nchains > 1)
      title (sprintf ("%s: %d traces, R-hat %.3f", names{c}, nchains, rhat(c)));
    else
      title (sprintf ("%s: trace", names{c}));
    endif
    if (c == k)
      xlabel ("draw");
    endif
    ## density, of each chain
    subplot (k, 3, 3 * c - 1);
    hold on;
    for j = 1:nchains
      [grid, dens] = binned_density (kept(:,c,j));
      plot (grid, dens, "-", "color", colour (j));
    endfor
    hold off;
    box on;
    title (sprintf ("%s: density", names{c}));
    ## autocorrelation, averaged over the chains
    subplot (k, 3, 3 * c);
    rho = zeros (maxlag + 1, 1);
    for j = 1:nchains
      rho += autocorrelation (kept(:,c,j), maxlag) / nchains;
    endfor
    band = 2 / sqrt (m * nchains);
    plot ([0:maxlag; 0:maxlag], [zeros(1, maxlag + 1); rho'], "b-", ...
          [0, maxlag], [band, band], "r--", [0, maxlag], -[band, band], "r--", ...
          [0, maxlag], [0, 0], "k-");
    axis ([-0.5, maxlag + 0.5, min(-0.2, min(rho)), 1.05]);
    title (sprintf ("%s: autocorrelation", names{c}));
    if (c == k)
      xlabel ("lag");
    endif
  endfor

  if (to_file)
    print (fig, "-dpng", "-r80", file);
    close (fig);
    if (nargout > 0)
      h = [];
    endif
  elseif (nargout > 0)
    h = fig;
  endif
endfunction

function [grid, dens] = binned_density (x)
  ## Gaussian kernel density with Silverman's rule-of-thumb bandwidth,
  ## computed on 512 bins by a convolution of the binned counts.
  n = numel (x);
  s = min (std (x), iqr (x) / 1.349);
  if (! (s > 0))
    s = max (std (x), abs (mean (x)) * 1e-3 + eps);
  endif
  bw = 0.9 * s * n ^ (-1/5);
  lo = min (x) - 3 * bw;
  hi = max (x) + 3 * bw;
  nbin = 512;
  step = (hi - lo) / (nbin - 1);
  grid = lo + (0:nbin-1)' * step;
  idx = min (max (round ((x - lo) / step) + 1, 1), nbin);
  counts = accumarray (idx, 1, [nbin, 1]);
  half = ceil (4 * bw / step);
  u = (-half:half)' * step / bw;
  kernel = exp (-0.5 * u .^ 2) / (sqrt (2 * pi) * bw);
  dens = conv (counts, kernel, "same") / n;
endfunction

function rho = autocorrelation (x, maxlag)
  ## Sample autocorrelation at lags 0..maxlag, through the FFT.
  n = numel (x);
  x = x - mean (x);
  nfft = 2 ^ nextpow2 (2 * n);
  f = fft (x, nfft);
  acov = real (ifft (f .* conj (f)));
  if (acov(1) > 0)
    rho = acov(1:maxlag+1) / acov(1);
  else
    rho = [1; zeros(maxlag, 1)];
  endif
endfunction

%!test
%! ## Writes a PNG file headless.
%! randn ("state", 51);
%! file = [tempname(), ".png"];
%! unwind_protect
%!   x = [filter(1, [1, -0.9], randn(1500, 1)), randn(1500, 1)];
%!   chain_plot (x, {"ar1", "iid"}, file, "burn", 100);
%!   info = dir (file);
%!   assert (! isempty (info) && info.bytes > 5000);
%!   fid = fopen (file, "r");
%!   magic = fread (fid, 8, "uint8")';
%!   fclose (fid);
%!   assert (magic, [137, 80, 78, 71, 13, 10, 26, 10]);
%! unwind_protect_cleanup
%!   unlink (file);
%! end_unwind_protect
%!test
%! ## Several chains, as chains_run returns them.
%! randn ("state", 52);
%! file = [tempname(), ".png"];
%! unwind_protect
%!   x = randn (300, 2, 3) + reshape ([0, 0, 0, 1, 1, 4], 1, 2, 3);
%!   chain_plot (x, {"a", "b"}, file, "burn", 50);
%!   info = dir (file);
%!   assert (! isempty (info) && info.bytes > 5000);
%! unwind_protect_cleanup
%!   unlink (file);
%! end_unwind_protect
%!error <NAMES must be> chain_plot (randn (10, 2), {"a"}, "x.png")
%!error <NBURN must be> chain_plot (randn (10, 2), {}, "x.png", "burn", 20)
