% The convergence diagnostics (chain_ess, chain_geweke, chain_rhat,
% chain_summary) on chains whose statistics are known in closed form, and
% the R-hat warnings of chains_run, hetregress and hetprobit at their
% documented limits, through stand-in modules whose draws give chosen
% R-hat values.  CTest runs it as octave_diagnostics.
1;

function v = linear_lrvar (L, b)
  % The batch-means long-run variance of the chain 1, 2, ..., L: the
  % L-b+1 batch means are j + (b-1)/2, whose squared deviations from their
  % mean add up to M (M^2-1)/12 with M = L-b+1.
  M = L - b + 1;
  v = L * b * (M^2 - 1) / (12 * (L - b));
endfunction

function check (got, want, what)
  % relative agreement to 1e-12 (exact zeros exactly)
  ok = isequal (size (got), size (want)) ...
       && all (abs (got(:) - want(:)) <= 1e-12 * abs (want(:)));
  if (! ok)
    error ("%s: got %s, expected %s", what, mat2str (got, 17), mat2str (want, 17));
  endif
endfunction

function expect_error (f, pattern, what)
  try
    f ();
  catch err
    if (isempty (regexp (err.message, pattern, "once")))
      error ("%s: error '%s' does not match '%s'", what, err.message, pattern);
    endif
    return;
  end_try_catch
  error ("%s: no error", what);
endfunction

here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "inst"));

% --- chain_ess: a linear chain, odd and even lengths, default and given b ---
% x = a + c t has lrvar c^2 linear_lrvar (n, b), sample variance
% c^2 n (n+1)/12; b = 1 gives iact 1 exactly.
scales = [1, -2, 1e3];
for n = [4, 5, 9, 10, 16, 17, 100, 101, 1000, 1001]
  t = (1:n)';
  x = 7 + t * scales;
  for b = unique ([floor(sqrt(n)), 1, 2, n - 1])
    if (b == floor (sqrt (n)))
      [ess, mcse, iact, lrvar] = chain_ess (x);
    else
      [ess, mcse, iact, lrvar] = chain_ess (x, b);
    endif
    lr = scales .^ 2 * linear_lrvar (n, b);
    s2 = scales .^ 2 * n * (n + 1) / 12;
    what = sprintf ("chain_ess, n = %d, b = %d", n, b);
    check (lrvar, lr, [what, " lrvar"]);
    check (iact, lr ./ s2, [what, " iact"]);
    check (ess, n * s2 ./ lr, [what, " ess"]);
    check (mcse, sqrt (lr / n), [what, " mcse"]);
  endfor
endfor
% an alternating chain of even length: with an odd batch size every batch
% mean is +-1/b about the mean 0, so lrvar = n / (b (n - b)); with an even
% one every batch mean is 0
for n = [10, 36, 100]
  x = (-1) .^ (1:n)';
  for b = [3, 5, 4]
    [~, ~, ~, lrvar] = chain_ess (x, b);
    check (lrvar, (mod (b, 2) == 1) * n / (b * (n - b)), sprintf ("alternating chain, n = %d, b = %d", n, b));
  endfor
