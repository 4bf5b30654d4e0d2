% Set-up of many chains: seed_phrases for 1000 and 99999 chains, seed_pair
% of a phrase of 10^6 characters beside the module seeding from it (a
% one-draw tembrik call), and hetregress with 1000 chains of 20 draws in
% this session.  Run by hand:
%   octave-cli --eval "addpath([pwd '/octave/inst'], [pwd '/build/mex']); source('bench/seed_setup.m')"
X = [ones(20, 1), (1:20)'];
y = X * [1; 2] + sin (1:20)';
long = repmat ('the study of many chains ', 1, 40000);
times = zeros (1, 5);
for rep = 1:3
  tic; seed_phrases ('thousand', 1000); t(1) = toc;
  tic; seed_phrases ('thousand', 99999); t(2) = toc;
  tic; seed_pair (long); t(3) = toc;
  tic; [~, ~, ~, ~] = tembrik (y, X, 5, 1, 0, 0, 0, 0, 0, eye (2), zeros (2, 1), long); t(4) = toc;
  tic; hetregress (y, X, 'chains', 1000, 'seed', 'thousand', 'draws', 20, 'burnin', 5, ...
                   'workers', 1); t(5) = toc;
  times = max (times, t);
end
printf ('%-44s %8.3f s\n', 'seed_phrases, 1000 chains', times(1), ...
        'seed_phrases, 99999 chains', times(2), ...
        'seed_pair, 10^6 characters', times(3), ...
        'tembrik, one draw, seeded from 10^6 characters', times(4), ...
        'hetregress, 1000 chains of 25 draws, 1 worker', times(5));
