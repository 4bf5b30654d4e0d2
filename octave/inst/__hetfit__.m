## -*- texinfo -*-
## @deftypefn {} {@var{fit} =} __hetfit__ (@var{caller}, @var{y}, @var{X}, @var{opts})
## The work of @code{hetregress} and @code{hetprobit}: reads the options,
## checks the inputs, runs the chain or chains and gathers the results.
## @var{opts} is the caller's list of options (name, value pairs, or an
## options structure followed by pairs).  Not meant to be called directly.
## @end deftypefn

function fit = __hetfit__ (caller, y, X, opts)
  regression = strcmp (caller, "hetregress");
  if (regression)
    module = "tembrik";
  else
    module = "nuvask";
  endif

  ## --- the data ---------------------------------------------------------------
  if (! ((isnumeric (X) || islogical (X)) && isreal (X) && ndims (X) == 2))
    error ("gibbsmex:invalid_data", "%s: X must be a real n-by-k matrix", caller);
  endif
  X = full (double (X));
  [n, k] = size (X);
  if (n < 1 || k < 1)
    error ("gibbsmex:invalid_data", "%s: X must have at least one row and one column, is %d-by-%d",
           caller, n, k);
  endif
  [bad_row, bad_col] = find (! isfinite (X), 1);
  if (! isempty (bad_row))
    error ("gibbsmex:invalid_data", "%s: X must be finite (no NaN or Inf); X(%d,%d) is %g",
           caller, bad_row, bad_col, X(bad_row,bad_col));
  endif
  if (! ((isnumeric (y) || islogical (y)) && isreal (y) && isvector (y) && numel (y) == n))
    error ("gibbsmex:invalid_data",
           "%s: Y must be a real vector with one element per row of X (%d), has %d", caller,
           n, numel (y));
  endif
  y = full (double (y(:)));
  bad = find (! isfinite (y), 1);
  if (! isempty (bad))
    error ("gibbsmex:invalid_data", "%s: Y must be finite (no NaN or Inf); Y(%d) is %g",
           caller, bad, y(bad));
  endif
  if (! regression)
    bad = find (! (y == 0 | y == 1), 1);
    if (! isempty (bad))
      error ("gibbsmex:invalid_data", "%s: Y must hold the outcomes 0 and 1 only; Y(%d) is %g",
             caller, bad, y(bad));
    endif
  endif

  o = read_options (caller, regression, k, opts);

  ## --- the modules' inputs ----------------------------------------------------
  P = __prior_prec__ (o, k);
  b0 = o.beta_mean;
  if (isscalar (b0))
    b0 = b0 * ones (k, 1);
  endif
  b0 = b0(:);
  if (all (P(:) == 0) && rank (X) < k)
    error ("gibbsmex:collinear", "%s: the columns of X are linearly dependent; a flat prior leaves beta unidentified, give \"beta_prec\" or \"beta_cov\"",
           caller);
  endif
  data_warnings (caller, regression, y, X, o, P);
  if (isempty (o.r_prior))
    r_rate = 0;
    r_shape = 0;
  else
    r_shape = o.r_prior(1);
    r_rate = o.r_prior(2);
  endif
  ndraws = o.burnin + o.draws;
  if (regression)
    sig_ss = o.sigma2_df * o.sigma2_scale;
    args = {y, X, o.r, ndraws, o.burnin, o.sigma2_df, sig_ss, r_rate, r_shape, P, P * b0};
    nout = 4;
  else
    args = {y, X, o.r, ndraws, o.burnin, r_rate, r_shape, P, P * b0};
    nout = 5;
  endif

  ## --- the run ----------------------------------------------------------------
  ## Progress lines come from the modules, which read GIBBS_PROGRESS when a
  ## chain starts; the caller's own setting is put back afterwards.
  if (! isempty (o.progress))
    old_progress = getenv ("GIBBS_PROGRESS");
    restore_progress = onCleanup (@() __set_env__ ("GIBBS_PROGRESS", old_progress));
    if (islogical (o.progress) || o.progress == 0)
      if (o.progress)
        setenv ("GIBBS_PROGRESS", "10");
      else
        setenv ("GIBBS_PROGRESS", "off");
      endif
    else
      setenv ("GIBBS_PROGRESS", sprintf ("%.17g", o.progress));
    endif
  endif
  start = tic ();
  if (o.chains == 1)
    out = cell (1, nout);
    [out{:}] = feval (module, args{:}, o.seed);
    phrases = {o.seed};
  else
    ## R-hat is judged below, over the parameters under their own names.
    warning ("off", "chains_run:rhat", "local");
    run_opts = {"phrase", o.seed};
    if (! isempty (o.workers))
      run_opts(end+1:end+2) = {"workers", o.workers};
    endif
    res = chains_run (module, args, o.chains, run_opts{:});
    out = res.outputs;
    phrases = res.phrases;
  endif
  elapsed = toc (start);

  ## --- the results ------------------------------------------------------------
  m = o.chains;
  kept = o.burnin + 1 : ndraws;
  lead = 1 : o.burnin;
  beta = cat (3, out{:,1});
  if (regression)
    sigma2 = cat (3, out{:,2});
    r = cat (3, out{:,4});
  else
    r = cat (3, out{:,4});
  endif

  fit.model = caller;
  fit.module = module;
  fit.n = n;
  fit.k = k;
  fit.names = o.names(:)';
  fit.beta = beta(kept,:,:);
  if (regression)
    fit.sigma2 = sigma2(kept,:,:);
  endif
  fit.r = r(kept,:,:);
  fit.burn.beta = beta(lead,:,:);
  if (regression)
    fit.burn.sigma2 = sigma2(lead,:,:);
  endif
  fit.burn.r = r(lead,:,:);
  fit.coef = reshape (mean (mean (fit.beta, 1), 3), 1, k);
  if (regression)
    fit.v_mean = [out{:,3}];
    fit.w_mean = weight_means (y, X, fit.beta, fit.sigma2, fit.r);
    v_mean_warning (caller, fit.r);
  else
    fit.xb_mean = [out{:,2}];
    fit.v_mean = [out{:,3}];
    fit.z_mean = [out{:,5}];
  endif
  fit.options = o;
  fit.phrases = phrases;
  fit.elapsed = elapsed;

  ## The parameters the summary and the plots show: the coefficients, sigma2
  ## and r when it is drawn.
  [draws, labels] = fit_draws (fit);
  fit.params = labels;
  fit.summary = fit_stats (draws, labels);
  if (m > 1 && any (fit.summary.rhat > 1.05))
    warning ([caller, ":rhat"],
             "%s: R-hat above 1.05 for %s: the chains have not mixed; run longer or burn more",
             caller, strjoin (labels(fit.summary.rhat > 1.05), ", "));
  endif
