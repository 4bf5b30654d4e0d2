## -*- texinfo -*-
## @deftypefn  {} {@var{res} =} chains_run (@var{module}, @var{args}, @var{m})
## @deftypefnx {} {@var{res} =} chains_run (@dots{}, @var{option}, @var{value}, @dots{})
## Run @var{m} independent chains of @code{nuvask} or @code{tembrik}, in
## parallel where possible, and compare them with split R-hat.
##
## @var{module} is @qcode{"nuvask"} or @qcode{"tembrik"}; @var{args} the
## cell array of its inputs without the seed phrase (9 for @code{nuvask},
## 11 for @code{tembrik}).  Chain i runs with its own seed phrase, and the
## phrases are chosen (by @code{seed_phrases}) so that their seed pairs
## all differ: different phrases can give the same pair, since a pair
## depends only on the phrase's characters.  The clock is never used, so
## the whole set of chains can be run again exactly.
##
## Options:
## @table @asis
## @item @qcode{"phrase"}
## base of the seed phrases (default @qcode{""}): chain i gets the i-th
## phrase of @code{seed_phrases (@var{base}, @var{m})}.
## @item @qcode{"phrases"}
## a cell array of @var{m} phrases to use instead; they are refused when
## two of them give the same seed pair.
## @item @qcode{"workers"}
## number of local processes (default: the number of processors, at most
## @var{m}); 1 runs the chains one after the other in this session.
## Parallel runs use @code{parcellfun} of the @code{parallel} package,
## which is loaded when installed; without it the chains run one after
## the other.  The draws do not depend on the number of workers.
## @item @qcode{"connections"}
## a cluster made by @code{pconnect} of the @code{parallel} package: the
## chains run on its servers through @code{netcellfun}.  Each server
## starts a fresh Octave for every client, so load the package there
## first, for example with @code{reval ("pkg load gibbsmex", c)} for each
## server connection c (or with @code{pkg load gibbsmex} in the servers'
## @file{~/.octaverc}).  @code{network_set (connections, "nlocaljobs",
## j)} sets how many chains each server runs at once (default: one per
## processor).
## @item @qcode{"rhat_limit"}
## R-hat above which a parameter is flagged (default 1.05).
## @end table
##
## @var{res} is a structure with fields
## @table @code
## @item phrases, seeds
## the @var{m} phrases and their seed pairs (@var{m}-by-2);
## @item outputs
## @var{m}-by-nout cell array: row i holds every output of chain i
## (5 for @code{nuvask}, 4 for @code{tembrik});
## @item names, draws
## the parameter names and an ndraws-by-p-by-@var{m} array of the
## draws: the coefficients, then for @code{tembrik} sigma2, then r when
## it is drawn (@var{r_rate} not 0);
## @item rhat, flagged
## split R-hat of each parameter over the draws after the burn-in
## (input 5), and which of them exceed the limit; a flagged parameter
## also gives a warning with identifier @qcode{"chains_run:rhat"}.
## @end table
##
## Several machines: start @code{pserver} on each, connect with
## @code{pconnect}, load the package on the servers and pass the
## connections; or, on
## a batch scheduler, run one chain per array task with the task index
## choosing the phrase, for example
## @code{p = seed_phrases ("study", 64); tembrik (..., p@{str2double (getenv ("SLURM_ARRAY_TASK_ID"))@})},
## and gather the saved draws for @code{chain_rhat}.
##
## @seealso{seed_phrases, seed_pair, chain_rhat, chain_summary, nuvask, tembrik}
## @end deftypefn

