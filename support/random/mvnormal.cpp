/* Multivariate normal variates in single precision, in two stages:
 * setgmn factors the covariance (covariance = R'R, R upper triangular) and
 * packs the dimension, the mean and R by rows into one parameter array;
 * genmvn draws x = mean + R'z from it, with z a vector of standard normals.
 *
 * cholupper is the column-oriented upper Cholesky factorisation (the inner
 * products of each column with the columns before it), dotf the strided
 * single-precision dot product it uses, with the unit-stride sum unrolled by
 * five.  Sums are single precision after every addition, in the order the
 * loops give; the draws for a seed depend on that order.
 */
#include <math.h>

#include "distributions.h"
#include "mex.h"
#include "random.h"

float dotf(int n, const float *x, int incx, const float *y, int incy)
{
    float total = 0.0f;
    int i, ix, iy, mrem;

    if (n <= 0) return 0.0f;
    if (incx == 1 && incy == 1) {
        /* the n mod 5 leading products one by one, then blocks of five,
         * each block summed left to right before it joins the total */
        mrem = n % 5;
        for (i = 0; i < mrem; i++)
            total = (float)((double)total + (double)x[i] * (double)y[i]);
        if (n < 5) return total;
        for (i = mrem; i < n; i += 5)
            total = (float)((double)total +
                            ((double)x[i] * (double)y[i] + (double)x[i + 1] * (double)y[i + 1] +
                             (double)x[i + 2] * (double)y[i + 2] +
                             (double)x[i + 3] * (double)y[i + 3] +
                             (double)x[i + 4] * (double)y[i + 4]));
        return total;
    }
    /* a negative stride walks its vector from the far end */
    ix = incx < 0 ? (1 - n) * incx : 0;
    iy = incy < 0 ? (1 - n) * incy : 0;
    for (i = 0; i < n; i++) {
        total = (float)((double)total + (double)x[ix] * (double)y[iy]);
        ix += incx;
        iy += incy;
    }
    return total;
}

void cholupper(float *a, int lda, int n, int *info)
{
    float s, t;
    int j, k;

#define A(i, j) a[((i) - 1) + (long)((j) - 1) * lda]
    for (j = 1; j <= n; j++) {
        *info = j;
        s = 0.0f;
        for (k = 1; k <= j - 1; k++) {
            t = (float)((double)A(k, j) - (double)dotf(k - 1, &A(1, k), 1, &A(1, j), 1));
            t = (float)((double)t / (double)A(k, k));
            A(k, j) = t;
            s = (float)((double)s + (double)t * (double)t);
        }
        s = (float)((double)A(j, j) - (double)s);
        /* a NaN pivot is no more positive than a negative one */
        if (!(s > 0.0f)) return;
        A(j, j) = (float)sqrt((double)s);
    }
#undef A
    *info = 0;
}

void setgmn(const float *mean, float *covm, int p, float *mvnpar)
{
    int i, j, k, info;

    if (p <= 0) {
        mexPrintf("Value of P: %12ld\n", (long)p);
        host_error("Problem generating multivariate normal deviate");
        return;
    }
    mvnpar[0] = (float)p;
    for (i = 0; i < p; i++) mvnpar[i + 1] = mean[i];

    cholupper(covm, p, p, &info);
    if (info != 0) {
        host_error(" COVM not positive definite in SETGMN\n");
        return;
    }

    /* R by rows: R(1,1..p), R(2,2..p), ..., R(p,p) */
    k = p;
    for (i = 0; i < p; i++)
        for (j = i; j < p; j++) {
            k = k + 1;
            mvnpar[k] = covm[i + (long)j * p];
        }
}

void genmvn(const float *mvnpar, float *x, float *work)
{
    float ae;
    int i, j, p;

    p = (int)mvnpar[0];
    /* all p normals first, in order */
    for (i = 0; i < p; i++) work[i] = stdnormal();
    /* x(i) = mean(i) + sum over j <= i of R(j, i) z(j); row j of R starts at
     * position p + 2 + (j - 1) p - (j - 1)(j - 2)/2 (counted from 1) */
    for (i = 1; i <= p; i++) {
        ae = 0.0f;
        for (j = 1; j <= i; j++) {
            const long pos = p + 2 + (long)(j - 1) * p - (long)(j - 1) * (j - 2) / 2 + (i - j);
            ae = (float)((double)ae + (double)mvnpar[pos - 1] * (double)work[j - 1]);
        }
        x[i - 1] = (float)((double)ae + (double)mvnpar[i]);
    }
}
