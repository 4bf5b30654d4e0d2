/* The pieces of the library's exponential and logarithm that its power
 * function builds on; not part of the public interface. */
#ifndef SUPPORT_DISTRIBUTIONS_ELEMENTARY_H
#define SUPPORT_DISTRIBUTIONS_ELEMENTARY_H

/* exp(xh + xl) rounded to double, for |xl| <= ulp(xh); the argument's
 * low part carries the error of a double-double product y log x */
double exp_dd(double xh, double xl);

/* log(x) = *hi + *lo for finite x > 0, with a relative error far below
 * the rounding of *hi */
void log_dd(double x, double *hi, double *lo);

/* trigpi.cpp: sin(pi x) and cos(pi x), within about 1 ulp, for the
 * reflection formulas of gamma.cpp */
double sinpi(double x);
double cospi(double x);

/* ---- the logarithm's paths: the tests hold them equal; the power's second step ---- */
/* xlog by the triple-double path alone */
double xlog_accurate(double x);
/* 1 and *y = xlog(x) when the fast path's rounding test passes, else 0 */
int xlog_fast(double x, double *y);
/* log(x) = z[0] + z[1] + z[2] for finite x > 0, relative error below
 * 2^-140 (the power function's second step) */
void log_td_value(double x, double z[3]);
/* xlog_vec's kernel: on = 1 the portable loop even where AVX2 is there,
 * on = 2 AVX2 even where AVX-512 is there */
void log_vec_force_plain(int on);
/* ---- end of the logarithm's paths ---- */

/* xpow's fast path alone, out of line (pow_inline.h): 1 and *q = x^y
 * when it decides, else 0 */
int pow_fast_path(double x, double y, double *q);

/* internal entries of exp.cpp, for the tests: the fast path alone (1 and
 * *y if its rounding test decides, else 0), the accurate path alone, and
 * the vector form's kernel (on = 1: the portable loop even where AVX2 is
 * there; on = 2: AVX2 even where AVX-512 is there) */
int exp_fast_path(double x, double *y);
double exp_accurate(double x);
void exp_vec_force_plain(int on);

#endif