function res = chains_run (module, args, m, varargin)
  if (nargin < 3)
    print_usage ();
  endif
  if (! ischar (module) || ! any (strcmp (module, {"nuvask", "tembrik"})))
    error ("gibbsmex:invalid_input", "chains_run: MODULE must be \"nuvask\" or \"tembrik\"");
  endif
  if (strcmp (module, "nuvask"))
    nin = 9;
    nout = 5;
  else
    nin = 11;
    nout = 4;
  endif
  if (! iscell (args) || numel (args) != nin)
    error ("gibbsmex:invalid_input", "chains_run: ARGS must be a cell array of the %d inputs of %s, without the seed",
           nin, module);
  endif
  if (! (isnumeric (m) && isscalar (m) && m >= 2 && m == fix (m) && m < 1e5))
    error ("gibbsmex:invalid_input", "chains_run: M must be a whole number of chains, at least 2");
  endif

  base = "";
  phrases = {};
  workers = [];
  connections = [];
  limit = 1.05;
  if (mod (numel (varargin), 2) != 0)
    error ("gibbsmex:invalid_input", "chains_run: options come in name, value pairs");
  endif
  for i = 1:2:numel (varargin)
    name = varargin{i};
    value = varargin{i+1};
    if (! ischar (name))
      error ("gibbsmex:invalid_input", "chains_run: option names must be strings");
    endif
    switch (lower (name))
      case "phrase"
        base = value;
      case "phrases"
        phrases = value;
      case "workers"
        if (! (isnumeric (value) && isreal (value) && isscalar (value) && value >= 1
               && value == fix (value)))
          error ("gibbsmex:invalid_option", "chains_run: \"workers\" must be a whole number, at least 1");
        endif
        workers = value;
      case "connections"
        connections = value;
      case "rhat_limit"
        if (! (isnumeric (value) && isreal (value) && isscalar (value) && value > 0
               && ! isnan (value)))
          error ("gibbsmex:invalid_option", "chains_run: \"rhat_limit\" must be a number above 0");
        endif
        limit = double (value);
      otherwise
        error ("gibbsmex:unknown_option", "%s",
               __nearest_name__ ("chains_run", name,
                                 {"phrase", "phrases", "workers", "connections", "rhat_limit"}));
    endswitch
  endfor

  if (isempty (phrases))
    [phrases, seeds] = seed_phrases (base, m);
  else
    if (! iscellstr (phrases) || numel (phrases) != m)
      error ("gibbsmex:invalid_input", "chains_run: \"phrases\" must be a cell array of %d phrases", m);
    endif
    phrases = phrases(:)';
    seeds = seed_pair (phrases);
    [~, first, again] = unique (seeds, "rows", "first");
    if (numel (first) < m)
      dup = find (accumarray (again(:), 1) > 1, 1);
      same = find (again == dup);
      error ("gibbsmex:same_seed_pair", "chains_run: phrases \"%s\" and \"%s\" give the same seed pair, so the same chain",
             phrases{same(1)}, phrases{same(2)});
    endif
  endif

  ## Numeric inputs go to the module as full matrices: Octave 7.3 leaks a
  ## few bytes a call when a MEX file reads a diagonal matrix or a range.
  for i = 1:numel (args)
    if (isnumeric (args{i}) || islogical (args{i}))
      args{i} = full (args{i});
    endif
  endfor
  ## The module goes by name: a handle to a compiled function that travels
  ## to parcellfun's workers makes Octave 7 crash when it exits.  Each chain
  ## takes the progress setting of this call with it, and its label: a
  ## worker process keeps the environment of its start.
  progress = getenv ("GIBBS_PROGRESS");
  labels = arrayfun (@(i) sprintf ("chain %d of %d", i, m), 1:m, "UniformOutput", false);
  run_one = @(phrase, label) __chain_call__ (module, args, phrase, nout, progress, label);
  if (! isempty (connections))
    results = netcellfun (connections, run_one, phrases, labels, "UniformOutput", false,
                          "ErrorHandler", @chain_failed);
  else
    if (isempty (workers))
      workers = min (m, nproc ());
    endif
    if (workers > 1 && ! have_parallel ())
      workers = 1;
    endif
    if (workers > 1)
      results = parcellfun (workers, run_one, phrases, labels, "UniformOutput", false,
                            "ErrorHandler", @chain_failed, "VerboseLevel", 0);
    else
      results = cellfun (run_one, phrases, labels, "UniformOutput", false,
                         "ErrorHandler", @chain_failed);
    endif
  endif
  for i = 1:m
    if (isstruct (results{i}))
      error ("gibbsmex:chain_failed", "chains_run: chain %d (phrase \"%s\") failed: %s", i, phrases{i},
             results{i}.message);
    endif
  endfor

  res.phrases = phrases;
  res.seeds = seeds;
  res.outputs = vertcat (results{:});
  k = columns (res.outputs{1,1});
  res.names = arrayfun (@(c) sprintf ("beta%d", c), 1:k, "UniformOutput", false);
  if (strcmp (module, "tembrik"))
    res.names{end+1} = "sigma2";
    draws = cellfun (@(b, s) [b, s], res.outputs(:,1), res.outputs(:,2),
                     "UniformOutput", false);
    r_rate = args{8};
  else
    draws = res.outputs(:,1);
    r_rate = args{6};
  endif
  ## r is a parameter of the chain only when it is drawn.
  if (isnumeric (r_rate) && isscalar (r_rate) && r_rate != 0)
    res.names{end+1} = "r";
    draws = cellfun (@(d, r) [d, r], draws, res.outputs(:,4), "UniformOutput", false);
  endif
  res.draws = cat (3, draws{:});
  nburn = max (0, fix (double (args{5})));
  kept = res.draws(nburn+1:end,:,:);
  if (rows (kept) >= 4)
    res.rhat = chain_rhat (kept);
  else
    res.rhat = NaN (1, columns (res.draws));
  endif
  res.flagged = ! (res.rhat <= limit);
  if (any (res.flagged))
    warning ("chains_run:rhat",
             "chains_run: R-hat above %g for %s: the chains have not mixed; run longer or burn more",
             limit, strjoin (res.names(res.flagged), ", "));
  endif
