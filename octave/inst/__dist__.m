## -*- texinfo -*-
## @deftypefn  {} {@var{s} =} __dist__ (@var{caller}, @var{dist})
## @deftypefnx {} {[@var{vals}, @var{status}, @var{bound}] =} __dist__ ("call", @var{caller}, @var{s}, @var{which}, @var{vals}, @var{names}, @var{want_status})
## @deftypefnx {} {[@var{sz}, @var{args}] =} __dist__ ("broadcast", @var{caller}, @var{names}, @var{args})
## @deftypefnx {} {[@var{vals}, @var{names}] =} __dist__ ("vals", @var{s}, @var{x}, @var{par})
## @deftypefnx {} {[@var{given}, @var{args}] =} __dist__ ("word", @var{caller}, @var{args}, @var{word})
## The work shared by @code{dist_cdf}, @code{dist_inv}, @code{dist_param}
## and @code{dist_pdf}: the table of distributions (the columns of
## @code{hetdist}'s front ends and the users' names of the parameters),
## broadcasting of the arguments, and the front ends' status turned into
## an error that names the argument.  Not meant to be called directly.
## @end deftypefn

function varargout = __dist__ (what, varargin)
  switch (what)
    case "call"
      [varargout{1:3}] = frontend_call (varargin{:});
    case "broadcast"
      [varargout{1:2}] = broadcast (varargin{:});
    case "vals"
      [varargout{1:2}] = frontend_vals (varargin{:});
    case "word"
      [varargout{1:2}] = trailing_word (varargin{:});
    otherwise
      varargout{1} = family (what, varargin{1});
  endswitch
endfunction

function s = family (caller, dist)
  ## s.name: hetdist's name; s.params: the users' names of the parameters,
  ## in order; s.cols: their columns in the front end's quantities; s.pair:
  ## the column holding 1 - x (beta) or 1 - prob (binom, negbin), 0 none;
  ## s.paired: the parameter that has a complement (0 none); s.discrete;
  ## s.lo, s.hi: the support of the point; s.cdf: a vectorised cumulative.
  if (! (ischar (dist) && rows (dist) == 1))
    error ("%s: DIST must be a distribution name such as \"t\"", caller);
  endif
  s = struct ("name", lower (dist), "params", {{}}, "cols", [], "pair", 0, "paired", 0,
              "discrete", false, "lo", 0, "hi", Inf, "cdf", true);
  switch (s.name)
    case "beta"
      s.params = {"a", "b"}; s.cols = [5, 6]; s.pair = 4; s.hi = 1;
    case "binom"
      s.params = {"n", "prob"}; s.cols = [4, 5]; s.paired = 2; s.discrete = true;
    case "chisq"
      s.params = {"df"}; s.cols = 4;
    case "chisqnc"
      s.params = {"df", "nc"}; s.cols = [4, 5];
    case "f"
      s.params = {"dfn", "dfd"}; s.cols = [4, 5];
    case "fnc"
      s.params = {"dfn", "dfd", "nc"}; s.cols = [4, 5, 6];
    case "gamma"
      s.params = {"shape", "rate"}; s.cols = [4, 5];
    case "negbin"
      s.params = {"r", "prob"}; s.cols = [4, 5]; s.paired = 2; s.discrete = true;
    case "normal"
      s.params = {"mean", "sd"}; s.cols = [4, 5]; s.lo = -Inf; s.cdf = false;
    case "poisson"
      s.params = {"lambda"}; s.cols = 4; s.discrete = true;
    case "t"
      s.params = {"df"}; s.cols = 4; s.lo = -Inf;
    otherwise
      error ("%s: DIST \"%s\" is not one of beta, binom, chisq, chisqnc, f, fnc, gamma, negbin, normal, poisson, t",
             caller, dist);
  endswitch
  s.nvals = max ([s.cols, s.pair, 4]);
  if (any (strcmp (s.name, {"beta", "binom", "negbin", "fnc"})))
    s.nvals = 6;
  endif
endfunction

