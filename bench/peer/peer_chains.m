% peer_chains.m: times, on one set of simulated data per size, tembrik and
% nuvask (one thread and the default thread count), the plain vectorised
% Octave chains of the same two models, and the normal-equations product
% X'X that Octave hands to the BLAS (dsyrk).  Writes the data for the R
% peers and prints one line per timing: "<name> <n> <seconds per 1000>".
% Run by peer_bench.sh, which sets the environment:
%   PEER_MEX_DIR  the built modules        PEER_DATA  where to write the data
%   PEER_N        the observation count    PEER_K     the regressor count
%   PEER_DRAWS    draws per chain          PEER_REPS  runs per timing (median)
%   PEER_BEFORE_MEX_DIR  (optional) an older build of the modules to time too
addpath(getenv('PEER_MEX_DIR'));
addpath(fileparts(mfilename('fullpath')));
n = str2double(getenv('PEER_N'));
k = str2double(getenv('PEER_K'));
ndraws = str2double(getenv('PEER_DRAWS'));
reps = str2double(getenv('PEER_REPS'));
datadir = getenv('PEER_DATA');

% Simulated data: a constant and k - 1 normal regressors, t(4) errors.
randn('state', 1000 + n);
rand('state', 2000 + n);
randg('state', 3000 + n);
X = [ones(n, 1), 0.5 * randn(n, k - 1)];
beta0 = linspace(1, -1, k)';
e = randn(n, 1) ./ sqrt(2 * randg(2, n, 1) / 4);
y_lin = X * beta0 + 0.7 * e;
y_bin = double(X * beta0 + e > 0);
for f = {{'X.bin', X}, {'y_lin.bin', y_lin}, {'y_bin.bin', y_bin}}
  fid = fopen(fullfile(datadir, f{1}{1}), 'w');
  fwrite(fid, f{1}{2}, 'double');
  fclose(fid);
end

r0 = 4;
nburn = 0;
P = eye(k) * 1e-4;
pm = zeros(k, 1);
seed = 'peer benchmark';

function t = median_time(f, reps)
  t = zeros(reps, 1);
  for i = 1:reps
    tic;
    f();
    t(i) = toc;
  end
  t = median(t);
end

per = 1000 / ndraws;
% an older build of the modules, timed first under the label "before"
before = getenv('PEER_BEFORE_MEX_DIR');
if ! isempty(before)
  addpath(before);
  clear tembrik nuvask
  t = median_time(@() call_modules('tembrik', y_lin, X, r0, ndraws, nburn, 0, 0, 0, 0, P, pm, seed), reps);
  printf('tembrik_before %d %.6g\n', n, t * per);
  t = median_time(@() call_modules('nuvask', y_bin, X, r0, ndraws, nburn, 0, 0, P, pm, seed), reps);
  printf('nuvask_before %d %.6g\n', n, t * per);
  rmpath(before);
  clear tembrik nuvask
end
default_threads = getenv('GIBBS_THREADS');
for threads = {'1', default_threads}
  setenv('GIBBS_THREADS', threads{1});
  tag = ifelse_tag(threads{1});
  t = median_time(@() call_modules('tembrik', y_lin, X, r0, ndraws, nburn, 0, 0, 0, 0, P, pm, seed), reps);
  printf('tembrik_%s %d %.6g\n', tag, n, t * per);
  t = median_time(@() call_modules('nuvask', y_bin, X, r0, ndraws, nburn, 0, 0, P, pm, seed), reps);
  printf('nuvask_%s %d %.6g\n', tag, n, t * per);
end
setenv('GIBBS_THREADS', default_threads);

t = median_time(@() plain_regression_chain(y_lin, X, r0, ndraws, nburn, 0, 0, P, pm), reps);
printf('octave_regression %d %.6g\n', n, t * per);
t = median_time(@() plain_probit_chain(y_bin, X, r0, ndraws, nburn, P, pm), reps);
printf('octave_probit %d %.6g\n', n, t * per);

% X'X of the scaled regressors, as each chain draw forms it: Octave
% recognises the transposed product of a matrix with itself and calls dsyrk.
Xs = X ./ sqrt(1 + rand(n, 1));
nprod = max(20, round(ndraws / 5));
t = median_time(@() dsyrk_loop(Xs, nprod), reps);
printf('dsyrk %d %.6g\n', n, t * 1000 / nprod);
