// calls.cpp: one host call from entry to end: its console text, warnings
// and error, and the host memory it reclaims.
//
// mexErrMsgTxt abandons the call by throwing a type private to this file;
// only the call wrapper below catches it, so the module code in between is
// unwound with no chance to run on.  (Module code is C++ built with unwind
// tables, as is everything it is linked with.)  A call keeps a record of its
// mxMalloc/mxCalloc blocks and frees whatever is left when it ends, normally
// or by error, as the hosts the modules are written for do.
#include "hostcore.h"
#include "mexhost.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

struct host_abort {
  std::string text;
};

struct call_frame {
  std::string console;
  std::vector<std::string> warnings;
};

// Host memory blocks -> depth of the call they belong to (0: taken outside
// any call, reclaimed at the end of the next outermost call).  Whatever is
// left at process exit is freed then.
struct block_register {
  std::unordered_map<void *, size_t> blocks;
  ~block_register() {
    for (auto &b : blocks) std::free(b.first);
  }
};

block_register &memory() {
  static block_register reg;
  return reg;
}

std::vector<call_frame> &frames() {
  static std::vector<call_frame> stack;
  return stack;
}

bool echo = true;

void release_blocks(size_t level) {
  auto &blocks = memory().blocks;
  for (auto it = blocks.begin(); it != blocks.end();) {
    if (it->second == level || (level == 1 && it->second == 0)) {
      std::free(it->first);
      it = blocks.erase(it);
    } else {
      ++it;
    }
  }
}

void *out_of_memory() {
  if (hostcore_level() > 0) hostcore_fail("Out of memory");
  return nullptr;
}

void *keep_block(void *p) {
  if (!p) return out_of_memory();
  memory().blocks[p] = hostcore_level();
  return p;
}

void notice(const char *text) {
  std::fflush(stdout);
  std::fprintf(stderr, "mexhost: %s\n", text);
}

}  // namespace

size_t hostcore_level() { return frames().size(); }

void hostcore_fail(const std::string &text) {
  if (frames().empty()) throw std::runtime_error("mexErrMsgTxt outside a host call: " + text);
  throw host_abort{text};
}

host_result hostcore_run(const std::function<void()> &body,
                         const std::function<void(host_result &, size_t level)> &finish) {
  host_result result;
  frames().emplace_back();
  size_t level = frames().size();
  try {
    body();
    if (finish) finish(result, level);
  } catch (const host_abort &e) {
    result.failed = true;
    result.error = e.text;
  } catch (const std::exception &e) {
    result.failed = true;
    result.error = std::string("unexpected exception: ") + e.what();
  } catch (...) {
    result.failed = true;
    result.error = "unexpected exception: of unknown type";
  }
  if (result.failed) {
    // Outputs already handed over are part of the abandoned call too.
    for (mxArray *a : result.outputs) mxDestroyArray(a);
    result.outputs.clear();
  }
  call_frame &frame = frames().back();
  result.console = std::move(frame.console);
  result.warnings = std::move(frame.warnings);
  release_blocks(level);
  hostcore_release_arrays(level);
  frames().pop_back();
  return result;
}

host_result host_run(const std::function<void()> &body) { return hostcore_run(body, nullptr); }

bool host_in_call() { return !frames().empty(); }
size_t host_live_allocations() { return memory().blocks.size(); }

bool host_set_echo(bool on) {
  bool old = echo;
  echo = on;
  return old;
}

// ---- Console, warnings, errors ---------------------------------------------

int mexPrintf(const char *format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return length;
  }
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  text.resize(static_cast<size_t>(length));
  if (!frames().empty()) frames().back().console += text;
  if (echo || frames().empty()) std::fwrite(text.data(), 1, text.size(), stdout);
  return length;
}

void mexWarnMsgTxt(const char *text) {
  std::string t = text ? text : "";
  if (!frames().empty()) frames().back().warnings.push_back(t);
  if (echo || frames().empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "Warning: %s\n", t.c_str());
  }
}

void mexErrMsgTxt(const char *text) { hostcore_fail(text ? text : ""); }

// ---- Host memory ----------------------------------------------------------

void *mxMalloc(size_t size) {
  if (size > static_cast<size_t>(PTRDIFF_MAX)) return out_of_memory();
  return keep_block(std::malloc(size ? size : 1));
}

void *mxCalloc(size_t count, size_t size) {
  if (size != 0 && count > static_cast<size_t>(PTRDIFF_MAX) / size) return out_of_memory();
  size_t bytes = count * size;
  return keep_block(std::calloc(bytes ? bytes : 1, 1));
}

void mxFree(void *ptr) {
  if (!ptr) return;
  auto it = memory().blocks.find(ptr);
  if (it == memory().blocks.end()) {
    notice("mxFree of memory the host did not hand out (ignored)");
    return;
  }
  memory().blocks.erase(it);
  std::free(ptr);
}

// ---- host_result owns its outputs --------------------------------------------

host_result::host_result() : failed(false) {}

host_result::~host_result() {
  for (mxArray *a : outputs) mxDestroyArray(a);
}

host_result::host_result(const host_result &other)
    : failed(other.failed), error(other.error), warnings(other.warnings),
      console(other.console) {
  for (const mxArray *a : other.outputs) outputs.push_back(hostcore_copy_for_caller(a));
}

host_result &host_result::operator=(const host_result &other) {
  if (this != &other) {
    host_result copy(other);
    *this = std::move(copy);
  }
  return *this;
}

host_result::host_result(host_result &&other) noexcept
    : failed(other.failed), error(std::move(other.error)),
      warnings(std::move(other.warnings)), console(std::move(other.console)),
      outputs(std::move(other.outputs)) {
  other.outputs.clear();
}

host_result &host_result::operator=(host_result &&other) noexcept {
  if (this != &other) {
    for (mxArray *a : outputs) mxDestroyArray(a);
    failed = other.failed;
    error = std::move(other.error);
    warnings = std::move(other.warnings);
    console = std::move(other.console);
    outputs = std::move(other.outputs);
    other.outputs.clear();
  }
  return *this;
}
