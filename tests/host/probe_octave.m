% probe_octave.m: the probe module built as a GNU Octave MEX file shows the
% host behaviour the modules rely on: outputs, console text, warnings that
% let the call go on, errors that abandon it, mxGetString's buffer, zeroed
% host memory and module state kept between calls.  Raises an error (and so
% fails the test) when any check fails.
failures = {};
function failures = check(failures, ok, what)
  if ! ok
    failures{end+1} = what;
    printf('FAILED: %s\n', what);
  end
end

% outputs and console text
console = evalc('x = probe(''matrix'', 0.5);');
failures = check(failures, isequal(x, [0.5 10.5 20.5; 1.5 11.5 21.5]), 'matrix output');
failures = check(failures, strcmp(console, sprintf('probe: making a 2x3 matrix from 0.5\n')), ...
                 'console text of matrix');

% warnings let the call go on
lastwarn('');
console = evalc('w = probe(''warn'');');
failures = check(failures, isequal(w, 1), 'output after warnings');
failures = check(failures, strcmp(lastwarn(), 'probe: second warning'), 'last warning text');
failures = check(failures, ! isempty(strfind(console, 'probe: went on')), 'console after warnings');

% an error abandons the call: no output, the text reaches the caller
e = [];
clear y;
try
  y = probe('error');
catch err
  e = err;
end
failures = check(failures, ! isempty(e), 'error raised');
if ! isempty(e)
  failures = check(failures, ! isempty(strfind(e.message, 'probe: failure on request')), ...
                   ['error text: ' e.message]);
  failures = check(failures, ! isempty(strfind(lasterr(), 'probe: failure on request')), 'lasterr');
end
failures = check(failures, ! exist('y', 'var'), 'no output after an error');

% mxGetString: status and buffer (one byte beyond it too).  When the text
% does not fit, Octave leaves the buffer as it was where our host copies the
% first length-1 characters; either way the status is nonzero and nothing is
% written beyond the buffer.  (The modules size their buffer to fit.)
[status, bytes] = probe('string', 'abc', 4);
failures = check(failures, status == 0, 'mxGetString status when the text fits');
failures = check(failures, isequal(bytes, [double('abc') 0 double('#')]), 'mxGetString buffer');
for len = [3 1]
  [status, bytes] = probe('string', 'abc', len);
  failures = check(failures, status != 0, sprintf('mxGetString status, length %d', len));
  failures = check(failures, numel(bytes) == len + 1 && bytes(end) == double('#'), ...
                   sprintf('mxGetString stays in its buffer, length %d', len));
end

% zero-filled host memory
failures = check(failures, probe('calloc', 5000) == 1, 'mxCalloc zero-filled');

% module state persists while the module stays loaded
c1 = probe('count');
c2 = probe('count');
failures = check(failures, c2 == c1 + 1, 'module state between calls');

if ! isempty(failures)
  error('probe_octave: %d check(s) failed', numel(failures));
end
printf('probe_octave: all checks passed\n');
