/* Dense products over zero-based range matrices: A B, A x, A' and A' x,
 * and a one-plus dot product over an address range.
 *
 * Plain inner-product loops, deliberately unblocked: each sum starts at
 * 0.0 and every step is sum = (product) + sum in ascending index order.
 * The samplers' draws for a seed depend on that order, so no reordering,
 * blocking or fused multiply-add may be introduced here.
 */
#include "matrix.h"

void matprod(double **A, int ar, int ac, double **B, int bc, double **M)
{
    for (int i = 0; i < ar; i++) {
        for (int j = 0; j < bc; j++) {
            double sum = 0.0;
            for (int t = 0; t < ac; t++)
                sum = A[i][t] * B[t][j] + sum;
            M[i][j] = sum;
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
