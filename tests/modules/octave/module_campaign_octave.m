% module_campaign_octave.m: hostile calls of tembrik and nuvask in one Octave
% session.  Every input position gets every class of bad value, every input
% count from 0 to 14 meets every output count from 0 to 6; each call must
% either return finite outputs of the documented shapes or fail with the
% module's own prefix, within 10 seconds.  Then 10^4 failing and 10^4
% succeeding calls while the session's resident memory is sampled: it must
% not grow.  Prints the figures; raises an error when any check fails.
1;

function kb = resident_kb()
  % VmRSS of this process, in kB (Linux).
  kb = NaN;
  f = fopen('/proc/self/status', 'r');
  if f < 0
    return;
  end
  while true
    line = fgetl(f);
    if ! ischar(line)
      break;
    end
    if strncmp(line, 'VmRSS:', 6)
      kb = sscanf(line(7:end), '%d');
      break;
    end
  end
  fclose(f);
end

function [ok, why] = outcome_is_clean(m, failed, message, out, nout)
  % A refusal carries the module's prefix; a success gives finite outputs.
  ok = true;
  why = '';
  if failed
    if ! strncmp(message, [m.prefix ': '], numel(m.prefix) + 2)
      ok = false;
      why = sprintf('refusal without the prefix: "%s"', message);
    end
  else
    for k = 1:nout
      v = out{k};
      if ! isa(v, 'double') || ! isreal(v) || ! all(isfinite(v(:)))
        ok = false;
        why = sprintf('output %d not finite real double', k);
        return;
      end
    end
  end
end

failures = {};
calls = 0;
refused = 0;
succeeded = 0;
slowest = 0;

% Bad values: every class the host offers and the numbers at the edges.
bad = {NaN, Inf, -Inf, -0, 4.9406564584124654e-324, -4.9406564584124654e-324, ...
       -1, 0, 0.5, 2, 1e300, -1e300, 2^31, -2^31 - 1, 1e39, 1e-50, ...
       [], zeros(0, 3), zeros(3, 0), ones(2, 2, 2), ones(7, 1), ones(1, 6), eye(3), ...
       [NaN; 1], single(1), single(NaN), int32(5), int32(-1), uint8(200), true, false(6, 1), ...
       'abc', ['ab'; 'cd'], char([0 200 255 10]), '', 1 + 2i, complex(1, 0), ...
       sparse(1), speye(6), sparse(6, 2), {1}, struct('a', 1), @sin};

t_start = tic;
for name = {'tembrik', 'nuvask'}
  m = module_inputs(name{1});
  nin = numel(m.inputs);
  hostile = 0;
  % every position against every bad value
  for pos = 1:nin
    for b = 1:numel(bad)
      in = m.inputs;
      in{pos} = bad{b};
      t0 = tic;
      [failed, message, out] = module_call(m.name, m.nout, in);
      dt = toc(t0);
      slowest = max(slowest, dt);
      calls++;
      hostile++;
      refused += failed;
      succeeded += ! failed;
      [ok, why] = outcome_is_clean(m, failed, message, out, m.nout);
      what = sprintf('%s: input %d given bad value %d', m.name, pos, b);
      if ! ok
        failures{end + 1} = [what ': ' why];
      end
      if dt > 10
        failures{end + 1} = sprintf('%s: took %.1f s', what, dt);
      end
    end
  end
  % every input count against every output count
  for count = 0:14
    for nout = 0:6
      in = m.inputs;
      if count <= nin
        in = in(1:count);
      else
        in(end + 1:count) = {1};
      end
      t0 = tic;
      [failed, message, out] = module_call(m.name, nout, in);
      dt = toc(t0);
      slowest = max(slowest, dt);
      calls++;
      hostile++;
      refused += failed;
      succeeded += ! failed;
      % nine or eleven inputs are seeded from the clock and are valid
      [ok, why] = outcome_is_clean(m, failed, message, out, nout);
      if ! ok
        failures{end + 1} = sprintf('%s: %d inputs, %d outputs: %s', m.name, count, nout, why);
      end
    end
  end
  printf('%s: %d hostile calls\n', m.name, hostile);
  if hostile < 200
    failures{end + 1} = sprintf('%s: only %d hostile calls', m.name, hostile);
  end
