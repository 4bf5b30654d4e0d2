% The modules against an independent peer on the same model: R's MCMCpack
% (MCMCregress, MCMCprobit) in the near-homoscedastic limit, r fixed at
% 1e6, where every v_j is 1 to within about 1.4e-3 and tembrik and nuvask
% sample the normal linear model and the probit model with a normal prior
% on beta.  Two datasets per model, the second with an informative prior
% mean away from zero (and from the truth).
%
% Prior mapping, MCMCpack -> modules:
%   beta ~ N(b0, B0^-1):      prior_prec = B0,  prior_pm = B0 * b0
%   sigma2 ~ IG(c0/2, d0/2),  that is sigma2 = d0 / chi2(c0):
%                             sig_df = c0,  sig_ss = d0
% Posterior means and standard deviations of each coefficient (and of
% sigma2) must agree within 4 Monte Carlo standard errors of their
% difference, each chain's standard error estimated by batch means.
%
% Environment: RSCRIPT names the Rscript program (default "Rscript").
rscript = getenv('RSCRIPT');
if isempty(rscript), rscript = 'Rscript'; end
here = fileparts(mfilename('fullpath'));
work = tempname();
mkdir(work);

ndraws = 30000;
nburn = 1000;

function s = summarise(d)
  % mean, sd and their batch-means standard errors, per column
  b = 50;
  len = floor(rows(d) / b);
  d = d(1:b * len, :);
  m = mean(d);
  dev2 = (d - m) .^ 2;
  sd = sqrt(mean(dev2));
  bm = squeeze(mean(reshape(d, len, b, columns(d)), 1));
  bv = squeeze(mean(reshape(dev2, len, b, columns(d)), 1));
  if columns(d) == 1, bm = bm(:); bv = bv(:); end
  s.mean = m;
  s.sd = sd;
  s.se_mean = std(bm) / sqrt(b);
  s.se_sd = std(bv) / sqrt(b) ./ (2 * sd);
end

function write_matrix(file, a)
  f = fopen(file, 'w');
  fprintf(f, [repmat('%.17g ', 1, columns(a)), '\n'], a');
  fclose(f);
end

randn('state', 424242);
rand('state', 242424);
n = 150;
Xr = [ones(n, 1), randn(n, 1), double(rand(n, 1) < 0.5)];
yr = Xr * [1; -0.5; 2] + 0.8 * randn(n, 1);
np = 400;
Xp = [ones(np, 1), randn(np, 1), double(rand(np, 1) < 0.5)];
yp = double(Xp * [0.3; -0.7; 0.8] + randn(np, 1) > 0);

%        label           model     y   X   b0              B0               c0    d0
cases = {'regress_vague', 'regress', yr, Xr, [0; 0; 0],       1e-4 * eye(3),   0.001, 0.001
         'regress_prior', 'regress', yr, Xr, [2; 1; -1],      diag([8, 8, 8]), 6,     3
         'probit_vague',  'probit',  yp, Xp, [0; 0; 0],       1e-4 * eye(3),   0,     0
         'probit_prior',  'probit',  yp, Xp, [1; -1.5; 1.5],  diag([25, 25, 25]), 0,  0};

failures = {};
printf('%-14s %-7s %11s %11s %9s %11s %11s %9s\n', 'dataset', 'param', 'mean', 'MCMCpack', ...
       'z', 'sd', 'MCMCpack', 'z');
for i = 1:rows(cases)
  [label, model, y, X, b0, B0, c0, d0] = cases{i, :};
  k = columns(X);
  data_file = fullfile(work, [label '.dat']);
  prior_file = fullfile(work, [label '.prior']);
  out_file = fullfile(work, [label '.out']);
  write_matrix(data_file, [y, X]);
  f = fopen(prior_file, 'w');
  fprintf(f, '%.17g\n', b0, B0', c0, d0);
  fclose(f);
  cmd = sprintf('"%s" "%s" %s "%s" "%s" "%s" %d %d %d', rscript, ...
                fullfile(here, 'mcmcpack_peer.R'), model, data_file, prior_file, out_file, ...
                ndraws - nburn, nburn, 1000 + i);
  [status, text] = system(cmd);
  if status != 0
    error('peer: Rscript failed for %s:\n%s', label, text);
  end
  peer = load(out_file);

  % prior_prec = B0, prior_pm = B0 * b0, sig_df = c0, sig_ss = d0
  if strcmp(model, 'regress')
    [bd, s2d, ~, ~] = tembrik(y, X, 1e6, ndraws, nburn, c0, d0, 0, 0, B0, B0 * b0, ['peer ' label]);
    ours = [bd(nburn + 1:end, :), s2d(nburn + 1:end)];
    names = {'beta1', 'beta2', 'beta3', 'sigma2'};
  else
    [bd, ~, ~, ~, ~] = nuvask(y, X, 1e6, ndraws, nburn, 0, 0, B0, B0 * b0, ['peer ' label]);
    ours = bd(nburn + 1:end, :);
    names = {'beta1', 'beta2', 'beta3'};
  end
  a = summarise(ours);
  b = summarise(peer);
  zm = (a.mean - b.mean) ./ sqrt(a.se_mean .^ 2 + b.se_mean .^ 2);
  zs = (a.sd - b.sd) ./ sqrt(a.se_sd .^ 2 + b.se_sd .^ 2);
  for j = 1:numel(names)
    printf('%-14s %-7s %11.5f %11.5f %9.2f %11.5f %11.5f %9.2f\n', label, names{j}, ...
           a.mean(j), b.mean(j), zm(j), a.sd(j), b.sd(j), zs(j));
    if abs(zm(j)) > 4
      failures{end + 1} = sprintf('%s %s: mean %.5f against %.5f (%.1f SE)', label, names{j}, ...
                                  a.mean(j), b.mean(j), zm(j));
    end
    if abs(zs(j)) > 4
      failures{end + 1} = sprintf('%s %s: sd %.5f against %.5f (%.1f SE)', label, names{j}, ...
                                  a.sd(j), b.sd(j), zs(j));
    end
  end
end
confirm_recursive_rmdir(false);
rmdir(work, 's');
if ! isempty(failures)
  printf('FAILED: %s\n', failures{:});
  error('peer: %d disagreement(s) with MCMCpack', numel(failures));
end
printf('peer: tembrik and nuvask agree with MCMCpack on all four datasets\n');
