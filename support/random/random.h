/* Portable random variates: a combined multiplicative congruential
 * generator with 32 virtual generators (L'Ecuyer 1988; L'Ecuyer and Cote
 * 1991), its seeding, the standard and parameterised continuous generators
 * (Ahrens and Dieter; Cheng 1978), the discrete generators (Kachitvichyanukul
 * and Schmeiser 1988; Ahrens and Dieter 1982), the packed multivariate normal
 * and the samplers' own draws.
 *
 * Generator arithmetic is 32-bit signed integer.  Real-valued arguments,
 * results, tables and remembered values of the generators are single
 * precision; expressions are evaluated in double and rounded when stored.
 * The state is module-wide and persists while the module stays loaded.
 * Errors are raised through the host (mexPrintf detail, then host_error of
 * distributions.h, which ends in mexErrMsgTxt).
 */
#ifndef SUPPORT_RANDOM_H
#define SUPPORT_RANDOM_H

/* core.cpp: uniform generator core */
int ignraw(void);
float unif01(void);
void initconst(void);
void curgen(int set, int *number);
void initflag(int set, int *value);
void seedflag(int set, int *value);
void initgn(int isdtyp);
void setsd(int seed1, int seed2);
void getsd(int *seed1, int *seed2);
void setant(int flag);
void advstate(int k);
int multmod(int a, int s, int m);
void rng_stop(const char *message);

/* seeding.cpp */
void setallsd(int seed1, int seed2);
void phrasesd(const char *phrase, int *seed1, int *seed2);
int nonblanklen(const char *text);
void clocksd(void);
void timesd(unsigned int t, int *seed1, int *seed2); /* the two seeds clocksd derives from time t */
void defaultsd(void);

/* standard.cpp: standard normal, exponential and gamma */
float stdnormal(void);
float stdexpo(void);
float stdgamma(float a);
float signxfer(float a, float b);

/* continuous.cpp: parameterised continuous generators */
float genbeta(float aa, float bb);
float genchisq(float df);
float genexpo(float av);
float genfdist(float dfn, float dfd);
float gengamma(float a, float r);
float gennchisq(float df, float xnonc);
float gennfdist(float dfn, float dfd, float xnonc);
float gennormal(float av, float sd);
float genunf(float low, float high);

/* discrete.cpp: binomial, negative binomial, Poisson, multinomial,
 * uniform integer, permutation */
int ignbin(int n, float pp);
int ignnbn(int n, float p);
int ignpoi(float mu);
void genmul(int n, const float *p, int ncat, int *counts); /* p[ncat-1] is not read */
int ignunif(int low, int high);
void genperm(int *array, int n);

/* mvnormal.cpp: packed multivariate normal in single precision */
void setgmn(const float *mean, float *covm, int p, float *mvnpar); /* mvnpar: p(p+3)/2 + 1 */
void genmvn(const float *mvnpar, float *x, float *work);
void cholupper(float *a, int lda, int n, int *info);
float dotf(int n, const float *x, int incx, const float *y, int incy);

/* fill.cpp: out[0..n-1] = n consecutive genchisq(df) values, bit for bit,
 * the generator left where those calls leave it.  With a pool of worker
 * threads (matrix.h) and work of genchisq_fill_worksize(n, par_count(pool))
 * bytes, long runs are drawn in parallel; NULL for either: serially. */
struct par_pool;
long long genchisq_fill_worksize(int n, int nthreads);
void genchisq_fill(float df, int n, float *out, struct par_pool *pool, void *work);
/* genchisq_fill with task(ctx) run on the calling thread while the workers
 * draw; task must neither draw from the generator nor call the host (the
 * plain form runs task first, then the run) */
void genchisq_fill_beside(float df, int n, float *out, struct par_pool *pool, void *work,
                          void (*task)(void *), void *ctx);
/* genchisq_fill_beside with the task in parts: task(ctx, part, parts) for
 * part = 0..parts-1, part 0 on the calling thread, the others on workers
 * (all on the calling thread, one after another, where the run is drawn
 * serially, as where the pool has no worker beside the parts); each part
 * runs exactly once */
void genchisq_fill_beside_parts(float df, int n, float *out, struct par_pool *pool, void *work,
                                void (*task)(void *, int, int), void *ctx, int parts);

/* draws.cpp: the samplers' draws, in double precision */
void truncn_rnd(int n, const double *mu, const double *var, const double *lower,
                const double *upper, double *out);
/* truncn_rnd's draws without scratch storage, the element-wise work shared
 * by a pool of worker threads (NULL: the calling thread) */
void truncn_fill(int n, const double *mu, const double *var, const double *lower,
                 const double *upper, double *out, struct par_pool *pool);
/* truncn_fill in two steps: the n uniforms it takes (u[i] from raw value
 * i, in double precision, the generator moved on by n), and the draws
 * from them (u may be out) */
void truncn_uniforms(int n, double *u, struct par_pool *pool);
void truncn_given(int n, const double *mu, const double *var, const double *lower,
                  const double *upper, const double *u, double *out, struct par_pool *pool);
/* truncn_given's draws of elements first..last-1 only, on this thread */
void truncn_given_range(int first, int last, const double *mu, const double *var,
                        const double *lower, const double *upper, const double *u, double *out);
