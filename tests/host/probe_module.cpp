// probe_module.cpp: a test-only module that uses each host call the real
// modules rely on, so that a host (ours or GNU Octave) can be checked
// against the behaviour the modules need.  The first input names what to do:
//
//   probe('matrix', a)          2x3 output, element (i,j) = a + i + 10*j (0-based),
//                               and a console line
//   probe('warn')               two warnings, then a console line and output 1
//   probe('error')              takes host memory and an output array, prints a
//                               detail line, then raises "probe: failure on request"
//   probe('string', s, len)     mxGetString(s) into a len-byte buffer prefilled
//                               with '#': outputs the status and the buffer bytes
//   probe('calloc', count)      1 when mxCalloc(count, 8) memory is all zero;
//                               also takes and frees a mxMalloc block
//   probe('count')              calls of 'count' so far (module state persists)
//   probe('leave')              returns without filling its output slot
//   probe('oom')                asks mxMalloc for more memory than exists
//   probe('twice', a)           fills every slot asked for with the same new array
#include "mex.h"
#include "mex_export.h"

#include <cstdint>
#include <cstring>

namespace {

int count_calls = 0;

bool is(const mxArray *command, const char *name) {
  char buf[16];
  return mxGetString(command, buf, sizeof buf) == 0 && std::strcmp(buf, name) == 0;
}

void need(bool ok, const char *text) {
  if (!ok) mexErrMsgTxt(text);
}

}  // namespace

MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  need(nrhs >= 1 && mxIsChar(prhs[0]), "probe: first input must be a command");
  const mxArray *command = prhs[0];

  if (is(command, "matrix")) {
    need(nrhs == 2, "probe: matrix needs one number");
    double a = mxGetScalar(prhs[1]);
    mexPrintf("probe: making a %dx%d matrix from %g\n", 2, 3, a);
    plhs[0] = mxCreateDoubleMatrix(2, 3, mxREAL);
    double *out = mxGetPr(plhs[0]);
    for (int j = 0; j < 3; j++)
      for (int i = 0; i < 2; i++) out[i + 2 * j] = a + i + 10 * j;
  } else if (is(command, "warn")) {
    mexWarnMsgTxt("probe: first warning");
    mexWarnMsgTxt("probe: second warning");
    mexPrintf("probe: went on\n");
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = 1.0;
  } else if (is(command, "error")) {
    double *scratch = static_cast<double *>(mxCalloc(100, sizeof(double)));
    char *text = static_cast<char *>(mxMalloc(50));
    scratch[0] = 1.5;
    text[0] = '\0';
    plhs[0] = mxCreateDoubleMatrix(3, 3, mxREAL);
    mexPrintf(" Value of X: %16.6E\n", scratch[0]);
    mexErrMsgTxt("probe: failure on request");
    mexPrintf("probe: not reached\n");
  } else if (is(command, "string")) {
    need(nrhs == 3, "probe: string needs a text and a length");
    size_t len = static_cast<size_t>(mxGetScalar(prhs[2]));
    char *buf = static_cast<char *>(mxCalloc(len + 1, 1));
    std::memset(buf, '#', len + 1);
    int status = mxGetString(prhs[1], buf, len);
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = status;
    if (nlhs > 1) {
      // One byte beyond the buffer as well, to see that nothing was written there.
      plhs[1] = mxCreateDoubleMatrix(1, len + 1, mxREAL);
      for (size_t k = 0; k < len + 1; k++)
        mxGetPr(plhs[1])[k] = static_cast<unsigned char>(buf[k]);
    }
  } else if (is(command, "calloc")) {
    need(nrhs == 2, "probe: calloc needs a count");
    size_t count = static_cast<size_t>(mxGetScalar(prhs[1]));
    void *early = mxMalloc(64);
    mxFree(early);
    const double *block = static_cast<const double *>(mxCalloc(count, sizeof(double)));
    bool zero = true;
    for (size_t k = 0; k < count; k++) zero = zero && block[k] == 0.0;
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = zero ? 1.0 : 0.0;
  } else if (is(command, "count")) {
    count_calls++;
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = count_calls;
  } else if (is(command, "leave")) {
    mexPrintf("probe: leaving the output empty\n");
  } else if (is(command, "oom")) {
    mxMalloc(SIZE_MAX);
    mexPrintf("probe: not reached\n");
  } else if (is(command, "twice")) {
    need(nrhs == 2, "probe: twice needs one number");
    mxArray *a = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(a)[0] = mxGetScalar(prhs[1]);
    for (int k = 0; k < (nlhs > 1 ? nlhs : 1); k++) plhs[k] = a;
  } else {
    mexErrMsgTxt("probe: unknown command");
  }
}
