% seed_pair against the modules' own seeding (seed_probe, a test-only MEX
% file built from the modules' seed_generators and the random package) for
% every byte a phrase may hold alone, every pair of printable characters,
% and phrases with zero bytes and blanks.
addpath(fullfile(fileparts(mfilename('fullpath')), '..', '..', '..', 'octave', 'inst'));
phrases = arrayfun(@(b) char(b), 0:255, 'UniformOutput', false);
[a, b] = ndgrid(32:126, 32:126);
phrases = [phrases, arrayfun(@(i, j) char([i, j]), a(:)', b(:)', 'UniformOutput', false)];
phrases = [phrases, {char(zeros(1, 0)), '   ', 'a ', ' a', 'a b', 'a  b  ', ['ab', char(0), 'cd'], ...
                     'run 12', 'run 21', 'study chain 12', char(32:126), char(126:-1:32), ...
                     char([1:31, 127:255])}];
want = seed_probe(phrases);
got = seed_pair(phrases);
bad = find(any(got ~= want, 2));
if ~isempty(bad)
  shown = sprintf(' [%s]', num2str(double(phrases{bad(1)})));
  error('seed_pair differs from the modules'' seeding for %d of %d phrases; first the bytes%s: %s against %s', ...
        numel(bad), numel(phrases), shown, mat2str(got(bad(1),:)), mat2str(want(bad(1),:)));
end
printf('seed_pair agrees with the modules for %d phrases\n', numel(phrases));
