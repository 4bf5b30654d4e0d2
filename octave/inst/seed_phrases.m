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
## is kept.  Digits all change the pair alike, so that in fact only the
## number of digits and their sum count: the chains after the ninth are
## 10, 11, @dots{}, 19, 29, 39, @dots{}, 99, 100, 101, @dots{}, 109, 119,
## @dots{}, and the numbers grow to 15 digits for 1000 chains and to 149
## for 99999.  @var{seeds} holds the @var{m} pairs, one per row, all
## distinct.  The result depends on @var{base} and @var{m} alone, never on
## the clock, so a set of chains can be run again exactly.  @var{m} may be
## up to 99999; @var{base} must not hold a zero byte, since the modules
## read a phrase only up to it.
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
    error ("gibbsmex:invalid_input", "seed_phrases: BASE must be a character row vector");
  endif
  if (! (isnumeric (m) && isscalar (m) && isreal (m) && m >= 0 && m == fix (m)
         && m < 1e5))
    error ("gibbsmex:invalid_input", "seed_phrases: M must be a whole number from 0 to 99999");
  endif
  if (any (base == 0))
    error ("gibbsmex:invalid_input", "seed_phrases: BASE must not hold a zero byte (the modules read a phrase only up to it)");
  endif
  ## The candidates are "BASE chain i" for i = 1, 2, ...  A pair depends
  ## only on how often each character occurs, and each digit adds to it the
  ## term of "0" plus the digit times a fixed step (no digit's five values
  ## cycle), so the pair of a candidate depends only on how many digits i
  ## has and on their sum.  The first i of each width and sum is the only
  ## one that can give a new pair; those numbers are made directly, in
  ## ascending order, and only their pairs are computed.
  if (m == 0)
    phrases = cell (1, 0);
    seeds = zeros (0, 2);
    return;
  endif
  lead = strtrim ([sprintf("%s chain ", base), "0"]);
  lead = lead(1:end-1);
  zero = seed_pair ("");
  t0 = mod (seed_pair ("0") - zero, 2^30);
  t1 = mod (seed_pair ("1") - zero, 2^30);
  step = mod (t1 - t0, 2^30);
  start = mod (seed_pair ([lead, "0"]) - t0, 2^30);
  ## Widths 1 to w give 9 + 18 + ... + 9w candidates; a few more are
  ## taken in the rare case that two of them share a pair modulo 2^30.
  w = ceil ((sqrt (1 + 8 * m / 9) - 1) / 2);
  keep = [];
  while (numel (keep) < m)
    if (w > 1000)
      error ("gibbsmex:invalid_input", "seed_phrases: cannot find %d phrases with different seed pairs", m);
    endif
    width = repelem (1:w, 9 * (1:w))(:);
    total = cell2mat (arrayfun (@(v) (1:9*v)', (1:w)', "UniformOutput", false));
    pairs = mod (start + mod (width * t0 + total .* step, 2^30), 2^30);
    [~, keep] = unique (pairs, "rows", "first");
    w += 2;
  endwhile
  keep = sort (keep)(1:m);
  phrases = strcat ({lead}, first_numbers (width(keep), total(keep)))';
  seeds = pairs(keep,:);
endfunction

function t = first_numbers (w, s)
  ## The smallest number of w digits whose digits sum to s (1 <= s <= 9w),
  ## for each element of w and s: the smallest leading digit the others
  ## can make up, then zeros, then the rest of the sum as a digit r and
  ## as many nines as it takes at the end.
  a = max (1, s - 9 * (w - 1));
  nines = floor ((s - a) / 9);
  r = s - a - 9 * nines;
  c = 1:max (w);
  e = w - c + 1;                           # place counted from the right end
  d = 9 * (e <= nines) + r .* (e == nines + 1);
  d(:,1) = a;
  t = char ("0" + d);
  t(c > w) = " ";
  t = cellstr (t);
endfunction

%!test
%! [p, s] = seed_phrases ("study", 40);
%! assert (numel (p), 40);
%! assert (rows (unique (s, "rows")), 40);
%! assert (s, seed_pair (p));
%! assert (p(1:3), {"study chain 1", "study chain 2", "study chain 3"});
%! ## "study chain 21" repeats the pair of "study chain 12", taken before.
%! assert (! any (strcmp (p, "study chain 21")));
%! assert (p([10, 19, 20, 27, 28]), {"study chain 10", "study chain 19", ...
%!                                   "study chain 29", "study chain 99", "study chain 100"});
%!test
%! ## The phrases are those of trying "BASE chain 1", "BASE chain 2", ...
%! ## in turn and keeping each whose pair is new, for several bases (a
%! ## leading blank is dropped, as in "chain 1").
%! for base = {"study", "", " x\t", "thousand chain 7"}
%!   cand = strtrim (arrayfun (@(i) sprintf ("%s chain %d", base{1}, i), 1:1200,
%!                             "UniformOutput", false));
%!   [~, first] = unique (seed_pair (cand), "rows", "first");
%!   first = sort (first);
%!   assert (seed_phrases (base{1}, 60), cand(first(1:60)));
%! endfor
%!test
%! ## A thousand chains: distinct pairs, and the modules' own seeding starts
%! ## a different chain from each phrase.
%! [p, s] = seed_phrases ("tie", 1000);
%! assert (rows (unique (s, "rows")), 1000);
%! assert (s, seed_pair (p));
%! assert (p{1000}, "tie chain 100000000999999");
%! X = [1, 0; 1, 1; 1, 2];
%! first = zeros (1000, 2);
%! for i = 1:1000
%!   first(i,:) = nthargout (1, 4, @tembrik, [1; 2; 2], X, 5, 1, 0, 0, 0, 0, 0, eye (2),
%!                           zeros (2, 1), p{i});
%! endfor
%! assert (rows (unique (first, "rows")), 1000);
%!test
%! ## The most chains the options take.
%! [p, s] = seed_phrases ("", 99999);
%! assert (rows (unique (s, "rows")), 99999);
%! assert (s([1, 5e4, end],:), seed_pair (p([1, 5e4, end])));
%! assert (numel (p{end}), numel ("chain ") + 149);
%!assert (seed_phrases ("", 2), {"chain 1", "chain 2"})
%!assert (seed_phrases ("x", 0), cell (1, 0))
%!error <BASE must be> seed_phrases (3, 2)
%!error <zero byte> seed_phrases (["a", 0, "b"], 2)
%!error <M must be> seed_phrases ("a", -1)
%!error <M must be> seed_phrases ("a", 2.5)
%!error <M must be> seed_phrases ("a", 1e5)
