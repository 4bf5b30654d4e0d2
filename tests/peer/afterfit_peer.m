% The functions used after a fit against independent peers, in the
% homoscedastic limit (r fixed at 1e6, where every v_j is 1 to within
% about 1.4e-3 and the models are the normal linear model and the plain
% probit):
%   fit_marglik vs MCMCpack's Chib (1995) log marginal likelihood
%       (MCMCregress, MCMCprobit): within 0.1, the issue's bar, and within
%       4 of our numerical standard errors plus 0.02 for Chib's own;
%   fit_effects and fit_predict vs MCMCprobit's draws transformed the same
%       way: posterior means within 4 standard errors of their difference
%       (batch means on both sides), posterior sds within 10%;
%   and vs glm's probit with delta-method standard errors: the posterior
%       mean within 0.25 delta-method se of glm's value (the two differ by
%       O(1/n) with n = 500), the posterior sd within 15% of the se.
% Environment: RSCRIPT names the Rscript program (default "Rscript").
rscript = getenv('RSCRIPT');
if isempty(rscript), rscript = 'Rscript'; end
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, '..', '..', 'octave', 'inst'));
work = tempname();
mkdir(work);

function write_matrix(file, a)
  f = fopen(file, 'w');
  fprintf(f, [repmat('%.17g ', 1, columns(a)), '\n'], a');
  fclose(f);
end

function v = read_peer(file)
  c = textscan(fopen(file), '%s %f');
  v = cell2struct(num2cell(c{2}), c{1}, 1);
end

function se = batch_se(d)
  b = 50;
  len = floor(rows(d) / b);
  bm = squeeze(mean(reshape(d(1:b * len, :), len, b, columns(d)), 1));
  if columns(d) == 1, bm = bm(:); end
  se = std(bm) / sqrt(b);
end

randn('state', 2718);
rand('state', 8281);
n = 500;
Xp = [ones(n, 1), randn(n, 1), double(rand(n, 1) < 0.4)];
yp = double(Xp * [-0.2; 0.6; 0.7] + randn(n, 1) > 0);
Xr = Xp(1:200, :);
yr = Xr * [1; -0.5; 2] + 0.8 * randn(200, 1);
X0 = [1, -1, 0; 1, 0.5, 1; 1, 2, 0];
B0 = 0.1 * eye(3);
b0 = [0; 0.5; 0];
c0 = 4; d0 = 2;
failures = {};

% --- probit ---------------------------------------------------------------------
write_matrix(fullfile(work, 'p.dat'), [yp, Xp]);
write_matrix(fullfile(work, 'x0.dat'), X0);
f = fopen(fullfile(work, 'p.prior'), 'w'); fprintf(f, '%.17g\n', b0, B0', 0, 0); fclose(f);
cmd = sprintf('"%s" "%s" probit "%s" "%s" "%s" "%s" 40000 11', rscript, ...
              fullfile(here, 'afterfit_peer.R'), fullfile(work, 'p.dat'), ...
              fullfile(work, 'p.prior'), fullfile(work, 'x0.dat'), fullfile(work, 'p.out'));
[st, text] = system(cmd);
if st ~= 0, error('the R peer failed:\n%s', text); end
peer = read_peer(fullfile(work, 'p.out'));

fit = hetprobit(yp, Xp, 'r', 1e6, 'beta_prec', B0, 'beta_mean', b0, 'draws', 40000, ...
                'burnin', 1000, 'seed', 'afterfit peer probit');
m = fit_marglik(fit, yp, Xp, 'seed', 1);
printf('probit  log ML: ours %.4f (nse %.4f), MCMCpack Chib95 %.4f, difference %.4f\n', ...
       m.logml, m.nse, peer.logml, m.logml - peer.logml);
if abs(m.logml - peer.logml) > min(0.1, 4 * m.nse + 0.02)
  failures{end + 1} = 'probit log marginal likelihood';
end
eff = fit_effects(fit, Xp);
pred = fit_predict(fit, X0);
ours = [eff.draws, pred.draws];
labels = {'APE x2 (derivative)', 'APE x3 (difference)', 'P(y=1|x0_1)', 'P(y=1|x0_2)', 'P(y=1|x0_3)'};
se_ours = batch_se(ours);
printf('%-22s %9s %9s %7s %9s %9s | %9s %9s %7s\n', 'quantity', 'mean', 'MCMCpack', 'z', ...
       'sd', 'MCMCpack', 'glm', 'delta se', 'z');
for j = 1:columns(ours)
  pm = peer.(sprintf('draws_mean_%d', j));
  ps = peer.(sprintf('draws_sd_%d', j));
  pse = peer.(sprintf('draws_se_%d', j));
  gv = peer.(sprintf('glm_value_%d', j));
  gs = peer.(sprintf('glm_se_%d', j));
  mu = mean(ours(:, j));
  sd = std(ours(:, j));
  z = (mu - pm) / sqrt(se_ours(j) ^ 2 + pse ^ 2);
  zg = (mu - gv) / gs;
  printf('%-22s %9.5f %9.5f %7.2f %9.5f %9.5f | %9.5f %9.5f %7.2f\n', labels{j}, mu, pm, z, ...
         sd, ps, gv, gs, zg);
  if abs(z) > 4 || abs(sd / ps - 1) > 0.1
    failures{end + 1} = [labels{j}, ' vs MCMCprobit'];
  end
  if abs(zg) > 0.25 || abs(sd / gs - 1) > 0.15
    failures{end + 1} = [labels{j}, ' vs glm'];
  end
end

% --- regression -------------------------------------------------------------------
write_matrix(fullfile(work, 'r.dat'), [yr, Xr]);
f = fopen(fullfile(work, 'r.prior'), 'w'); fprintf(f, '%.17g\n', b0, B0', c0, d0); fclose(f);
cmd = sprintf('"%s" "%s" regress "%s" "%s" "%s" "%s" 20000 12', rscript, ...
              fullfile(here, 'afterfit_peer.R'), fullfile(work, 'r.dat'), ...
              fullfile(work, 'r.prior'), fullfile(work, 'x0.dat'), fullfile(work, 'r.out'));
[st, text] = system(cmd);
if st ~= 0, error('the R peer failed:\n%s', text); end
peer = read_peer(fullfile(work, 'r.out'));
fit = hetregress(yr, Xr, 'r', 1e6, 'beta_prec', B0, 'beta_mean', b0, 'sigma2_df', c0, ...
                 'sigma2_scale', d0 / c0, 'draws', 20000, 'burnin', 1000, ...
                 'seed', 'afterfit peer regression');
m = fit_marglik(fit, yr, Xr, 'seed', 2);
printf('regress log ML: ours %.4f (nse %.4f), MCMCpack Chib95 %.4f, difference %.4f\n', ...
       m.logml, m.nse, peer.logml, m.logml - peer.logml);
if abs(m.logml - peer.logml) > min(0.1, 4 * m.nse + 0.02)
  failures{end + 1} = 'regression log marginal likelihood';
end
confirm_recursive_rmdir(false);
rmdir(work, 's');
if ~isempty(failures)
  error('disagreements with the peers: %s', strjoin(failures, '; '));
end
disp('fit_marglik, fit_effects and fit_predict agree with MCMCpack and glm');
