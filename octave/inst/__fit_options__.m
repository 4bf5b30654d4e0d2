## -*- texinfo -*-
## @deftypefn  {} {@var{o} =} __fit_options__ (@var{caller}, @var{pairs}, @var{defaults})
## @deftypefnx {} {@var{restore} =} __fit_options__ ("seed", @var{seed})
## Name, value options of the functions used after a fit, checked:
## @qcode{"level"} a number in (0, 1), @qcode{"seed"} empty or a whole
## number; the others are checked by the caller.  With "seed", seeds
## @code{randn}, @code{rand} and @code{randg} and returns an onCleanup
## object that puts their states back.  Not meant to be called directly.
## @end deftypefn

function o = __fit_options__ (caller, pairs, defaults)
  if (strcmp (caller, "seed"))
    o = [];
    if (! isempty (pairs))
      old = {randn("state"), rand("state"), randg("state")};
      randn ("state", pairs);
      rand ("state", pairs);
      randg ("state", pairs);
      o = onCleanup (@() restore_states (old));
    endif
    return;
  endif
  o = defaults;
  if (mod (numel (pairs), 2) != 0)
    error ("%s: options come in name, value pairs", caller);
  endif
  for i = 1:2:numel (pairs)
    name = pairs{i};
    if (! (ischar (name) && rows (name) == 1))
      error ("%s: option names must be strings", caller);
    endif
    key = lower (name);
    if (! isfield (o, key))
      error ("%s: unknown option \"%s\"", caller, name);
    endif
    o.(key) = pairs{i+1};
  endfor
  if (isfield (o, "level"))
    v = o.level;
    if (! (isnumeric (v) && isreal (v) && isscalar (v) && v > 0 && v < 1))
      error ("%s: \"level\" must be a number in (0, 1)", caller);
    endif
  endif
  if (isfield (o, "seed") && ! isempty (o.seed))
    v = o.seed;
    if (! (isnumeric (v) && isreal (v) && isscalar (v) && isfinite (v) && v == fix (v)))
      error ("%s: \"seed\" must be a whole number", caller);
    endif
  endif
endfunction

function restore_states (old)
  randn ("state", old{1});
  rand ("state", old{2});
  randg ("state", old{3});
endfunction

%!test
%! o = __fit_options__ ("f", {"LEVEL", 0.5}, struct ("level", 0.95, "seed", []));
%! assert (o.level, 0.5);
%!test
%! before = randn ("state");
%! r = __fit_options__ ("seed", 3);
%! a = randn (1, 3);
%! clear r
%! assert (randn ("state"), before);
%!error <"seed" must be a whole number> __fit_options__ ("f", {"seed", 0.5}, struct ("seed", []))
%!error <name, value pairs> __fit_options__ ("f", {"level"}, struct ("level", 0.95))
