## -*- texinfo -*-
## @deftypefn {} {@var{msg} =} __nearest_name__ (@var{caller}, @var{name}, @var{valid})
## The message for an unknown option @var{name} of @var{caller}: the valid
## names @var{valid} (a cell array) and the one nearest to @var{name} (the
## fewest letters to insert, delete or change, case ignored).  Not meant
## to be called directly.
## @end deftypefn

function msg = __nearest_name__ (caller, name, valid)
  d = cellfun (@(v) edit_distance (lower (name), lower (v)), valid);
  [~, best] = min (d);
  msg = sprintf ("%s: unknown option \"%s\" (did you mean \"%s\"?); the options are %s",
                 caller, name, valid{best}, strjoin (strcat ("\"", valid, "\""), ", "));
endfunction

function d = edit_distance (a, b)
  ## Levenshtein distance by rows of the usual table
  prev = 0:numel (b);
  for i = 1:numel (a)
    cur = [i, zeros(1, numel (b))];
    for j = 1:numel (b)
      cur(j+1) = min ([prev(j+1) + 1, cur(j) + 1, prev(j) + (a(i) != b(j))]);
    endfor
    prev = cur;
  endfor
  d = prev(end);
endfunction

%!assert (__nearest_name__ ("f", "drwas", {"draws", "burnin"}),
%!        "f: unknown option \"drwas\" (did you mean \"draws\"?); the options are \"draws\", \"burnin\"")
%!assert (! isempty (strfind (__nearest_name__ ("f", "BURN", {"draws", "burnin"}), 'mean "burnin"')))
%!assert (! isempty (strfind (__nearest_name__ ("f", "", {"seed", "r"}), 'mean "r"')))
