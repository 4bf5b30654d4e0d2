/* Vector utilities: Shell sort, column copies, copy and scale, in-place
 * permutations, mean and variance, a vector sum, and printing to the
 * standard output.
 *
 * Shell sort with halving increments: D. L. Shell, "A high-speed sorting
 * procedure", Comm. ACM 2(7), 1959.  The permutations rotate one cycle at
 * a time without extra storage, each cycle entered at its smallest index
 * (Knuth, The Art of Computer Programming, vol. 1, section 1.3.3).
 */
#include "distributions.h"
#include "matrix.h"

#include <math.h>
#include <stdio.h>

/* Sorts a[1..n]; a[0] is not touched. */
void sortvec(int n, double *a)
{
    if (n < 1)
        return;
    /* floor(log2 n), nudged up so that exact powers of two are not lost
     * to rounding */
    int passes = (int)(xlog((double)n) * 1.442695022 + 1.0e-5);
    int m = n;
    for (int pass = 0; pass < passes; pass++) {
        m = m / 2;
        for (int i = m + 1; i <= n; i++) {
            double t = a[i];
            int j = i - m;
            while (j >= 1 && a[j] > t) {
                a[j + m] = a[j];
                j = j - m;
            }
            a[j + m] = t;
        }
    }
}

void getcol(int n, int col, double **M, double *out)
{
    for (int i = 0; i < n; i++)
        out[i] = M[i][col];
}

void putcol(int n, int col, const double *v, double **M)
{
    for (int i = 0; i < n; i++)
        M[i][col] = v[i];
}

void igetcol(int n, int col, int **IM, int *out)
{
    for (int i = 0; i < n; i++)
        out[i] = IM[i][col];
}

void veccopy(int n, const double *src, double *dst)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i];
}

void vecscale(int n, const double *v, double c, double *out)
{
    for (int i = 0; i < n; i++)
        out[i] = c * v[i];
}

double vecsum(int n, const double *v)
{
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum = v[i] + sum;
    return sum;
}

/* Is i the smallest index of its cycle under p (and not a fixed point)? */
static int cycle_leader(const int *p, int i)
{
    if (p[i] == i)
        return 0;
    int a = p[i];
    while (a > i)
        a = p[a];
    return a == i;
}

/* p must be a permutation of 0..n-1. */
void permfwd(int n, const int *p, double *x)
{
    for (int i = 0; i < n; i++) {
        if (!cycle_leader(p, i))
            continue;
        double t = x[i];
        int a = i;
        int c = p[i];
        while (c != i) {
            x[a] = x[c];
            a = c;
            c = p[c];
        }
        x[a] = t;
    }
}

void permback(int n, const int *p, double *x)
{
    for (int i = 0; i < n; i++) {
        if (!cycle_leader(p, i))
            continue;
        double t = x[i];
        int c = p[i];
        while (c != i) {
            double old = x[c];
            x[c] = t;
            t = old;
            c = p[c];
        }
        x[i] = t;
    }
}

/* Sample variance with divisor n - 1: NaN for a single element. */
void meanvar(const double *v, int n, double *mean, double *var)
{
    *mean = 0.0;
    *var = 0.0;
    double sum = 0.0;
    for (int t = 0; t < n; t++)
        sum = v[t] + sum;
    double mu = sum / (double)n;
    double ss = 0.0;
    for (int t = 0; t < n; t++) {
        double dev = v[t] - mu;
        ss = dev * dev + ss;
    }
    *mean = mu;
    *var = ss / (double)(n - 1);
}

void vecprint(int n, const double *v)
{
    for (int i = 0; i < n; i++)
        printf(" %8.3lf \n", v[i]);
    printf("\n");
}

void ivecprint(int n, const int *iv)
{
    for (int i = 0; i < n; i++)
        printf(" %8d \n", iv[i]);
    printf("\n");
}

void matprint(int r, int c, double **M)
{
    for (int i = 0; i < r; i++) {
        for (int j = 0; j < c; j++)
            printf(" %8.3lf ", M[i][j]);
        printf(" \n");
    }
    printf("\n");
}

void imatprint(int r, int c, int **IM)
{
    for (int i = 0; i < r; i++) {
        for (int j = 0; j < c; j++)
            printf(" %8d ", IM[i][j]);
        printf(" \n");
    }
    printf("\n");
}
