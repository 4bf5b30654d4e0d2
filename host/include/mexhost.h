// mexhost.h: the test and tool side of our own MEX host.
//
// A host call is one run of module code between its entry and its return or
// its mexErrMsgTxt.  During a call the host
//   - shows mexPrintf text on standard output and also keeps it as the call's
//     console text;
//   - shows mexWarnMsgTxt texts on standard error as "Warning: <text>" and
//     keeps them in order;
//   - on mexErrMsgTxt abandons the call at once (the stack of module code is
//     unwound) and keeps the text as the call's error;
//   - reclaims, when the call ends normally or by error, every mxMalloc /
//     mxCalloc block not yet released with mxFree, and every array created
//     during the call that is not handed back as an output.
// Memory taken with mxMalloc/mxCalloc outside any call is reclaimed at the end
// of the next call (or at process exit).  Arrays created outside any call
// belong to their creator, who releases them with mxDestroyArray (or holds
// them in a host_array).  Outside a call mxMalloc/mxCalloc and the array
// creators return NULL when memory is exhausted, and mexErrMsgTxt throws
// std::runtime_error, as there is no call to abandon.
//
// Calls may nest (host_run inside host_run); each has its own console text,
// warnings and memory.  Nothing here is thread-safe: like the hosts it stands
// in for, it serves one calling thread.
#ifndef GIBBS_HOST_MEXHOST_H
#define GIBBS_HOST_MEXHOST_H

#include "mex.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GIBBS_HOST_API host_result {
  bool failed;                        // the call ended through mexErrMsgTxt
  std::string error;                  // the text given to mexErrMsgTxt
  std::vector<std::string> warnings;  // texts given to mexWarnMsgTxt, in order
  std::string console;                // everything mexPrintf printed during the call
  std::vector<mxArray *> outputs;     // module calls only: plhs[0..nlhs-1] (owned by the result)

  host_result();
  ~host_result();                     // destroys the outputs
  host_result(const host_result &other);  // deep-copies the outputs
  host_result &operator=(const host_result &other);
  host_result(host_result &&other) noexcept;  // takes the outputs over
  host_result &operator=(host_result &&other) noexcept;
};

// Runs body as one host call.  A mexErrMsgTxt inside ends the body there and
// sets failed and error.  Any other exception escaping the body is caught
// too and reported as a failed call, with error "unexpected exception: <what>".
GIBBS_HOST_API host_result host_run(const std::function<void()> &body);

// ---- Loading and calling built modules ------------------------------------

struct host_module;  // a loaded module; its state persists between calls

// Loads the module file (dlopen with RTLD_NOW | RTLD_LOCAL; LoadLibrary on
// Windows) and finds its mexFunction.  Returns NULL on failure, with the
// reason in *why (if given).  A path without a '/' (nor, on Windows, a backslash)
// is taken relative to the working directory.
GIBBS_HOST_API host_module *host_open(const std::string &path, std::string *why);

// The module's name: its file name without directory and extension.
GIBBS_HOST_API const std::string &host_module_name(const host_module *module);

// The most outputs a host call asks for; MATLAB's own limit on the outputs
// of one call is far below it.
#define HOST_MAX_OUTPUTS 4096

// One call of the module's mexFunction with nlhs output slots and the given
// inputs (which stay the caller's).  nlhs outside 0..HOST_MAX_OUTPUTS fails
// the call before the module runs.  No C++ exception leaves host_call: one
// escaping the module, or exhausted memory in the host's own bookkeeping,
// fails the call.  On success outputs holds plhs[0..nlhs-1];
// a slot the module left empty fails the call with
//   One or more output arguments not assigned during call to "<name>".
// On failure outputs is empty and every array the call created is destroyed.
GIBBS_HOST_API host_result host_call(host_module *module, int nlhs,
                      const std::vector<const mxArray *> &inputs);

// Unloads the module (its state is lost) and frees the handle.
GIBBS_HOST_API void host_close(host_module *module);

// ---- Test-only arrays -------------------------------------------------------

// Owning handle for arrays a test builds; releases with mxDestroyArray.
struct host_array_delete {
  void operator()(mxArray *a) const { mxDestroyArray(a); }
};
using host_array = std::unique_ptr<mxArray, host_array_delete>;

// Real double m-by-n array filled from column-major values; missing trailing
// values are 0.0, surplus values are ignored.
GIBBS_HOST_API mxArray *host_create_matrix(mwSize m, mwSize n, const std::vector<double> &colmajor);
// Complex double m-by-n array from column-major real and imaginary parts.
GIBBS_HOST_API mxArray *host_create_complex(mwSize m, mwSize n, const std::vector<double> &re,
                             const std::vector<double> &im);
// Sparse double m-by-n array with room for nzmax nonzeros, none stored.
GIBBS_HOST_API mxArray *host_create_sparse(mwSize m, mwSize n, mwSize nzmax);
// Zero-filled m-by-n array of a numeric or logical class (mxSINGLE_CLASS,
// mxINT32_CLASS, mxLOGICAL_CLASS, ...).  NULL for other classes.
GIBBS_HOST_API mxArray *host_create_numeric(mwSize m, mwSize n, mxClassID cls);
// m-by-n character array from column-major characters (blank-padded).
GIBBS_HOST_API mxArray *host_create_char(mwSize m, mwSize n, const std::string &colmajor);

// ---- Inspection ---------------------------------------------------------------

GIBBS_HOST_API size_t host_live_allocations();  // mxMalloc/mxCalloc blocks not yet reclaimed
GIBBS_HOST_API size_t host_live_arrays();       // arrays alive (created and not destroyed)
GIBBS_HOST_API bool host_in_call();             // true while a host call runs

// Whether console text and warnings are also shown on standard output and
// standard error while they are kept (on by default).  Returns the old value.
GIBBS_HOST_API bool host_set_echo(bool on);

#endif  // GIBBS_HOST_MEXHOST_H
