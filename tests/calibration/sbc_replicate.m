% sbc_replicate.m: one replication of simulation-based calibration (Talts,
% Betancourt, Simpson, Vehtari and Gelman 2018) for one configuration c.
%
% Draws the parameters from the prior the module states, simulates data
% with Octave's own generators, runs the module through its Octave call
% with the seed phrase c.phrase, thins the retained draws and returns the
% rank of each true value among them:
%   ranks(q) = number of thinned draws below the truth of quantity q,
% in 0..c.M for the coefficients, sigma2 and r, in 0..c.Mv for the mean
% of the v_j.  The module's outputs carry no draws of v, only means over
% draws nburn+1 .. ndraws, so v_mean of a call with nburn = ndraws - 1 is
% the v of the last draw: c.Mv chains of c.burn_v draws, each with its own
% seed phrase, give c.Mv independent draws of mean(v).
%
% Configuration fields: module ('tembrik' or 'nuvask'), n, X (a function
% of n giving the regressors), b0 and P (prior mean and precision of
% beta), sig_df, sig_ss (tembrik), r (fixed r, used when r_rate is 0,
% and the start of r otherwise), r_rate, r_shape, burn, thin, M, Mv,
% burn_v, phrase.
function [ranks, names] = sbc_replicate(c)
  k = numel(c.b0);
  X = c.X(c.n);
  beta = c.b0(:) + chol(inv(c.P))' * randn(k, 1);
  if c.r_rate != 0
    r = randg(c.r_shape) / c.r_rate;
  else
    r = c.r;
  end
  v = r ./ (2 * randg(r / 2, c.n, 1));         % v_j ~ r / chi2(r)
  pm = c.P * c.b0(:);
  ndraws = c.burn + c.thin * c.M;
  keep = c.burn + c.thin * (1:c.M);            % 1-based rows of the kept draws

  names = [arrayfun(@(j) sprintf('beta%d', j), 1:k, 'UniformOutput', false)];
  truth = beta';
  if strcmp(c.module, 'tembrik')
    sigma2 = c.sig_ss / (2 * randg(c.sig_df / 2));
    y = X * beta + sqrt(sigma2 * v) .* randn(c.n, 1);
    args = @(nd, nb) {y, X, c.r, nd, nb, c.sig_df, c.sig_ss, c.r_rate, c.r_shape, ...
                      c.P, pm, c.phrase};
    a = args(ndraws, ndraws);
    [bd, s2d, ~, rd] = tembrik(a{:});
    draws = [bd(keep, :), s2d(keep)];
    names{end + 1} = 'sigma2';
    truth(end + 1) = sigma2;
  else
    y = double(X * beta + sqrt(v) .* randn(c.n, 1) > 0);
    args = @(nd, nb) {y, X, c.r, nd, nb, c.r_rate, c.r_shape, c.P, pm, c.phrase};
    a = args(ndraws, ndraws);
    [bd, ~, ~, rd, ~] = nuvask(a{:});
    draws = bd(keep, :);
  end
  if c.r_rate != 0
    draws = [draws, rd(keep)];
    names{end + 1} = 'r';
    truth(end + 1) = r;
  end
  ranks = sum(draws < truth, 1);

  vbar = zeros(c.Mv, 1);
  for t = 1:c.Mv
    a = args(c.burn_v, c.burn_v - 1);
    a{end} = [c.phrase, repmat('z', 1, t)];
    if strcmp(c.module, 'tembrik')
      [~, ~, vm, ~] = tembrik(a{:});
    else
      [~, ~, vm, ~, ~] = nuvask(a{:});
    end
    vbar(t) = mean(vm);
  end
  ranks(end + 1) = sum(vbar < mean(v));
  names{end + 1} = 'mean_v';
end