endfor
expect_error (@() chain_ess ((1:3)'), "at least 4 rows", "chain_ess of 3 rows");
chain_ess ((1:4)');
expect_error (@() chain_ess ((1:10)', 0), "B must be", "chain_ess with b = 0");
expect_error (@() chain_ess ((1:10)', 2.5), "B must be", "chain_ess with b = 2.5");

% --- chain_geweke: the linear chain t, segments floor (first n) and
% floor (last n) long at the start and at the very end ---
fractions = [0.1, 0.5; 0.2, 0.3; 0.25, 0.75; 0.5, 0.5; 0.12, 0.13];
for n = [40, 41, 49, 50, 99, 100, 333, 1001]
  t = (1:n)';
  for f = fractions'
    na = floor (f(1) * n);
    nb = floor (f(2) * n);
    if (na < 4 || nb < 4)
      continue;
    endif
    ma = (na + 1) / 2;                  % mean of 1 .. na
    mb = n - nb + (nb + 1) / 2;         % mean of n-nb+1 .. n
    va = linear_lrvar (na, floor (sqrt (na)));
    vb = linear_lrvar (nb, floor (sqrt (nb)));
    z = (ma - mb) / sqrt (va / na + vb / nb);
    what = sprintf ("chain_geweke, n = %d, fractions %g and %g", n, f(1), f(2));
    if (all (f' == [0.1, 0.5]))
      check (chain_geweke (t), z, what);
    endif
    % several columns: the statistic is invariant to a shift and to a
    % positive scale, changes sign with a negative one
    check (chain_geweke ([t, 5 - 2 * t, 3 * t + 1], f(1), f(2)), [z, -z, z], what);
  endfor
endfor
expect_error (@() chain_geweke ((1:39)'), "too few draws", "chain_geweke of 39 draws");
chain_geweke ((1:40)');
expect_error (@() chain_geweke ((1:100)', 0.5, 0.5000001), "fractions", "segments beyond the chain");
expect_error (@() chain_geweke ((1:100)', 0, 0.5), "fractions", "empty first segment");

% --- chain_rhat: m linear chains c_j + s t, odd and even lengths ---
% The halves are draws 1..h and n-h+1..n with h = floor (n/2) (an odd
% middle draw left out): means c_j + s (h+1)/2 and c_j + s (n-h+(h+1)/2),
% each with variance s^2 h (h+1)/12.
offsets = [0, 0.7, -1.3, 2.1, 0.2];
slopes = [1, 0.05, -3];
for n = [4, 5, 6, 7, 20, 21, 101]
  h = floor (n / 2);
  for m = [1, 2, 3, 5]
    c = offsets(1:m);
    chains = zeros (n, numel (slopes), m);
    for j = 1:m
      chains(:,:,j) = c(j) + (1:n)' * slopes;
    endfor
    W = slopes .^ 2 * h * (h + 1) / 12;
    B = zeros (1, numel (slopes));
    for k = 1:numel (slopes)
      mu = [c + slopes(k) * (h + 1) / 2, c + slopes(k) * (n - h + (h + 1) / 2)];
      B(k) = h * sum ((mu - mean (mu)) .^ 2) / (2 * m - 1);
    endfor
    rhat = sqrt (((h - 1) / h * W + B / h) ./ W);
    what = sprintf ("chain_rhat, n = %d, m = %d", n, m);
    [r, w, b] = chain_rhat (chains);
    check (r, rhat, [what, " rhat"]);
    check (w, W, [what, " W"]);
    check (b, B, [what, " B"]);
    % as a cell array of chains of different lengths: the shortest counts
    cells = arrayfun (@(j) c(j) + (1:n + 2 * (j - 1))' * slopes, 1:m, "uniformoutput", false);
    check (chain_rhat (cells(end:-1:1)), rhat, [what, " from a cell array"]);
  endfor
endfor
expect_error (@() chain_rhat (ones (3, 1, 2)), "at least 4 draws", "chain_rhat of 3 draws");
chain_rhat ([1; 2; 4; 3]);

% --- chain_summary: the linear chain, at the 40 rows it needs and beyond ---
for n = [40, 41, 1000]
  t = (1:n)';
  s = chain_summary ([t, -t], {"up", "down"}, [0, 0.1, 0.5, 1]);
  b = floor (sqrt (n));
  lr = linear_lrvar (n, b);
  s2 = n * (n + 1) / 12;
  what = sprintf ("chain_summary, n = %d", n);
  check (s.n, n, [what, " n"]);
  check (s.mean, [1, -1] * (n + 1) / 2, [what, " mean"]);
  check (s.sd, [1, 1] * sqrt (s2), [what, " sd"]);
  p = [0, 0.1, 0.5, 1];
  check (s.quantiles, [1 + p * (n - 1); -n + p * (n - 1)], [what, " quantiles"]);
  check (s.ess, [1, 1] * n * s2 / lr, [what, " ess"]);
  check (s.iact, [1, 1] * lr / s2, [what, " iact"]);
  check (s.mcse, [1, 1] * sqrt (lr / n), [what, " mcse"]);
  check (s.geweke, chain_geweke ([t, -t]), [what, " geweke"]);
  check (s.geweke(1), -s.geweke(2), [what, " geweke sign"]);
endfor
expect_error (@() chain_summary ((1:39)'), "at least 40 rows", "chain_summary of 39 rows");


% --- the R-hat warnings at their limits ------------------------------------
% Stand-in modules on the path ahead of the built ones return, for chain i
% (the number ending its phrase), the draws fake_draws{i}.  Two chains of
% n = 2h draws (h even): e_t = (-1)^t plus +d in chain 1 and -d in chain
% 2.  Each half has mean +-d and variance W = h/(h-1), the four half means
% have variance 4 d^2 / 3, so R-hat^2 = (h-1)/h + 4 d^2 / (3 W).
function x = draws_with_rhat (target, h)
  n = 2 * h;
  W = h / (h - 1);
  d = sqrt (3 * W * (target .^ 2 - (h - 1) / h) / 4);
  e = (-1) .^ (1:n)';
  x = cat (3, e + d, e - d);
endfunction

function write_stand_in (dir, name, nout)
  fid = fopen (fullfile (dir, [name, ".m"]), "w");
  fprintf (fid, "function varargout = %s (varargin)\n", name);
  fprintf (fid, "  global fake_draws\n");
  fprintf (fid, "  i = str2double (regexp (varargin{end}, '\\d+$', 'match', 'once'));\n");
  fprintf (fid, "  d = fake_draws(:,:,i);\n");
  fprintf (fid, "  n = rows (varargin{2});\n");
  fprintf (fid, "  k = columns (varargin{2});\n");
  if (nout == 4)
    fprintf (fid, "  varargout = {d(:,1:k), d(:,k+1), ones(n, 1), ones(rows (d), 1)};\n");
  else
    fprintf (fid, "  varargout = {d(:,1:k), zeros(n, 1), ones(n, 1), ones(rows (d), 1), zeros(n, 1)};\n");
  endif
  fprintf (fid, "endfunction\n");
  fclose (fid);
endfunction

function expect_rhat_warning (what, msg, id, want_id, lead, flagged_names)
  % the last warning names exactly the flagged parameters, or there is none
  if (! isempty (flagged_names))
    names = strjoin (flagged_names, ", ");
    if (! strcmp (id, want_id) || isempty (strfind (msg, [lead, names, ": "])))
      error ("%s: warning '%s' (%s), expected one for %s", what, msg, id, names);
    endif
  elseif (! isempty (msg))
    error ("%s: unexpected warning '%s'", what, msg);
  endif
endfunction

global fake_draws
h = 50;
just_below = 1.05 * (1 - 1e-9);
just_above = 1.05 * (1 + 1e-9);
stand_ins = tempname ();
mkdir (stand_ins);
write_stand_in (stand_ins, "tembrik", 4);
write_stand_in (stand_ins, "nuvask", 5);
addpath (stand_ins);
printf ("closed-form diagnostics: done\n");
unwind_protect
  warning ("off", "backtrace", "local");
  % the stand-ins draw r = 1, where the warning on v_mean is not the point here
  warning ("off", "gibbsmex:v_mean", "local");
  warning ("on", "chains_run:rhat");
  warning ("on", "hetregress:rhat");
  warning ("on", "hetprobit:rhat");
  X = [ones(6, 1), (1:6)'];
  yr = [0.5; 1.7; 2.2; 0.4; 3.9; 1.1];
  yb = [0; 1; 1; 0; 1; 0];
  reg_args = {yr, X, 5, 2 * h, 0, 0, 0, 0, 0, eye(2), zeros(2, 1)};

  % the stand-in draws have the R-hat asked for
  targets = [just_below, just_above, 1, 1.3];
  fake_draws = draws_with_rhat (targets, h);
  check (chain_rhat (fake_draws), targets, "stand-in draws' R-hat");

  % chains_run: flagged above the limit 1.05 exactly, the warning names
  % exactly the flagged parameters
  cases = {
    % targets (beta1, beta2, sigma2), options, flagged
    [just_below, just_above, 1],    {},                    [false, true, false]
    [just_above, just_below, 1.02], {},                    [true, false, false]
    [1.049, 1.0, just_below],       {},                    [false, false, false]
    [1.06, 1.07, just_above],       {},                    [true, true, true]
    [1.2 * (1 + 1e-9), 1.2 * (1 - 1e-9), 1.1], {"rhat_limit", 1.2}, [true, false, false]
  };
  for c = 1:rows (cases)
    fake_draws = draws_with_rhat (cases{c,1}, h);
    flagged = cases{c,3};
    lastwarn ("", "");
    res = chains_run ("tembrik", reg_args, 2, "workers", 1, cases{c,2}{:});
    [msg, id] = lastwarn ();
    what = sprintf ("chains_run, case %d", c);
    check (res.rhat, cases{c,1}, [what, " rhat"]);
    if (! isequal (res.flagged, flagged))
      error ("%s: flagged %s, expected %s", what, mat2str (res.flagged), mat2str (flagged));
    endif
    expect_rhat_warning (what, msg, id, "chains_run:rhat", " for ", res.names(flagged));
  endfor

  % hetregress and hetprobit: above 1.05 exactly
  fits = {
    "hetregress", yr, [just_below, just_above, 1],  [false, true, false]
    "hetregress", yr, [just_below, 1.01, 1.04],     [false, false, false]
    "hetregress", yr, [1.0, 1.0, just_above],       [false, false, true]
    "hetprobit",  yb, [just_above, just_below],     [true, false]
    "hetprobit",  yb, [just_below, just_below],     [false, false]
  };
  for c = 1:rows (fits)
    caller = fits{c,1};
    fake_draws = draws_with_rhat (fits{c,3}, h);
    flagged = fits{c,4};
    lastwarn ("", "");
    fit = feval (caller, fits{c,2}, X, "chains", 2, "workers", 1, "draws", 2 * h,
                 "burnin", 0, "seed", "limits");
    [msg, id] = lastwarn ();
    what = sprintf ("%s, case %d", caller, c);
    check (fit.summary.rhat, fits{c,3}, [what, " rhat"]);
    expect_rhat_warning (what, msg, id, [caller, ":rhat"], "above 1.05 for ",
                         fit.params(flagged));
  endfor
unwind_protect_cleanup
  rmpath (stand_ins);
  confirm_recursive_rmdir (false, "local");
  rmdir (stand_ins, "s");
end_unwind_protect

printf ("diagnostics: done\n");
