/* Cumulative distribution functions, their inverses and the special
 * functions beneath them, in double precision.  Arguments of the
 * cumulative routines are passed by address. */
#ifndef SUPPORT_DISTRIBUTIONS_H
#define SUPPORT_DISTRIBUTIONS_H

/* exp.cpp, log.cpp, pow.cpp: the library's own elementary functions.
 * Every exponential and logarithm of the library goes through these, so
 * that a result depends on its arguments alone and never on the machine
 * or the C library: xexp and xlog are correctly rounded (round to
 * nearest), xexpm1, xlog1p and xpow are computed by one fixed sequence of
 * IEEE-754 basic operations.  xexp, xexpm1, xlog and xpow are defined in
 * exp_inline.h, log_inline.h and pow_inline.h: their fast paths inline in
 * the caller, the rest in exp.cpp, log.cpp and pow.cpp. */
#include "exp_inline.h"
#include "log_inline.h"
#include "pow_inline.h"
double xlog1p(double x);
/* y[e] = xexp(x[e]) and y[e] = xlog(x[e]), e = 0..n-1, bit for bit */
void xexp_vec(int n, const double *x, double *y);
void xlog_vec(int n, const double *x, double *y);

/* erf.cpp: error function (Didonato and Morris, ACM TOMS 708), its
 * inverse and the normal quantile */
double errf(const double *x);
/* y[e] = errf(&x[e]), e = 0..n-1, bit for bit; kErrfBatch elements at a
 * time are sorted by range and each range's values formed together */
enum { kErrfBatch = 128 };
void errf_batch(int n, const double *x, double *y);
double dsign(double a, double b);
double erfinv(double y);
/* x[e] = erfinv(y[e]), e = 0..m-1, bit for bit, each y[e] inside (-1, 1);
 * faster over many values at once (taken kErfinvBatch at a time) */
enum { kErfinvBatch = 128 };
void erfinv_batch(int m, const double *y, double *x);
/* for the tests: 1, errf_batch and erfinv_batch keep to their plain
 * instruction set; 2, to AVX2 where the processor has AVX-512; 0, the
 * widest the processor has */
void erf_lanes_force_plain(int on);
double normq(double p);

/* host_error.cpp: every host error the support library raises goes
 * through host_error, which hands the text to the routine set with
 * set_host_error, or to mexErrMsgTxt when none is set (null restores
 * that).  A module sets its own for the length of a call, to give the
 * library's texts its prefix and their cause; the routine ends the host
 * call and does not return. */
[[noreturn]] void host_error(const char *text);
void set_host_error(void (*raise)(const char *text));

/* machine.cpp: machine constants and small numeric helpers */
int mchint(const int *i);
double mchdbl(const int *i);
double explim(const int *l);
double dtrunc(double x);
double dmax(double a, double b);
double dmin(double a, double b);
/* the widest vector kernels the processor takes: 2 with AVX-512 (F, DQ,
 * VL and BW, for which the eight-lane kernels are compiled), 1 with AVX2,
 * 0 otherwise and away from x86 */
int vector_lanes(void);
/* the target of the eight-lane kernels: intrinsics take the first, loops
 * the compiler vectorises the second (GCC otherwise keeps to four lanes) */
#define GIBBS_AVX512 "avx512f,avx512dq,avx512vl,avx512bw"
#if defined(__clang__)
#define GIBBS_AVX512_LOOPS GIBBS_AVX512
#else
#define GIBBS_AVX512_LOOPS GIBBS_AVX512 ",prefer-vector-width=512"
#endif
int ipart(double x);
int imod(int a, int b);
double polyval(const double *a, const int *n, const double *x);

/* gamma.cpp: gamma-function family (Didonato and Morris, ACM TOMS 654
 * and 708; digamma by Cody, Strecok and Thacher) */
double lngamma(const double *a);
double lngamma1p(const double *a);
double lngamma2(const double *x);
double rgamma1pm1(const double *a);
double gammafn(const double *a);
double digamma(const double *x);
double gamterm(const double *a, const double *x);
double erfcsc(const int *ind, const double *x);
double expadd(const int *mu, const double *x);
double expm1x(const double *x);
double xm1lnx(const double *x);

/* lnbeta.cpp: log-beta function and beta prefactors (Didonato and Morris,
 * ACM TOMS 708) */
double lnbeta(const double *a0, const double *b0);
double lnbeta2(const double *a0, const double *b0);
double lngamrat(const double *a, const double *b);
double betacorr(const double *a0, const double *b0);
double lngamsum(const double *a, const double *b);
double ln1p(const double *a);
double xmln1p(const double *x);
double betapow(const double *a, const double *b, const double *x, const double *y);
double betapowe(const int *mu, const double *a, const double *b, const double *x,
                const double *y);

/* normal.cpp: normal distribution functions (Cody; Odeh and Evans) */
void normcum(const double *x, double *cum, double *ccum);
double normquant(const double *p, const double *q);
double normstart(const double *p);
double dlanor(const double *x);
double ln1m(const double *x);

/* incgamma.cpp: incomplete gamma ratios P(a, x) and Q(a, x) (Didonato and
 * Morris, ACM TOMS 654), their inverse, and the gamma, chi-square, Poisson
 * and noncentral chi-square cumulatives.  incgam signals an error by
 * P = 2 (Q untouched); ind 0 asks for full precision. */