/* for the tests: 1, truncn_given_range's element-wise loops keep to the
 * plain instruction set; 2, to AVX2 where the processor has AVX-512; 0,
 * the widest the processor has */
void truncn_lanes_force_plain(int on);
void stdn_vec(int n, double *out);
void normal_rnd(double **a, int n, double *out);
/* normal_rnd with its scratch supplied (z and p, n doubles each); returns 0,
 * drawing nothing and raising no error, where normal_rnd raises its
 * Cholesky error, and 1 otherwise */
int normal_rnd_with(double **a, int n, double *out, double *z, double *p);
/* normal_rnd_with with the n standard normal deviates z drawn beforehand
 * (the same values, z[i] = stdnormal() widened, drawn in order) */
int normal_rnd_given(double **a, int n, double *out, const double *z, double *p);

/* slice.cpp: the degrees of freedom r of the normal scale mixture from
 * its full conditional given v_1 .. v_n and the gamma(r_shape, r_rate)
 * prior; r is the current value, the result lies in [1e-6, 1e8] */
double rslice_rnd(double r, int n, const double *v, double r_shape, double r_rate);
/* r from its conditional given the squared standardised residuals
 * e2[0..n-1] with the variance scalars integrated out (draw each v_j given
 * the result to complete an exact draw of r and v); with sc, jointly with
 * the scale of the probit's coefficients and latent responses, which the
 * caller multiplies by *rho.  The sums run in fixed blocks shared by the
 * pool's workers (NULL: this thread), the same for every thread count;
 * work holds rmarg_worksize(n) doubles. */
struct rscale {
    double m;  /* n + k (rlink_rnd: k) */
    double bq; /* beta'P beta */
    double bl; /* beta'pm */
};
int rmarg_worksize(int n);
double rmarg_rnd(double r, int n, const double *e2, double r_shape, double r_rate,
                 const struct rscale *sc, double *rho, struct par_pool *pool, double *work);
/* r from its conditional given the probit's coefficients alone, the
 * latent responses and variance scalars integrated out, jointly with the
 * scale of the coefficients (the caller multiplies them by *rho; sc->m is
 * k here): qfit[j] is x_j beta for a one outcome and -x_j beta for a zero
 * one.  Then draw each z_j from the t truncated to its side
 * (trunct_given_range) and each v_j given it, for an exact draw of
 * (r, z, v).  Blocks as for rmarg_rnd; work holds rlink_worksize(n)
 * doubles. */
int rlink_worksize(int n);
double rlink_rnd(double r, int n, const double *qfit, double r_shape, double r_rate,
                 const struct rscale *sc, double *rho, struct par_pool *pool, double *work);
/* trunct.cpp: out[i] = mu[i] + w for the Student t w with df degrees of
 * freedom restricted to [lower[i] - mu[i], upper[i] - mu[i]] (infinite
 * bounds allowed), by inversion of its cumulative at the uniform u[i] in
 * (0, 1), for i = first..last-1; lc is tlogc(df).  Pure arithmetic: safe
 * on worker threads. */
double tlogc(double df);
void trunct_given_range(int first, int last, const double *mu, double df, double lc,
                        const double *lower, const double *upper, const double *u, double *out);
/* the scale g of the probit's coefficients and latent responses, from the
 * density g^(m-1) exp(-a g^2/2 + c g) on g > 0 (1 where it is improper) */
double gscale_rnd(double m, double a, double c);

/* vectorised_rnd.cpp: n draws of one distribution into out[0..n-1];
 * nothing is done for n <= 0.  multinom_rnd fills rows out[i][0..ncat-1]
 * and prints " a = <first count> " for each draw. */
void beta_rnd(int n, double a, double b, double *out);
void binom_rnd(int n, int ntrials, double p, double *out);
void chisq_rnd(int n, double df, double *out);
void expo_rnd(int n, double av, double *out);
void fdist_rnd(int n, double dfn, double dfd, double *out);
void gamma_rnd(int n, double a, double r, double *out); /* rate a, shape r */
void multinom_rnd(int n, int ntrials, int ncat, const float *p, double **out);
void negbin_rnd(int n, int r, double p, double *out);
void nchisq_rnd(int n, double df, double xnonc, double *out);
void nfdist_rnd(int n, double dfn, double dfd, double xnonc, double *out);
void poisson_rnd(int n, double mu, double *out);
void tdist_rnd(int n, double df, double *out);

/* vectorised_cdf.cpp: the lower-tail probabilities at n points x[0..n-1]
 * into out[0..n-1]; binom_cdf and negbin_cdf take trials xn and success
 * probability pr; gamma_cdf has unit scale. */
void beta_cdf(int n, double a, double b, const double *x, double *out);
void binom_cdf(int n, double xn, double pr, const double *s, double *out);
void chisq_cdf(int n, double df, const double *x, double *out);
void fdist_cdf(int n, double dfn, double dfd, const double *f, double *out);
void gamma_cdf(int n, double shape, const double *x, double *out);
void negbin_cdf(int n, double xn, double pr, const double *s, double *out);
void nchisq_cdf(int n, double df, double pnonc, const double *x, double *out);
void nfdist_cdf(int n, double dfn, double dfd, double pnonc, const double *f, double *out);
void poisson_cdf(int n, double xlam, const double *s, double *out);
void tdist_cdf(int n, double df, const double *t, double *out);

#endif
