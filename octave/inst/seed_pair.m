## -*- texinfo -*-
## @deftypefn  {} {[@var{seed1}, @var{seed2}] =} seed_pair (@var{phrase})
## @deftypefnx {} {@var{seeds} =} seed_pair (@var{phrases})
## The two generator seeds that @code{nuvask} and @code{tembrik} derive
## from a seed phrase.
##
## @var{phrase} is a character row vector; @var{phrases} a cell array of
## them, for which @var{seeds} is a @code{numel (@var{phrases})}-by-2
## matrix, one pair per row.  Two phrases start the same chain exactly
## when their pairs are equal.
##
## Each character contributes a term that depends on the character alone,
## and the terms are added: the pair depends on which characters the
## phrase holds, not on their order.  Letters, digits and the marks
## @code{!@@#$%^&*()_+[];:'\"<>?,./} count by their place in that
## alphabet taken modulo 64, so @samp{#} counts as @samp{a}, @samp{@@} and
## @samp{!} as a blank; trailing blanks are dropped, inner blanks and
## any other character count alike.  An empty phrase gives the default
## pair 1234567890, 123456789.
##
## @example
## @group
## isequal (seed_pair ("run 12"), seed_pair ("run 21"))
##   @result{} 1
## @end group
## @end example
##
## @seealso{seed_phrases, chains_run, nuvask, tembrik}
## @end deftypefn

function [seed1, seed2] = seed_pair (phrase)
  if (nargin != 1)
    print_usage ();
  endif
  if (iscell (phrase))
    if (! iscellstr (phrase))
      error ("gibbsmex:invalid_input", "seed_pair: PHRASES must be a cell array of character vectors");
    endif
    seed1 = zeros (numel (phrase), 2);
    for i = 1:numel (phrase)
      [seed1(i,1), seed1(i,2)] = seed_pair (phrase{i});
    endfor
    return;
  endif
  if (! ischar (phrase) || (! isempty (phrase) && rows (phrase) != 1))
    error ("gibbsmex:invalid_input", "seed_pair: PHRASE must be a character row vector");
  endif

  alphabet = ["abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", ...
              "0123456789", "!@#$%^&*()_+[];:'\\\"<>?,./"];
  bytes = double (phrase);
  stop = find (bytes == 0, 1);             # the module reads up to a zero byte
  if (! isempty (stop))
    bytes = bytes(1:stop-1);
  endif
  n = find (bytes != 32, 1, "last");       # trailing blanks do not count
  if (isempty (n))
    n = 0;
  endif
  ## Every character adds its own pair of terms modulo 2^30, so the pair is
  ## the default pair plus each value's terms times how often it occurs.
  pos = zeros (1, 256);
  pos(double (alphabet) + 1) = 1:numel (alphabet);
  cval = mod (pos, 64);
  cval(cval == 0) = 63;
  seed1 = 1234567890;
  seed2 = 123456789;
  if (n > 0)                               # no character: the default pair as is
    count = accumarray (cval(bytes(1:n) + 1)(:), 1, [63, 1])';
    [t1, t2] = char_terms ();
    seed1 = add_terms (seed1, count, t1);
    seed2 = add_terms (seed2, count, t2);
  endif
  if (nargout < 2)
    seed1 = [seed1, seed2];
  endif
endfunction

function [t1, t2] = char_terms ()
  ## The terms of the values 1..63: seed1 takes the five values just below
  ## the character's value (cycling within 1..63) times 64^0 .. 64^4, seed2
  ## the same values in reverse order.
  shift = 64 .^ (0:4);
  v = (1:63)' - (1:5);
  v(v < 1) += 63;
  t1 = (v * shift')';
  t2 = (fliplr (v) * shift')';
endfunction

function s = add_terms (s, count, t)
  ## s + sum (count .* t) modulo 2^30, exact in doubles for any count: each
  ## term is split at 2^15 so that no product reaches 2^53.
  modulus = 2^30;
  c = mod (count, modulus);
  lo = mod (t, 2^15);
  hi = (t - lo) / 2^15;
  part = mod (c .* lo, modulus) + mod (c .* hi, 2^15) * 2^15;
  s = mod (s + sum (mod (part, modulus)), modulus);
endfunction

## Values the generator's own seeding routine gives for these phrases.
%!assert (seed_pair ("abc"), [8241812, 190815113])
%!assert (seed_pair ("abc   "), [8241812, 190815113])
%!assert (seed_pair ("a b"), [1030857168, 139422406])
%!assert (seed_pair (""), [1234567890, 123456789])
%!assert (seed_pair ("   "), [1234567890, 123456789])
%!assert (seed_pair (char ([97, 98, 99, 0, 120, 121, 122])), [8241812, 190815113])
%!assert (seed_pair ({"abc"; "a b"}), [8241812, 190815113; 1030857168, 139422406])
%!test
%! ## Order does not count; "#" (65) and "a" (1) agree modulo 64, and so
%! ## do "@" (64), "!" (63) and a blank.
%! assert (seed_pair ("run 12"), seed_pair ("run 21"));
%! assert (seed_pair ("x#"), seed_pair ("xa"));
%! assert (seed_pair ("x@y"), seed_pair ("x y"));
%! assert (seed_pair ("x!y"), seed_pair ("x y"));
%! assert (! isequal (seed_pair ("chain a"), seed_pair ("chain b")));
%!test
%! ## Of "run 1" ... "run 100" only 28 phrases give distinct chains.
%! p = arrayfun (@(i) sprintf ("run %d", i), 1:100, "uniformoutput", false);
%! assert (rows (unique (seed_pair (p), "rows")), 28);
%!test
%! ## The counts form equals the byte-by-byte sum of the seeding routine,
%! ## for every byte value and for phrases long enough that the sums wrap
%! ## around 2^30 many times.
%! rand ("seed", 5);
%! alphabet = ["abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", ...
%!             "0123456789", "!@#$%^&*()_+[];:'\\\"<>?,./"];
%! phrases = {char(1:255), char(floor (1 + 255 * rand (1, 5000))), ...
%!            [repmat("z", 1, 3000), " ", repmat("/", 1, 700), "  "]};
%! for i = 1:numel (phrases)
%!   s = [1234567890, 123456789];
%!   b = double (phrases{i});
%!   for c = b(1:find (b != 32, 1, "last"))
%!     pos = find (alphabet == c, 1);
%!     cval = mod ([pos, 0](1), 64);
%!     cval += 63 * (cval == 0);
%!     v = cval - (1:5);
%!     v(v < 1) += 63;
%!     s = mod (s + [64 .^ (0:4) * v', 64 .^ (0:4) * fliplr(v)'], 2^30);
%!   endfor
%!   assert (seed_pair (phrases{i}), s);
%! endfor
%!error <character row vector> seed_pair (1)
%!error <character row vector> seed_pair (["ab"; "cd"])
%!error <cell array of character> seed_pair ({1})
