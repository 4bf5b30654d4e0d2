/* nuvask: host entry point of the heteroscedastic probit sampler.
 *
 *   [beta_draws, xb_mean, v_mean, r_draws, z_mean] = nuvask(y, X, r0,
 *       ndraws, nburn, r_rate, r_shape, prior_prec, prior_pm [, seed])
 *
 * Checks the counts and the seed phrase, seeds the generators, checks the
 * numeric inputs, creates the five outputs and runs one chain into them.
 * Range storage is taken from the host for the length of the call, so a
 * call abandoned by a host error deep in the chain leaks nothing.
 */
#include <stddef.h>

#include "arguments.h"
#include "matrix.h"
#include "mex.h"
#include "probit_gibbs.h"

static const char prefix[] = "nuvor";

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    mat_set_allocator(mxMalloc, mxFree);

    if (nrhs != 9 && nrhs != 10)
        mexErrMsgTxt("nuvor: 9 or 10 inputs required.");
    if (nlhs != 5)
        mexErrMsgTxt("nuvor: 5 output arguments needed");
    seed_generators(prefix, nrhs == 10 ? prhs[9] : NULL);

    need_real_double(prefix, prhs[0], "y", "vector");
    int n = 0, k = 0;
    regressors_input(prefix, prhs[1], &n, &k);
    need_elements(prefix, prhs[0], "y", "vector", (size_t)n, "as many elements as X has rows");
    double r0 = scalar_input(prefix, prhs[2], "r0");
    int ndraws = ndraws_input(prefix, prhs[3]);
    int nburn = nburn_input(prefix, prhs[4]);
    double r_rate = scalar_input(prefix, prhs[5], "r_rate");
    double r_shape = scalar_input(prefix, prhs[6], "r_shape");
    need_elements(prefix, prhs[7], "prior_prec", "matrix", (size_t)k * (size_t)k,
                  "k*k elements, k being the number of columns of X");
    need_elements(prefix, prhs[8], "prior_pm", "vector", (size_t)k,
                  "k elements, k being the number of columns of X");
    need_draw_storage(prefix, ndraws, k);

    plhs[0] = output_matrix(prefix, (size_t)ndraws, (size_t)k, plhs, 0);
    plhs[1] = output_matrix(prefix, (size_t)n, 1, plhs, 1);
    plhs[2] = output_matrix(prefix, (size_t)n, 1, plhs, 2);
    plhs[3] = output_matrix(prefix, (size_t)ndraws, 1, plhs, 3);
    plhs[4] = output_matrix(prefix, (size_t)n, 1, plhs, 4);

    probit_gibbs(mxGetPr(prhs[0]), mxGetPr(prhs[1]), n, k, r0, ndraws, nburn, r_rate, r_shape,
                 mxGetPr(plhs[0]), mxGetPr(plhs[1]), mxGetPr(plhs[4]), mxGetPr(plhs[3]),
                 mxGetPr(plhs[2]), mxGetPr(prhs[7]), mxGetPr(prhs[8]));

    mat_set_allocator(NULL, NULL);
}
