% plain_probit_chain.m: the heteroscedastic probit Gibbs chain written as a
% vectorised Octave script, for timing against nuvask.  The same draws in
% the same order as the module's chain (latent responses on the half-line
% of their outcome, r held fixed), with Octave's own generators and the
% truncated normal by inversion through erfc and erfcinv.
function [beta_draws, xb_mean, z_mean, v_mean] = plain_probit_chain(y, X, r, ndraws, nburn, P, pm)
  [n, k] = size(X);
  v = ones(n, 1);
  z = y;
  one = y != 0;
  beta_draws = zeros(ndraws, k);
  xb_mean = zeros(n, 1);
  z_mean = zeros(n, 1);
  v_mean = zeros(n, 1);
  m = ndraws - nburn;
  for i = 1:ndraws
    s = sqrt(v);
    Xs = X ./ s;
    zs = z ./ s;
    A = Xs' * Xs + P;
    b = Xs' * zs + pm;
    Ai = inv(A);
    beta = Ai * b + chol(Ai)' * randn(k, 1);
    xb = X * beta;
    % Phi(t) = erfc(-t/sqrt 2)/2 at the bound 0, standardised
    F0 = 0.5 * erfc((xb ./ s) / sqrt(2));
    u = rand(n, 1);
    p = one .* (F0 + u .* (1 - F0)) + (!one) .* (u .* F0);
    p = min(max(p, realmin), 1 - eps / 2);
    z = xb - s .* (sqrt(2) * erfcinv(2 * p));
    e = z - xb;
    v = (e .^ 2 + r) ./ (2 * randg((r + 1) / 2, n, 1));
    beta_draws(i, :) = beta';
    if i > nburn
      v_mean = v_mean + v / m;
      xb_mean = xb_mean + xb / m;
      z_mean = z_mean + z / m;
    end
  end
end
