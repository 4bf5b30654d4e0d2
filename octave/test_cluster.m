% Client side of test_cluster.sh: connects to the servers, runs chains
% there with chains_run and compares them with the same chains run here.
hosts = strsplit(getenv('GIBBS_CLUSTER_HOSTS'), ' ');
lib = getenv('GIBBS_LIB_DIR');     % the modules and the package's functions
addpath(lib);
pkg load parallel

sockets = pconnect(hosts, struct('use_tls', false));
unwind_protect
  % Each server's Octave starts afresh: give it the modules and functions.
  for i = 2:numel(hosts) + 1
    reval(sprintf('addpath(''%s'');', lib), sockets(i));
  end
  % One chain at a time on each server, so that every server takes part
  % (by default a server runs as many at once as it has processors).
  network_set(sockets, 'nlocaljobs', 1);
  names = netcellfun(sockets, @(i) gethostname(), num2cell(1:12), ...
                     'UniformOutput', false, 'ChunkSize', 1);
  served = unique(names);
  if numel(served) ~= numel(hosts)
    error('chains ran on %s only', strjoin(served, ', '));
  end

  n = 300;
  X = [ones(n, 1), sin((1:n)')];
  y = X * [1; -2] + 0.5 * cos(3 * (1:n)');
  args = {y, X, 5, 800, 100, 0, 0, 1, 4, eye(2) / 100, zeros(2, 1)};
  far = chains_run('tembrik', args, 6, 'phrase', 'cluster', 'connections', sockets);
  near = chains_run('tembrik', args, 6, 'phrase', 'cluster', 'workers', 1);
  if ~isequal(far.draws, near.draws) || ~isequal(far.outputs, near.outputs)
    error('the chains run on the cluster differ from the same chains run here');
  end
  % Two chains at once on each server, through its own parcellfun.
  network_set(sockets, 'nlocaljobs', 2);
  far2 = chains_run('tembrik', args, 6, 'phrase', 'cluster', 'connections', sockets);
  if ~isequal(far2.draws, near.draws)
    error('the chains run two at a time on each server differ from local runs');
  end
  if any(far.flagged) || any(far.rhat > 1.05)
    error('R-hat %s on a well-mixed problem', mat2str(far.rhat, 4));
  end
  printf('cluster of %d servers (%s): 6 chains equal to local runs, R-hat %s\n', ...
         numel(hosts), strjoin(served, ', '), mat2str(far.rhat, 4));
unwind_protect_cleanup
  sclose(sockets);
end_unwind_protect
