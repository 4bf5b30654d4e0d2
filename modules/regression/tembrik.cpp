/* tembrik: host entry point of the heteroscedastic linear-regression
 * sampler.
 *
 *   [beta_draws, sigma2_draws, v_mean, r_draws] = tembrik(y, X, r0, ndraws,
 *       nburn, sig_df, sig_ss, r_rate, r_shape, prior_prec, prior_pm [, seed])
 *
 * Checks the counts and the seed phrase, seeds the generators, checks the
 * numeric inputs (shapes exactly as the call needs them, finite values, r0
 * above 0, sig_df and sig_ss not negative, the gamma prior of r positive
 * in single precision when it is used, a symmetric prior precision),
 * checks that the outputs and the chain's storage fit in memory, creates
 * the four outputs and runs one chain into them.
 * Range storage is taken from the host for the length of the call, so a
 * call abandoned by a host error deep in the chain leaks nothing; under
 * Octave each such allocation, and each column of the factorisations,
 * also polls for Ctrl-C (interrupt.h).
 */
#include <stddef.h>

#include "arguments.h"
#include "chain_errors.h"
#include "interrupt.h"
#include "matrix.h"
#include "mex.h"
#include "mex_export.h"
#include "regress_gibbs.h"

static const char prefix[] = "tembol";

/* Bytes the call holds at once: the four outputs twice over (the host's
 * copy made on return beside the module's own), the chain's working
 * storage (three n-by-k copies of X, the k-by-k matrices, the vectors and
 * the row pointers of range storage) and the scratch of the inverse. */
static uint64_t call_bytes(int ndraws, int n, int k)
{
    uint64_t total = 0;
    add_bytes(&total, 2 * (uint64_t)ndraws, (uint64_t)k + 2, sizeof(double));
    add_bytes(&total, 2 * (uint64_t)n, 1, sizeof(double));
    add_bytes(&total, (uint64_t)n, 3 * (uint64_t)k, sizeof(double));
    add_bytes(&total, (uint64_t)k, 4 * (uint64_t)k, sizeof(double));
    add_bytes(&total, (uint64_t)n, 3, sizeof(double));
    add_bytes(&total, (uint64_t)k, 10, sizeof(double));
    add_bytes(&total, 2 * (uint64_t)n + 4 * (uint64_t)k, 32, 1);
    return total;
}

MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    set_error_prefix(prefix);
    mat_set_allocator(module_alloc, mxFree);
    mat_set_poll(poll_interrupt);

    if (nrhs != 11 && nrhs != 12)
        mexErrMsgTxt("tembol: 11 or 12 inputs required.");
    if (nlhs != 4)
        mexErrMsgTxt("tembol: 4 output arguments needed");
    seed_generators(prefix, nrhs == 12 ? prhs[11] : NULL);

    need_real_double(prefix, prhs[0], "y", "vector");
    int n = 0, k = 0;
    regressors_input(prefix, prhs[1], &n, &k);
    response_input(prefix, prhs[0], n, 0);
    double r0 = r0_input(prefix, prhs[2]);
    int ndraws = ndraws_input(prefix, prhs[3]);
    int nburn = nburn_input(prefix, prhs[4]);
    double sig_df = nonnegative_input(prefix, prhs[5], "sig_df");
    double sig_ss = nonnegative_input(prefix, prhs[6], "sig_ss");
    double r_rate = 0.0, r_shape = 0.0;
    r_prior_input(prefix, prhs[7], prhs[8], &r_rate, &r_shape);
    prior_input(prefix, prhs[9], prhs[10], k);
    need_memory(prefix, call_bytes(ndraws, n, k), ndraws, n, k);

    plhs[0] = output_matrix(prefix, (size_t)ndraws, (size_t)k, plhs, 0);
    plhs[1] = output_matrix(prefix, (size_t)ndraws, 1, plhs, 1);
    plhs[2] = output_matrix(prefix, (size_t)n, 1, plhs, 2);
    plhs[3] = output_matrix(prefix, (size_t)ndraws, 1, plhs, 3);

    regress_gibbs(mxGetPr(prhs[0]), mxGetPr(prhs[1]), n, k, r0, ndraws, nburn, sig_df, sig_ss,
                  r_rate, r_shape, mxGetPr(plhs[0]), mxGetPr(plhs[1]), mxGetPr(plhs[3]),
                  mxGetPr(plhs[2]), mxGetPr(prhs[9]), mxGetPr(prhs[10]));

    need_finite_outputs(prefix, plhs, 4);
    need_positive_sigma2(prefix, plhs[1]);
    mat_set_allocator(NULL, NULL);
    mat_set_poll(NULL);
}
