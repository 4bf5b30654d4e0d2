/* Cumulative distribution functions, their inverses and the special
 * functions beneath them, in double precision.  Arguments of the
 * cumulative routines are passed by address. */
#ifndef SUPPORT_DISTRIBUTIONS_H
#define SUPPORT_DISTRIBUTIONS_H

/* erf.cpp: error function (Didonato and Morris, ACM TOMS 708), its
 * inverse and the normal quantile */
double errf(const double *x);
double dsign(double a, double b);
double erfinv(double y);
double normq(double p);

#endif
