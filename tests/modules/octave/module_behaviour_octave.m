% module_behaviour_octave.m: what tembrik and nuvask give back under Octave:
% reproducibility with and without a phrase, the counts' truncation and
% boundaries, output shapes, a fixed r and the latent means' signs.
% Raises an error when any check fails.
failures = {};

function failures = check(failures, ok, what)
  if ! ok
    failures{end + 1} = what;
  end
end

function out = run(m, changes)
  % Calls the module with some inputs replaced: changes = {pos, value, ...}.
  in = m.inputs;
  for i = 1:2:numel(changes)
    in{changes{i}} = changes{i + 1};
  end
  [failed, message, out] = module_call(m.name, m.nout, in);
  if failed
    error('%s refused a valid call: %s', m.name, message);
  end
end

for name = {'tembrik', 'nuvask'}
  m = module_inputs(name{1});
  p = m.pos;
  k = columns(m.inputs{p.X});
  n = rows(m.inputs{p.X});
  label = @(s) [m.name ': ' s];

  a = run(m, {});
  failures = check(failures, isequal(a, run(m, {})), label('same phrase, same outputs'));
  other = run(m, {p.seed, 'another phrase'});
  failures = check(failures, ! isequal(a{1}, other{1}), label('another phrase, other draws'));

  % Without a phrase the clock seeds; calls within one second agree.
  no_seed = m;
  no_seed.inputs = m.inputs(1:end - 1);
  for attempt = 1:5
    t0 = time();
    c1 = run(no_seed, {});
    c2 = run(no_seed, {});
    if floor(time()) == floor(t0)
      failures = check(failures, isequal(c1, c2), label('clock seeding within one second'));
      break;
    end
  end

  % Counts: {ndraws, nburn, the counts they are taken as}.
  counts = {20.7, 3, 20, 3; 20, -0.5, 20, 0; 10.9, 2.5, 10, 2};
  for c = 1:rows(counts)
    got = run(m, {p.ndraws, counts{c, 1}, p.nburn, counts{c, 2}});
    want = run(m, {p.ndraws, counts{c, 3}, p.nburn, counts{c, 4}});
    failures = check(failures, isequal(got, want) && rows(got{1}) == counts{c, 3}, ...
                     label(sprintf('ndraws %g, nburn %g truncated', counts{c, 1}, counts{c, 2})));
  end

  % No draws: empty per-draw outputs, zero means.
  z = run(m, {p.ndraws, 0});
  for o = m.draws
    failures = check(failures, rows(z{o}) == 0 && columns(z{o}) == (o == 1) * (k - 1) + 1, ...
                     label(sprintf('output %d empty without draws', o)));
  end
  for o = m.means
    failures = check(failures, isequal(z{o}, zeros(n, 1)), label(sprintf('mean %d zero', o)));
  end

  % Burn-in at or beyond the draws: means stay zero, draws unchanged.
  for nburn = [12 13 2^31 - 1]
    b = run(m, {p.nburn, nburn});
    for o = m.means
      failures = check(failures, all(b{o} == 0), label(sprintf('nburn %g leaves mean %d zero', nburn, o)));
    end
    for o = m.draws
      failures = check(failures, isequal(b{o}, a{o}), label(sprintf('nburn %g keeps draws %d', nburn, o)));
    end
  end

  % The most negative burn-in weights every draw by 1 / (12 + 2^31).
  wide = run(m, {p.nburn, -2^31});
  all_draws = run(m, {p.nburn, 0});
  for o = m.means
    failures = check(failures, max(abs(wide{o} * (12 + 2^31) - all_draws{o} * 12)) ...
                     <= 1e-9 * max(abs(all_draws{o})), label('nburn -2^31 without overflow'));
  end

  % r_rate 0: r stays at r0.
  f = run(m, {p.r_rate, 0, p.r0, 6.5});
  failures = check(failures, all(f{4} == 6.5), label('fixed r stays at r0'));

  % A long phrase fits its buffer: no truncation warning.
  lastwarn('');
  run(m, {p.seed, char(32 + mod(0:1999, 95))});
  failures = check(failures, isempty(lastwarn()), label('no truncation warning'));
end

% Latent means lie on the side of each response; -0 is the zero outcome.
m = module_inputs('nuvask');
out = run(m, {1, [0; 1; 1; -0; 1; 0], 4, 400, 5, 50});
zm = out{5};
failures = check(failures, isequal(zm > 0, [false; true; true; false; true; false]) ...
                 && all(isfinite(zm)), 'nuvask: latent means on the response side');

if ! isempty(failures)
  printf('FAILED: %s\n', failures{:});
  error('%d module behaviour check(s) failed', numel(failures));
end
printf('module behaviour: all checks passed\n');
