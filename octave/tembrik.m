% -*- texinfo -*-
% @deftypefn  {} {[@var{beta_draws}, @var{sigma2_draws}, @var{v_mean}, @var{r_draws}] =} tembrik (@var{y}, @var{X}, @var{r0}, @var{ndraws}, @var{nburn}, @var{sig_df}, @var{sig_ss}, @var{r_rate}, @var{r_shape}, @var{prior_prec}, @var{prior_pm})
% @deftypefnx {} {[@dots{}] =} tembrik (@dots{}, @var{seed})
% Gibbs sampler for a linear regression with heteroscedastic errors.
%
% This is the low-level call, every input by position; @code{hetregress} fits
% the same model with options by name, a results structure, a summary,
% several chains and progress lines.
%
% @strong{Model.}  y_j = x_j * beta + e_j, e_j ~ N(0, sigma2 * v_j): an
% overall error variance sigma2 (in squared units of y) times one
% variance scalar v_j per observation (no units).
%
% @strong{Priors}, with their usual names:
% @table @asis
% @item beta
% normal with precision matrix P = @var{prior_prec} and mean b0, given
% as @var{prior_pm} = P*b0, independent of sigma2: beta ~ N(b0, inv(P)).
% MCMCpack's @code{MCMCregress (b0 = b0, B0 = P)} is the same prior (B0
% is a precision there too).  P = 0 and @var{prior_pm} = 0 give a flat
% prior.
% @item sigma2
% @var{sig_ss} / chi2(@var{sig_df}): a scaled inverse chi-square with
% @var{sig_df} degrees of freedom and prior sum of squares @var{sig_ss},
% i.e.@: inverse gamma with shape @var{sig_df}/2 and scale
% @var{sig_ss}/2, or 1/sigma2 ~ gamma with shape @var{sig_df}/2 and rate
% @var{sig_ss}/2 (MCMCpack's @code{c0} = @var{sig_df}, @code{d0} =
% @var{sig_ss}).  @var{sig_df} = @var{sig_ss} = 0 is the improper prior
% 1/sigma2.
% @item v_j given r
% independent, v_j ~ r / chi2(r), inverse gamma with shape r/2 and scale
% r/2: the errors are then Student t with r degrees of freedom and scale
% sqrt(sigma2) (Geweke, J. Applied Econometrics 8, 1993).  Large r (say
% 100) gives nearly homoscedastic normal errors.
% @item r
% gamma with shape @var{r_shape} and rate @var{r_rate} (mean
% @var{r_shape}/@var{r_rate}; Octave's @code{gamrnd (r_shape, 1/r_rate)}
% draws from it; @var{r_shape} = 1 is Geweke's exponential prior).
% @var{r_rate} = 0 keeps r fixed at @var{r0}.
% @end table
%
% One draw updates, in turn: beta given sigma2 and v; sigma2, as
% (@var{sig_ss} + weighted sum of squared residuals) / chi2(n +
% @var{sig_df}); every v_j, as ((y_j - x_j*beta)^2 / sigma2 + r) /
% chi2(r + 1).  When @var{r_rate} is not 0, r and the v_j are drawn
% together instead: r with the v_j integrated out (each standardised
% residual (y_j - x_j*beta)/sqrt(sigma2) a Student t with r degrees of
% freedom; one slice-sampling update on log r under the
% gamma(@var{r_shape}, @var{r_rate}) prior, kept within [1e-6, 1e8]),
% then every v_j given that r.  The chain starts from sigma2 = 1 and
% v = 1.  @var{r_draws} are then draws of r from its posterior, about
% 300 effective draws of r per 1000 (@code{chain_ess}) at n = 1000 and
% 10000.
%
% @strong{Inputs.}
% @table @var
% @item y
% n-vector of responses.
% @item X
% n-by-k regressor matrix (include a column of ones for an intercept);
% n and k are taken from @var{X}.
% @item r0
% starting value of r (degrees of freedom, positive).
% @item ndraws
% number of draws (a whole number; a fraction is cut off).
% @item nburn
% number of leading draws left out of @var{v_mean} (a fraction is cut
% off).
% @item sig_df
% prior degrees of freedom of sigma2.
% @item sig_ss
% prior sum of squares of sigma2, in squared units of y.
% @item r_rate
% rate of the gamma prior of r; 0 keeps r fixed.
% @item r_shape
% shape of the gamma prior of r.
% @item prior_prec
% k-by-k prior precision matrix of beta (symmetric, positive
% semi-definite).
% @item prior_pm
% k-vector, prior precision times prior mean of beta.
% @item seed
% optional seed phrase, a character row vector (see below).
% @end table
%
% @strong{Outputs} (all four must be asked for).
% @table @var
% @item beta_draws
% ndraws-by-k; row i is coefficient draw i, in units of y per unit of
% each regressor.
% @item sigma2_draws
% ndraws-by-1 draws of the overall variance.
% @item v_mean
% n-by-1 posterior mean of the variance scalars v_j over draws
% @var{nburn}+1 to @var{ndraws}; large values mark outlying observations.
% @item r_draws
% ndraws-by-1; the r in force after draw i.
% @end table
% @var{beta_draws}, @var{sigma2_draws} and @var{r_draws} hold every draw,
% burn-in included, so drop the first @var{nburn} rows before
% summarising them.
%
% @strong{Seed phrase.}  With a phrase the whole chain is reproducible:
% the same phrase and the same inputs give identical outputs, call after
% call, session after session, in Octave and in MATLAB.  The phrase is
% turned into two generator seeds by adding up a term for each
% character, so the seeds depend on which characters the phrase holds,
% not on their order: @qcode{"run 12"} and @qcode{"run 21"} give the same
% chain, and of @qcode{"run 1"} @dots{} @qcode{"run 100"} only 28 give
% different chains.  Letters, digits and @code{!@@#$%^&*()_+[];:'\"<>?,./}
% count by their place in that alphabet modulo 64 (so @samp{#} counts as
% @samp{a}, and @samp{@@} and @samp{!} as a blank); every other
% character, and an inner blank, counts as one and the same character;
% trailing blanks are ignored.  To run several
% chains, take phrases whose seed pairs differ:
% @code{seed_phrases ("my study", m)} gives m of them, @code{seed_pair} shows a phrase's
% pair, and @code{chains_run} does both and runs the chains.  Without a
% phrase the seeds come from the clock, which ticks once a second: two
% calls (or two parallel workers) started within the same second give
% the same chain.
%
% @strong{Refused inputs.}  Each ends the call, before anything is
% allocated, with an error @qcode{"tembol: @dots{}"} that names the
% input, and the session goes on: a wrong number of inputs
% (@qcode{"tembol: 11 or 12 inputs required."}) or of outputs
% (@qcode{"tembol: 4 output arguments needed"}); a seed that is not a
% character row vector; an input that is not a real, full double array;
% an input of another shape than the call needs (@var{y} of n elements,
% @var{prior_prec} k-by-k, @var{prior_pm} of k elements, every scalar
% 1-by-1): extra elements are refused, not ignored; NaN or Inf anywhere;
% @var{r0} not above 0 (or above 1e30); @var{sig_df} or @var{sig_ss}
% negative;
% @var{ndraws} negative or from 2^31 on (counts are 32-bit integers);
% @var{r_rate}, and @var{r_shape} when @var{r_rate} is not 0, outside the
% positive single-precision range (1.2e-38 to 3.4e38) in which the
% generators take them; a @var{prior_prec} that is not symmetric or has a
% negative diagonal element; a call whose outputs (counted twice, since
% the host copies them on return) and working storage exceed the memory
% available to the process (the system's available memory, a memory
% cgroup's limit, ulimit -v or -d), refused before anything is allocated
% (the message says how much it needs).  A
% posterior precision that is not positive definite (collinear columns of
% @var{X} with a flat prior, an indefinite @var{prior_prec}) ends the
% call in the chain, with the cause; so do results that overflow to NaN
% or Inf, and a draw of sigma2 of 0 (@var{sig_ss} = 0 with residuals that
% all vanish).  In Octave, Ctrl-C ends a long call within one draw.
%
% @strong{Progress.}  With the environment variable GIBBS_PROGRESS set to
% a number of seconds (@code{setenv ("GIBBS_PROGRESS", "10")}) the chain
% prints a line that often while it runs, such as
% @qcode{"tembrik: draw 1200 of 5000 (24%), 12.0 s elapsed, about 38.0 s left"},
% and one when it ends; a word such as @qcode{"on"} means every 10
% seconds; unset, empty, 0 or @qcode{"off"}, it prints nothing.  The
% draws do not depend on it.
%
% @strong{Threads.}  With 4096 observations or more, the work of a draw
% that does not depend on the order of the random stream (the normal
% equations, the fitted values and residuals, the chi-square draws of the
% variance scalars from their places in the stream, their mean) is shared
% among worker threads: as many as the environment variable GIBBS_THREADS
% says (a whole number from 1 to 64, read at every call), else the
% processors the process may use (fewer under taskset or a container's
% CPU limit), at most 8.
% The draws are the same, bit for bit, for every thread count; no thread
% outlives the call.
%
% @strong{Example.}
% @example
% @group
% randn ("state", 1);
% n = 2000;  X = [ones(n,1), randn(n,2)];
% y = X * [1; 2; -0.5] + randn (n,1) ./ sqrt (sum (randn (n,4) .^ 2, 2) / 4);
% k = size (X, 2);
% [bd, s2, vm, rd] = tembrik (y, X, 4, 1100, 100, 0, 0, 0, 0, ...
%                             eye (k) / 1e4, zeros (k,1), "my seed");
% chain_summary ([bd(101:end,:), s2(101:end)], @{"const", "x1", "x2", "sigma2"@})
% @end group
% @end example
%
% @seealso{hetregress, nuvask, chain_summary, chain_plot, chains_run, seed_phrases}
% @end deftypefn

% The module itself is the compiled MEX file of the same name; this file
% carries its help text, tests and demo and must sit in the same folder.

%!shared y, X, P, pm
%! n = 40;
%! X = [ones(n, 1), ((1:n)' - n / 2) / n];
%! y = X * [1; 2] + sin (1:n)';
%! P = eye (2) / 100;
%! pm = zeros (2, 1);
%!test
%! [bd, s2, vm, rd] = tembrik (y, X, 5, 30, 10, 0, 0, 0, 0, P, pm, "help test");
%! assert (size (bd), [30, 2]);
%! assert ([size(s2); size(vm); size(rd)], [30, 1; 40, 1; 30, 1]);
%! assert (all (s2 > 0) && all (vm > 0) && all (rd == 5));
%!test
%! ## The same phrase gives the same chain; the order of its characters
%! ## does not count; other characters give another chain.
%! a = nthargout (1:2, 4, @tembrik, y, X, 5, 20, 0, 0, 0, 0, 0, P, pm, "run 12");
%! b = nthargout (1:2, 4, @tembrik, y, X, 5, 20, 0, 0, 0, 0, 0, P, pm, "run 21");
%! c = nthargout (1:2, 4, @tembrik, y, X, 5, 20, 0, 0, 0, 0, 0, P, pm, "run 13");
%! assert (a, b);
%! assert (! isequal (a, c));
%!test
%! ## Of the phrases "run 1" ... "run 100" only 28 start different chains,
%! ## and two phrases start the same chain exactly when seed_pair gives
%! ## them the same pair.
%! p = arrayfun (@(i) sprintf ("run %d", i), 1:100, "uniformoutput", false);
%! first = zeros (100, 2);
%! for i = 1:100
%!   first(i,:) = nthargout (1, 4, @tembrik, y, X, 5, 1, 0, 0, 0, 0, 0, P, pm, p{i});
%! endfor
%! [~, ~, chain] = unique (first, "rows");
%! [~, ~, pair] = unique (seed_pair (p), "rows");
%! assert (max (chain), 28);
%! assert (all (all ((chain == chain') == (pair == pair'))));
%!test
%! ## ndraws = 0 runs no draw: empty draws, zero v_mean.
%! [bd, s2, vm, rd] = tembrik (y, X, 5, 0, 0, 0, 0, 0, 0, P, pm, "x");
%! assert (size (bd), [0, 2]);
%! assert (vm, zeros (40, 1));
%!error <11 or 12 inputs required> tembrik (1)
%!error <4 output arguments needed> [a, b] = tembrik (y, X, 5, 10, 0, 0, 0, 0, 0, P, pm)
%!error <seed must be a string> [a, b, c, d] = tembrik (y, X, 5, 10, 0, 0, 0, 0, 0, P, pm, 7)
%!error <seed input must be a row vector> [a, b, c, d] = tembrik (y, X, 5, 10, 0, 0, 0, 0, 0, P, pm, "")
%!error <ndraws> [a, b, c, d] = tembrik (y, X, 5, -1, 0, 0, 0, 0, 0, P, pm)
%!error <X.*column> [a, b, c, d] = tembrik (y, zeros (40, 0), 5, 10, 0, 0, 0, 0, 0, P, pm)

%!demo
%! ## Linear regression with Student-t(4) errors: 2000 observations, three
%! ## coefficients, r fixed at 4; summary and trace/density/ACF plots of
%! ## the coefficients and sigma2.
%! randn ("state", 7);
%! n = 2000;
%! X = [ones(n, 1), randn(n, 2)];
%! v = 4 ./ sumsq (randn (n, 4), 2);
%! y = X * [1; 0.5; -1] + sqrt (0.49 * v) .* randn (n, 1);
%! [bd, s2, vm, rd] = tembrik (y, X, 4, 2000, 500, 0, 0, 0, 0, ...
%!                             eye (3) / 1e4, zeros (3, 1), "tembrik demo");
%! names = {"const", "x1", "x2", "sigma2"};
%! chain_summary ([bd(501:end,:), s2(501:end)], names)
%! chain_plot ([bd, s2], names, "burn", 500);
