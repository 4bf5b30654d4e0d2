/* Dense products over zero-based range matrices: A B, A x, A' and A' x,
 * and a one-plus dot product over an address range.
 *
 * Plain loops, deliberately unblocked: each sum starts at 0.0 and every
 * step is sum = (product) + sum in ascending index order.
 * The samplers' draws for a seed depend on that order, so no reordering,
 * blocking or fused multiply-add may be introduced here.
 */
#include "matrix.h"

void matprod(double **A, int ar, int ac, double **B, int bc, double **M)
{
    for (int i = 0; i < ar; i++)
        for (int j = 0; j < bc; j++)
            M[i][j] = 0.0;
    /* t outermost, so that each row of B is visited once (the samplers
     * form X'X with B holding n separately allocated rows).  Every M[i][j]
     * still starts at 0.0 and takes its terms one by one in ascending t:
     * the same operations on each element as the inner-product loop. */
    for (int t = 0; t < ac; t++) {
        const double *Bt = B[t];
        for (int i = 0; i < ar; i++) {
            const double ait = A[i][t];
            double *Mi = M[i];
            for (int j = 0; j < bc; j++)
                Mi[j] = ait * Bt[j] + Mi[j];
        }
    }
}

void matvec(double **A, int r, int c, const double *x, double *y)
{
    for (int i = 0; i < r; i++) {
        double sum = 0.0;
        for (int j = 0; j < c; j++)
            sum = A[i][j] * x[j] + sum;
        y[i] = sum;
    }
}

void mattrans(double **A, int r, int c, double **B)
{
    for (int i = 0; i < r; i++)
        for (int j = 0; j < c; j++)
            B[j][i] = A[i][j];
}

/* Through an explicit transpose so that the sums run exactly as matvec's.
 * Without scratch storage y is left as it was. */
void mattvec(const double *x, double **A, int r, int c, double *y)
{
    double **T = mat_alloc(0, c - 1, 0, r - 1);
    if (T == NULL)
        return;
    mattrans(A, r, c, T);
    matvec(T, c, r, x, y);
    mat_free(T, 0, c - 1, 0);
}

/* The accumulator starts at 1.0: the result is one plus the dot product. */
double dotrange(const double *first, const double *last, const double *p)
{
    double sum = 1.0;
    while (first < last) {
        sum = (*first) * (*p) + sum;
        first++;
        p++;
    }
    return sum;
}