void incgam(const double *a, const double *x, double *p, double *q, const int *ind);
void incgamr(const double *a, const double *x, const double *r, double *p, double *q,
             const double *eps);
void incgaminv(const double *a, double *x, const double *x0, const double *p, const double *q,
               int *ierr);
void gamcum(const double *x, const double *a, double *cum, double *ccum);
void chicum(const double *x, const double *df, double *cum, double *ccum);
void poicum(const double *s, const double *lambda, double *cum, double *ccum);
void chincum(const double *x, const double *df, const double *nc, double *cum, double *ccum);

/* incbeta.cpp: incomplete beta ratio w = I_x(a, b), w1 = 1 - w (Didonato
 * and Morris, ACM TOMS 708) with its evaluation methods; ierr 0 on success,
 * 1 to 7 for invalid arguments (both results 0). */
void incbeta(const double *a, const double *b, const double *x, const double *y, double *w,
             double *w1, int *ierr);
double incbser(const double *a, const double *b, const double *x, const double *eps);
double incbsmallb(const double *a, const double *b, const double *x, const double *eps);
double incbsmalla(const double *a, const double *b, const double *x, const double *eps);
double incbstep(const double *a, const double *b, const double *x, const double *y,
                const int *n, const double *eps);
double incbcf(const double *a, const double *b, const double *x, const double *y,
              const double *lambda, const double *eps);

/* incbeta_expansions.cpp: the asymptotic expansions of I_x(a, b) for large
 * a and b near the centre, and for large a with b <= 1 */
double incbasym(const double *a, const double *b, const double *lambda, const double *eps);
void incbgexp(const double *a, const double *b, const double *x, const double *y, double *w,
              const double *eps, int *ierr);

/* betacum.cpp: beta, binomial, negative binomial, F and noncentral F
 * cumulatives, lower tail cum and upper tail ccum */
void betacum(const double *x, const double *y, const double *a, const double *b, double *cum,
             double *ccum);
void bincum(const double *s, const double *xn, const double *pr, const double *ompr,
            double *cum, double *ccum);
void nbincum(const double *s, const double *xn, const double *pr, const double *ompr,
             double *cum, double *ccum);
void fcum(const double *f, const double *dfn, const double *dfd, double *cum, double *ccum);
void fnccum(const double *f, const double *dfn, const double *dfd, const double *pnonc,
            double *cum, double *ccum);

/* tdist.cpp: Student t cumulative, the start value of its quantile, and the
 * remainders of Stirling's series for ln Gamma and ln B */
void tcum(const double *t, const double *df, double *cum, double *ccum);
double tstart(const double *p, const double *q, const double *df);
double dstrem(const double *z);
double lnbetarem(const double *a, const double *b);

/* search.cpp: reverse-communication solvers, the monotone-inverse search
 * invr and the zero finder zfind (Bus and Dekker, ACM TOMS 1975).  One
 * search at a time; its state is module-wide. */
void setinvr(const double *small, const double *big, const double *absstep,
             const double *relstep, const double *stepmul, const double *abstol,
             const double *reltol);
void invr(int *status, double *x, const double *fx, int *lowend, int *fpos);
void setzfind(const double *xlow0, const double *xhigh0, const double *abstol,
              const double *reltol);
void zfind(int *status, double *x, const double *fx, double *xlow, double *xhigh, int *lowend,
           int *fpos);

/* frontends.cpp: the distribution front ends.  which selects the quantity
 * computed from the others (1 the tail pair p, q; then the point, then the
 * parameters in argument order); status 0 success, -k argument k out of
 * range, 1 and 2 no solution with the answer below or above bound, 3 and 4
 * a pair off 1, 10 the cumulative gave no value (NaN or an error, for the
 * point or during a search). */
void dist_beta(const int *which, double *p, double *q, double *x, double *y, double *a, double *b,
               int *status, double *bound);
void dist_binom(const int *which, double *p, double *q, double *s, double *trials, double *prob,
                double *qprob, int *status, double *bound);
void dist_chisq(const int *which, double *p, double *q, double *x, double *df, int *status,
                double *bound);
void dist_chisqnc(const int *which, double *p, double *q, double *x, double *df, double *nc,
                  int *status, double *bound);
void dist_f(const int *which, double *p, double *q, double *f, double *dfn, double *dfd,
            int *status, double *bound);
void dist_fnc(const int *which, double *p, double *q, double *f, double *dfn, double *dfd,
              double *nc, int *status, double *bound);
void dist_gamma(const int *which, double *p, double *q, double *x, double *shape, double *scale,
                int *status, double *bound);
void dist_negbin(const int *which, double *p, double *q, double *s, double *successes,
                 double *prob, double *qprob, int *status, double *bound);
void dist_normal(const int *which, double *p, double *q, double *x, double *mean, double *sd,
                 int *status, double *bound);
void dist_poisson(const int *which, double *p, double *q, double *s, double *lambda, int *status,
                  double *bound);
void dist_t(const int *which, double *p, double *q, double *t, double *df, int *status,
            double *bound);

#endif
