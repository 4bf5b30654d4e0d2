% mixing_ess.m: effective draws of r and of the slowest coefficient per
% 1000 draws, and per second of one call (default threads), for both
% modules with r learned, at n = 10^3 and 10^4.
%
%   octave-cli --eval "addpath('<build>/mex'); addpath('octave/inst'); \
%                      addpath('bench/peer'); mixing_ess"
%
% MIX_DRAWS (default 5000) draws after MIX_BURN (default 1000); the data:
% a constant and two normal regressors, t(4) errors, coefficients
% (0.5, 1, -0.7); gamma(4, 1) prior on r, prior precision 0.01 I.
function mixing_ess ()
  nd = env_num ("MIX_DRAWS", 5000);
  nb = env_num ("MIX_BURN", 1000);
  printf ("%-8s %6s %10s %10s %10s %10s %10s\n", "module", "n", "r/1000", "slow/1000", ...
          "r mean", "seconds", "slow/s");
  for n = [1000, 10000]
    randn ("seed", n); rand ("seed", n);
    X = [ones(n, 1), randn(n, 2)];
    b = [0.5; 1; -0.7];
    e = randn (n, 1) ./ sqrt (sum (randn (n, 4) .^ 2, 2) / 4);
    y = X * b + e;
    P = 0.01 * eye (3); pm = zeros (3, 1);
    tic;
    [bd, s2, vm, rd] = tembrik (y, X, 4, nd + nb, nb, 1, 1, 1, 4, P, pm, "mixing one");
    t = toc;
    report ("tembrik", n, [rd, bd, s2], nb, t);
    yb = double (y > 0);
    tic;
    [bd, xm, vm, rd, zm] = nuvask (yb, X, 4, nd + nb, nb, 1, 4, P, pm, "mixing two");
    t = toc;
    report ("nuvask", n, [rd, bd], nb, t);
  end
end

function report (name, n, D, nb, t)
  D = D(nb + 1:end, :);
  ess = chain_ess (D);
  per = 1000 * ess / rows (D);
  slow = min (ess);
  printf ("%-8s %6d %10.1f %10.1f %10.3f %10.2f %10.1f\n", name, n, per(1), min (per), ...
          mean (D(:, 1)), t, slow / t);
end

function v = env_num (name, dflt)
  s = getenv (name);
  if (isempty (s)) v = dflt; else v = str2double (s); end
end
