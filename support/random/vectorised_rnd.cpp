/* Vectorised draws: n draws of one distribution into a caller's double
 * array, one generator call per element in increasing index order, so a
 * routine consumes the stream exactly as n consecutive calls of its
 * generator would.  Double parameters are rounded to single precision at
 * every element, as the generators take them; single-precision and integer
 * draws are widened.
 *
 * The routines check nothing themselves: a parameter a generator refuses
 * stops the call at the first element with that generator's message.
 * Work storage (tdist_rnd, multinom_rnd) is range storage, which a module
 * routes to host memory for the length of a call, so storage held when a
 * generator raises its error is reclaimed by the host.  Storage that cannot
 * be had is a host error naming the routine.
 */
#include <math.h>

#include "matrix.h"
#include "distributions.h"
#include "mex.h"
#include "random.h"

void beta_rnd(int n, double a, double b, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = genbeta((float)a, (float)b);
}

void binom_rnd(int n, int ntrials, double p, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = ignbin(ntrials, (float)p);
}

void chisq_rnd(int n, double df, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = genchisq((float)df);
}

void expo_rnd(int n, double av, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = genexpo((float)av);
}

void fdist_rnd(int n, double dfn, double dfd, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = genfdist((float)dfn, (float)dfd);
}

/* rate a, shape r */
void gamma_rnd(int n, double a, double r, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = gengamma((float)a, (float)r);
}

void negbin_rnd(int n, int r, double p, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = ignnbn(r, (float)p);
}

void nchisq_rnd(int n, double df, double xnonc, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = gennchisq((float)df, (float)xnonc);
}

void nfdist_rnd(int n, double dfn, double dfd, double xnonc, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = gennfdist((float)dfn, (float)dfd, (float)xnonc);
}

void poisson_rnd(int n, double mu, double *out)
{
    int i;
    for (i = 0; i < n; i++) out[i] = ignpoi((float)mu);
}

/* t = sqrt(df) z / sqrt(c): all n normals are drawn first, then the n
 * chi-squares */
void tdist_rnd(int n, double df, double *out)
{
    int i, len;
    double *z, *c;

    len = n > 0 ? n : 0;
    z = vec_alloc(0, len - 1);
    c = vec_alloc(0, len - 1);
    if (z == NULL || c == NULL) {
        vec_free(c, 0);
        vec_free(z, 0);
        host_error("Out of memory in TDIST_RND");
        return;
    }
    stdn_vec(len, z);
    chisq_rnd(len, df, c);
    for (i = 0; i < len; i++) out[i] = (sqrt(df) * z[i]) / sqrt(c[i]);
    vec_free(c, 0);
    vec_free(z, 0);
}

/* one counts vector serves all n draws; each draw prints its first count */
void multinom_rnd(int n, int ntrials, int ncat, const float *p, double **out)
{
    int i, j, *counts;

    counts = ivec_alloc(0, ncat > 0 ? ncat : 0);
    if (counts == NULL) {
        host_error("Out of memory in MULTINOM_RND");
        return;
    }
    for (i = 0; i < n; i++) {
        genmul(ntrials, p, ncat, counts);
        mexPrintf(" a = %ld \n", (long)counts[0]);
        for (j = 0; j < ncat; j++) out[i][j] = counts[j];
    }
    ivec_free(counts, 0);
}
