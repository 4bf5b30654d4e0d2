## -*- texinfo -*-
## @deftypefn  {} {@var{phrases} =} seed_phrases (@var{base}, @var{m})
## @deftypefnx {} {[@var{phrases}, @var{seeds}] =} seed_phrases (@dots{})
## @var{m} seed phrases that start @var{m} different chains.
##
## The phrases are @qcode{"@var{base} chain 1"}, @qcode{"@var{base} chain
## 2"}, @dots{}, leaving out every phrase whose seed pair (see
## @code{seed_pair}) equals the pair of one already taken: since the pair
## depends only on the phrase's characters, @qcode{"chain 12"} and
## @qcode{"chain 21"} would run the same chain, and only the first of them
## is kept.  @var{seeds} holds the @var{m} pairs, one per row, all
## distinct.  The result depends on @var{base} and @var{m} alone, never on
## the clock, so a set of chains can be run again exactly.
##
## @example
## @group
## seed_phrases ("study", 3)
##   @result{} @{"study chain 1", "study chain 2", "study chain 3"@}
## @end group
## @end example
##
## @seealso{seed_pair, chains_run}
## @end deftypefn

function [phrases, seeds] = seed_phrases (base, m)
  if (nargin != 2)
    print_usage ();
  endif
  if (! ischar (base) || (! isempty (base) && rows (base) != 1))
    error ("seed_phrases: BASE must be a character row vector");
  endif
  if (! (isnumeric (m) && isscalar (m) && isreal (m) && m >= 0 && m == fix (m)
         && m < 1e5))
    error ("seed_phrases: M must be a whole number from 0 to 99999");
  endif
  phrases = cell (1, m);
  seeds = zeros (m, 2);
  taken = 0;
  i = 0;
  while (taken < m)
    i += 1;
    candidate = strtrim (sprintf ("%s chain %d", base, i));
    pair = seed_pair (candidate);
    if (taken == 0 || ! any (seeds(1:taken,1) == pair(1) & seeds(1:taken,2) == pair(2)))
      taken += 1;
      phrases{taken} = candidate;
      seeds(taken,:) = pair;
    endif
  endwhile
endfunction

%!test
%! [p, s] = seed_phrases ("study", 40);
%! assert (numel (p), 40);
%! assert (rows (unique (s, "rows")), 40);
%! assert (s, seed_pair (p));
%! assert (p(1:3), {"study chain 1", "study chain 2", "study chain 3"});
%! ## "study chain 21" repeats the pair of "study chain 12", taken before.
%! assert (! any (strcmp (p, "study chain 21")));
%!assert (seed_phrases ("", 2), {"chain 1", "chain 2"})
%!assert (seed_phrases ("x", 0), cell (1, 0))
%!error <BASE must be> seed_phrases (3, 2)
%!error <M must be> seed_phrases ("a", -1)
%!error <M must be> seed_phrases ("a", 2.5)
