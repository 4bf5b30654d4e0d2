% Simulation-based calibration of both modules through their Octave calls.
%
% Environment (all optional):
%   SBC_L      replications per configuration (default 200)
%   SBC_PNG    directory for the rank histograms (default: none written)
%   SBC_ONLY   run only the configuration of this label
%   SBC_ALPHA  family-wise level over all tested quantities (default 0.01)
%   SBC_RANKS  file to save the rank matrices in (Octave text format)
% Each quantity fails at SBC_ALPHA divided by the number of quantities
% of all configurations (Bonferroni), whether all are run or only one.  The data come from Octave's generators with a fixed
% state and each replication has its own seed phrase, so a run is
% reproducible.
L = str2double(getenv('SBC_L'));
if isnan(L), L = 200; end
png_dir = getenv('SBC_PNG');
if ! isempty(png_dir)
  if ! exist(png_dir, 'dir'), mkdir(png_dir); end
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');
end
alpha = str2double(getenv('SBC_ALPHA'));
if isnan(alpha), alpha = 0.01; end
only = getenv('SBC_ONLY');

cs = sbc_configs();
results = {};
all_ranks = struct();
for i = 1:numel(cs)
  if ! isempty(only) && ! strcmp(only, cs(i).label), continue; end
  randn('state', 1000 + i);
  rand('state', 2000 + i);
  randg('state', 3000 + i);
  tic;
  [names, p, ranks] = sbc_check(cs(i), L, png_dir, cs(i).label);
  all_ranks.(cs(i).label) = struct('names', {names}, 'ranks', ranks);
  printf('%-16s L = %d, %.1f s\n', cs(i).label, L, toc);
  for j = 1:numel(names)
    results(end + 1, :) = {cs(i).label, names{j}, p(j)};
  end
end
if ! isempty(getenv('SBC_RANKS'))
  save('-text', getenv('SBC_RANKS'), 'all_ranks');
end
quantities = 0;
for i = 1:numel(cs)
  quantities += numel(cs(i).b0) + strcmp(cs(i).module, 'tembrik') + (cs(i).r_rate != 0) + 1;
end
level = alpha / quantities;
failed = 0;
printf('%-16s %-8s %10s   (each tested at %.2g)\n', 'configuration', 'quantity', 'chi2 p', level);
for j = 1:rows(results)
  bad = results{j, 3} < level;
  failed = failed + bad;
  mark = '';
  if bad, mark = 'FAIL'; end
  printf('%-16s %-8s %10.4g %s\n', results{j, :}, mark);
end
if failed
  error('calibration: %d of %d rank histograms are not uniform', failed, rows(results));
end
printf('calibration: all %d rank histograms uniform\n', rows(results));
