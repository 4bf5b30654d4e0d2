// seed_probe.cpp: a test-only Octave MEX file that seeds the generators as
// the two modules do (their own seed_generators, which reads the phrase
// from the host and hands it to phrasesd) and returns the seed pair the
// first generator was set to.
//
//   seeds = seed_probe(phrase)    1-by-2
//   seeds = seed_probe(phrases)   numel(phrases)-by-2, for a cell array
#include "mex.h"

#include "arguments.h"
#include "mex_export.h"
#include "random.h"

static void pair_of(const mxArray *phrase, double *seed1, double *seed2)
{
    seed_generators("seed_probe", phrase);
    int one = 1, s1 = 0, s2 = 0;
    curgen(1, &one);
    getsd(&s1, &s2);
    *seed1 = s1;
    *seed2 = s2;
}

MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    (void)nlhs;
    if (nrhs != 1) mexErrMsgTxt("seed_probe: one phrase or a cell array of phrases");
    if (mxIsCell(prhs[0])) {
        const size_t count = mxGetNumberOfElements(prhs[0]);
        plhs[0] = mxCreateDoubleMatrix(count, 2, mxREAL);
        double *out = mxGetPr(plhs[0]);
        for (size_t i = 0; i < count; i++) pair_of(mxGetCell(prhs[0], i), &out[i], &out[count + i]);
    } else {
        plhs[0] = mxCreateDoubleMatrix(1, 2, mxREAL);
        pair_of(prhs[0], &mxGetPr(plhs[0])[0], &mxGetPr(plhs[0])[1]);
    }
}
