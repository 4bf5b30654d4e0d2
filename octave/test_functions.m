% Runs the %!test, %!assert and %!error blocks of the package's Octave
% functions (inst/) and of the modules' help files against the built
% modules.  CTest runs it as octave_functions.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'inst'));
files = [cellfun(@(f) fullfile(here, 'inst', f), ...
                 {dir(fullfile(here, 'inst', '*.m')).name}, 'UniformOutput', false), ...
         {which('nuvask'), which('tembrik'), which('hetdist')}];
% The modules' tests live in the help files beside the MEX files.
files(end-2:end) = regexprep(files(end-2:end), '\.mex$', '.m');
warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');
failed = {};
for i = 1:numel(files)
  % test's outputs are the counts of blocks passed and of blocks run
  [passed, n] = test(files{i}, 'quiet', stdout);
  [~, name] = fileparts(files{i});
  printf('%-14s %d of %d tests passed\n', name, passed, n);
  if passed < n || n == 0
    failed{end+1} = name;
  end
end
if ~isempty(failed)
  error('tests failed in: %s', strjoin(failed, ', '));
end
