% module_refusals_octave.m: every refused call of tembrik and nuvask under
% Octave, one table row per refusal, with the module's exact error text;
% and the errors the chains raise on the way.  Raises an error when any
% row fails.
failures = {};

function in = changed(in, count, pos, values)
  % Resize the input list to count (padding with 1), then replace inputs.
  if ! isempty(count)
    if count < numel(in)
      in = in(1:count);
    else
      in(end + 1:count) = {1};
    end
  end
  for i = 1:numel(pos)
    in{pos(i)} = values{i};
  end
end

for name = {'tembrik', 'nuvask'}
  m = module_inputs(name{1});
  p = m.pos;
  nin = numel(m.inputs);
  other = 22 - nin;  % the other module's input count
  msg = @(s) [m.prefix ': ' s];
  % {what, input count or [], output count, positions, values, error}
  table = {
    'no inputs',             0,        m.nout,     [], {}, m.count_message
    'one input short',       nin - 2,  m.nout,     [], {}, m.count_message
    'one input too many',    nin + 1,  m.nout,     [], {}, m.count_message
    'other module''s count', other,    m.nout,     [], {}, m.count_message
    'inputs before outputs', nin - 2,  1,          [], {}, m.count_message
    'one output short',      [],       m.nout - 1, [], {}, m.output_message
    'one output too many',   [],       m.nout + 1, [], {}, m.output_message
    'no outputs',            [],       0,          [], {}, m.output_message
    'outputs before seed',   [],       1,     p.seed, {7}, m.output_message
    'numeric seed',          [],       m.nout, p.seed, {7}, msg('seed must be a string.')
    'two-row seed',          [],       m.nout, p.seed, {['abc'; 'def']}, msg('seed input must be a row vector.')
    '0-by-0 seed',           [],       m.nout, p.seed, {''}, msg('seed input must be a row vector.')
    'column seed',           [],       m.nout, p.seed, {['a'; 'b'; 'c']}, msg('seed input must be a row vector.')
    'seed before types',     [],       m.nout, [p.X p.seed], {'X', 1}, msg('seed must be a string.')
    'X without columns',     [],       m.nout, p.X, {zeros(6, 0)}, msg('X must have at least one column.')
    'y shorter than X',      [],       m.nout, p.y, {[0; 1; 1; 0; 1]}, msg('y must have at least as many elements as X has rows.')
    'prior_prec short',      [],       m.nout, p.prior_prec, {[1; 0; 1]}, msg('prior_prec must have at least k*k elements, k being the number of columns of X.')
    'prior_pm short',        [],       m.nout, p.prior_pm, {0}, msg('prior_pm must have at least k elements, k being the number of columns of X.')
  };
  for bad = {-1, -0.5, NaN, Inf, -Inf, 2^31, 1e300}
    table(end + 1, :) = {sprintf('ndraws %g', bad{1}), [], m.nout, p.ndraws, bad, ...
                        msg('ndraws must be a finite, non-negative number below 2^31.')};
  end
  for bad = {NaN, Inf, -Inf, 2^31, -2^31 - 1, -1e300}
    table(end + 1, :) = {sprintf('nburn %g', bad{1}), [], m.nout, p.nburn, bad, ...
                        msg('nburn must be a finite number within the 32-bit integer range.')};
  end
  % Each numeric input in each wrong form.
  kinds = {'y', 'vector'; 'X', 'matrix'; 'r0', 'scalar'; 'ndraws', 'scalar'; ...
           'nburn', 'scalar'; 'r_rate', 'scalar'; 'r_shape', 'scalar'; ...
           'prior_prec', 'matrix'; 'prior_pm', 'vector'};
  if isfield(p, 'sig_df')
    kinds(end + 1:end + 2, :) = {'sig_df', 'scalar'; 'sig_ss', 'scalar'};
  end
  wrong = {single(1), int32(ones(6, 2)), true(6, 1), '12', ones(6, 2) + 1i, speye(6)};
  for i = 1:rows(kinds)
    e = msg([kinds{i, 1} ' must be a real, full double ' kinds{i, 2} '.']);
    for w = wrong
      table(end + 1, :) = {[kinds{i, 1} ' as ' class(w{1})], [], m.nout, p.(kinds{i, 1}), w, e};
    end
    if strcmp(kinds{i, 2}, 'scalar')
      table(end + 1, :) = {[kinds{i, 1} ' empty'], [], m.nout, p.(kinds{i, 1}), {[]}, ...
                          msg([kinds{i, 1} ' must not be empty.'])};
    end
  end

  for r = 1:rows(table)
    in = changed(m.inputs, table{r, 2}, table{r, 4}, table{r, 5});
    [failed, message, out] = module_call(m.name, table{r, 3}, in);
    what = sprintf('%s: %s', m.name, table{r, 1});
    if ! failed
      failures{end + 1} = [what ': not refused'];
    elseif ! strcmp(message, table{r, 6})
      failures{end + 1} = sprintf('%s: got "%s", expected "%s"', what, message, table{r, 6});
    end
  end
end

% Errors inside the chains: console text up to the error, then the error.
reg = module_inputs('tembrik');
pro = module_inputs('nuvask');
X1 = [ones(6, 1), zeros(6, 1)];
P1 = [1 0; 0 0];
% {module, what, positions, values, console, error}
chain_rows = {
  reg, 'all-zero row of the precision', [2 10], {X1, P1}, ...
       "temmar: Inversion error in beta conditional \n", "cholesky error in normal_rnd \n"
  pro, 'all-zero row of the precision', [2 8], {X1, P1}, ...
       "nuvor: Inversion error in beta conditional \n", "cholesky error in normal_rnd \n"
  reg, 'sigma2 degrees of freedom not positive', 6, {-6}, ...
       " Value of DF:     0.000000E+00\n", 'Problem generating chi-squared deviate'
  reg, 'r + 1 not positive', 3, {-1.5}, ...
       " Value of DF:    -5.000000E-01\n", 'Problem generating chi-squared deviate'
  pro, 'r + 1 not positive', 3, {-3}, ...
       " Value of DF:    -2.000000E+00\n", 'Problem generating chi-squared deviate'
  reg, 'negative gamma rate', 8, {-1}, ...
       " A value:    -1.000000E+00 R value:     2.000000E+00\n", 'Problem generating gamma deviate'
  pro, 'gamma shape below single precision', 7, {1e-50}, ...
       " A value:     5.000000E-01 R value:     0.000000E+00\n", 'Problem generating gamma deviate'
};
for r = 1:rows(chain_rows)
  m = chain_rows{r, 1};
  in = changed(m.inputs, [], chain_rows{r, 3}, chain_rows{r, 4});
  [failed, message, out, console] = module_call(m.name, m.nout, in);
  what = sprintf('%s: %s', m.name, chain_rows{r, 2});
  if ! failed
    failures{end + 1} = [what ': not refused'];
  elseif ! strcmp(message, module_text(chain_rows{r, 6}))
    failures{end + 1} = sprintf('%s: got "%s"', what, message);
  elseif ! strcmp(console, chain_rows{r, 5})
    failures{end + 1} = sprintf('%s: console "%s"', what, console);
  end
end

if ! isempty(failures)
  printf('FAILED: %s\n', failures{:});
  error('%d module refusal check(s) failed', numel(failures));
end
printf('module refusals: all rows passed\n');
