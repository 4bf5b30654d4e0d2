// mexrun: one call of a built module from the command line.
//
//   mexrun MODULE NLHS [INPUT ...]
//
// Inputs, in the order the module receives them:
//   [1 2; 3 4]   real double matrix, rows split by ';' (or new lines), entries
//                by blanks or commas; [] is 0-by-0
//   3.5  -1e3  Inf  NaN   real double scalar
//   'text'       character row vector ('' inside for a quote; '' alone is 0-by-0)
//   -s TEXT      character row vector holding TEXT as it stands
//   @FILE        real double matrix read from FILE: one row per line, entries
//                split by blanks, tabs or commas; blank lines and lines
//                starting with '#' or '%' are skipped
//   -f FILE      every line of FILE is one more input written as above (a
//                line "-s TEXT" gives TEXT); blank and '#' lines skipped
//
// The module's console text and warnings appear as it runs (warnings on
// standard error).  Then each output is printed as
//   out1: 2x3 double
//   1 3 5
//   2 4 6
// with every value in "%.17g" form (character outputs one quoted row per
// line).  A call ending in an error prints "Error: <text>" on standard error
// and exits with status 1; a usage or loading problem exits with status 2.
#include "mexhost.h"
#include "mexrun_args.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
namespace {

const char *class_name(mxClassID cls) {
  switch (cls) {
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxCHAR_CLASS: return "char";
    case mxLOGICAL_CLASS: return "logical";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    default: return "unknown";
  }
}

void print_output(size_t index, const mxArray *a) {
  size_t m = mxGetM(a), n = mxGetN(a);
  std::printf("out%zu: %zux%zu %s%s%s\n", index + 1, m, n, mxIsSparse(a) ? "sparse " : "",
              mxIsComplex(a) ? "complex " : "", class_name(mxGetClassID(a)));
  if (mxIsSparse(a)) return;  // header only
  if (mxIsChar(a)) {
    std::vector<char> text(m * n + 1);
    mxGetString(a, text.data(), text.size());
    for (size_t i = 0; i < m; i++) {
      std::string row;
      for (size_t j = 0; j < n; j++) row += text[i + m * j];
      std::printf("'%s'\n", row.c_str());
    }
    return;
  }
  const double *pr = mxGetPr(a), *pi = mxGetPi(a);
  if (!pr) return;  // the modules hand back doubles and text only
  for (size_t i = 0; i < m; i++) {
    for (size_t j = 0; j < n; j++) {
      size_t k = i + m * j;
      if (j) std::putchar(' ');
      if (pi)
        std::printf("%.17g%+.17gi", pr[k], pi[k]);
      else
        std::printf("%.17g", pr[k]);
    }
    std::putchar('\n');
  }
}

int run(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mexrun MODULE NLHS [INPUT ...]\n");
    return 2;
  }
  int nlhs = 0;
  if (!parse_count(argv[2], &nlhs)) {
    std::fprintf(stderr, "mexrun: NLHS must be a whole number from 0 to %d, not '%s'\n",
                 HOST_MAX_OUTPUTS, argv[2]);
    return 2;
  }
  std::vector<host_array> inputs;
  try {
    read_arguments(argc, argv, 3, &inputs);
  } catch (const bad_input &e) {
    std::fprintf(stderr, "mexrun: %s\n", e.why.c_str());
    return 2;
  }
  for (const host_array &a : inputs)
    if (!a) {
      std::fprintf(stderr, "mexrun: out of memory reading the inputs\n");
      return 2;
    }
  std::string why;
  host_module *module = host_open(argv[1], &why);
  if (!module) {
    std::fprintf(stderr, "mexrun: %s\n", why.c_str());
    return 2;
  }
  std::vector<const mxArray *> prhs;
  for (const host_array &a : inputs) prhs.push_back(a.get());
  int status = 0;
  {
    host_result r = host_call(module, nlhs, prhs);
    std::fflush(stdout);
    if (r.failed) {
      std::string text = r.error;
      if (text.empty() || text.back() != '\n') text += '\n';
      std::fprintf(stderr, "Error: %s", text.c_str());
      status = 1;
    } else {
      for (size_t k = 0; k < r.outputs.size(); k++) print_output(k, r.outputs[k]);
    }
  }
  inputs.clear();
  host_close(module);
  std::fflush(stdout);
  return status;
}

}  // namespace

// No C++ exception leaves mexrun: exhausted memory while reading the inputs
// or printing the outputs is reported like any other usage problem.
int main(int argc, char **argv) {
#if defined(_WIN32)
  // New lines as on every other system, so that the same call prints the
  // same bytes everywhere.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  try {
    return run(argc, argv);
  } catch (const std::exception &e) {
    std::fflush(stdout);
    std::fprintf(stderr, "mexrun: %s\n", e.what());
  } catch (...) {
    std::fflush(stdout);
    std::fprintf(stderr, "mexrun: unexpected exception\n");
  }
  return 2;
}
