// loader.cpp: loading a built module and calling its mexFunction as the
// host does: output slots cleared before the call, every slot asked for
// filled after it, outputs handed to the caller only when the call succeeds.
// The module stays loaded between calls, so its module-wide state persists
// until host_close.
#include "hostcore.h"
#include "mexhost.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <string>

struct host_module {
  void *handle;
  void (*entry)(int, mxArray **, int, const mxArray **);
  std::string name;
};

namespace {

// A module is a shared object (dlopen) on ELF systems and a DLL
// (LoadLibrary) on Windows; these three are all the loader asks of either.
// Each returns NULL on failure with the system's reason in *why.
#if defined(_WIN32)
const char kSeparators[] = "/\\";

std::string system_reason(const std::string &path) {
  DWORD code = GetLastError();
  char text[512];
  DWORD len = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                             code, 0, text, sizeof text, NULL);
  while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r' || text[len - 1] == ' '))
    len--;
  std::string reason = len > 0 ? std::string(text, len) : "error " + std::to_string(code);
  return path + ": " + reason;
}

void *load_file(const std::string &path, std::string *why) {
  // LoadLibrary searches the system's folders for a bare file name; a
  // module is named by its file, so make it a path.
  std::string file = path.find_first_of(kSeparators) == std::string::npos ? ".\\" + path : path;
  HMODULE handle = LoadLibraryA(file.c_str());
  if (!handle && why) *why = system_reason(path);
  return reinterpret_cast<void *>(handle);
}

void *find_entry(void *handle) {
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle), "mexFunction"));
}

void unload_file(void *handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
const char kSeparators[] = "/";

void *load_file(const std::string &path, std::string *why) {
  // dlopen searches the library path for a bare file name; a module is
  // named by its file, so make it a path.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  dlerror();
  void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && why) {
    const char *e = dlerror();
    *why = e ? e : "cannot load " + path;
  }
  return handle;
}

void *find_entry(void *handle) { return dlsym(handle, "mexFunction"); }

void unload_file(void *handle) { dlclose(handle); }
#endif

std::string module_name(const std::string &path) {
  size_t slash = path.find_last_of(kSeparators);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

host_module *host_open(const std::string &path, std::string *why) {
  void *handle = load_file(path, why);
  if (!handle) return nullptr;
  void *sym = find_entry(handle);
  if (!sym) {
    if (why) *why = path + " has no mexFunction";
    unload_file(handle);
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
  unload_file(module->handle);
  delete module;
}
