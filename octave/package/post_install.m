function post_install (desc)
  % Octave shows the help of a compiled function only from the .m file of
  % the same name in the same directory, while pkg install puts the
  % compiled modules in the architecture folder and .m files elsewhere:
  % the help files (with their tests and demos) go beside the modules.
  arch = [__octave_config_info__("canonical_host_type"), "-", ...
          __octave_config_info__("api_version")];
  archdir = fullfile (desc.archprefix, arch);
  for name = {"nuvask", "tembrik", "hetdist"}
    module = fullfile (archdir, [name{1}, ".", mexext()]);
    if (! exist (module, "file"))
      error ("gibbsmex: %s was not installed", module);
    endif
    [ok, msg] = copyfile (fullfile ("help", [name{1}, ".m"]), archdir);
    if (! ok)
      error ("gibbsmex: cannot copy the help of %s to %s: %s", ...
             name{1}, archdir, msg);
    endif
  endfor
endfunction
