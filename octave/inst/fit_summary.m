## -*- texinfo -*-
## @deftypefn  {} {} fit_summary (@var{fit})
## @deftypefnx {} {@var{s} =} fit_summary (@var{fit})
## Posterior summary of a fit made by @code{hetregress} or
## @code{hetprobit}.
##
## Prints what was fitted (model, sizes, draws, chains, seed phrase, the
## treatment of r) and one line per parameter (the coefficients, sigma2
## for a regression, r when it has a prior): posterior mean, standard
## deviation, the 2.5%, 50% and 97.5% quantiles, the effective sample
## size, the Monte Carlo standard error of the mean, and Geweke's z for
## one chain or split R-hat for several.  With an output it prints
## nothing and returns @code{@var{fit}.summary}, a structure with fields
## @code{names}, @code{mean}, @code{sd}, @code{probs}, @code{quantiles},
## @code{ess}, @code{mcse}, @code{geweke}, @code{rhat}, @code{n} (draws
## per chain) and @code{chains}.
##
## Read it as @code{chain_summary} says: a mean is known to about
## 2*mcse; an ess of a few hundred suffices for means and central
## intervals; |geweke| above 2 in several lines asks for a longer
## burn-in; rhat above about 1.05 says the chains have not mixed.  With
## several chains, ess is the sum over the chains and mcse that of the
## mean over all of them.  Geweke's z needs 40 draws, the others 4; below
## that they show as NaN.
##
## @seealso{hetregress, hetprobit, fit_plot, chain_summary}
## @end deftypefn

function s = fit_summary (fit)
  if (nargin != 1)
    print_usage ();
  endif
  if (! (isstruct (fit) && isscalar (fit) && isfield (fit, "summary") && isfield (fit, "model")))
    error ("gibbsmex:invalid_input", "fit_summary: FIT must be a result of hetregress or hetprobit");
  endif
  ## a fit whose fields were changed by hand: say which one is missing
  need = {"model", "n", "k", "options", "summary"};
  need_o = {"seed", "draws", "burnin", "r", "r_prior"};
  need_s = {"names", "chains", "mean", "sd", "quantiles", "ess", "mcse", "geweke", "rhat"};
  miss = need(! isfield (fit, need));
  if (isempty (miss))
    has_o = isstruct (fit.options) && all (isfield (fit.options, need_o));
    has_s = isstruct (fit.summary) && all (isfield (fit.summary, need_s));
    if (! has_o)
      miss = strcat ("options.", need_o(! isfield (fit.options, need_o)));
    elseif (! has_s)
      miss = strcat ("summary.", need_s(! isfield (fit.summary, need_s)));
    endif
  endif
  if (! isempty (miss))
    error ("gibbsmex:invalid_input",
           "fit_summary: FIT lacks the field %s; it must be a result of hetregress or hetprobit",
           miss{1});
  endif
  if (nargout > 0)
    s = fit.summary;
    return;
  endif
  r = fit.summary;
  o = fit.options;
  if (strcmp (fit.model, "hetregress"))
    what = "linear regression, Student t errors";
  else
    what = "probit, Student t latent errors";
  endif
  if (r.chains == 1)
    chains = sprintf ("seed \"%s\"", o.seed);
  else
    chains = sprintf ("%d chains, seeds from \"%s\"", r.chains, o.seed);
  endif
  printf ("%s (%s): n = %d, k = %d\n", fit.model, what, fit.n, fit.k);
  printf ("%d draws after a burn-in of %d, %s\n", o.draws, o.burnin, chains);
  if (isempty (o.r_prior))
    printf ("r fixed at %g\n", o.r);
  else
    printf ("r drawn, prior gamma (shape %g, rate %g), starting at %g\n",
            o.r_prior(1), o.r_prior(2), o.r);
  endif
  if (r.chains == 1)
    last = "geweke";
    lastval = r.geweke;
    lastfmt = "%7.2f";
  else
    last = "rhat";
    lastval = r.rhat;
    lastfmt = "%7.3f";
  endif
  width = max ([8, cellfun(@numel, r.names)]);
  printf ("  %-*s %10s %10s %10s %10s %10s %7s %10s %7s\n", width, "", "mean", "sd",
          "2.5%", "50%", "97.5%", "ess", "mcse", last);
  for c = 1:numel (r.names)
    printf (["  %-*s %10.4g %10.4g %10.4g %10.4g %10.4g %7.0f %10.2g ", lastfmt, "\n"],
            width, r.names{c}, r.mean(c), r.sd(c), r.quantiles(c,:), r.ess(c), r.mcse(c),
            lastval(c));
  endfor
endfunction

%!shared fit
%! randn ("state", 73);
%! n = 200;
%! X = [ones(n, 1), randn(n, 1)];
%! y = X * [2; -1] + 0.5 * randn (n, 1);
%! fit = hetregress (y, X, "draws", 400, "burnin", 100, "seed", "summary", "r", 30,
%!                   "names", {"const", "slope"});
%!test
%! txt = evalc ("fit_summary (fit)");
%! lines = strsplit (strtrim (txt), "\n");
%! assert (numel (lines), 7);
%! assert (lines{1}, "hetregress (linear regression, Student t errors): n = 200, k = 2");
%! assert (lines{2}, "400 draws after a burn-in of 100, seed \"summary\"");
%! assert (lines{3}, "r fixed at 30");
%! assert (regexp (lines{4}, '^ +mean +sd +2\.5% +50% +97\.5% +ess +mcse +geweke$'));
%! ## Each line shows the numbers of the summary structure.
%! s = fit_summary (fit);
%! for c = 1:3
%!   v = sscanf (lines{4 + c}(11:end), "%f")';
%!   assert (strtrim (lines{4 + c}(1:10)), s.names{c});
%!   e = [s.mean(c), s.sd(c), s.quantiles(c,:), s.ess(c), s.mcse(c), s.geweke(c)];
%!   tol = [5e-4 * abs(e(1:5)), 0.5, 0.05 * abs(e(7)), 0.005];
%!   assert (all (abs (v - e) <= tol));
%! endfor
%! assert (s.mean(1:2), [2, -1], 0.15);
%! assert (s.mean, mean ([fit.beta, fit.sigma2]), 1e-12);
%!test
%! ## Several chains: R-hat in the last column.
%! warning ("off", "hetprobit:rhat", "local");
%! f = hetprobit (double (randn (100, 1) > 0), ones (100, 1), "draws", 60, "burnin", 10,
%!                "chains", 2, "workers", 1, "seed", "two", "beta_prec", 1, "r_prior", [2, 1]);
%! txt = evalc ("fit_summary (f)");
%! assert (! isempty (regexp (txt, "2 chains, seeds from \"two\"")));
%! assert (! isempty (regexp (txt, "rhat\n")));
%! assert (! isempty (regexp (txt, "r drawn, prior gamma \\(shape 2, rate 1\\), starting at 5")));
%! assert (numel (f.summary.rhat), 2);
%! assert (all (isfinite (f.summary.rhat)) && all (isnan (f.summary.geweke)));
%!error <result of hetregress or hetprobit> fit_summary (struct ("a", 1))
%!error <lacks the field summary.mcse> fit_summary (setfield (fit, "summary", rmfield (fit.summary, "mcse")))
%!error <lacks the field options.r_prior> fit_summary (setfield (fit, "options", rmfield (fit.options, "r_prior")))
%!error <lacks the field n;> fit_summary (rmfield (fit, "n"))
