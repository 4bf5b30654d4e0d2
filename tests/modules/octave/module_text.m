% module_text.m: a module's error text as Octave reports it (one trailing
% newline dropped).
function t = module_text(text)
  t = text;
  if ! isempty(t) && t(end) == "\n"
    t = t(1:end - 1);
  end
end
