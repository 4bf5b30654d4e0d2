/* Exponential functions: xexp, xexpm1 and the vector form xexp_vec. */
#include <math.h>

#include "distributions.h"

double xexp(double x) { return exp(x); }

double xexpm1(double x) { return expm1(x); }

void xexp_vec(int n, const double *x, double *y)
{
    for (int e = 0; e < n; e++) y[e] = xexp(x[e]);
}
