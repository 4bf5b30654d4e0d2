/* LU factorisation of a square matrix by Crout's method with scaled
 * (implicit) partial pivoting, and the inverse, determinant and solve
 * built on it.  Method: Golub and Van Loan, Matrix Computations, 3rd ed.,
 * sections 3.2 and 3.4; Crout's ordering, each entry finished in one pass.
 *
 * An exactly zero pivot is replaced by a tiny one so that singular
 * matrices are carried through; only a row of exact zeros is refused, and
 * it is refused before the matrix is touched.  Every sum is formed by
 * subtracting its terms one by one in ascending index order.
 *
 * Against 50-digit references (tests/matrix/lu_reference.inc) the inverse
 * and determinant are within 0.11 cond(A) eps, infinity norm; below 8 eps
 * for the random matrices there.
 */
#include "matrix.h"

#include <math.h>

static const double TINY_PIVOT = 1.0e-37;

/* The library's error sink: the text is taken and shown to no one. */
void mat_error(const char *msg)
{
    (void)msg;
}

int ludcmp(double **a, int n, int *indx, double *d)
{
    double *vv = vec_alloc(0, n - 1);
    if (vv == NULL)
        return 0;
    *d = 1.0;

    for (int i = 0; i < n; i++) {
        double big = 0.0;
        for (int j = 0; j < n; j++) {
            double temp = fabs(a[i][j]);
            if (temp > big)
                big = temp;
        }
        if (big == 0.0) {
            vec_free(vv, 0);
            mat_error("ludcmp Singular Matrix");
            return 0;
        }
        vv[i] = 1.0 / big;
    }

    for (int j = 0; j < n; j++) {
        mat_poll();
        for (int i = 0; i < j; i++) {
            double sum = a[i][j];
            for (int t = 0; t < i; t++)
                sum = sum - a[i][t] * a[t][j];
            a[i][j] = sum;
        }

        /* ">=" hands ties to the later row; if every figure of merit is
         * NaN none is chosen and row j stays the pivot row. */
        double big = 0.0;
        int imax = j;
        for (int i = j; i < n; i++) {
            double sum = a[i][j];
            for (int t = 0; t < j; t++)
                sum = sum - a[i][t] * a[t][j];
            a[i][j] = sum;
            double merit = fabs(sum) * vv[i];
            if (merit >= big) {
                big = merit;
                imax = i;
            }
        }

        if (imax != j) {
            for (int t = 0; t < n; t++) {
                double dum = a[imax][t];
                a[imax][t] = a[j][t];
                a[j][t] = dum;
            }
            *d = -(*d);
            vv[imax] = vv[j];
        }
        indx[j] = imax;

        if (a[j][j] == 0.0)
            a[j][j] = TINY_PIVOT;
        if (j != n - 1) {
            double f = 1.0 / a[j][j];
            for (int i = j + 1; i < n; i++)
                a[i][j] = f * a[i][j];
        }
    }

    vec_free(vv, 0);
    return 1;
}

void lusubst(double **a, int n, const int *indx, double *b)
{
    /* Forward pass, undoing the row exchanges as it goes; the sums start
     * at the first nonzero of the permuted right-hand side. */
    int first = -1;
    for (int i = 0; i < n; i++) {
        int ip = indx[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (first >= 0) {
            for (int t = first; t < i; t++)
                sum = sum - a[i][t] * b[t];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }

    for (int i = n - 1; i >= 0; i--) {
        double sum = b[i];
        for (int t = i + 1; t < n; t++)
            sum = sum - a[i][t] * b[t];
        b[i] = sum / a[i][i];
    }
}

/* Without scratch storage the result is 0 and a is left as it was. */
int matinv(double **a, int n)
{
    double **y = mat_alloc(0, n - 1, 0, n - 1);
    double *col = vec_alloc(0, n - 1);
    int *indx = ivec_alloc(0, n - 1);
    int result = 0;
    double d;

    if (y != NULL && col != NULL && indx != NULL && ludcmp(a, n, indx, &d)) {
        for (int j = 0; j < n; j++) {
            mat_poll();
            for (int i = 0; i < n; i++)
                col[i] = 0.0;
            col[j] = 1.0;
            lusubst(a, n, indx, col);
            for (int i = 0; i < n; i++)
                y[i][j] = col[i];
        }
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                a[i][j] = y[i][j];
        result = 1;
    }

    ivec_free(indx, 0);
    vec_free(col, 0);
    mat_free(y, 0, n - 1, 0);
    return result;
}

/* 0.0 both for a refused matrix and when no scratch storage is had. */
double matdet(double **a, int n)
{
    int *indx = ivec_alloc(0, n - 1);
    if (indx == NULL)
        return 0.0;
    double d;
    if (ludcmp(a, n, indx, &d)) {
        for (int i = 0; i < n; i++)
            d = d * a[i][i];
    } else {
        d = 0.0;
    }
    ivec_free(indx, 0);
    return d;
}

int linsolve(double **a, double *b, int n)
{
    int *indx = ivec_alloc(0, n - 1);
    if (indx == NULL)
        return 0;
    double d;
    int result = ludcmp(a, n, indx, &d);
    if (result)
        lusubst(a, n, indx, b);
    ivec_free(indx, 0);
    return result;
}
