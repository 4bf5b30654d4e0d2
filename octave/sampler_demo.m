% Demo of the two samplers on simulated heteroscedastic data.
%
% Simulates a linear regression and a probit model whose errors are scale
% mixtures of normals (v_j ~ r / chi2(r), i.e. Student t errors), runs
% tembrik with r drawn from its posterior under a vague gamma prior and
% nuvask with r fixed at the truth, both with a fixed seed phrase, prints
% a posterior summary for each and writes a trace plot of the coefficient
% and r draws with the posterior of r.
%
% Run from the top of the tree (run-demo does this):
%   GIBBS_MEX_DIR=build/mex octave-cli --no-history octave/sampler_demo.m
% GIBBS_DEMO_PNG names the plot file (default demo_trace.png).

1;  % a script file, so that the helper functions below may follow

function q = empirical_quantile(x, p)
  % Linear interpolation between order statistics (Hyndman-Fan type 7).
  x = sort(x(:));
  h = (numel(x) - 1) * p + 1;
  lo = floor(h);
  hi = min(lo + 1, numel(x));
  q = x(lo) + (h - lo) * (x(hi) - x(lo));
end

function print_summary(title_text, names, truth, draws)
  printf('\n%s (%d draws after burn-in)\n', title_text, rows(draws));
  printf('  %-10s %9s %9s %9s %9s %9s\n', ...
         'parameter', 'true', 'mean', 'sd', '2.5%', '97.5%');
  for c = 1:columns(draws)
    d = draws(:, c);
    printf('  %-10s %9.4f %9.4f %9.4f %9.4f %9.4f\n', names{c}, truth(c), ...
           mean(d), std(d), empirical_quantile(d, 0.025), ...
           empirical_quantile(d, 0.975));
  end
end

mexdir = getenv('GIBBS_MEX_DIR');
if isempty(mexdir)
  mexdir = fullfile(fileparts(mfilename('fullpath')), '..', 'build', 'mex');
end
addpath(mexdir);
addpath(fullfile(fileparts(mfilename('fullpath')), 'inst')); % chain_ess
png_file = getenv('GIBBS_DEMO_PNG');
if isempty(png_file)
  png_file = 'demo_trace.png';
end

% The data come from Octave's own generator with a fixed state, so the demo
% prints the same numbers on every run.
randn('state', 20240601);

n = 5000;
k = 4;
r_true = 4;                      % degrees of freedom of the t errors
X = [ones(n, 1), randn(n, k - 1)];
names = {'const', 'x1', 'x2', 'x3'};
v_true = r_true ./ sum(randn(n, r_true) .^ 2, 2);   % v_j ~ r / chi2(r)

ndraws = 2500;
nburn = 500;
kept = nburn + 1 : ndraws;
seed = 'demo seed phrase';
prior_prec = eye(k) * 1e-4;      % nearly flat normal prior, mean zero
prior_pm = zeros(k, 1);
r_shape = 2;                     % gamma prior of r: mean 20, sd 14
r_rate = 0.1;
r_start = 10;

% --- linear regression with heteroscedastic errors -------------------------
beta_reg = [1.0; 0.5; -1.0; 2.0];
sigma2_true = 0.49;
y = X * beta_reg + sqrt(sigma2_true * v_true) .* randn(n, 1);

tic;
[beta_draws, sigma2_draws, v_mean, r_draws] = tembrik(y, X, r_start, ...
    ndraws, nburn, 0, 0, r_rate, r_shape, prior_prec, prior_pm, seed);
t_reg = toc;

printf(['tembrik: n = %d, k = %d, %d draws, burn-in %d, r drawn (gamma prior,\n' ...
        '  shape %g, rate %g, start %g), %.2f s\n'], ...
       n, k, ndraws, nburn, r_shape, r_rate, r_start, t_reg);
print_summary('Linear regression, posterior summary', [names, {'sigma2', 'r'}], ...
              [beta_reg; sigma2_true; r_true], ...
              [beta_draws(kept, :), sigma2_draws(kept), r_draws(kept)]);
printf('  correlation of v_mean with the true v_j: %.3f\n', ...
       corr(v_mean, v_true));
ols = X \ y;
printf('  least squares for comparison:          %s\n', sprintf(' %8.4f', ols));

