## -*- texinfo -*-
## @deftypefn {} {@var{phrase} =} __clock_phrase__ (@var{ms})
## The seed phrase of a fit started at @var{ms} milliseconds of the clock
## (@code{floor (now () * 864e5)} when not given), for fits given no seed.
##
## A phrase's seed pair depends only on how often each character occurs in
## it, and it changes the same way for every letter from f on.  The seven
## characters a, b, c, d, e, f and z change it in seven different ways.  So
## the phrase holds the seven base-20 digits of @var{ms} modulo 20^7 as the
## counts of these seven letters, and any two start times less than 20^7 ms
## (14.8 days) apart give different seed pairs.  The test below checks every
## pair of counts, not only a sample.  Not meant to be called directly.
## @end deftypefn

function phrase = __clock_phrase__ (ms)
  if (nargin < 1)
    ms = floor (now () * 864e5);
  endif
  letters = "abcdefz";
  t = mod (ms, 20^7);
  phrase = "clock ";
  for i = 1:7
    phrase = [phrase, repmat(letters(i), 1, mod (t, 20))];
    t = floor (t / 20);
  endfor
endfunction

%!test
%! ## No two count vectors with counts 0 to 19 give the same pair.  A
%! ## collision would need differences d (each -19 to 19, not all 0) with
%! ## sum d(i) g(i) = 0 modulo 2^30 in both seeds, where g(i) is letter i's
%! ## step.  This is checked by meeting in the middle: the sums of the
%! ## first three letters against minus those of the last four.
%! letters = "abcdefz";
%! base = seed_pair ("");
%! g = zeros (7, 2);
%! for i = 1:7
%!   g(i,:) = mod (seed_pair (letters(i)) - base, 2^30);
%! endfor
%! d = -19:19;
%! [a1, a2, a3] = ndgrid (d, d, d);
%! A = [a1(:), a2(:), a3(:)];
%! left = mod (A * g(1:3,:), 2^30);
%! [b1, b2, b3, b4] = ndgrid (d, d, d, d);
%! B = [b1(:), b2(:), b3(:), b4(:)];
%! right = mod (-(B * g(4:7,:)), 2^30);
%! ## exact in doubles: every term is below 2^53
%! assert (rows (unique (left, "rows")), rows (left));
%! assert (rows (unique (right, "rows")), rows (right));
%! [~, ia, ib] = intersect (left, right, "rows");
%! assert (numel (ia), 1);
%! assert (all (A(ia,:) == 0) && all (B(ib,:) == 0));
%!test
%! ## start times apart by less than the period give different pairs; the
%! ## period itself gives the same phrase
%! ms = 63900000000000 + [0, 1, 19, 20, 399, 400, 1e6, 20^7 - 1];
%! p = arrayfun (@__clock_phrase__, ms, "UniformOutput", false);
%! s = seed_pair (p);
%! assert (rows (unique (s, "rows")), numel (ms));
%! assert (__clock_phrase__ (ms(1)), __clock_phrase__ (ms(1) + 20^7));
%! assert (strncmp (__clock_phrase__ (), "clock ", 6));