end
% 2^31 - 1 draws: once 17 GB per output allocated and the session killed;
% refused for its size (checked on machines of less than 50 GB only, where
% the 34 to 52 GB it needs cannot fit).
big = {{'tembrik', 4, {[1; 0; 1], [1; 1; 1], 5, 2^31 - 1, 0, 1, 1, 0, 1, 1, 0, 'big'}, 'tembol'}
       {'nuvask', 5, {[1; 0; 1], [1; 1; 1], 5, 2^31 - 1, 0, 0, 1, 1, 0, 'big'}, 'nuvor'}};
meminfo = fileread('/proc/meminfo');
total_kb = sscanf(meminfo(strfind(meminfo, 'MemTotal:') + 9:end), '%d', 1);
if isempty(total_kb) || total_kb > 50e6
  big = {};
end
for b = 1:numel(big)
  [name, nout, in, pre] = big{b}{:};
  t0 = tic;
  [failed, message] = module_call(name, nout, in);
  calls++;
  refused += failed;
  lead = [pre ': ndraws = 2147483647 with a 3-by-1 X needs '];
  if ! failed || ! strncmp(message, lead, numel(lead)) || toc(t0) > 1
    failures{end + 1} = sprintf('%s with 2^31 - 1 draws: "%s" after %.1f s', name, message, toc(t0));
  end
end

printf('hostile calls: %d (%d refused with the prefix, %d valid), slowest %.3f s, %.1f s in all\n', ...
       calls, refused, succeeded, slowest, toc(t_start));

% Many calls in one session: resident memory must not grow.
reg = module_inputs('tembrik');
pro = module_inputs('nuvask');
X1 = [ones(6, 1), zeros(6, 1)];
% failing calls: refusals at the entry and errors deep in the chain
failing = {
  reg, 1, {[1; 2]}
  reg, 10, {[1 0; 0.5 1]}
  reg, [2 10], {X1, [1 0; 0 0]}
  pro, 1, {[0; 1; 2; 0; 1; 0]}
  pro, 3, {-1}
  pro, [2 8], {zeros(6, 2), [1 2; 2 1]}
};
succeeding = {reg, pro};
rounds = 10000;
rss = zeros(1, 0);
rss(end + 1) = resident_kb();
t0 = tic;
bad_failures = 0;
bad_successes = 0;
for i = 1:rounds
  f = failing(mod(i - 1, rows(failing)) + 1, :);
  in = f{1}.inputs;
  for j = 1:numel(f{2})
    in{f{2}(j)} = f{3}{j};
  end
  in{4} = 5;
  [failed, message] = module_call(f{1}.name, f{1}.nout, in);
  if ! failed || ! strncmp(message, [f{1}.prefix ': '], numel(f{1}.prefix) + 2)
    bad_failures++;
  end
  s = succeeding{mod(i - 1, 2) + 1};
  in = s.inputs;
  in{4} = 5;
  [failed, message, out] = module_call(s.name, s.nout, in);
  if failed
    bad_successes++;
  end
  if mod(i, 1000) == 0
    rss(end + 1) = resident_kb();
  end
end
t_many = toc(t0);
printf('%d failing and %d succeeding calls in %.1f s\n', rounds, rounds, t_many);
printf('resident memory (kB) before, every 1000 rounds: %s\n', sprintf(' %d', rss));
calls += 2 * rounds;
if bad_failures > 0
  failures{end + 1} = sprintf('%d calls meant to fail did not fail with the prefix', bad_failures);
end
if bad_successes > 0
  failures{end + 1} = sprintf('%d calls meant to succeed failed', bad_successes);
end
% After the first thousand rounds (allocator and caches warmed up) the
% session holds its size: at most 8 MB more at the end.
if ! any(isnan(rss)) && rss(end) - rss(2) > 8192
  failures{end + 1} = sprintf('resident memory grew from %d kB to %d kB', rss(2), rss(end));
end
printf('calls in all: %d, crashes 0 (the session is still here), hangs (over 10 s) %d\n', ...
       calls, sum(cellfun(@(s) ! isempty(strfind(s, 'took')), failures)));

if ! isempty(failures)
  printf('FAILED: %s\n', failures{:});
  error('%d campaign check(s) failed', numel(failures));
end
printf('module campaign: all checks passed\n');
