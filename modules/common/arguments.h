/* Seeding and argument checks shared by the two entry points.
 *
 * Every routine here either returns an acceptable value or raises a host
 * error "<prefix>: ..." naming the input and what is wrong with it; the
 * checks run before anything is allocated, so a refused call holds
 * nothing.
 */
#ifndef MODULES_ARGUMENTS_H
#define MODULES_ARGUMENTS_H

#include <stddef.h>

#include "mex.h"

/* Seeds all generators from the seed phrase held in seed, or from the
 * clock when seed is null. */
void seed_generators(const char *prefix, const mxArray *seed);

/* Raises the error unless a is a real, full double array.  shape names
 * what the input is meant to be ("matrix", "vector", "scalar"). */
void need_real_double(const char *prefix, const mxArray *a, const char *name, const char *shape);

/* A real, full, non-empty double array; its first element. */
double scalar_input(const char *prefix, const mxArray *a, const char *name);

/* The draw count, truncated toward zero: finite, not negative, below 2^31. */
int ndraws_input(const char *prefix, const mxArray *a);

/* The burn-in count, truncated toward zero: finite, within the int range. */
int nburn_input(const char *prefix, const mxArray *a);

/* The regressor matrix: real, full double, at least one column, both
 * dimensions below 2^31; its row and column counts. */
void regressors_input(const char *prefix, const mxArray *a, int *n, int *k);

/* Raises the error unless the real, full double array a has at least
 * count elements; what says what count is ("as many elements as X has
 * rows"). */
void need_elements(const char *prefix, const mxArray *a, const char *name, const char *shape,
                   size_t count, const char *what);

/* Raises the error unless an ndraws-by-k double array can be addressed. */
void need_draw_storage(const char *prefix, int ndraws, int k);

/* A zero-filled ndraws-by-k output; out of memory releases the outputs
 * made so far (made[0..nmade-1]) and raises the error. */
mxArray *output_matrix(const char *prefix, size_t rows, size_t cols, mxArray **made, int nmade);

#endif
