// hostcore.h: what the array store and the call machinery of the host tell
// each other.  Not seen by modules or tests.
#ifndef GIBBS_HOST_HOSTCORE_H
#define GIBBS_HOST_HOSTCORE_H

#include "mex.h"

#include <cstddef>
#include <functional>
#include <string>

struct host_result;

// Depth of the host call running now; 0 outside any call.
size_t hostcore_level();

// Raises a host error with the text, exactly as mexErrMsgTxt does.
[[noreturn]] void hostcore_fail(const std::string &text);

// Destroys every array created during the call at this depth and not adopted.
void hostcore_release_arrays(size_t level);

// Hands an array created during the call at this depth to the caller (it is
// no longer reclaimed).  False when the array is not such a temporary.
bool hostcore_adopt_array(mxArray *a, size_t level);

// A deep copy of the array, owned by the caller whatever call is running.
// NULL when memory is exhausted.
mxArray *hostcore_copy_for_caller(const mxArray *a);

// Runs body as one host call (what host_run does).  When the body returns
// normally, finish runs next, still inside the call (its temporaries alive),
// to hand outputs over or to fail the call; errors it raises count as the
// call's.
host_result hostcore_run(const std::function<void()> &body,
                         const std::function<void(host_result &, size_t level)> &finish);

#endif  // GIBBS_HOST_HOSTCORE_H