endfunction

function out = chain_failed (err, varargin)
  ## Handed back in place of the chain's outputs; raised on the caller's side.
  out = struct ("message", err.message);
endfunction

function ok = have_parallel ()
  ok = exist ("parcellfun") == 2;
  if (! ok)
    try
      pkg ("load", "parallel");
      ok = exist ("parcellfun") == 2;
    catch
      ok = false;
    end_try_catch
  endif
endfunction

%!shared y, X, args
%! randn ("state", 61);
%! n = 100;
%! X = [ones(n, 1), randn(n, 1)];
%! y = X * [1; -0.5] + 0.3 * randn (n, 1);
%! args = {y, X, 5, 600, 100, 0, 0, 0, 0, eye(2) / 100, zeros(2, 1)};
%!test
%! ## Well-mixed problem: R-hat near 1; chain i equals a direct call with
%! ## its phrase, whatever the number of workers.
%! res = chains_run ("tembrik", args, 4, "phrase", "test", "workers", 1);
%! assert (size (res.draws), [600, 3, 4]);
%! assert (res.names, {"beta1", "beta2", "sigma2"});
%! assert (all (res.rhat < 1.02) && ! any (res.flagged));
%! assert (rows (unique (res.seeds, "rows")), 4);
%! direct = nthargout (1:2, 4, @tembrik, args{:}, res.phrases{3});
%! assert (res.draws(:,:,3), [direct{:}]);
%! assert (! isequal (res.draws(:,:,1), res.draws(:,:,2)));
%!test
%! ## With r drawn (r_rate not 0), r is a parameter of the chains too.
%! a = args;
%! a(8:9) = {1, 4};
%! res = chains_run ("tembrik", a, 2, "workers", 1);
%! assert (res.names, {"beta1", "beta2", "sigma2", "r"});
%! assert (res.draws(:,4,2), res.outputs{2,4});
%!test
%! ## Parallel workers give the same draws as serial runs.
%! if (exist ("parcellfun") != 2)
%!   try
%!     pkg load parallel
%!   catch
%!   end_try_catch
%! endif
%! if (exist ("parcellfun") == 2)
%!   one = chains_run ("tembrik", args, 3, "phrase", "test", "workers", 1);
%!   par = chains_run ("tembrik", args, 3, "phrase", "test", "workers", 3);
%!   assert (par.draws, one.draws);
%!   assert (par.phrases, one.phrases);
%! endif
%!test
%! ## Too few draws from the start of a probit chain, which begins at the
%! ## linear-probability fit and drifts to the probit scale: flagged.
%! yb = double (X * [0.5; 2] + randn (rows (X), 1) > 0);
%! pa = {yb, X, 100, 30, 0, 0, 0, eye(2) / 100, zeros(2, 1)};
%! warning ("off", "chains_run:rhat", "local");
%! res = chains_run ("nuvask", pa, 4, "workers", 1);
%! assert (size (res.draws), [30, 2, 4]);
%! assert (any (res.flagged) && max (res.rhat) > 1.1);
%! ## The same problem with 600 draws, the first 120 burnt: not flagged.
%! pa(4:5) = {600, 120};
%! res = chains_run ("nuvask", pa, 4, "workers", 1);
%! assert (! any (res.flagged) && max (res.rhat) < 1.05);
%!warning <R-hat above> chains_run ("nuvask", {double(X(:,2) > 0), X, 100, 30, 0, 0, 0, eye(2)/100, zeros(2, 1)}, 2, "workers", 1);
%!error <same seed pair> chains_run ("tembrik", args, 2, "phrases", {"run 12", "run 21"})
%!error <MODULE must be> chains_run ("nuvor", args, 2)
%!error <ARGS must be> chains_run ("nuvask", args, 2)
%!error <at least 2> chains_run ("tembrik", args, 1)
%!error <chain 1 .* failed: .*ndraws> chains_run ("tembrik", [args(1:3), {-1}, args(5:end)], 2, "workers", 1)
