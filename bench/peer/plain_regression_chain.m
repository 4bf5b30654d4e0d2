% plain_regression_chain.m: the heteroscedastic linear-model Gibbs chain
% written as a vectorised Octave script, for timing against tembrik.  The
% same draws in the same order as the module's chain (r held fixed), with
% Octave's own generators; its results are not meant to match tembrik's.
function [beta_draws, sigma2_draws, v_mean] = plain_regression_chain(y, X, r, ndraws, nburn, sig_df, sig_ss, P, pm)
  [n, k] = size(X);
  v = ones(n, 1);
  sigma2 = 1;
  dfs = n + sig_df;
  beta_draws = zeros(ndraws, k);
  sigma2_draws = zeros(ndraws, 1);
  v_mean = zeros(n, 1);
  m = ndraws - nburn;
  for i = 1:ndraws
    w = 1 ./ sqrt(v);
    Xs = X .* w;
    ys = y .* w;
    A = Xs' * Xs + sigma2 * P;
    b = Xs' * ys + sigma2 * pm;
    Ai = inv(A);
    beta = Ai * b;
    beta = beta + chol(sigma2 * Ai)' * randn(k, 1);
    e = ys - Xs * beta;
    sigma2 = (sig_ss + e' * e) / (2 * randg(dfs / 2));
    e = y - X * beta;
    v = (e .^ 2 / sigma2 + r) ./ (2 * randg((r + 1) / 2, n, 1));
    beta_draws(i, :) = beta';
    sigma2_draws(i) = sigma2;
    if i > nburn
      v_mean = v_mean + v / m;
    end
  end
end
