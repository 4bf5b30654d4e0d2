% sbc_check.m: L replications of sbc_replicate for configuration c, a
% chi-square test of uniform ranks per monitored quantity and, when
% png_dir is not empty, one rank-histogram PNG per quantity.
%
% Ranks of the coefficients, sigma2 and r lie in 0..c.M and go into
% c.bins equal bins; ranks of the mean of the v_j lie in 0..c.Mv and go
% into c.bins_v bins (M + 1 and Mv + 1 must be multiples of the bin
% counts).  Under a correct sampler every bin count is binomial with
% probability 1 / bins; the statistic sum (count - L/bins)^2 / (L/bins)
% is referred to chi-square with bins - 1 degrees of freedom.
%
% Returns the quantity names, their p-values and the rank matrix (L rows).
function [names, p, ranks] = sbc_check(c, L, png_dir, label)
  ranks = [];
  for rep = 1:L
    c.phrase = sbc_phrase(c.phrase_stem, rep);
    [rk, names] = sbc_replicate(c);
    ranks(rep, :) = rk;
  end
  q = numel(names);
  p = zeros(1, q);
  for j = 1:q
    if strcmp(names{j}, 'mean_v')
      top = c.Mv; bins = c.bins_v;
    else
      top = c.M; bins = c.bins;
    end
    counts = accumarray(floor(ranks(:, j) * bins / (top + 1)) + 1, 1, [bins, 1]);
    e = L / bins;
    x2 = sum((counts - e) .^ 2) / e;
    p(j) = gammainc(x2 / 2, (bins - 1) / 2, 'upper');
    if ! isempty(png_dir)
      plot_ranks(fullfile(png_dir, sprintf('%s_%s.png', label, names{j})), counts, L, ...
                 sprintf('%s: %s, L = %d, chi2 p = %.3g', label, names{j}, L, p(j)));
    end
  end
end

% Seed phrases map to seeds through their characters regardless of order;
% counts of two letters in two digit places give each replication its own.
function phrase = sbc_phrase(stem, rep)
  phrase = [stem, ' ', repmat('a', 1, mod(rep, 40)), repmat('Q', 1, floor(rep / 40))];
end

% Bin counts with the band that holds 99 % of each count under uniformity.
function plot_ranks(file, counts, L, title_text)
  bins = numel(counts);
  e = L / bins;
  sd = sqrt(L * (1 / bins) * (1 - 1 / bins));
  fig = figure('visible', 'off', 'position', [0, 0, 640, 400]);
  bar(0:bins - 1, counts, 1, 'facecolor', [0.6, 0.7, 0.9]);
  hold on;
  plot([-0.5, bins - 0.5], [e, e], 'k-', ...
       [-0.5, bins - 0.5], (e - 2.576 * sd) * [1, 1], 'r--', ...
       [-0.5, bins - 0.5], (e + 2.576 * sd) * [1, 1], 'r--');
  hold off;
  xlim([-0.5, bins - 0.5]);
  xlabel('rank bin');
  ylabel('replications');
  title(title_text, 'interpreter', 'none');
  print(fig, '-dpng', '-r80', file);
  close(fig);
end
