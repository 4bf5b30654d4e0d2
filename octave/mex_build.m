function mex_build(outdir, plain_help)
% MEX_BUILD  Compile nuvask, tembrik and hetdist with the host's mex command.
%
%   mex_build            builds into <repository>/build/matlab
%   mex_build(outdir)    builds into outdir
%   mex_build(outdir, plain_help)
%
% Run it from MATLAB (or GNU Octave) in a clone of the repository; it
% compiles each module from its own sources and those of the support
% library with the documented mex options, and puts the help files
% nuvask.m, tembrik.m and hetdist.m beside the compiled modules, where help finds
% them.  Then addpath(outdir).
%
% The draws for a seed phrase depend on the exact order of every sum and
% product, so the compiler must neither contract a*b+c into a fused
% multiply-add nor use fast math: with GCC or Clang the options are
% -std=c++17 -O2 -ffp-contract=off -fno-fast-math -DNDEBUG (those of the
% project's own build), with -fvisibility=hidden so that mexFunction is the
% module's only export, and -fno-trapping-math -fno-math-errno, which change
% no value but let the truncated draws' loops run in vector form.  The modules use the separate-complex API
% (mex -R2017b), MATLAB's default.  No linker option is needed: any
% platform whose mex uses GCC or Clang (MinGW-w64 on Windows) builds them.
%
% plain_help (default: true in MATLAB, false in Octave) writes the help
% files as plain text: MATLAB's help shows comments as they stand, while
% Octave renders the Texinfo markup of the originals.

here = fileparts(mfilename('fullpath'));
root = fileparts(here);
if nargin < 1 || isempty(outdir)
  outdir = fullfile(root, 'build', 'matlab');
end
in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if nargin < 2
  plain_help = ~in_octave;
end
if ~exist(outdir, 'dir')
  mkdir(outdir);
end

support_dirs = {fullfile(root, 'support', 'matrix'), ...
                fullfile(root, 'support', 'random'), ...
                fullfile(root, 'support', 'distributions')};
common = fullfile(root, 'modules', 'common');
% name, own directory, and whether it takes the samplers' common sources
modules = {'nuvask', fullfile(root, 'modules', 'probit'), true; ...
           'tembrik', fullfile(root, 'modules', 'regression'), true; ...
           'hetdist', fullfile(root, 'modules', 'distributions'), false};
support_sources = {};
for d = support_dirs
  support_sources = [support_sources, cpp_files(d{1})]; %#ok<AGROW>
end

for m = 1:size(modules, 1)
  name = modules{m, 1};
  if modules{m, 3}
    dirs = [support_dirs, {common, modules{m, 2}}];
    sources = [cpp_files(modules{m, 2}), cpp_files(common), support_sources];
  else
    dirs = [support_dirs, {common, modules{m, 2}}];
    sources = [cpp_files(modules{m, 2}), support_sources];
  end
  includes = cellfun(@(d) ['-I', d], dirs, 'UniformOutput', false);
  fprintf('mex_build: %s from %d sources\n', name, numel(sources));
  if in_octave
    % Octave's mex is mkoctfile --mex, which takes its flags from the
    % environment.
    old = getenv('CXXFLAGS');
    setenv('CXXFLAGS', ['-std=c++17 -O2 -ffp-contract=off -fno-fast-math -DNDEBUG ', ...
                        '-fvisibility=hidden -fvisibility-inlines-hidden ', ...
                        '-fno-trapping-math -fno-math-errno']);
    try
      mex('-o', fullfile(outdir, [name, '.', mexext()]), includes{:}, sources{:});
    catch err
      setenv('CXXFLAGS', old);
      rethrow(err);
    end
    setenv('CXXFLAGS', old);
  else
    mex('-R2017b', ['CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off -fno-fast-math ', ...
                    '-fvisibility=hidden -fvisibility-inlines-hidden ', ...
                    '-fno-trapping-math -fno-math-errno'], ...
        'CXXOPTIMFLAGS=-O2 -DNDEBUG', 'LDOPTIMFLAGS=-O2', ...
        '-outdir', outdir, '-output', name, includes{:}, sources{:});
  end
  help_file = fullfile(here, [name, '.m']);
  if plain_help
    write_plain_help(help_file, fullfile(outdir, [name, '.m']));
  else
    copyfile(help_file, outdir);
  end
end
fprintf('mex_build: done; addpath(''%s'')\n', outdir);
end

function files = cpp_files(d)
listing = dir(fullfile(d, '*.cpp'));
names = sort({listing.name});
files = cellfun(@(f) fullfile(d, f), names, 'UniformOutput', false);
end

function write_plain_help(from, to)
% The help block of a Texinfo help file as plain comment lines: markup
% taken out, @var names in capitals as Octave shows them, the summary
% line first as MATLAB's help expects; the tests and demos (%! lines) are
% left out.
[~, name] = fileparts(from);
text = fileread(from);
lines = regexp(text, '\r?\n', 'split');
usage = {};
out = {};
summary = '';
for i = 1:numel(lines)
  line = lines{i};
  if ~strncmp(line, '%', 1) || strncmp(line, '%!', 2)
    break;
  end
  body = regexprep(line, '^%\s?', '');
  if any(strcmp(strtrim(body), {'-*- texinfo -*-', '@end deftypefn', '@end table', ...
                               '@end example', '@group', '@end group', '@example'}))
    continue;
  end
  [tok, rest] = regexp(body, '@var\{([^}]*)\}', 'tokens', 'split');
  body = rest{1};
  for t = 1:numel(tok)
    body = [body, upper(tok{t}{1}), rest{t + 1}]; %#ok<AGROW>
  end
  body = regexprep(body, '@dots\{\}', '...');
  body = regexprep(body, '@result\{\}', '=>');
  body = regexprep(body, '@(code|qcode|samp|strong|file)\{([^}]*)\}', '$2');
  body = regexprep(body, '^@table\s+\S+', '');
  body = regexprep(body, '^@item\s+', '  ');
  body = regexprep(body, '^@seealso\{([^}]*)\}', 'See also: $1');
  body = strrep(body, '@:', '');
  body = strrep(body, '@@', '@');
  body = strrep(body, '@{', '{');
  body = strrep(body, '@}', '}');
  if ~isempty(regexp(body, '^@deftypefnx?', 'once'))
    usage{end + 1} = ['   ', regexprep(body, '^@deftypefnx?\s*\{\}\s*\{([^}]*)\}\s*', '$1 ')]; %#ok<AGROW>
  elseif isempty(summary) && ~isempty(usage)
    summary = body;
  else
    out{end + 1} = body; %#ok<AGROW>
  end
end
fid = fopen(to, 'w');
if fid < 0
  error('mex_build: cannot write %s', to);
end
fprintf(fid, '%% %s  %s\n%%\n', upper(name), summary);
fprintf(fid, '%% %s\n', usage{:}, out{:});
fprintf(fid, '%%\n%% The compiled module of the same name is the function; this file\n%% only carries its help text.\n');
fclose(fid);
end
