/* Range storage: double and integer vectors and matrices addressed over
 * caller-chosen index bounds.
 *
 * A handle displaced by the low bound would point outside its block when
 * low > 0, which C++ does not allow.  So every block here also covers
 * index 0: it spans min(low,0)..max(high,0) and the handle is the block's
 * element at index 0, always inside the block.  The release routines find
 * the block start again from the handle and the low bound.  An empty range
 * (high = low - 1) still gets a one-element block, so the handle is valid.
 *
 * All blocks come from one allocator pair, the standard one by default;
 * the modules switch it to host-owned memory for the length of a call.
 */
#include "matrix.h"

#include <stdint.h>
#include <stdlib.h>

static void *(*mat_alloc_fn)(size_t) = malloc;
static void (*mat_release_fn)(void *) = free;

void mat_set_allocator(void *(*alloc)(size_t), void (*release)(void *))
{
    /* A half-set pair would free with the wrong routine: restore both. */
    if (alloc == NULL || release == NULL) {
        mat_alloc_fn = malloc;
        mat_release_fn = free;
    } else {
        mat_alloc_fn = alloc;
        mat_release_fn = release;
    }
}

static void (*mat_poll_fn)(void) = NULL;

void mat_set_poll(void (*poll)(void))
{
    mat_poll_fn = poll;
}

void mat_poll(void)
{
    if (mat_poll_fn)
        mat_poll_fn();
}

/* Number of elements of the block for low..high (covering 0), or -1 when
 * the range is negative or the byte count would not fit in size_t. */
static int64_t block_count(int low, int high, size_t elsize)
{
    if ((int64_t)high < (int64_t)low - 1)
        return -1;
    int64_t lo = low < 0 ? low : 0;
    int64_t hi = high > 0 ? high : 0;
    int64_t count = hi - lo + 1;
    if ((uint64_t)count > (uint64_t)(SIZE_MAX / elsize))
        return -1;
    return count;
}

/* Offset of index 0 from the block start. */
static int64_t zero_offset(int low)
{
    return low < 0 ? -(int64_t)low : 0;
}

static void *block_take(int low, int high, size_t elsize)
{
    int64_t count = block_count(low, high, elsize);
    if (count < 0)
        return NULL;
    return mat_alloc_fn((size_t)count * elsize);
}

double *vec_alloc(int low, int high)
{
    double *block = (double *)block_take(low, high, sizeof(double));
    if (block == NULL)
        return NULL;
    return block + zero_offset(low);
}

void vec_free(double *v, int low)
{
    if (v == NULL)
        return;
    mat_release_fn(v - zero_offset(low));
}

int *ivec_alloc(int low, int high)
{
    int *block = (int *)block_take(low, high, sizeof(int));
    if (block == NULL)
        return NULL;
    return block + zero_offset(low);
}

void ivec_free(int *v, int low)
{
    if (v == NULL)
        return;
    mat_release_fn(v - zero_offset(low));
}

/* Release rows rhigh down to rlow, then the handle array.  The row bound
 * is 64-bit so that "the rows before rlow" never wraps around. */
static void mat_release(double **m, int64_t rlow, int64_t rhigh, int clow)
{
    for (int64_t r = rhigh; r >= rlow; r--)
        vec_free(m[r], clow);
    mat_release_fn(m - zero_offset((int)rlow));
}

static void imat_release(int **m, int64_t rlow, int64_t rhigh, int clow)
{
    for (int64_t r = rhigh; r >= rlow; r--)
        ivec_free(m[r], clow);
    mat_release_fn(m - zero_offset((int)rlow));
}

double **mat_alloc(int rlow, int rhigh, int clow, int chigh)
{
    if (block_count(clow, chigh, sizeof(double)) < 0)
        return NULL;
    double **block = (double **)block_take(rlow, rhigh, sizeof(double *));
    if (block == NULL)
        return NULL;
    double **m = block + zero_offset(rlow);
    for (int64_t r = rlow; r <= rhigh; r++) {
        m[r] = vec_alloc(clow, chigh);
        if (m[r] == NULL) {
            mat_release(m, rlow, r - 1, clow);
            return NULL;
        }
    }
    return m;
}

void mat_free(double **m, int rlow, int rhigh, int clow)
{
    if (m == NULL)
        return;
    mat_release(m, rlow, rhigh, clow);
}

int **imat_alloc(int rlow, int rhigh, int clow, int chigh)
{
    if (block_count(clow, chigh, sizeof(int)) < 0)
        return NULL;
    int **block = (int **)block_take(rlow, rhigh, sizeof(int *));
    if (block == NULL)
        return NULL;
    int **m = block + zero_offset(rlow);
    for (int64_t r = rlow; r <= rhigh; r++) {
        m[r] = ivec_alloc(clow, chigh);
        if (m[r] == NULL) {
            imat_release(m, rlow, r - 1, clow);
            return NULL;
        }
    }
    return m;
}

void imat_free(int **m, int rlow, int rhigh, int clow)
{
    if (m == NULL)
        return;
    imat_release(m, rlow, rhigh, clow);
}
