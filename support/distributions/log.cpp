/* Logarithms: xlog, xlog1p and the vector form xlog_vec. */
#include <math.h>

#include "distributions.h"

double xlog(double x) { return log(x); }

double xlog1p(double x) { return log1p(x); }

void xlog_vec(int n, const double *x, double *y)
{
    for (int e = 0; e < n; e++) y[e] = xlog(x[e]);
}
