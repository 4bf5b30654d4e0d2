/* tembrik: host entry point of the heteroscedastic linear-regression
 * sampler.
 *
 *   [beta_draws, sigma2_draws, v_mean, r_draws] = tembrik(y, X, r0, ndraws,
 *       nburn, sig_df, sig_ss, r_rate, r_shape, prior_prec, prior_pm [, seed])
 *
 * Checks the counts and the seed phrase, seeds the generators, checks the
 * numeric inputs, creates the four outputs and runs one chain into them.
 * Range storage is taken from the host for the length of the call, so a
 * call abandoned by a host error deep in the chain leaks nothing.
 */
#include <stddef.h>

#include "arguments.h"
#include "matrix.h"
#include "mex.h"
#include "regress_gibbs.h"

static const char prefix[] = "tembol";

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    mat_set_allocator(mxMalloc, mxFree);

    if (nrhs != 11 && nrhs != 12)
        mexErrMsgTxt("tembol: 11 or 12 inputs required.");
    if (nlhs != 4)
        mexErrMsgTxt("tembol: 4 output arguments needed");
    seed_generators(prefix, nrhs == 12 ? prhs[11] : NULL);

    need_real_double(prefix, prhs[0], "y", "vector");
    int n = 0, k = 0;
    regressors_input(prefix, prhs[1], &n, &k);
    need_elements(prefix, prhs[0], "y", "vector", (size_t)n, "as many elements as X has rows");
    double r0 = scalar_input(prefix, prhs[2], "r0");
    int ndraws = ndraws_input(prefix, prhs[3]);
    int nburn = nburn_input(prefix, prhs[4]);
    double sig_df = scalar_input(prefix, prhs[5], "sig_df");
    double sig_ss = scalar_input(prefix, prhs[6], "sig_ss");
    double r_rate = scalar_input(prefix, prhs[7], "r_rate");
    double r_shape = scalar_input(prefix, prhs[8], "r_shape");
    need_elements(prefix, prhs[9], "prior_prec", "matrix", (size_t)k * (size_t)k,
                  "k*k elements, k being the number of columns of X");
    need_elements(prefix, prhs[10], "prior_pm", "vector", (size_t)k,
                  "k elements, k being the number of columns of X");
    need_draw_storage(prefix, ndraws, k);

    plhs[0] = output_matrix(prefix, (size_t)ndraws, (size_t)k, plhs, 0);
    plhs[1] = output_matrix(prefix, (size_t)ndraws, 1, plhs, 1);
    plhs[2] = output_matrix(prefix, (size_t)n, 1, plhs, 2);
    plhs[3] = output_matrix(prefix, (size_t)ndraws, 1, plhs, 3);

    regress_gibbs(mxGetPr(prhs[0]), mxGetPr(prhs[1]), n, k, r0, ndraws, nburn, sig_df, sig_ss,
                  r_rate, r_shape, mxGetPr(plhs[0]), mxGetPr(plhs[1]), mxGetPr(plhs[3]),
                  mxGetPr(plhs[2]), mxGetPr(prhs[9]), mxGetPr(prhs[10]));

    mat_set_allocator(NULL, NULL);
}
