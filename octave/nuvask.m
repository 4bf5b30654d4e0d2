% -*- texinfo -*-
% @deftypefn  {} {[@var{beta_draws}, @var{xb_mean}, @var{v_mean}, @var{r_draws}, @var{z_mean}] =} nuvask (@var{y}, @var{X}, @var{r0}, @var{ndraws}, @var{nburn}, @var{r_rate}, @var{r_shape}, @var{prior_prec}, @var{prior_pm})
% @deftypefnx {} {[@dots{}] =} nuvask (@dots{}, @var{seed})
% Gibbs sampler for a probit model with heteroscedastic latent errors.
%
% This is the low-level call, every input by position; @code{hetprobit} fits
% the same model with options by name, a results structure, a summary,
% several chains and progress lines.
%
% @strong{Model.}  Observation j has a latent response
% z_j = x_j * beta + e_j, e_j ~ N(0, v_j), and the observed y_j is the
% zero outcome when z_j < 0 and the one outcome when z_j > 0.  The
% latent scale is fixed (there is no overall variance), so beta is in
% latent units per unit of each regressor, as in an ordinary probit.
%
% @strong{Priors}, with their usual names:
% @table @asis
% @item beta
% normal with precision matrix P = @var{prior_prec} and mean b0, given
% as @var{prior_pm} = P*b0: beta ~ N(b0, inv(P)).  MCMCpack's
% @code{MCMCprobit (b0 = b0, B0 = P)} is the same prior (B0 is a
% precision there too).  P = 0 and @var{prior_pm} = 0 give a flat prior.
% @item v_j given r
% independent, v_j ~ r / chi2(r), i.e.@: inverse gamma with shape r/2 and
% scale r/2 (1/v_j ~ gamma with shape r/2 and rate r/2): the latent
% errors are then Student t with r degrees of freedom (Albert and Chib,
% JASA 88, 1993; Geweke, J. Applied Econometrics 8, 1993).  Large r
% (say 100) is nearly the normal probit; small r is a robust,
% heavy-tailed link.
% @item r
% gamma with shape @var{r_shape} and rate @var{r_rate} (mean
% @var{r_shape}/@var{r_rate}; Octave's @code{gamrnd (r_shape, 1/r_rate)}
% draws from it; @var{r_shape} = 1 is Geweke's exponential prior).
% @var{r_rate} = 0 keeps r fixed at @var{r0}.
% @end table
%
% One draw updates, in turn: beta given z and v; every z_j given beta
% and v, as a normal draw truncated to z_j > 0 when y_j is the one
% outcome and to z_j < 0 when it is the zero outcome; every v_j, as
% ((z_j - x_j*beta)^2 + r) / chi2(r + 1).  When @var{r_rate} is not 0,
% the draw moves along the posterior's ridges instead of across them:
% after beta, r is drawn given beta alone, with z and the v_j integrated
% out (each outcome's probability a Student t cumulative with r degrees
% of freedom), together with the scale of beta, which a heavier-tailed
% link ties to r (one slice-sampling update on log r under the
% gamma(@var{r_shape}, @var{r_rate}) prior, kept within [1e-6, 1e8]);
% then every z_j from the t truncated to its side and every v_j given
% z_j and r; then the scale of beta and z given the v_j
% (parameter-expanded data augmentation).  Each step leaves the
% posterior unchanged, for a normal prior of beta as for a flat one
% (@var{prior_prec} and @var{prior_pm} zero; but with few outcomes, or
% outcomes a line separates, the flat prior leaves the posterior
% improper, and the scale of beta then runs off until the call ends with
% the Cholesky error).  The
% chain starts from z = y and v = 1.  @var{r_draws} are then draws of r
% from its posterior; learning r is a sound choice, with the chain's
% mixing shown by @code{chain_ess}: about 900 effective draws of r and
% 250 to 330 of each coefficient per 1000 at n = 1000 and at n = 10000
% (t(4) data, gamma(4, 1) prior), where the update of r given the v_j
% gave about 2 and 0.5 for r.  Each draw costs some ten t cumulatives
% per observation, shared among the worker threads.
%
% @strong{Inputs.}
% @table @var
% @item y
% n-vector of zeros (the zero outcome) and ones (the one outcome).
% @item X
% n-by-k regressor matrix (include a column of ones for an intercept);
% n and k are taken from @var{X}.
% @item r0
% starting value of r (degrees of freedom, positive).
% @item ndraws
% number of draws (a whole number; a fraction is cut off).
% @item nburn
% number of leading draws left out of the three posterior means (a
% fraction is cut off).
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
% @strong{Outputs} (all five must be asked for).
% @table @var
% @item beta_draws
% ndraws-by-k; row i is coefficient draw i.
% @item xb_mean
% n-by-1 posterior mean of X*beta, in latent units.
% @item v_mean
% n-by-1 posterior mean of the variance scalars v_j.
% @item r_draws
% ndraws-by-1; the r in force after draw i.
% @item z_mean
% n-by-1 posterior mean of the latent responses z_j.
% @end table
% The three means average draws @var{nburn}+1 to @var{ndraws};
% @var{beta_draws} and @var{r_draws} hold every draw, burn-in included,
% so drop the first @var{nburn} rows before summarising them.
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
% allocated, with an error @qcode{"nuvor: @dots{}"} that names the
% input, and the session goes on: a wrong number of inputs
% (@qcode{"nuvor: 9 or 10 inputs required."}) or of outputs
% (@qcode{"nuvor: 5 output arguments needed"}); a seed that is not a
% character row vector; an input that is not a real, full double array;
% an input of another shape than the call needs (@var{y} of n elements,
% @var{prior_prec} k-by-k, @var{prior_pm} of k elements, every scalar
% 1-by-1): extra elements are refused, not ignored; NaN or Inf anywhere;
% @var{y} values other than 0 and 1; @var{r0} not above 0 (or above 1e30);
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
% or Inf.  In Octave, Ctrl-C ends a long call within one draw.
%
% @strong{Progress.}  With the environment variable GIBBS_PROGRESS set to
% a number of seconds (@code{setenv ("GIBBS_PROGRESS", "10")}) the chain
% prints a line that often while it runs, such as
% @qcode{"nuvask: draw 1200 of 5000 (24%), 12.0 s elapsed, about 38.0 s left"},
% and one when it ends; a word such as @qcode{"on"} means every 10
% seconds; unset, empty, 0 or @qcode{"off"}, it prints nothing.  The
% draws do not depend on it.
%
% @strong{Threads.}  With 4096 observations or more, the work of a draw
% that does not depend on the order of the random stream (the normal
% equations, the fitted values, the latent and chi-square draws from their
% places in the stream, the means) is shared among worker threads: as many
% as the environment variable GIBBS_THREADS says (a whole number from 1 to
% 64, read at every call), else the processors the process may use (fewer
% under taskset or a container's CPU limit), at most 8.
% The draws are the same, bit for bit, for every thread count; no thread
% outlives the call.
%
% @strong{Example.}
% @example
% @group
% randn ("state", 1);
% n = 2000;  X = [ones(n,1), randn(n,2)];
% z = X * [0.5; 1; -1] + randn (n,1) ./ sqrt (sum (randn (n,5) .^ 2, 2) / 5);
% y = double (z > 0);
% k = size (X, 2);
% [bd, xb, vm, rd, zm] = nuvask (y, X, 5, 1100, 100, 0, 0, ...
%                                eye (k) / 100, zeros (k,1), "my seed");
% chain_summary (bd(101:end,:), @{"const", "x1", "x2"@})
% @end group
% @end example
%
% @seealso{hetprobit, tembrik, chain_summary, chain_plot, chains_run, seed_phrases}
% @end deftypefn

% The module itself is the compiled MEX file of the same name; this file
% carries its help text, tests and demo and must sit in the same folder.

%!shared y, X, P, pm
%! n = 40;
%! X = [ones(n, 1), ((1:n)' - n / 2) / n];
%! y = double (sin (1:n)' + X(:,2) > 0);
%! P = eye (2) / 100;
%! pm = zeros (2, 1);
%!test
%! [bd, xb, vm, rd, zm] = nuvask (y, X, 5, 30, 10, 0, 0, P, pm, "help test");
%! assert (size (bd), [30, 2]);
%! assert ([size(xb); size(vm); size(rd); size(zm)], [40, 1; 40, 1; 30, 1; 40, 1]);
%! assert (all (rd == 5));
%! assert (all (sign (zm) == 2 * y - 1));
%!test
%! ## The same phrase gives the same chain; the order of its characters
%! ## does not count; other characters give another chain.
%! a = nthargout (1, 5, @nuvask, y, X, 5, 20, 0, 0, 0, P, pm, "run 12");
%! b = nthargout (1, 5, @nuvask, y, X, 5, 20, 0, 0, 0, P, pm, "run 21");
%! c = nthargout (1, 5, @nuvask, y, X, 5, 20, 0, 0, 0, P, pm, "run 13");
%! assert (a, b);
%! assert (! isequal (a, c));
%!error <9 or 10 inputs required> nuvask (1)
%!error <5 output arguments needed> [a, b] = nuvask (y, X, 5, 10, 0, 0, 0, P, pm)
%!error <seed must be a string> [a, b, c, d, e] = nuvask (y, X, 5, 10, 0, 0, 0, P, pm, 7)
%!error <seed input must be a row vector> [a, b, c, d, e] = nuvask (y, X, 5, 10, 0, 0, 0, P, pm, ["ab"; "cd"])
%!error <ndraws> [a, b, c, d, e] = nuvask (y, X, 5, -1, 0, 0, 0, P, pm)
%!error <prior_prec> [a, b, c, d, e] = nuvask (y, X, 5, 10, 0, 0, 0, 1, pm)

%!demo
%! ## Probit with Student-t(4) latent errors: 2000 observations, three
%! ## coefficients, r fixed at 4; summary and trace/density/ACF plots.
%! randn ("state", 7);
%! n = 2000;
%! X = [ones(n, 1), randn(n, 2)];
%! v = 4 ./ sumsq (randn (n, 4), 2);
%! y = double (X * [0.3; 1; -0.8] + sqrt (v) .* randn (n, 1) > 0);
%! [bd, xb, vm, rd, zm] = nuvask (y, X, 4, 2000, 500, 0, 0, ...
%!                                eye (3) / 100, zeros (3, 1), "nuvask demo");
%! chain_summary (bd(501:end,:), {"const", "x1", "x2"})
%! chain_plot (bd, {"const", "x1", "x2"}, "burn", 500);
