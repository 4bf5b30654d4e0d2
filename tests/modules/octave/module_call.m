% module_call.m: one call of a module with nout outputs, caught, with the
% console text it printed.  message is the error text as the module raised
% it: Octave puts "<module>: " in front of it, and that is taken off here.
% (Octave also drops one trailing newline; compare with module_text.)
function [failed, message, out, console] = module_call(name, nout, inputs)
  out = cell(1, nout);
  failed = false;
  message = '';
  caught = [];
  if nout == 0
    console = evalc('try, feval(name, inputs{:}); catch e, caught = e; end');
  else
    console = evalc('try, [out{:}] = feval(name, inputs{:}); catch e, caught = e; end');
  end
  if ! isempty(caught)
    failed = true;
    out = {};
    message = caught.message;
    lead = [name ': '];
    if strncmp(message, lead, numel(lead))
      message = message(numel(lead) + 1:end);
    end
  end
end
