/* Seeding and argument checks shared by the two entry points.
 *
 * Every routine here either returns an acceptable value or raises a host
 * error "<prefix>: ..." naming the input and what is wrong with it; the
 * checks run before anything is allocated, so a refused call holds
 * nothing.  An input must have exactly the shape the call needs: a
 * surplus element is refused like a missing one, never ignored.
 */
#ifndef MODULES_ARGUMENTS_H
#define MODULES_ARGUMENTS_H

#include <stddef.h>
#include <stdint.h>

#include "mex.h"

/* Seeds all generators from the seed phrase held in seed, or from the
 * clock when seed is null. */
void seed_generators(const char *prefix, const mxArray *seed);

/* Raises the error unless a is a real, full double array.  shape names
 * what the input is meant to be ("matrix", "vector", "scalar"). */
void need_real_double(const char *prefix, const mxArray *a, const char *name, const char *shape);

/* A real, full double 1-by-1 array; its value (not yet checked further). */
double scalar_input(const char *prefix, const mxArray *a, const char *name);

/* The draw count, truncated toward zero: finite, not negative, below 2^31. */
int ndraws_input(const char *prefix, const mxArray *a);

/* The burn-in count, truncated toward zero: finite, within the int range. */
int nburn_input(const char *prefix, const mxArray *a);

/* The starting r: finite, above 0 and small enough that r + 1 stays a
 * finite single-precision degrees of freedom. */
double r0_input(const char *prefix, const mxArray *a);

/* A finite scalar, 0 or above (sig_df, sig_ss). */
double nonnegative_input(const char *prefix, const mxArray *a, const char *name);

/* The gamma prior of r: both finite; when the rate is not 0, both within
 * the positive single-precision range the generators take them in. */
void r_prior_input(const char *prefix, const mxArray *rate, const mxArray *shape,
                   double *r_rate, double *r_shape);

/* The regressor matrix: real, full double, at least one row and one
 * column, both dimensions below 2^31, finite values; its row and column
 * counts. */
void regressors_input(const char *prefix, const mxArray *a, int *n, int *k);

/* The response: a real double vector of exactly n finite elements; with
 * binary set, every element 0 or 1. */
void response_input(const char *prefix, const mxArray *a, int n, int binary);

/* The prior: prior_prec a finite, symmetric k-by-k matrix with a
 * non-negative diagonal, prior_pm a vector of k finite elements. */
void prior_input(const char *prefix, const mxArray *prec, const mxArray *pm, int k);

/* Bytes of count elements of size bytes each, added to *total; saturates
 * at UINT64_MAX instead of wrapping. */
void add_bytes(uint64_t *total, uint64_t count1, uint64_t count2, uint64_t size);

/* Raises the error, saying how much the call with ndraws draws and an
 * n-by-k X needs, unless bytes fit in the memory available to the process.
 * bytes counts the outputs twice: the host copies them when the call
 * returns, while the module's own still exist. */
void need_memory(const char *prefix, uint64_t bytes, int ndraws, int n, int k);

/* Bytes the process can still take (UINT64_MAX when unknown): the least of
 * the system's available memory, what the memory cgroup's limit leaves
 * over its usage, and what the address-space and data limits leave over
 * the process's present sizes. */
uint64_t available_memory(void);

/* Raises the error unless every element of the outputs outs[0..count-1]
 * is finite: extreme but finite data (X of 1e300) can overflow the chain,
 * and a NaN must not come back as a result. */
void need_finite_outputs(const char *prefix, mxArray **outs, int count);

/* Raises the error unless every sigma2 draw (all finite) is above 0: with
 * sig_ss = 0, (sig_ss + sse) / chi is 0 when a draw's weighted residuals
 * all vanish, a value outside the support of its conditional.  (A draw
 * after it divides by it, and the chain ends in its own error; so only
 * the last draw can come back as 0.) */
void need_positive_sigma2(const char *prefix, const mxArray *sigma2_draws);

/* A zero-filled rows-by-cols output; out of memory releases the outputs
 * made so far (made[0..nmade-1]) and raises the error. */
mxArray *output_matrix(const char *prefix, size_t rows, size_t cols, mxArray **made, int nmade);

#endif
