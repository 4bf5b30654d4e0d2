% The README's session after the fit, on two real data sets from R's MASS
% package (Debian r-cran-mass): diabetes among Pima women (532 women, a
% binary outcome) and the Belgian phone calls 1950-1973 (a series whose
% years 1964-1969 were recorded in another unit: a block of gross
% outliers).  t link against plain probit, t errors against normal ones.
% Writes afterfit.png in the current folder.
% from the source tree without the package installed: its functions
if exist('hetprobit') ~= 2
  addpath(fullfile(fileparts(mfilename('fullpath')), 'inst'));
end
system(['Rscript -e "library(MASS); p <- rbind(Pima.tr, Pima.te); ' ...
        'p\$type <- as.integer(p\$type == ''Yes''); ' ...
        'write.csv(p, ''pima.csv'', row.names = FALSE); ' ...
        'write.csv(phones, ''phones.csv'', row.names = FALSE)"']);
pima = dlmread('pima.csv', ',', 1, 0);          % npreg glu bp skin bmi ped age type
y = pima(:, 8);
X = [ones(rows(pima), 1), pima(:, 2) / 10, pima(:, 5) / 10, pima(:, 7) / 10, pima(:, 1) > 2];
names = {'const', 'glu/10', 'bmi/10', 'age/10', 'npreg>2'};
opts = {'names', names, 'beta_prec', 0.01, 'draws', 5000, 'burnin', 1000};
tlink = hetprobit(y, X, opts{:}, 'r', 4, 'r_prior', [2, 0.25], 'seed', 'pima t');
plain = hetprobit(y, X, opts{:}, 'r', 1e6, 'seed', 'pima plain');
eff = fit_effects(tlink, X);
printf('average partial effects on P(diabetes), t link (r drawn):\n');
for j = 1:numel(eff.names)
  printf('  %-8s %-10s %7.4f  [%7.4f, %7.4f]\n', eff.names{j}, eff.kind{j}, eff.mean(j), ...
         eff.lower(j), eff.upper(j));
end
women = [1, 10, 3.0, 2.5, 0; 1, 16, 3.6, 5.0, 1];   % glucose 100 and 160 ...
pred = fit_predict(tlink, women);
printf('P(diabetes): %.3f [%.3f, %.3f] and %.3f [%.3f, %.3f]\n', ...
       [pred.mean, pred.lower, pred.upper]');
ml_t = fit_marglik(tlink, y, X, 'seed', 1);
ml_p = fit_marglik(plain, y, X, 'seed', 1);
printf('log marginal likelihood: t link %.2f (nse %.3f), plain %.2f (nse %.3f)\n', ...
       ml_t.logml, ml_t.nse, ml_p.logml, ml_p.nse);
fit_compare(fit_compare(tlink, y, X), fit_compare(plain, y, X))

ph = dlmread('phones.csv', ',', 1, 0);             % year calls
yr = ph(:, 2);
Xr = [ones(rows(ph), 1), ph(:, 1) - 60];
ropts = {'names', {'const', 'year-60'}, 'beta_prec', 1e-4, 'sigma2_df', 1, ...
         'sigma2_scale', 1, 'draws', 5000, 'burnin', 1000};
robust = hetregress(yr, Xr, ropts{:}, 'r', 2, 'r_prior', [2, 1], 'seed', 'phones t');
normal = hetregress(yr, Xr, ropts{:}, 'r', 1e6, 'seed', 'phones normal');
printf('slope: t errors %.2f [%.2f, %.2f], normal errors %.2f [%.2f, %.2f]\n', ...
       robust.summary.mean(2), robust.summary.quantiles(2, [1, 3]), ...
       normal.summary.mean(2), normal.summary.quantiles(2, [1, 3]));
fit_compare(fit_compare(robust, yr, Xr), fit_compare(normal, yr, Xr))
spread = @(y, X, b) max(abs(y - X * b(:))) / median(abs(y - X * b(:)));
for f = {normal, robust}
  chk = fit_ppcheck(f{1}, yr, Xr, 'seed', 1, 'stat', spread);
  printf('r = %-7s p-value of max/median |residual|: %.3f\n', ...
         {'1e6', 'drawn'}{1 + ~isempty(f{1}.options.r_prior)}, chk.p_value);
end

% the picture: the phone series with both fits and the t model's 50%
% predictive band (r is below 2: the predictive variance is infinite and
% wide bands are noise); P(diabetes) against glucose under both links
h = figure('visible', 'off', 'position', [0, 0, 980, 400]);
subplot(1, 2, 1);
grid_x = [ones(101, 1), linspace(-11, 14, 101)'];
band = fit_predict(robust, grid_x, 'level', 0.5, 'seed', 2);
fill([grid_x(:, 2); flipud(grid_x(:, 2))] + 60, [band.lower; flipud(band.upper)], ...
     [0.85, 0.9, 1], 'edgecolor', 'none');
hold on;
plot(ph(:, 1), yr, 'ko', 'markerfacecolor', 'k', 'markersize', 4);
plot(grid_x(:, 2) + 60, band.mu, 'b-', 'linewidth', 2);
plot(grid_x(:, 2) + 60, grid_x * normal.coef', 'r--', 'linewidth', 2);
hold off;
axis([49, 74, -20, 220]);
xlabel('year (19..)'); ylabel('calls (millions)');
legend({'t model: 50% predictive band', 'data', 't errors, r drawn', 'normal errors'}, ...
       'location', 'northwest');
title('Belgian phone calls: a block of outliers');
subplot(1, 2, 2);
glu = linspace(6, 20, 60)';
Xg = [ones(60, 1), glu, 3.2 * ones(60, 1), 3.0 * ones(60, 1), zeros(60, 1)];
pt = fit_predict(tlink, Xg);
pp = fit_predict(plain, Xg);
fill([glu; flipud(glu)] * 10, [pt.lower; flipud(pt.upper)], [0.85, 0.9, 1], 'edgecolor', 'none');
hold on;
plot(glu * 10, pt.mean, 'b-', 'linewidth', 2);
plot(glu * 10, pp.mean, 'r--', 'linewidth', 2);
plot(glu * 10, pp.lower, 'r:', glu * 10, pp.upper, 'r:');
hold off;
xlabel('plasma glucose'); ylabel('P(diabetes)');
legend({'t link: 95% interval', 't link, r drawn', 'plain probit', ''}, 'location', 'northwest');
title('Pima women, bmi 32, age 30, at most 2 pregnancies');
print(h, '-dpng', '-r80', 'afterfit.png');
close(h);
