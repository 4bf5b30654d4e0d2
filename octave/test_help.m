% Checks that Octave finds the help text of both modules and that calling
% them runs the compiled MEX files, not these help-only .m files.
%
% Run as:  GIBBS_MEX_DIR=build/mex octave-cli --no-history octave/test_help.m
% (CTest runs it as octave_help_and_call).
% The help files must lie in the MEX directory, next to the .mex files:
% from a separate directory on the path they either lose to the MEX file
% (no help) or shadow it (the call fails as an "invalid call to script").

% Under CTest the MEX directory is already on the path.
mexdir = getenv('GIBBS_MEX_DIR');
if ~isempty(mexdir)
  addpath(mexdir);
elseif exist('nuvask') ~= 3
  addpath(fullfile(fileparts(mfilename('fullpath')), '..', 'build', 'mex'));
end

n = 20;
X = [ones(n, 1), (1:n)' / n];
y = double(mod(1:n, 3) == 0)';
cases = {
  'nuvask',  'Gibbs sampler for a probit model', ...
      @() nuvask(y, X, 5, 3, 1, 0, 0, eye(2), zeros(2, 1), 'help check'), ...
      'nuvor: 9 or 10 inputs required.', 5
  'tembrik', 'Gibbs sampler for a linear regression', ...
      @() tembrik(y, X, 5, 3, 1, 0, 0, 0, 0, eye(2), zeros(2, 1), 'help check'), ...
      'tembol: 11 or 12 inputs required.', 4
};

for c = 1:rows(cases)
  [name, heading, good_call, count_error, nout] = cases{c, :};

  where = which(name);
  [~, ~, ext] = fileparts(where);
  if ~strcmp(ext, ['.' mexext()])
    error('%s resolves to "%s", not to a MEX file', name, where);
  end

  txt = evalc(['help ' name]);
  for want = {heading, 'PRIOR_PREC', 'Seed phrase', 'Refused inputs'}
    if isempty(strfind(txt, want{1}))
      error('help %s does not show "%s"', name, want{1});
    end
  end

  % A wrong input count must come back with the module's own message
  % (Octave puts the function name in front of a MEX error text).
  try
    feval(name, 1);
    error('%s accepted a single input', name);
  catch err
    if ~strcmp(err.message, [name ': ' count_error])
      error('%s with one input failed with "%s"', name, err.message);
    end
  end

  out = cell(1, nout);
  [out{:}] = good_call();
  if ~isequal(size(out{1}), [3, 2]) || ~all(isfinite(out{1}(:)))
    error('%s returned a malformed beta_draws', name);
  end
  printf('%s: help text and MEX call ok (%s)\n', name, where);
end
