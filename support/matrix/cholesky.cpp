/* Cholesky factorisation A = L L' of a symmetric positive definite matrix
 * (left-looking, column by column) and the two-triangle solve.
 * Method: Golub and Van Loan, Matrix Computations, 3rd ed., section 4.2.
 *
 * Only the lower triangle is read.  The off-diagonal part of L replaces
 * the strict lower triangle; its diagonal goes to p, so the diagonal of a
 * keeps the input.  Sums run ascending in the factorisation and the back
 * pass and descending in the forward pass; the draws built on the factor
 * depend on these orders.
 */
#include "matrix.h"

#include <math.h>

int cholfact(double **a, int n, double *p)
{
    /* The empty matrix has the empty factor. */
    if (n < 1)
        return 1;

    /* "not greater than" so that a NaN pivot fails as well */
    if (!(a[0][0] > 0.0))
        return 0;
    p[0] = sqrt(a[0][0]);
    for (int i = 1; i < n; i++)
        a[i][0] = a[i][0] / p[0];

    for (int i = 1; i < n; i++) {
        mat_poll();
        double s = a[i][i];
        for (int t = 0; t < i; t++)
            s = s - a[i][t] * a[i][t];
        if (!(s > 0.0))
            return 0;
        p[i] = sqrt(s);
        for (int j = n - 1; j > i; j--) {
            s = a[j][i];
            for (int t = 0; t < i; t++)
                s = s - a[j][t] * a[i][t];
            a[j][i] = s / p[i];
        }
    }
    return 1;
}

/* b and x may be the same vector: b[i] is read before x[i] is written. */
void cholsolve(double **a, const double *p, int n, const double *b, double *x)
{
    for (int i = 0; i < n; i++) {
        double s = b[i];
        for (int t = i - 1; t >= 0; t--)
            s = s - a[i][t] * x[t];
        x[i] = s / p[i];
    }
    for (int i = n - 1; i >= 0; i--) {
        double s = x[i];
        for (int t = i + 1; t < n; t++)
            s = s - a[t][i] * x[t];
        x[i] = s / p[i];
    }
}
