/* Vectorised cumulatives: the lower-tail probability at each of n points,
 * one call of the distribution package's cumulative routine per element in
 * increasing index order.  Parameters are handed on unchanged, by address;
 * of each tail pair only the lower tail is stored.
 *
 * beta_cdf keeps the complements y = 1 - x in range storage, filled just
 * before each call; storage that cannot be had is a host error.
 */
#include "distributions.h"
#include "matrix.h"
#include "mex.h"
#include "random.h"

void beta_cdf(int n, double a, double b, const double *x, double *out)
{
    int i;
    double cum, ccum, *y;

    y = vec_alloc(0, (n > 0 ? n : 0) - 1);
    if (y == NULL) {
        host_error("Out of memory in BETA_CDF");
        return;
    }
    for (i = 0; i < n; i++) {
        y[i] = 1.0 - x[i];
        betacum(&x[i], &y[i], &a, &b, &cum, &ccum);
        out[i] = cum;
    }
    vec_free(y, 0);
}

void binom_cdf(int n, double xn, double pr, const double *s, double *out)
{
    int i;
    double cum, ccum, ompr = 1.0 - pr;

    for (i = 0; i < n; i++) {
        bincum(&s[i], &xn, &pr, &ompr, &cum, &ccum);
        out[i] = cum;
    }
}

void chisq_cdf(int n, double df, const double *x, double *out)
{
    int i;
    double cum, ccum;

    for (i = 0; i < n; i++) {
        chicum(&x[i], &df, &cum, &ccum);
        out[i] = cum;
    }
}

void fdist_cdf(int n, double dfn, double dfd, const double *f, double *out)
{
    int i;
    double cum, ccum;

    for (i = 0; i < n; i++) {
        fcum(&f[i], &dfn, &dfd, &cum, &ccum);
        out[i] = cum;
    }
}

/* unit scale */
void gamma_cdf(int n, double shape, const double *x, double *out)
{
    int i;
    double cum, ccum;

    for (i = 0; i < n; i++) {
        gamcum(&x[i], &shape, &cum, &ccum);
        out[i] = cum;
    }
}

void negbin_cdf(int n, double xn, double pr, const double *s, double *out)
{
    int i;
    double cum, ccum, ompr = 1.0 - pr;

    for (i = 0; i < n; i++) {
        nbincum(&s[i], &xn, &pr, &ompr, &cum, &ccum);
        out[i] = cum;
    }
}

void nchisq_cdf(int n, double df, double pnonc, const double *x, double *out)
{
    int i;
    double cum, ccum;

    for (i = 0; i < n; i++) {
        chincum(&x[i], &df, &pnonc, &cum, &ccum);
        out[i] = cum;
    }
}

void nfdist_cdf(int n, double dfn, double dfd, double pnonc, const double *f, double *out)
{
    int i;
    double cum, ccum;

    for (i = 0; i < n; i++) {
        fnccum(&f[i], &dfn, &dfd, &pnonc, &cum, &ccum);
        out[i] = cum;
    }
}

void poisson_cdf(int n, double xlam, const double *s, double *out)
{
    int i;
    double cum, ccum;

    for (i = 0; i < n; i++) {
        poicum(&s[i], &xlam, &cum, &ccum);
        out[i] = cum;
    }
}

void tdist_cdf(int n, double df, const double *t, double *out)
{
    int i;
    double cum, ccum;

    for (i = 0; i < n; i++) {
        tcum(&t[i], &df, &cum, &ccum);
        out[i] = cum;
    }
}
