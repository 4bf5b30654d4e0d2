## -*- texinfo -*-
## @deftypefn {} {@var{out} =} __chain_call__ (@var{module}, @var{args}, @var{phrase}, @var{nout}, @var{progress}, @var{label})
## One chain of @code{chains_run}: the @var{nout} outputs of @var{module}
## called with @var{args} and @var{phrase}, as a cell array.  The module
## reads its progress setting from GIBBS_PROGRESS and the label of its
## lines from GIBBS_PROGRESS_LABEL when the chain starts; both are set here
## from @var{progress} (the caller's GIBBS_PROGRESS, "" for none) and
## @var{label}, since a worker process of the parallel package keeps the
## environment it started with, and put back afterwards.  Not meant to be
## called directly.
## @end deftypefn

function out = __chain_call__ (module, args, phrase, nout, progress, label)
  old = {getenv("GIBBS_PROGRESS"), getenv("GIBBS_PROGRESS_LABEL")};
  restore = onCleanup (@() put_back (old));
  __set_env__ ("GIBBS_PROGRESS", progress);
  __set_env__ ("GIBBS_PROGRESS_LABEL", label);
  out = cell (1, nout);
  [out{:}] = feval (module, args{:}, phrase);
endfunction

function put_back (old)
  __set_env__ ("GIBBS_PROGRESS", old{1});
  __set_env__ ("GIBBS_PROGRESS_LABEL", old{2});
endfunction

%!test
%! ## The chain's lines carry its label; the caller's environment is put back.
%! old = {getenv("GIBBS_PROGRESS"), getenv("GIBBS_PROGRESS_LABEL")};
%! unwind_protect
%!   setenv ("GIBBS_PROGRESS", "off");
%!   unsetenv ("GIBBS_PROGRESS_LABEL");
%!   X = [ones(6, 1), (1:6)'];
%!   args = {[1; 3; 2; 5; 4; 6], X, 5, 20, 0, 0, 0, 0, 0, eye(2), zeros(2, 1)};
%!   txt = evalc ("out = __chain_call__ ('tembrik', args, 'p', 4, '1e-9', 'chain 2 of 3');");
%!   lines = strsplit (strtrim (txt), "\n");
%!   assert (numel (lines), 20);
%!   assert (regexp (lines{1}, '^tembrik: chain 2 of 3: draw 1 of 20 \(5%\), '));
%!   assert (regexp (lines{20}, '^tembrik: chain 2 of 3: 20 draws done in '));
%!   assert (getenv ("GIBBS_PROGRESS"), "off");
%!   assert (isempty (getenv ("GIBBS_PROGRESS_LABEL")));
%!   direct = cell (1, 4);
%!   [direct{:}] = tembrik (args{:}, "p");
%!   assert (out, direct);
%!   txt = evalc ("__chain_call__ ('tembrik', args, 'p', 4, '', 'chain 1 of 3');");
%!   assert (txt, "");
%! unwind_protect_cleanup
%!   __set_env__ ("GIBBS_PROGRESS", old{1});
%!   __set_env__ ("GIBBS_PROGRESS_LABEL", old{2});
%! end_unwind_protect
