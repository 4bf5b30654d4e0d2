% The README's first session (the block after the "session:" marker) prints
% what the README shows and writes its plot.  Run with the built modules and
% octave/inst on the path in place of the installed package; CTest runs it
% as octave_readme_session.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'inst'));
text = fileread(fullfile(here, '..', 'README.md'));
block = regexp(text, ['<!-- session:[^\n]*-->\n```octave\n(.*?)```\n' ...
                      '```\n(.*?)```\n'], 'tokens', 'once');
if isempty(block)
  error('no session block in README.md');
end
code = regexprep(block{1}, '^pkg load gibbsmex[^\n]*\n', '');
warning('off', 'Octave:gnuplot-graphics');
work = tempname();
mkdir(work);
old = cd(work);
unwind_protect
  printed = evalc(code);
  if ~strcmp(printed, block{2})
    error('the README session printed:\n%s\nthe README shows:\n%s', printed, block{2});
  end
  info = dir('fits.png');
  if isempty(info) || info.bytes < 5000
    error('the README session wrote no fits.png');
  end
unwind_protect_cleanup
  cd(old);
  confirm_recursive_rmdir(false, 'local');
  rmdir(work, 's');
end_unwind_protect
printf('README session: prints what the README shows and writes fits.png\n');
