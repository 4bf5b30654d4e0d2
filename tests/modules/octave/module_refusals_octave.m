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
    'y shorter than X',      [],       m.nout, p.y, {[0; 1; 1; 0; 1]}, msg('y must be a vector of as many elements as X has rows.')
    'y longer than X',       [],       m.nout, p.y, {[0; 1; 1; 0; 1; 0; 1]}, msg('y must be a vector of as many elements as X has rows.')
    'y a 2-by-3 matrix',     [],       m.nout, p.y, {[0 1 1; 0 1 0]}, msg('y must be a vector of as many elements as X has rows.')
    'X without rows',        [],       m.nout, [p.y p.X], {zeros(0, 1), zeros(0, 2)}, msg('X must have at least one row.')
    'X with NaN',            [],       m.nout, p.X, {[ones(6, 1), [1; NaN; 0; 0; 0; 0]]}, msg('X must hold finite values only (no NaN or Inf).')
    'X with Inf',            [],       m.nout, p.X, {[ones(6, 1), [1; -Inf; 0; 0; 0; 0]]}, msg('X must hold finite values only (no NaN or Inf).')
    'prior_prec short',      [],       m.nout, p.prior_prec, {[1; 0; 1]}, msg('prior_prec must be a k-by-k matrix, k being the number of columns of X.')
    'prior_prec eye(3)',     [],       m.nout, p.prior_prec, {eye(3)}, msg('prior_prec must be a k-by-k matrix, k being the number of columns of X.')
    'prior_prec as column',  [],       m.nout, p.prior_prec, {[1; 0; 0; 1]}, msg('prior_prec must be a k-by-k matrix, k being the number of columns of X.')
    'prior_prec NaN',        [],       m.nout, p.prior_prec, {[1 NaN; NaN 1]}, msg('prior_prec must hold finite values only (no NaN or Inf).')
    'prior_prec Inf',        [],       m.nout, p.prior_prec, {[Inf 0; 0 1]}, msg('prior_prec must hold finite values only (no NaN or Inf).')
    'prior_prec asymmetric', [],       m.nout, p.prior_prec, {[1 0; 0.5 1]}, msg('prior_prec must be symmetric; elements (1,2) and (2,1) differ.')
    'prior_prec negative diagonal', [], m.nout, p.prior_prec, {[-1 0; 0 1]}, msg('prior_prec must have a non-negative diagonal; element (1,1) is negative.')
    'prior_pm short',        [],       m.nout, p.prior_pm, {0}, msg('prior_pm must be a vector of k elements, k being the number of columns of X.')
    'prior_pm longer',       [],       m.nout, p.prior_pm, {[0; 0; 0]}, msg('prior_pm must be a vector of k elements, k being the number of columns of X.')
    'prior_pm NaN',          [],       m.nout, p.prior_pm, {[0; NaN]}, msg('prior_pm must hold finite values only (no NaN or Inf).')
    'ndraws 2x2x2',          [],       m.nout, p.ndraws, {ones(2, 2, 2)}, msg('ndraws must be a single number, not an array of 8 elements.')
    'r0 1-by-2',             [],       m.nout, p.r0, {[4 4]}, msg('r0 must be a single number, not an array of 2 elements.')
    'r_rate NaN',            [],       m.nout, p.r_rate, {NaN}, msg('r_rate must be a finite number.')
    'r_rate negative',       [],       m.nout, p.r_rate, {-1}, msg('r_rate must be 0 (r kept fixed) or a positive number from 1.2e-38 to 3.4e38 (single precision).')
    'r_rate below single',   [],       m.nout, p.r_rate, {1e-50}, msg('r_rate must be 0 (r kept fixed) or a positive number from 1.2e-38 to 3.4e38 (single precision).')
    'r_rate above single',   [],       m.nout, p.r_rate, {1e39}, msg('r_rate must be 0 (r kept fixed) or a positive number from 1.2e-38 to 3.4e38 (single precision).')
    'r_shape Inf, r fixed',  [],       m.nout, [p.r_rate p.r_shape], {0, Inf}, msg('r_shape must be a finite number.')
    'r_shape zero',          [],       m.nout, p.r_shape, {0}, msg('r_shape must be a positive number from 1.2e-38 to 3.4e38 (single precision) when r_rate is not 0.')
    'r_shape below single',  [],       m.nout, p.r_shape, {1e-50}, msg('r_shape must be a positive number from 1.2e-38 to 3.4e38 (single precision) when r_rate is not 0.')
  };
  for bad = {0, -0.5, -1.5, NaN, Inf, -Inf, 1.1e30}
    table(end + 1, :) = {sprintf('r0 %g', bad{1}), [], m.nout, p.r0, bad, ...
                        msg('r0 must be a number above 0 and at most 1e30 (the degrees of freedom of the variance scalars'' prior).')};
  end
  if isfield(p, 'sig_df')
    for bad = {-1, -6, -1e6, NaN, Inf}
      table(end + 1, :) = {sprintf('sig_df %g', bad{1}), [], m.nout, p.sig_df, bad, msg('sig_df must be a number from 0 to 1e30.')};
      table(end + 1, :) = {sprintf('sig_ss %g', bad{1}), [], m.nout, p.sig_ss, bad, msg('sig_ss must be a number from 0 to 1e30.')};
    end
    for bad = {NaN, Inf, -Inf}
      table(end + 1, :) = {sprintf('y %g', bad{1}), [], m.nout, p.y, {[0.5; 1.7; bad{1}; 0.4; 3.9; 1.1]}, ...
                          msg('y must hold finite values only (no NaN or Inf).')};
    end
  else
    for bad = {2, -1, 0.5, NaN, Inf, 1e-300}
      table(end + 1, :) = {sprintf('y %g', bad{1}), [], m.nout, p.y, {[0; 1; 1; double(bad{1}); 1; 0]}, ...
                          msg('y must hold only 0 (the zero outcome) and 1 (the one outcome); element 4 is neither.')};
    end
  end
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
cholesky = ': the posterior precision of the coefficients is not positive definite: columns of X that are collinear or all zero are not made up for by prior_prec, or prior_prec is not positive semi-definite, or their scale overflows (cholesky error in normal_rnd).';
chain_rows = {
  reg, 'all-zero row of the precision', [2 10], {X1, P1}, ...
       "temmar: Inversion error in beta conditional \n", ['tembol' cholesky]
  pro, 'all-zero row of the precision', [2 8], {X1, P1}, ...
       "nuvor: Inversion error in beta conditional \n", ['nuvor' cholesky]
  reg, 'indefinite prior_prec', [2 10], {zeros(6, 2), [1 2; 2 1]}, '', ['tembol' cholesky]
  pro, 'indefinite prior_prec', [2 8], {zeros(6, 2), [1 2; 2 1]}, '', ['nuvor' cholesky]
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
