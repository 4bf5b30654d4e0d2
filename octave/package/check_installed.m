% Run by test_package.sh in a fresh Octave with its own HOME: installs the
% package tarball into a temporary prefix and checks what a user sees.
tarball = getenv('GIBBS_PKG_TARBALL');
root = getenv('GIBBS_PKG_ROOT');
figdir = getenv('GIBBS_FIGURE_DIR');

% Everything the package manager writes stays under root.
pkg('prefix', fullfile(root, 'share'), fullfile(root, 'lib'));
pkg('local_list', fullfile(root, 'octave_packages'));
pkg('global_list', fullfile(root, 'global_packages'));
pkg('install', '-local', tarball);
pkg('load', 'gibbsmex');

% Both modules resolve to the compiled files, with their help beside them.
for name = {'nuvask', 'tembrik'}
  where = which(name{1});
  if ~strcmp(where(end-3:end), '.mex') || ~strncmp(where, root, numel(root))
    error('%s resolves to "%s", not to the installed module', name{1}, where);
  end
end
txt = evalc('help nuvask');
for want = {'-- [BETA_DRAWS, XB_MEAN', 'seed phrase', 'prior_prec'}
  if isempty(strfind(txt, want{1})) && isempty(strfind(upper(txt), upper(want{1})))
    error('help nuvask does not show "%s":\n%s', want{1}, txt);
  end
end
printf('help nuvask: %d lines\n', numel(strfind(txt, "\n")));

% demo tembrik in a headless run: its figures are written as PNG files.
warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');
set(0, 'defaultfigurevisible', 'off');
out = evalc('demo tembrik');
if ~isempty(strfind(out, 'failed'))
  error('demo tembrik failed:\n%s', out);
end
figs = sort(get(0, 'children'));
if isempty(figs)
  error('demo tembrik drew no figure');
end
for i = 1:numel(figs)
  file = fullfile(figdir, sprintf('demo_tembrik_%d.png', i));
  print(figs(i), '-dpng', '-r80', file);
  info = dir(file);
  if isempty(info) || info.bytes < 5000
    error('figure %d of demo tembrik was not written to %s', i, file);
  end
  printf('demo tembrik: figure %d written to %s\n', i, file);
end
close all;

% pkg test: every %!test and %!error block of the installed files.
out = evalc('pkg test gibbsmex');
npass = str2double(regexp(out, '\n\s*PASS\s+(\d+)', 'tokens', 'once'));
nfail = str2double(regexp(out, '\n\s*FAIL\s+(\d+)', 'tokens', 'once'));
if isempty(npass) || isnan(npass) || nfail ~= 0 || npass < 10
  error('pkg test gibbsmex did not pass:\n%s', out);
end
printf('pkg test gibbsmex: %d passed, %d failed\n', npass, nfail);

% The README's walkthrough, run in the installed package, prints what the
% README shows and writes its plot.
readme = getenv('GIBBS_README');
if ~isempty(readme)
  text = fileread(readme);
  block = regexp(text, ['<!-- walkthrough[^\n]*-->\n```octave\n(.*?)```\n' ...
                        '```\n(.*?)```\n'], 'tokens', 'once');
  if isempty(block)
    error('no walkthrough block in %s', readme);
  end
  here = pwd();
  cd(figdir);
  printed = evalc(block{1});
  cd(here);
  if ~strcmp(printed, block{2})
    error('the README walkthrough printed:\n%s\nthe README shows:\n%s', printed, block{2});
  end
  if isempty(dir(fullfile(figdir, 'walkthrough.png')))
    error('the README walkthrough wrote no walkthrough.png');
  end
  printf('README walkthrough: prints what the README shows, plot in %s\n', ...
         fullfile(figdir, 'walkthrough.png'));
end

% Draws of the installed modules, for the comparison with the build tree.
phrase = 'package check';
n = 60;
X = [ones(n, 1), ((1:n)' - n / 2) / n];
y = X * [1; 2] + sin((1:n)');
yb = double(y > 1);
[b, s, v, r] = tembrik(y, X, 4, 300, 50, 0, 0, 1, 4, eye(2)/100, zeros(2, 1), phrase);
[c, xb, vm, q, z] = nuvask(yb, X, 4, 300, 50, 0, 0, eye(2)/100, zeros(2, 1), phrase);
save('-binary', 'installed_draws.mat', 'phrase', 'X', 'y', 'yb', 'b', 's', 'v', 'r', ...
     'c', 'xb', 'vm', 'q', 'z');
pkg('unload', 'gibbsmex');