endfunction

function o = read_options (caller, regression, k, opts)
  o = struct ("draws", 5000, "burnin", 1000, "r", 5, "r_prior", [],
              "beta_mean", zeros(k, 1), "beta_prec", 0, "beta_cov", [],
              "seed", "", "chains", 1, "workers", [], "progress", [],
              "names", {{}});
  if (regression)
    o.sigma2_df = 0;
    o.sigma2_scale = 0;
  endif
  ## An options structure (for instance fit.options of an earlier fit)
  ## first, then name, value pairs, which win.
  pairs = {};
  if (! isempty (opts) && isstruct (opts{1}))
    given = opts{1};
    if (! isscalar (given))
      error ("gibbsmex:invalid_option", "%s: an options structure must be a single structure",
             caller);
    endif
    fields = fieldnames (given);
    for i = 1:numel (fields)
      pairs(end+1:end+2) = {fields{i}, given.(fields{i})};
    endfor
    opts = opts(2:end);
  endif
  if (mod (numel (opts), 2) != 0)
    error ("gibbsmex:invalid_option", "%s: options come in name, value pairs", caller);
  endif
  pairs = [pairs, opts];
  seed_given = false;
  for i = 1:2:numel (pairs)
    name = pairs{i};
    value = pairs{i+1};
    if (! (ischar (name) && rows (name) == 1))
      error ("gibbsmex:invalid_option", "%s: option names must be strings", caller);
    endif
    key = lower (name);
    if (! isfield (o, key))
      error ("gibbsmex:unknown_option", "%s", __nearest_name__ (caller, name, fieldnames (o)'));
    endif
    ## Numbers of any class and storage are taken as full doubles, so that
    ## no option reaches a module as a sparse or integer array (int32 sums
    ## saturate, sparse arrays are refused).
    if ((isnumeric (value) || islogical (value)) && ! (strcmp (key, "progress") && islogical (value)))
      value = full (double (value));
    endif
    o.(key) = value;
    seed_given = seed_given || strcmp (key, "seed");
  endfor

  whole = @(v, lo) isnumeric (v) && isreal (v) && isscalar (v) && v == fix (v) && v >= lo;
  if (! whole (o.draws, 1))
    error ("gibbsmex:invalid_option", "%s: \"draws\" must be a whole number, at least 1", caller);
  endif
  if (! whole (o.burnin, 0))
    error ("gibbsmex:invalid_option", "%s: \"burnin\" must be a whole number, at least 0", caller);
  endif
  if (o.draws + o.burnin >= 2^31)
    error ("gibbsmex:invalid_option", "%s: \"draws\" plus \"burnin\" must be below 2^31", caller);
  endif
  o.draws = double (o.draws);
  o.burnin = double (o.burnin);
  ## the modules' own limits: r + 1 and the degrees of freedom of sigma2
  ## stay finite in single precision, the gamma prior of r positive there
  if (! (isnumeric (o.r) && isreal (o.r) && isscalar (o.r) && o.r > 0 && o.r <= 1e30))
    error ("gibbsmex:invalid_option", "%s: \"r\" must be a positive number, at most 1e30", caller);
  endif
  o.r = double (o.r);
  if (! isempty (o.r_prior))
    if (! (isnumeric (o.r_prior) && isreal (o.r_prior) && numel (o.r_prior) == 2
           && all (o.r_prior >= realmin ("single")) && all (o.r_prior <= realmax ("single"))))
      error ("gibbsmex:invalid_option",
             "%s: \"r_prior\" must be [shape, rate], two positive numbers from 1.2e-38 to 3.4e38",
             caller);
    endif
    o.r_prior = double (o.r_prior(:)');
  else
    o.r_prior = [];
  endif
  if (! (isnumeric (o.beta_mean) && isreal (o.beta_mean) && (isscalar (o.beta_mean)
         || (isvector (o.beta_mean) && numel (o.beta_mean) == k))
         && all (isfinite (o.beta_mean(:)))))
    error ("gibbsmex:invalid_option", "%s: \"beta_mean\" must be a vector of %d finite numbers",
           caller, k);
  endif
  o.beta_mean = double (o.beta_mean(:));
  if (isscalar (o.beta_mean))
    o.beta_mean = o.beta_mean * ones (k, 1);
  endif
  o.beta_prec = check_matrix (caller, "beta_prec", o.beta_prec, k, false);
  if (! isempty (o.beta_cov))
    if (any (o.beta_prec(:) != 0))
      error ("gibbsmex:invalid_option", "%s: give \"beta_prec\" or \"beta_cov\", not both", caller);
    endif
    o.beta_cov = check_matrix (caller, "beta_cov", o.beta_cov, k, true);
  endif
  if (regression)
    if (! (isnumeric (o.sigma2_df) && isreal (o.sigma2_df) && isscalar (o.sigma2_df)
           && o.sigma2_df >= 0 && o.sigma2_df <= 1e30))
      error ("gibbsmex:invalid_option", "%s: \"sigma2_df\" must be a number from 0 to 1e30", caller);
    endif
    if (! (isnumeric (o.sigma2_scale) && isreal (o.sigma2_scale) && isscalar (o.sigma2_scale)
           && isfinite (o.sigma2_scale) && o.sigma2_scale >= 0))
      error ("gibbsmex:invalid_option", "%s: \"sigma2_scale\" must be a number, at least 0", caller);
    endif
    if (o.sigma2_df > 0 && o.sigma2_scale == 0)
      error ("gibbsmex:invalid_option", "%s: \"sigma2_scale\" must be positive when \"sigma2_df\" is",
             caller);
    endif
    if (o.sigma2_df * o.sigma2_scale > 1e30)
      error ("gibbsmex:invalid_option",
             "%s: \"sigma2_df\" times \"sigma2_scale\" (the prior sum of squares) must be at most 1e30",
             caller);
    endif
    o.sigma2_df = double (o.sigma2_df);
    o.sigma2_scale = double (o.sigma2_scale);
  endif
  if (! seed_given)
    ## A phrase of its own, kept in the options, so that the fit can be run
    ## again exactly: the clock's milliseconds as counts of letters, so
    ## that fits started at different times get different seed pairs
    o.seed = __clock_phrase__ ();
  elseif (! (ischar (o.seed) && rows (o.seed) == 1 && columns (o.seed) >= 1))
    error ("gibbsmex:invalid_option", "%s: \"seed\" must be a character row vector, not empty",
           caller);
  endif
  if (! (whole (o.chains, 1) && o.chains < 1e5))
    error ("gibbsmex:invalid_option", "%s: \"chains\" must be a whole number from 1 to 99999", caller);
  endif
  o.chains = double (o.chains);
  if (! isempty (o.workers) && ! whole (o.workers, 1))
    error ("gibbsmex:invalid_option", "%s: \"workers\" must be a whole number, at least 1", caller);
  endif
  if (ischar (o.progress) && rows (o.progress) == 1
      && any (strcmpi (o.progress, {"on", "off", "true", "false", "yes", "no"})))
    o.progress = any (strcmpi (o.progress, {"on", "true", "yes"}));
  endif
  if (! isempty (o.progress)
      && ! ((islogical (o.progress) || isnumeric (o.progress)) && isscalar (o.progress)
            && isreal (o.progress) && o.progress >= 0 && ! isnan (o.progress)))
    error ("gibbsmex:invalid_option",
           "%s: \"progress\" must be true, false, \"on\", \"off\" or the seconds between lines",
           caller);
  endif
  if (isempty (o.names))
    o.names = arrayfun (@(c) sprintf ("beta%d", c), 1:k, "UniformOutput", false);
  elseif (ischar (o.names))
    o.names = cellstr (o.names);
  endif
  if (! iscellstr (o.names) || numel (o.names) != k)
    error ("gibbsmex:invalid_option", "%s: \"names\" must be a cell array of %d coefficient names",
           caller, k);
  endif
  o.names = o.names(:)';
endfunction

function M = check_matrix (caller, name, M, k, definite)
  ## A scalar s stands for s*eye(k); a matrix must be symmetric and
  ## positive semi-definite (definite for a covariance).
  if (! (isnumeric (M) && isreal (M) && (isscalar (M) || isequal (size (M), [k, k]))
         && all (isfinite (M(:)))))
    error ("gibbsmex:invalid_option", "%s: \"%s\" must be a number or a %d-by-%d matrix of finite numbers",
           caller, name, k, k);
  endif
  M = full (double (M));
  if (isscalar (M))
    if (M < 0 || (definite && M == 0))
      error ("gibbsmex:invalid_option", "%s: \"%s\" must be %s", caller, name,
             ifelse_text (definite, "positive", "at least 0"));
    endif
    return;
  endif
  if (norm (M - M', 1) > 1e-12 * max (norm (M, 1), realmin))
    error ("gibbsmex:invalid_option", "%s: \"%s\" must be symmetric", caller, name);
  endif
  e = eig ((M + M') / 2);
  if (definite && ! (min (e) > 0))
    error ("gibbsmex:invalid_option", "%s: \"%s\" must be positive definite", caller, name);
  elseif (min (e) < -1e-12 * max (abs (e)))
    error ("gibbsmex:invalid_option", "%s: \"%s\" must be positive semi-definite", caller, name);
  endif
endfunction

function data_warnings (caller, regression, y, X, o, P)
  ## Problems of the data that the chains would run through without a word.
  n = rows (X);
  if (! any (all (X == X(1,:), 1) & X(1,:) != 0))
    warning ("gibbsmex:no_constant",
             "%s: X has no constant column, so the model has no intercept; add a column of ones for one (warning (\"off\", \"gibbsmex:no_constant\") silences this note)",
             caller);
  endif
  if (regression)
    if (o.sigma2_df == 0)
      ## y fitted exactly (a constant y beside a constant column, y all 0,
      ## as many columns as rows): under the prior 1/sigma2 the posterior of
      ## sigma2 is improper at 0 whatever the prior of beta
      warning ("off", "Octave:singular-matrix", "local");
      warning ("off", "Octave:nearly-singular-matrix", "local");
      res = y - X * (X \ y);
      if (norm (res) <= 1e-9 * norm (y))
        if (all (y == 0))
          what = "Y is all 0, fitted exactly by any X";
        else
          what = "Y is fitted exactly by the columns of X (the residuals of least squares are 0)";
        endif
        error ("gibbsmex:exact_fit",
               "%s: %s: under the default prior of sigma2 (1/sigma2) its posterior is improper and the draws of sigma2 fall towards 0; give \"sigma2_df\" and \"sigma2_scale\"",
               caller, what);
      endif
    endif
    return;
  endif
  flat = all (P(:) == 0);
  if (all (y == y(1)))
    warning ("gibbsmex:single_outcome",
             "%s: every element of Y is %d, so the data cannot place the change of outcome%s",
             caller, y(1), ifelse_text (flat, "; under the flat prior of beta the posterior is improper and the draws drift: give \"beta_prec\" or \"beta_cov\"", ""));
    return;
  endif
  ## Separation: a direction b with x_j b >= 0 where y_j = 1 and <= 0 where
  ## y_j = 0, found by the linear program max sum_j s_j x_j b over |b_i| <= 1
  ## (s_j = 2 y_j - 1) with s_j x_j b >= 0: its maximum is above 0 exactly
  ## when such a b exists.  The columns are scaled to a largest element of 1.
  if (exist ("glpk") == 0)
    return;
  endif
  scale = max (abs (X), [], 1);
  scale(scale == 0) = 1;
  A = (2 * y - 1) .* (X ./ scale);
  k = columns (X);
  ## the simplex with the presolver (about a second for 10^5 rows and 10
  ## columns), never longer than 2 s: a program not solved by then is let be
  param = struct ("msglev", 0, "presol", 1, "tmlim", 2000);
  try
    [b, fmax, errnum, extra] = glpk (sum (A, 1)', A, zeros (n, 1), -ones (k, 1), ones (k, 1),
                                     repmat ("L", n, 1), repmat ("C", k, 1), -1, param);
  catch
    return;
  end_try_catch
  if (errnum != 0 || extra.status != 5 || ! (fmax > 1e-7 * n))
    return;
  endif
  ## complete when some b has every margin s_j x_j b above 0: max t with
  ## s_j x_j b >= t
  try
    [~, t, errnum, extra] = glpk ([zeros(k, 1); 1], [A, -ones(n, 1)], zeros (n, 1),
                                  [-ones(k, 1); 0], ones (k + 1, 1), repmat ("L", n, 1),
                                  repmat ("C", k + 1, 1), -1, param);
  catch
    t = 0;
    errnum = 1;
  end_try_catch
  if (errnum == 0 && extra.status == 5 && t > 1e-9)
    kind = "completely";
    where = "";
  else
    kind = "quasi-completely";
    where = " (some observations lie on the dividing plane)";
  endif
  warning ("gibbsmex:separation",
           "%s: a combination of the columns of X separates the outcomes %s%s: %s",
           caller, kind, where,
           ifelse_text (flat, "under the flat prior of beta the posterior is improper and the coefficients grow without bound; give \"beta_prec\" or \"beta_cov\"",
                        "the coefficients along that combination are set by the prior alone"));
endfunction

## The posterior mean of each 1/v_j, averaged over the kept draws of each
## chain from its conditional mean given the draw, (r + 1) / (e_j^2/sigma2 + r)
## with e_j = y_j - x_j beta: it exists for every r, where the mean of v_j
## needs r > 1.  The residuals are formed a block of draws at a time.
function w = weight_means (y, X, beta, sigma2, r)
  [nd, ~, m] = size (beta);
  w = zeros (rows (X), m);
  block = max (1, floor (2e6 / max (rows (X), 1)));
  for c = 1:m
    for d0 = 1:block:nd
      d = d0 : min (nd, d0 + block - 1);
      e2 = (y - X * beta(d,:,c)') .^ 2;
      rd = r(d,1,c)';
      w(:,c) += sum ((rd + 1) ./ (e2 ./ sigma2(d,1,c)' + rd), 2);
    endfor
    w(:,c) /= max (nd, 1);
  endfor
endfunction

## v_j has a posterior mean only where r > 1; with r at or below 1 in the
## draws, v_mean is dominated by a few huge draws and summarises nothing.
function v_mean_warning (caller, r)
  low = mean (r(:) <= 1);
  if (low > 0)
    warning ("gibbsmex:v_mean",
             "%s: r is at most 1 in %.3g%% of the draws, where the posterior mean of v_j does not exist; v_mean summarises nothing there: use w_mean, the posterior mean of 1/v_j",
             caller, 100 * low);
  endif
endfunction

function t = ifelse_text (c, a, b)
  if (c)
    t = a;
  else
    t = b;
  endif
endfunction

function [draws, labels] = fit_draws (fit)
  ## kept draws, n-by-p-by-m, and the parameters' labels
  draws = fit.beta;
  labels = fit.names;
  if (isfield (fit, "sigma2"))
    draws = [draws, fit.sigma2];
    labels{end+1} = "sigma2";
  endif
  if (! isempty (fit.options.r_prior))
    draws = [draws, fit.r];
    labels{end+1} = "r";
  endif
endfunction

function s = fit_stats (draws, labels)
  ## Mean, sd and quantiles over all chains' draws together; effective
  ## sample size summed over the chains and the standard error of the
  ## overall mean from each chain's own; Geweke's z of a single chain,
  ## split R-hat of several.
  [n, p, m] = size (draws);
  pooled = reshape (permute (draws, [1, 3, 2]), n * m, p);
  s.names = labels;
  s.n = n;
  s.chains = m;
  s.mean = mean (pooled, 1);
  s.sd = std (pooled, 0, 1);
  s.probs = [0.025, 0.5, 0.975];
  s.quantiles = reshape (quantile (pooled, s.probs(:), 1, 7), numel (s.probs), p)';
  s.ess = NaN (1, p);
  s.mcse = NaN (1, p);
  s.geweke = NaN (1, p);
  s.rhat = NaN (1, p);
  if (n >= 4)
    ess = zeros (m, p);
    mcse = zeros (m, p);
    for c = 1:m
      [ess(c,:), mcse(c,:)] = chain_ess (draws(:,:,c));
    endfor
    s.ess = sum (ess, 1);
    s.mcse = sqrt (sum (mcse .^ 2, 1)) / m;
    if (m > 1)
      s.rhat = chain_rhat (draws);
    endif
  endif
  if (m == 1 && n >= 40)
    s.geweke = chain_geweke (draws);
  endif
endfunction

## The options and their checks (the runs themselves are tested with
## hetregress and hetprobit).
%!shared y, X
%! X = [ones(8, 1), (1:8)'];
%! y = X * [1; 0.5] + [0.1; -0.2; 0.3; 0; -0.1; 0.2; -0.3; 0.1];
%!error <unknown option "drwas"> __hetfit__ ("hetregress", y, X, {"drwas", 10})
%!error <name, value pairs> __hetfit__ ("hetregress", y, X, {"draws"})
%!error <"draws" must be> __hetfit__ ("hetregress", y, X, {"draws", 0})
%!error <"draws" must be> __hetfit__ ("hetregress", y, X, {"draws", 2.5})
%!error <"burnin" must be> __hetfit__ ("hetregress", y, X, {"burnin", -1})
%!error <below 2\^31> __hetfit__ ("hetregress", y, X, {"draws", 2^31, "burnin", 0})
%!error <"r" must be> __hetfit__ ("hetregress", y, X, {"r", 0})
%!error <"r" must be> __hetfit__ ("hetregress", y, X, {"r", Inf})
%!error <"r_prior" must be> __hetfit__ ("hetregress", y, X, {"r_prior", [1, -2]})
%!error <"beta_mean" must be> __hetfit__ ("hetregress", y, X, {"beta_mean", [1; 2; 3]})
%!error <"beta_prec" must be symmetric> __hetfit__ ("hetregress", y, X, {"beta_prec", [1, 0.5; 0, 1]})
%!error <semi-definite> __hetfit__ ("hetregress", y, X, {"beta_prec", [1, 2; 2, 1]})
%!error <"beta_cov" must be positive definite> __hetfit__ ("hetregress", y, X, {"beta_cov", zeros(2)})
%!error <not both> __hetfit__ ("hetregress", y, X, {"beta_cov", 1, "beta_prec", 1})
%!error <"sigma2_scale" must be positive> __hetfit__ ("hetregress", y, X, {"sigma2_df", 3})
%!error <unknown option "sigma2_df"> __hetfit__ ("hetprobit", double (y > 3), X, {"sigma2_df", 3})
%!error <"seed" must be> __hetfit__ ("hetregress", y, X, {"seed", 5})
%!error <"chains" must be> __hetfit__ ("hetregress", y, X, {"chains", 0})
%!error <"progress" must be> __hetfit__ ("hetregress", y, X, {"progress", -1})
%!error <"names" must be> __hetfit__ ("hetregress", y, X, {"names", {"a"}})
%!error <Y must hold the outcomes 0 and 1> __hetfit__ ("hetprobit", y, X, {})
%!error <one element per row> __hetfit__ ("hetregress", y(1:7), X, {})
%!error <X must be finite> __hetfit__ ("hetregress", y, [X(1:7,:); NaN, 1], {})
%!error <Y must be finite> __hetfit__ ("hetregress", [y(1:7); Inf], X, {})
%!error <linearly dependent> __hetfit__ ("hetregress", y, [X, 2 * X(:,2)], {})
%!error <single structure> __hetfit__ ("hetregress", y, X, {struct("draws", {1, 2})})
%!test
%! ## Options the modules would refuse in their own argument names are
%! ## refused here in the options' names, with an identifier.
%! cases = {
%!   {"r", 1e31},                              "gibbsmex:invalid_option", '"r" must be a positive number, at most 1e30'
%!   {"sigma2_df", 1e31},                      "gibbsmex:invalid_option", '"sigma2_df" must be a number from 0 to 1e30'
%!   {"sigma2_df", 2, "sigma2_scale", 1e30},   "gibbsmex:invalid_option", '"sigma2_df" times "sigma2_scale"'
%!   {"r_prior", [1e-40, 1]},                  "gibbsmex:invalid_option", '"r_prior" must be \[shape, rate\]'
%!   {"r_prior", [1, 1e39]},                   "gibbsmex:invalid_option", '"r_prior" must be \[shape, rate\]'
%!   {"draws", int32(2^31-1), "burnin", int32(5)}, "gibbsmex:invalid_option", '"draws" plus "burnin" must be below 2\^31'
%!   {"seed", ""},                             "gibbsmex:invalid_option", '"seed" must be a character row vector, not empty'
%!   {"progress", "sometimes"},                "gibbsmex:invalid_option", '"progress" must be true, false, "on"'
%!   {"drwas", 10},                            "gibbsmex:unknown_option", 'unknown option "drwas" \(did you mean "draws"\?\); the options are "draws", "burnin", '
%!   {"Sigma_df", 3},                          "gibbsmex:unknown_option", 'did you mean "sigma2_df"'
%!   {"beta_prec", [1, 0.5; 0, 1]},            "gibbsmex:invalid_option", '"beta_prec" must be symmetric'
%! };
%! for i = 1:rows (cases)
%!   try
%!     __hetfit__ ("hetregress", y, X, cases{i,1});
%!     error ("case %d was accepted", i);
%!   catch err
%!     assert (err.identifier, cases{i,2});
%!     assert (! isempty (regexp (err.message, ['^hetregress: .*', cases{i,3}], "once")), err.message);
%!   end_try_catch
%! endfor
%!test
%! ## Sparse, integer and single options, and "progress", "on", are taken
%! ## as their full double values.
%! warning ("off", "gibbsmex:no_constant", "local");
%! a = __hetfit__ ("hetregress", y, X, {"draws", 30, "burnin", 5, "seed", "s", "r", 4, ...
%!                                      "beta_mean", [1; 0], "beta_prec", 0.5 * eye(2)});
%! b = __hetfit__ ("hetregress", y, X, {"draws", int32(30), "burnin", uint8(5), "seed", "s", ...
%!                                      "r", sparse(4), "beta_mean", sparse([1; 0]), ...
%!                                      "beta_prec", sparse(0.5 * eye (2)), "progress", "off"});
%! assert (b.beta, a.beta);
%! txt = evalc ("c = __hetfit__ ('hetregress', y, X, {'draws', 30, 'burnin', 5, 'seed', 's', 'r', single(4), 'beta_mean', [1; 0], 'beta_prec', 0.5, 'progress', 'on'});");
%! assert (regexp (txt, '^tembrik: 35 draws done in '));
%! assert (c.beta, a.beta);
%!test
%! ## Data errors name the element at fault.
%! cases = {
%!   "hetregress", y, [X(1:2,:); 1, NaN; X(4:8,:)], 'X must be finite \(no NaN or Inf\); X\(3,2\) is NaN'
%!   "hetregress", [y(1:4); Inf; y(6:8)], X,        'Y must be finite \(no NaN or Inf\); Y\(5\) is Inf'
%!   "hetprobit", [0; 1; 1; 2; 0; 1; 0; 1], X,      'Y must hold the outcomes 0 and 1 only; Y\(4\) is 2'
%!   "hetregress", y(1:7), X,                       'one element per row of X \(8\), has 7'
%! };
%! for i = 1:rows (cases)
%!   try
%!     __hetfit__ (cases{i,1}, cases{i,2}, cases{i,3}, {});
%!     error ("case %d was accepted", i);
%!   catch err
%!     assert (err.identifier, "gibbsmex:invalid_data");
%!     assert (! isempty (regexp (err.message, cases{i,4}, "once")), err.message);
%!   end_try_catch
%! endfor
%!test
%! ## A y fitted exactly (a constant, all 0, as many columns as rows) under
%! ## the prior 1/sigma2 is refused; a proper prior of sigma2 runs.
%! warning ("off", "gibbsmex:no_constant", "local");
%! for yy = {3 * ones(8, 1), zeros(8, 1), X * [2; -1]}
%!   try
%!     __hetfit__ ("hetregress", yy{1}, X, {"draws", 10, "burnin", 0});
%!     error ("accepted");
%!   catch err
%!     assert (err.identifier, "gibbsmex:exact_fit");
%!     assert (! isempty (strfind (err.message, 'give "sigma2_df" and "sigma2_scale"')), err.message);
%!   end_try_catch
%!   fit = __hetfit__ ("hetregress", yy{1}, X, {"draws", 10, "burnin", 0, "sigma2_df", 3, ...
%!                                             "sigma2_scale", 0.1, "seed", "e"});
%!   assert (all (fit.sigma2 > 0));
%! endfor
%!test
%! ## Data problems that let the chain run are told by warnings with
%! ## identifiers: a single outcome, separation (complete or quasi-complete),
%! ## no constant column.
%! randn ("state", 9);
%! Z = [ones(60, 1), randn(60, 1)];
%! yb = double (Z * [0.2; 1] + randn (60, 1) > 0);
%! yq = double (Z(:,2) > 0);
%! Zq = Z;
%! Zq(1:2,2) = 0;
%! yq(1:2) = [1; 0];
%! cases = {
%!   yb, [Z, yb],  "gibbsmex:separation",     "separates the outcomes completely"
%!   yq, Zq,       "gibbsmex:separation",     "separates the outcomes quasi-completely"
%!   ones(60, 1), Z, "gibbsmex:single_outcome", "every element of Y is 1"
%!   yb, Z(:,2),   "gibbsmex:no_constant",    "X has no constant column"
%!   yb, Z,        "",                        ""
%! };
%! for i = 1:rows (cases)
%!   lastwarn ("", "");
%!   __hetfit__ ("hetprobit", cases{i,1}, cases{i,2}, {"draws", 10, "burnin", 0, "seed", "w", ...
%!                                                      "beta_prec", 0.1});
%!   [msg, id] = lastwarn ();
%!   assert (id, cases{i,3});
%!   assert (! isempty (strfind (msg, cases{i,4})), msg);
%! endfor
