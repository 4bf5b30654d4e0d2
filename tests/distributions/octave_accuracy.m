% dist_cdf, dist_inv, dist_param and dist_pdf from Octave against the
% mpmath table tests/data/octave_dist_table.txt (written by
% scripts/gen_octave_dist_table.py).  Errors are relative, |got - want| /
% |want|, each tail against its own value.  Allowed:
%   cumulatives  1e-13 (the library's own accuracy, about 1e-14); the
%                noncentral ones 1e-4 absolute, their series' own
%                truncation (terms stop below 1e-4 of the sum)
%   quantiles and parameters found by search: 5e-8 (the search stops at a
%                relative 1e-8 in the point), of max(1, |want|) on the real
%                line; the normal's (direct) 1e-12; the noncentral ones
%                5e-3, what their cumulatives' 1e-4 allows
%   log densities 1e-13 of max(1, |want|)
% The worst error of each kind and distribution is printed.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, '..', '..', 'octave', 'inst'));
file = fullfile(here, '..', 'data', 'octave_dist_table.txt');
fid = fopen(file, 'r');
c = textscan(fid, '%s %s %s %f %f %f %f %f %f', 'CommentStyle', '#');
fclose(fid);
[kind, dist, name] = deal(c{1}, c{2}, c{3});
a = [c{4:7}];
want = [c{8:9}];
nrows = numel(kind);
worst = struct();
failures = {};
for i = 1:nrows
  d = dist{i};
  s = __dist__('test', d);
  np = numel(s.params);
  args = num2cell(a(i, :));
  switch kind{i}
    case 'cdf'
      [p, q] = dist_cdf(d, args{1:1 + np});
      got = [p, q];
      w = want(i, :);
      tol = 1e-13;
      scale = abs(w);
      if any(strcmp(d, {'chisqnc', 'fnc'}))
        tol = 1e-4;
        scale = [1, 1];
      end
    case {'inv', 'invu'}
      if strcmp(kind{i}, 'invu')
        got = dist_inv(d, args{1:1 + np}, 'upper');
      else
        got = dist_inv(d, args{1:1 + np});
      end
      w = want(i, 1);
      tol = 5e-8;
      scale = abs(w);
      if any(strcmp(d, {'t', 'normal'}))
        scale = max(1, abs(w));
      end
      if strcmp(d, 'normal')
        tol = 1e-12;
      elseif any(strcmp(d, {'chisqnc', 'fnc'}))
        tol = 5e-3;
      end
    case 'param'
      got = dist_param(d, name{i}, args{1:1 + np});
      w = want(i, 1);
      tol = 5e-8;
      scale = abs(w);
    case 'pdf'
      got = dist_pdf(d, args{1:1 + np}, 'log');
      w = want(i, 1);
      tol = 1e-13;
      scale = max(1, abs(w));
  end
  e = abs(got - w) ./ scale;
  e(got == w) = 0;
  err = max(e);
  key = [kind{i}, '_', d];
  if ~isfield(worst, key) || err > worst.(key)(1)
    worst.(key) = [err, i];
  end
  if ~(err <= tol)
    failures{end + 1} = sprintf('%s %s %s (%s): got %s, want %s, error %.3g > %.3g', kind{i}, d, ...
                                name{i}, num2str(a(i, :), '%.17g '), num2str(got, '%.17g '), ...
                                num2str(w, '%.17g '), err, tol);
  end
end
keys = sort(fieldnames(worst));
for k = 1:numel(keys)
  printf('%-16s worst relative error %.3g (row %d)\n', keys{k}, worst.(keys{k}));
end
if ~isempty(failures)
  error('%d of %d rows beyond tolerance:\n%s', numel(failures), nrows, strjoin(failures, "\n"));
end
printf('%d rows within tolerance\n', nrows);