% --- probit with heteroscedastic latent errors -----------------------------
beta_prb = [0.3; 1.0; -0.8; 0.5];
z = X * beta_prb + sqrt(v_true) .* randn(n, 1);
yb = double(z > 0);

tic;
% r learned under the same gamma prior: it moves with the scale of beta and
% the latent z, and its effective draws show how well the chain mixes.
[beta_draws_p, xb_mean, v_mean_p, r_draws_p, z_mean] = nuvask(yb, X, ...
    r_true, ndraws, nburn, r_rate, r_shape, prior_prec, prior_pm, seed);
t_prb = toc;

printf('\nnuvask: n = %d (%d ones), k = %d, %d draws, burn-in %d, r drawn, %.2f s\n', ...
       n, sum(yb), k, ndraws, nburn, t_prb);
print_summary('Probit, posterior summary', names, beta_prb, beta_draws_p(kept, :));
printf('  r: posterior mean %.3f (true %g), effective draws of r %.0f, of the coefficients %s\n', ...
       mean(r_draws_p(kept)), r_true, chain_ess(r_draws_p(kept)), ...
       sprintf(' %.0f', chain_ess(beta_draws_p(kept, :))));
agree = mean((z_mean > 0) == (yb > 0));
printf('  latent means on the side of the response: %.1f%%\n', 100 * agree);

% --- reproducibility: the same phrase gives the same chain -----------------
[again, ~, ~, ~] = tembrik(y, X, r_true, 50, 0, 0, 0, 0, 0, ...
                           prior_prec, prior_pm, seed);
[first, ~, ~, ~] = tembrik(y, X, r_true, 50, 0, 0, 0, 0, 0, ...
                           prior_prec, prior_pm, seed);
printf('\nSame seed phrase, same draws: %s\n', mat2str(isequal(again, first)));

% --- trace plot ------------------------------------------------------------
warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');
fig = figure('visible', 'off', 'position', [0, 0, 1000, 1100]);
panels = {[beta_draws, r_draws], [beta_reg; r_true], 'tembrik'; ...
          beta_draws_p, beta_prb, 'nuvask'};
labels = [cellfun(@(s) sprintf('beta(%s)', s), names, 'UniformOutput', false), {'r'}];
for c = 1:k + 1
  for m = 1:2
    if c == k + 1 && m == 2
      % the posterior of r against its prior
      subplot(k + 1, 2, 2 * k + 2);
      rk = r_draws(kept);
      edges = linspace(min(rk), max(rk), 31);
      counts = histc(rk, edges);
      width = edges(2) - edges(1);
      bar(edges + width / 2, counts / (numel(rk) * width), 1, 'facecolor', [0.6, 0.7, 0.9]);
      hold on;
      grid_r = linspace(0, max(edges(end), 3 * r_true), 200);
      prior_density = r_rate ^ r_shape * grid_r .^ (r_shape - 1) .* exp(-r_rate * grid_r) ...
                      / gamma(r_shape);
      top = max(counts / (numel(rk) * width));
      plot(grid_r, prior_density, 'k-', [r_true, r_true], [0, 1.05 * top], 'r-');
      hold off;
      axis([edges(1) - width, edges(end) + width, 0, 1.05 * top]);
      title(sprintf('tembrik  posterior of r (bars), prior (black), true %g', r_true));
      xlabel('r');
      continue;
    end
    [draws, truth, label] = panels{m, :};
    subplot(k + 1, 2, 2 * (c - 1) + m);
    % Draw 1 starts from the data themselves and may lie far out; the
    % axis is scaled to the rest of the chain and the true value.
    span = [min([draws(2:end, c); truth(c)]), max([draws(2:end, c); truth(c)])];
    span = span + [-0.1, 0.1] * (span(2) - span(1));
    plot(1:ndraws, draws(:, c), 'b-', [1, ndraws], truth(c) * [1, 1], 'r-', ...
         [nburn, nburn], span, 'k--');
    axis([1, ndraws, span]);
    title(sprintf('%s  %s, true %g', label, labels{c}, truth(c)));
    if c == k + 1
      xlabel('draw');
    end
  end
end
print(fig, '-dpng', '-r80', png_file);
close(fig);
printf('Trace plot written to %s (red: true value, dashed: end of burn-in)\n', png_file);