function [sz, args] = broadcast (caller, names, args)
  ## Every argument real and numeric (logical taken as double), all of
  ## sizes that broadcast together; each expanded to the common size.
  sz = [1, 1];
  for i = 1:numel (args)
    a = args{i};
    if (! ((isnumeric (a) || islogical (a)) && isreal (a)))
      error ("%s: %s must be a real numeric array", caller, upper (names{i}));
    endif
    a = full (double (a));
    args{i} = a;
    as = size (a);
    n = max (numel (sz), numel (as));
    sz(end+1:n) = 1;
    as(end+1:n) = 1;
    if (any (sz != as & sz != 1 & as != 1))
      error ("%s: %s (%s) does not broadcast with the other arguments (%s)", caller,
             upper (names{i}), dims_text (as), dims_text (sz));
    endif
    sz = max (sz, as) .* (sz != 0 & as != 0);
  endfor
  for i = 1:numel (args)
    if (! isequal (size (args{i}), sz))
      args{i} = args{i} + zeros (sz);
    endif
  endfor
endfunction

function t = dims_text (d)
  t = strjoin (arrayfun (@(v) sprintf ("%d", v), d, "UniformOutput", false), "x");
endfunction

function [given, args] = trailing_word (caller, args, word)
  ## Whether the last argument is the option word ("upper", "log"), and
  ## the arguments without it; any other string there is an error.
  given = false;
  if (! isempty (args) && ischar (args{end}))
    if (! strcmpi (args{end}, word))
      error ("%s: the option after the parameters can only be \"%s\", not \"%s\"", caller,
             word, args{end});
    endif
    given = true;
    args(end) = [];
  endif
endfunction

function [vals, names] = frontend_vals (s, x, par)
  ## The front end's quantities, one row per point: x (with 1 - x for the
  ## beta) and the parameters (with 1 - prob where it has a complement);
  ## p and q zero.  names: the users' name of each column.
  vals = zeros (numel (x), s.nvals);
  vals(:,3) = x;
  if (s.pair)
    vals(:,s.pair) = 1 - x;
  endif
  vals(:,s.cols) = par;
  if (s.paired)
    vals(:,6) = 1 - par(:,s.paired);
  endif
  names = cell (1, s.nvals);
  names(1:3) = {"p", "q", "x"};
  if (s.pair)
    names{s.pair} = "x";
  endif
  names(s.cols) = s.params;
  if (s.paired)
    names{6} = s.params{s.paired};
  endif
endfunction

function [vals, status, bound] = frontend_call (caller, s, which, vals, names, want_status)
  ## One front end call per row of vals; names{c} is the users' name of
  ## column c (empty for columns the users do not give).  Without
  ## want_status a failed row is an error naming its argument.
  [vals, status, bound] = hetdist (s.name, which, vals);
  if (want_status || all (status == 0))
    return;
  endif
  i = find (status != 0, 1);
  st = status(i);
  if (st < 0)
    c = -st - 1;
    name = names{c};
    v = vals(i, c);
    if (v < bound(i) || isnan (v))
      side = "at least";
    else
      side = "at most";
    endif
    error ("%s: %s out of range: element %d is %.17g, the limit is %s %.17g", caller,
           upper (name), i, v, side, bound(i));
  elseif (st == 1 || st == 2)
    side = {"below", "above"}{st};
    error ("%s: no solution in the search range for element %d: the answer lies %s %g",
           caller, i, side, bound(i));
  elseif (st == 3)
    error ("%s: the probabilities of element %d do not sum to 1", caller, i);
  elseif (st == 4)
    error ("%s: PROB and 1 - PROB of element %d do not sum to 1", caller, i);
  else
    error ("%s: the cumulative gives no value for element %d (its arguments are beyond what it can evaluate)",
           caller, i);
  endif
endfunction

%!test
%! ## Broadcasting as Octave's arithmetic: a column against a row, and an
%! ## empty argument giving an empty result.
%! [sz, a] = __dist__ ("broadcast", "f", {"x", "df"}, {[1; 2; 3], [4, 5]});
%! assert (sz, [3, 2]);
%! assert (a{1}, [1, 1; 2, 2; 3, 3]);
%! assert (a{2}, [4, 5; 4, 5; 4, 5]);
%! [sz, a] = __dist__ ("broadcast", "f", {"x", "df"}, {zeros(0, 1), 3});
%! assert (sz, [0, 1]);
%! assert (size (dist_cdf ("t", zeros (0, 3), 3)), [0, 3]);
%!test
%! s = __dist__ ("f", "BETA");
%! assert (s.name, "beta");
%! assert (s.params, {"a", "b"});
%!error <f: DF \(2x1\) does not broadcast with the other arguments \(3x1\)> __dist__ ("broadcast", "f", {"x", "df"}, {[1; 2; 3], [4; 5]})
