// loader.cpp: loading a built module and calling its mexFunction as the
// host does: output slots cleared before the call, every slot asked for
// filled after it, outputs handed to the caller only when the call succeeds.
// The module stays loaded between calls, so its module-wide state persists
// until host_close.
#include "hostcore.h"
#include "mexhost.h"

#include <dlfcn.h>

#include <algorithm>
#include <string>

struct host_module {
  void *handle;
  void (*entry)(int, mxArray **, int, const mxArray **);
  std::string name;
};

namespace {

std::string module_name(const std::string &path) {
  size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

host_module *host_open(const std::string &path, std::string *why) {
  // dlopen searches the library path for a bare file name; a module is
  // named by its file, so make it a path.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  dlerror();
  void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *e = dlerror();
    if (why) *why = e ? e : "cannot load " + path;
    return nullptr;
  }
  void *sym = dlsym(handle, "mexFunction");
  if (!sym) {
    if (why) *why = path + " has no mexFunction";
    dlclose(handle);
    return nullptr;
  }
  host_module *m = new host_module;
  m->handle = handle;
  m->entry = reinterpret_cast<void (*)(int, mxArray **, int, const mxArray **)>(sym);
  m->name = module_name(path);
  return m;
}

const std::string &host_module_name(const host_module *module) { return module->name; }

host_result host_call(host_module *module, int nlhs, const std::vector<const mxArray *> &inputs) {
  if (!module || nlhs < 0 || nlhs > HOST_MAX_OUTPUTS) {
    host_result r;
    r.failed = true;
    r.error = !module ? "no module loaded"
              : nlhs < 0 ? "negative number of outputs"
                         : "too many outputs asked for: " + std::to_string(nlhs) + " (at most " +
                               std::to_string(HOST_MAX_OUTPUTS) + ")";
    return r;
  }
  // The slots and the copy of the input list are made before the call
  // starts; exhausted memory there fails the call like any other.
  try {
    // At least one slot, as the module may fill plhs[0] even when nothing was asked for.
    std::vector<mxArray *> plhs(static_cast<size_t>(std::max(nlhs, 1)), nullptr);
    std::vector<const mxArray *> prhs(inputs);
    auto body = [&] {
      module->entry(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
    };
    auto finish = [&](host_result &r, size_t level) {
      for (int k = 0; k < nlhs; k++) {
        if (!plhs[k])
          hostcore_fail("One or more output arguments not assigned during call to \"" +
                        module->name + "\".");
      }
      r.outputs.reserve(static_cast<size_t>(nlhs));
      for (int k = 0; k < nlhs; k++) {
        mxArray *out = plhs[k];
        // A slot holding an array the call did not create for it (an input, or
        // the same array twice) gets a copy, so the result owns each output once.
        if (!hostcore_adopt_array(out, level)) out = hostcore_copy_for_caller(out);
        if (!out) hostcore_fail("Out of memory");
        r.outputs.push_back(out);
      }
    };
    return hostcore_run(body, finish);
  } catch (...) {
    host_result r;
    r.failed = true;
    r.error = "Out of memory";
    return r;
  }
}

void host_close(host_module *module) {
  if (!module) return;
  dlclose(module->handle);
  delete module;
}
