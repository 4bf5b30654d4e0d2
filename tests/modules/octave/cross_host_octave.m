% cross_host_octave.m: runs a set of module calls under Octave and writes,
% for each, its inputs in the form mexrun reads (one input a line, matrices
% in files) and its outputs in the form mexrun prints ("%.17g" values), so
% that cross_host.cmake can repeat the calls through our own host and
% compare the two byte for byte.
function cross_host_octave(workdir)
  randn('state', 31415);
  rand('state', 27182);
  n = 40;
  X = [ones(n, 1), randn(n, 1), rand(n, 1) > 0.5];
  y = X * [1; -0.5; 2] + randn(n, 1) ./ sqrt(sum(randn(n, 4) .^ 2, 2) / 4);
  Xp = [ones(60, 1), randn(60, 2)];
  yp = double(Xp * [0.3; 1; -0.7] + randn(60, 1) > 0);
  yp(8) = -0;   % the zero outcome too
  P = 0.01 * eye(3);
  cases = {
    'reg_gamma_r',  'tembrik', 4, {y, X, 5, 150, 20, 2, 1, 0.5, 3, P, [0.1; 0; -0.1], 'cross host one'}
    'reg_fixed_r',  'tembrik', 4, {y, X, 5, 150, -2^31, 2, 1, 0, 3, P, [0; 0; 0], 'cross host two'}
    'reg_truncated','tembrik', 4, {y, X, 3.5, 40.9, 2.5, 0, 0, 1.5, 2, zeros(3), [0; 0; 0], 'cross host three'}
    'pro_gamma_r',  'nuvask',  5, {yp, Xp, 4, 150, 30, 1, 4, P, [0; 0; 0], 'cross host one'}
    'pro_fixed_r',  'nuvask',  5, {yp, Xp, 1e6, 150, 0, 0, 1, P, [0; 0.1; 0], 'cross host two'}
    'pro_small_r',  'nuvask',  5, {yp, Xp, 2, 80.5, -0.5, 0, 1, eye(3), [0; 0; 0], 'cross host three'}
  };
  list = fopen(fullfile(workdir, 'cases.txt'), 'w');
  for c = 1:rows(cases)
    [id, name, nout, in] = cases{c, :};
    fprintf(list, '%s %s %d\n', id, name, nout);
    f = fopen(fullfile(workdir, [id '.inputs']), 'w');
    for i = 1:numel(in)
      v = in{i};
      if ischar(v)
        fprintf(f, '-s %s\n', v);
      elseif isscalar(v)
        fprintf(f, '%.17g\n', v);
      else
        file = fullfile(workdir, sprintf('%s.in%d', id, i));
        write_matrix(file, v);
        fprintf(f, '@%s\n', file);
      end
    end
    fclose(f);
    out = cell(1, nout);
    [out{:}] = feval(name, in{:});
    f = fopen(fullfile(workdir, [id '.octave']), 'w');
    for k = 1:nout
      v = out{k};
      fprintf(f, 'out%d: %dx%d double\n', k, rows(v), columns(v));
      for r = 1:rows(v)
        fprintf(f, '%s\n', strjoin(arrayfun(@(x) sprintf('%.17g', x), v(r, :), ...
                                            'UniformOutput', false), ' '));
      end
    end
    fclose(f);
  end
  fclose(list);
end

function write_matrix(file, v)
  f = fopen(file, 'w');
  for r = 1:rows(v)
    fprintf(f, '%s\n', strjoin(arrayfun(@(x) sprintf('%.17g', x), v(r, :), ...
                                        'UniformOutput', false), ' '));
  end
  fclose(f);
end
