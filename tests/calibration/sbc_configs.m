% sbc_configs.m: the configurations the calibration runs.
%
% The probit priors put |x_j beta| near 3 for many observations, where a
% cut of the latent draws at 5 would show, and the small r of the fixed
% configurations makes the v_j differ from 1, where centring the latent
% draws on the weighted x_j beta / sqrt(v_j) would show.  The drawn-r
% configurations have a gamma prior (mean 4, sd 2.8) wide enough, and
% enough observations, for the data to inform r.  Their updates of r move
% along the posterior's ridges (effective draws of r about 300 and 950 per
% 1000, of the slowest coefficient above 200), so every fifth draw is as
% good as independent and 100 draws reach the posterior from the start.
function cs = sbc_configs()
  two = @(n) [ones(n, 1), randn(n, 1)];
  three = @(n) [ones(n, 1), randn(n, 1), double(rand(n, 1) < 0.5)];
  base = struct('burn', 100, 'thin', 10, 'M', 99, 'Mv', 19, 'burn_v', 300, 'bins', 10, 'bins_v', 10, ...
                'sig_df', 0, 'sig_ss', 0, 'r', 4, 'r_rate', 0, 'r_shape', 0);

  c = base;
  c.label = 'tembrik_fixed_r'; c.module = 'tembrik'; c.n = 30; c.X = three;
  c.b0 = [1; -0.5; 0.5]; c.P = diag([4, 4, 2]); c.sig_df = 6; c.sig_ss = 3; c.r = 4;
  c.phrase_stem = 'tem fix';
  cs = c;

  c = base;
  c.label = 'tembrik_drawn_r'; c.module = 'tembrik'; c.n = 200; c.X = two;
  c.b0 = [0.5; 1]; c.P = diag([2, 2]); c.sig_df = 8; c.sig_ss = 4;
  c.r = 5; c.r_rate = 0.5; c.r_shape = 2; c.thin = 5; c.burn_v = 100;
  c.phrase_stem = 'tem draw';
  cs(end + 1) = c;

  c = base;
  c.label = 'nuvask_fixed_r'; c.module = 'nuvask'; c.n = 60; c.X = two;
  c.b0 = [2.5; 1]; c.P = diag([16, 16]); c.r = 3;
  c.phrase_stem = 'nuv fix';
  cs(end + 1) = c;

  c = base;
  c.label = 'nuvask_drawn_r'; c.module = 'nuvask'; c.n = 120; c.X = two;
  c.b0 = [-2.5; 1]; c.P = diag([16, 16]); c.r = 4; c.r_rate = 0.5; c.r_shape = 2; c.thin = 5; c.burn_v = 100;
  c.phrase_stem = 'nuv draw';
  cs(end + 1) = c;
end
