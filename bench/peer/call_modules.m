% call_modules.m: one call of tembrik ('tembrik') or nuvask ('nuvask') with
% all their outputs taken, as a user calls them.
function call_modules(which, varargin)
  if strcmp(which, 'tembrik')
    [b, s, v, r] = tembrik(varargin{:});
  else
    [b, xb, z, r, v] = nuvask(varargin{:});
  end
end
