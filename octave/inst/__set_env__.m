## -*- texinfo -*-
## @deftypefn {} {} __set_env__ (@var{name}, @var{value})
## Sets the environment variable @var{name} to @var{value}, or unsets it
## when @var{value} is empty (as @code{getenv} gives for an unset one), so
## that a value read before can be put back as it was.  Not meant to be
## called directly.
## @end deftypefn

function __set_env__ (name, value)
  if (isempty (value))
    unsetenv (name);
  else
    setenv (name, value);
  endif
endfunction

%!test
%! old = getenv ("GIBBS_SET_ENV_TEST");
%! __set_env__ ("GIBBS_SET_ENV_TEST", "x");
%! assert (getenv ("GIBBS_SET_ENV_TEST"), "x");
%! __set_env__ ("GIBBS_SET_ENV_TEST", "");
%! assert (isempty (getenv ("GIBBS_SET_ENV_TEST")));
%! __set_env__ ("GIBBS_SET_ENV_TEST", old);
