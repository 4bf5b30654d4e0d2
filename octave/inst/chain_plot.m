## -*- texinfo -*-
## @deftypefn  {} {} chain_plot (@var{draws})
## @deftypefnx {} {} chain_plot (@var{draws}, @var{names})
## @deftypefnx {} {} chain_plot (@var{draws}, @var{names}, @var{file})
## @deftypefnx {} {} chain_plot (@dots{}, "burn", @var{nburn})
## @deftypefnx {} {} chain_plot (@dots{}, "positive", @var{pos})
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
## Chains that have mixed lie on top of each other; the traces are drawn
## in turns, a stretch of each chain at a time, so that no chain hides the
## others.  @var{pos} (a logical, one per column or one for all) marks
## parameters that are positive, such as a variance: their densities are
## reflected at 0 and do not spill below it.
##
## With @var{file} the figure is drawn invisibly, written as a PNG image
## to @var{file} and closed, which also works in a session without a
## display (it then draws with gnuplot); otherwise it is drawn in a new
## figure, whose handle is @var{h}.  In a session without a display and
## without @var{file} the figure goes to @file{chain_plot.png} in
## @code{tempdir}, whose name is printed (unless figures are made
## invisible by default, for the caller to print).  @var{names} labels the columns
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
  positive = false;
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
    if (ischar (a) && strcmpi (a, "positive"))
      if (i == numel (args))
        error ("gibbsmex:invalid_input", "chain_plot: \"positive\" needs a value");
      endif
      positive = args{i+1};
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
  if (! all (isfinite (draws(:))))
    error ("gibbsmex:invalid_input", "chain_plot: DRAWS must be finite (no NaN or Inf)");
  endif
  if (! ((islogical (positive) || isnumeric (positive)) && any (numel (positive) == [1, k])))
    error ("gibbsmex:invalid_input", "chain_plot: POS must be one logical or %d of them", k);
  endif
  positive = logical (positive(:)') & true (1, k);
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
  ## The plots' ranges overflow near the ends of the double range: such a
  ## column is drawn in units of a power of ten, which its label gives.
  for c = 1:k
    sc = max (abs (vec (draws(:,c,:))));
    if (sc > 1e300)
      e = floor (log10 (sc));
      draws(:,c,:) /= 10 ^ e;
      names{c} = sprintf ("%s / 1e%d", names{c}, e);
    endif
  endfor
  if (nchains > 1 && n - nburn >= 4)
    rhat = chain_rhat (draws(nburn+1:end,:,:));
  else
    rhat = NaN (1, k);
  endif

  to_file = ! isempty (file);
  if (! to_file && isunix () && ! ismac () && isempty (getenv ("DISPLAY"))
      && isempty (getenv ("WAYLAND_DISPLAY"))
      && strcmp (get (0, "defaultfigurevisible"), "on"))
    ## No display to draw on, and figures meant to be seen: a PNG, not
    ## gnuplot's text picture.  (With invisible figures by default the
    ## caller prints them.)
    file = fullfile (tempdir (), "chain_plot.png");
    to_file = true;
    printf ("chain_plot: no display; the plots are in %s\n", file);
  endif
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
    ## In turns, a stretch of every chain before the next stretch of any
    ## (each stretch starts at the last draw of the one before).
    nturn = max (1, min (20, floor (400 / nchains)));
    edges = unique (round (linspace (1, n, nturn + 1)));
    for t = 1:max (1, numel (edges) - 1)
      part = edges(t):edges(min (t + 1, end));
      for j = 1:nchains
        plot (part, draws(part,c,j), "-", "color", colour (j));
      endfor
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
      [grid, dens] = binned_density (kept(:,c,j), positive(c));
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
    if (nargout > 0)
      h = fig;                             # invisible, for the caller to close
    else
      close (fig);
    endif
  elseif (nargout > 0)
    h = fig;
  endif
endfunction

function [grid, dens] = binned_density (x, positive)
  ## Gaussian kernel density with Silverman's rule-of-thumb bandwidth,
  ## computed on 512 bins by a convolution of the binned counts.  Values
  ## beyond 1e150 are scaled first, so that their spread stays finite.  A
  ## positive parameter's density is that of the draws and their mirror
  ## images at 0 (with the draws' own bandwidth), kept from 0 up.
  sc = max (abs (x));
  if (sc > 1e150)
    [grid, dens] = binned_density (x / sc, positive);
    grid *= sc;
    dens /= sc;
    return;
  endif
  n = numel (x);
  s = min (std (x), iqr (x) / 1.349);
  if (! (s > 0))
    s = max (std (x), abs (mean (x)) * 1e-3 + eps);
  endif
  bw = 0.9 * s * n ^ (-1/5);
  positive = positive && all (x >= 0);
  if (positive)
    x = [x(:); -x(:)];
    lo = 0;
  else
    lo = min (x) - 3 * bw;
  endif
  hi = max (x) + 3 * bw;
  nbin = 512;
  step = (hi - lo) / (nbin - 1);
  grid = lo + (0:nbin-1)' * step;
  if (positive)
    ## the mirrored half on bins below 0, dropped after the convolution
    full_grid = [-flipud(grid(2:end)); grid];
    idx = min (max (round ((x - full_grid(1)) / step) + 1, 1), numel (full_grid));
    counts = accumarray (idx, 1, [numel(full_grid), 1]);
  else
    idx = min (max (round ((x - lo) / step) + 1, 1), nbin);
    counts = accumarray (idx, 1, [nbin, 1]);
  endif
  half = ceil (4 * bw / step);
  u = (-half:half)' * step / bw;
  kernel = exp (-0.5 * u .^ 2) / (sqrt (2 * pi) * bw);
  dens = conv (counts, kernel, "same") / n;
  if (positive)
    dens = dens(nbin:end);
  endif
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
%!test
%! ## The figure's lines: densities of positive parameters stay at 0 and
%! ## above, values near the ends of the double range are drawn, and the
%! ## traces of several chains are drawn in turns (the last line drawn is
%! ## not the whole of the last chain).
%! randn ("state", 53);
%! x = [exp(randn(400, 1)), 1e308 * tanh(randn(400, 1))];
%! x = cat (3, x, x(end:-1:1,:));
%! file = [tempname(), ".png"];
%! unwind_protect
%!   h = chain_plot (x, {"v", "huge"}, file, "positive", [true, false]);
%!   ax = flipud (findobj (h, "type", "axes"));
%!   ## subplots are made left to right, top to bottom
%!   dens = get (findobj (ax(2), "type", "line"), "xdata");
%!   assert (all (cellfun (@(d) min (d), dens) == 0));
%!   dens = get (findobj (ax(5), "type", "line"), "xdata");
%!   assert (all (cellfun (@(d) all (isfinite (d)) && min (d) < -1, dens)));
%!   assert (get (get (ax(5), "title"), "string"), "huge / 1e307: density");
%!   traces = get (findobj (ax(1), "type", "line"), "xdata");
%!   assert (numel (traces) > 2 && numel (traces{1}) < 400);
%!   close (h);
%! unwind_protect_cleanup
%!   unlink (file);
%! end_unwind_protect
%!test
%! ## Without a display and without a file: a PNG in tempdir, not text.
%! old = getenv ("DISPLAY");
%! old_visible = get (0, "defaultfigurevisible");
%! unwind_protect
%!   unsetenv ("DISPLAY");
%!   set (0, "defaultfigurevisible", "on");
%!   if (isunix () && ! ismac () && isempty (getenv ("WAYLAND_DISPLAY")))
%!     file = fullfile (tempdir (), "chain_plot.png");
%!     if (exist (file, "file"))
%!       unlink (file);
%!     endif
%!     txt = evalc ("chain_plot (randn (50, 1))");
%!     assert (txt, sprintf ("chain_plot: no display; the plots are in %s\n", file));
%!     assert (dir (file).bytes > 5000);
%!   endif
%! unwind_protect_cleanup
%!   set (0, "defaultfigurevisible", old_visible);
%!   if (! isempty (old))
%!     setenv ("DISPLAY", old);
%!   endif
%! end_unwind_protect
%!error <DRAWS must be finite> chain_plot ([1; 2; Inf; 4], {}, "x.png")
%!error <NAMES must be> chain_plot (randn (10, 2), {"a"}, "x.png")
%!error <NBURN must be> chain_plot (randn (10, 2), {}, "x.png", "burn", 20)
