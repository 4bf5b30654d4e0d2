% mex_build, the build script for MATLAB's mex, run with Octave's mex:
% the modules it builds give the draws of the CMake build's modules, and
% the plain help files it writes carry no Texinfo markup.
out = tempname();
mexdir = fileparts(which('nuvask'));
unwind_protect
  mex_build(out, true);
  n = 50;
  X = [ones(n, 1), ((1:n)' - n / 2) / n];
  y = X * [1; 2] + sin((1:n)');
  yb = double(y > 1);
  calls = {@() nthargout(1:4, @tembrik, y, X, 4, 200, 20, 0, 0, 1, 4, eye(2), zeros(2, 1), 'mex build'), ...
           @() nthargout(1:5, @nuvask, yb, X, 4, 200, 20, 0, 0, eye(2), zeros(2, 1), 'mex build'), ...
           @() nthargout(1:3, @hetdist, 't', 2, [0.975, 0.025, 0, 7.5])};
  cmake_out = cellfun(@(f) f(), calls, 'UniformOutput', false);
  rmpath(mexdir);
  addpath(out);
  clear nuvask tembrik hetdist
  if ~strncmp(which('nuvask'), out, numel(out))
    error('nuvask resolves to %s', which('nuvask'));
  end
  script_out = cellfun(@(f) f(), calls, 'UniformOutput', false);
  if ~isequal(cmake_out, script_out)
    error('modules built by mex_build give other draws than the CMake build');
  end
  for name = {'nuvask', 'tembrik'}
    txt = fileread(fullfile(out, [name{1} '.m']));
    if ~isempty(regexp(txt, '@(var|code|qcode|deftypefn|table|item|end)\W', 'once')) ...
        || ~strncmp(txt, ['% ' upper(name{1}) '  Gibbs sampler'], 9 + numel(name{1}))
      error('the plain help of %s is not plain:\n%s', name{1}, txt(1:min(end, 800)));
    end
  end
  disp('mex_build: same draws as the CMake build; plain help files');
unwind_protect_cleanup
  rmpath(out);
  addpath(mexdir);
  confirm_recursive_rmdir(false);
  if exist(out, 'dir')
    rmdir(out, 's');
  end
end_unwind_protect
