/* hetdist: host entry point of the distribution package.
 *
 *   [vals, status, bound] = hetdist(dist, which, vals)
 *       one front end (dist_beta, ..., dist_t) per row of vals: the
 *       columns are the front end's quantities in its own order (p, q,
 *       the point, the parameters), the columns selected by which are
 *       overwritten with what the front end computes, the others are read
 *       only.  status and bound are the front end's, one per row.
 *   p = hetdist("cdf", dist, params, x)
 *       the vectorised lower-tail cumulative (beta_cdf, ..., tdist_cdf) at
 *       every element of x, with the distribution's parameters params;
 *       p has the shape of x.
 *
 * dist names the front end: "beta", "binom", "chisq", "chisqnc", "f",
 * "fnc", "gamma", "negbin", "normal", "poisson" or "t" (the vectorised
 * cumulatives exist for all but "normal").  Rows are evaluated in order,
 * one front end call each, on the calling thread: the front ends' searches
 * keep their state module-wide.  Every input is checked before anything
 * is allocated; a refused call raises "hetdist: ..." naming the input.
 */
#include <stddef.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "distributions.h"
#include "mex.h"
#include "mex_export.h"
#include "random.h"

static const char prefix[] = "hetdist";

[[noreturn]] static void refuse(const char *format, ...)
{
    static char text[512]; /* the host may read it after the call has left */
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    mexErrMsgTxt(text);
    for (;;) {
    }
}

typedef void (*frontend6)(const int *, double *, double *, double *, double *, double *,
                          double *, int *, double *);
typedef void (*frontend5)(const int *, double *, double *, double *, double *, double *, int *,
                          double *);
typedef void (*frontend4)(const int *, double *, double *, double *, double *, int *, double *);

struct frontend {
    const char *name;
    int nvals;     /* quantities after which: p, q, point, parameters */
    int nwhich;    /* selectors 1..nwhich */
    int nparams;   /* parameters of the vectorised cumulative (0: none) */
    frontend4 f4;
    frontend5 f5;
    frontend6 f6;
};

static const frontend frontends[] = {
    {"beta", 6, 4, 2, NULL, NULL, dist_beta},
    {"binom", 6, 4, 2, NULL, NULL, dist_binom},
    {"chisq", 4, 3, 1, dist_chisq, NULL, NULL},
    {"chisqnc", 5, 4, 2, NULL, dist_chisqnc, NULL},
    {"f", 5, 4, 2, NULL, dist_f, NULL},
    {"fnc", 6, 5, 3, NULL, NULL, dist_fnc},
    {"gamma", 5, 4, 1, NULL, dist_gamma, NULL},
    {"negbin", 6, 4, 2, NULL, NULL, dist_negbin},
    {"normal", 5, 4, 0, NULL, dist_normal, NULL},
    {"poisson", 4, 3, 1, dist_poisson, NULL, NULL},
    {"t", 4, 3, 1, dist_t, NULL, NULL},
};

static void need_real_double(const mxArray *a, const char *name)
{
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a))
        refuse("%s: %s must be a real, full double array.", prefix, name);
}

/* The front end named by the character row a. */
static const frontend *frontend_input(const mxArray *a, const char *name)
{
    char text[16];
    if (!mxIsChar(a) || mxGetM(a) != 1 || mxGetN(a) >= sizeof text ||
        mxGetString(a, text, sizeof text) != 0)
        refuse("%s: %s must be a distribution name such as \"t\" or \"beta\".", prefix, name);
    for (const frontend &f : frontends)
        if (strcmp(f.name, text) == 0)
            return &f;
    refuse("%s: %s \"%s\" is not one of beta, binom, chisq, chisqnc, f, fnc, gamma, negbin, "
           "normal, poisson, t.",
           prefix, name, text);
}

/* One front end call on the quantities v[0..nvals-1]. */
static void call_frontend(const frontend *f, int which, double *v, int *status, double *bound)
{
    if (f->f4)
        f->f4(&which, &v[0], &v[1], &v[2], &v[3], status, bound);
    else if (f->f5)
        f->f5(&which, &v[0], &v[1], &v[2], &v[3], &v[4], status, bound);
    else
        f->f6(&which, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], status, bound);
}

static void frontend_call(int nlhs, mxArray *plhs[], const mxArray *prhs[])
{
    const frontend *f = frontend_input(prhs[0], "dist");
    need_real_double(prhs[1], "which");
    if (mxGetNumberOfElements(prhs[1]) != 1)
        refuse("%s: which must be a single number.", prefix);
    double w = mxGetScalar(prhs[1]);
    if (!(w >= 1.0 && w <= (double)f->nwhich && w == (double)(int)w))
        refuse("%s: which must be a whole number from 1 to %d for \"%s\".", prefix, f->nwhich,
               f->name);
    int which = (int)w;
    need_real_double(prhs[2], "vals");
    size_t rows = mxGetM(prhs[2]), cols = mxGetN(prhs[2]);
    if (cols != (size_t)f->nvals)
        refuse("%s: vals must be a matrix of %d columns for \"%s\".", prefix, f->nvals, f->name);
    if (nlhs > 3)
        refuse("%s: at most 3 outputs (vals, status, bound).", prefix);

    mxArray *out = mxCreateDoubleMatrix(rows, cols, mxREAL);
    mxArray *st = mxCreateDoubleMatrix(rows, 1, mxREAL);
    mxArray *bd = mxCreateDoubleMatrix(rows, 1, mxREAL);
    const double *in = mxGetPr(prhs[2]);
    double *o = mxGetPr(out), *ost = mxGetPr(st), *obd = mxGetPr(bd);
    double v[6];
    for (size_t i = 0; i < rows; i++) {
        for (size_t j = 0; j < cols; j++)
            v[j] = in[i + rows * j];
        int status = 0;
        double bound = 0.0;
        call_frontend(f, which, v, &status, &bound);
        for (size_t j = 0; j < cols; j++)
            o[i + rows * j] = v[j];
        ost[i] = (double)status;
        obd[i] = bound;
    }
    plhs[0] = out;
    if (nlhs > 1)
        plhs[1] = st;
    else
        mxDestroyArray(st);
    if (nlhs > 2)
        plhs[2] = bd;
    else
        mxDestroyArray(bd);
}

static void cdf_call(int nlhs, mxArray *plhs[], const mxArray *prhs[])
{
    const frontend *f = frontend_input(prhs[1], "dist");
    if (f->nparams == 0)
        refuse("%s: there is no vectorised cumulative for \"%s\".", prefix, f->name);
    need_real_double(prhs[2], "params");
    if (mxGetNumberOfElements(prhs[2]) != (size_t)f->nparams)
        refuse("%s: params must hold %d numbers for \"%s\".", prefix, f->nparams, f->name);
    need_real_double(prhs[3], "x");
    if (nlhs > 1)
        refuse("%s: the cumulative has one output.", prefix);
    size_t count = mxGetNumberOfElements(prhs[3]);
    if (count > 2147483647u)
        refuse("%s: x must have fewer than 2^31 elements.", prefix);
    const double *a = mxGetPr(prhs[2]);
    /* rows by columns as the host counts them (the trailing dimensions of
     * an array folded into the columns) */
    mxArray *out = mxCreateDoubleMatrix(mxGetM(prhs[3]), mxGetN(prhs[3]), mxREAL);
    const double *x = mxGetPr(prhs[3]);
    double *p = mxGetPr(out);
    int n = (int)count;
    const char *d = f->name;
    if (strcmp(d, "beta") == 0)
        beta_cdf(n, a[0], a[1], x, p);
    else if (strcmp(d, "binom") == 0)
        binom_cdf(n, a[0], a[1], x, p);
    else if (strcmp(d, "chisq") == 0)
        chisq_cdf(n, a[0], x, p);
    else if (strcmp(d, "chisqnc") == 0)
        nchisq_cdf(n, a[0], a[1], x, p);
    else if (strcmp(d, "f") == 0)
        fdist_cdf(n, a[0], a[1], x, p);
    else if (strcmp(d, "fnc") == 0)
        nfdist_cdf(n, a[0], a[1], a[2], x, p);
    else if (strcmp(d, "gamma") == 0)
        gamma_cdf(n, a[0], x, p);
    else if (strcmp(d, "negbin") == 0)
        negbin_cdf(n, a[0], a[1], x, p);
    else if (strcmp(d, "poisson") == 0)
        poisson_cdf(n, a[0], x, p);
    else
        tdist_cdf(n, a[0], x, p);
    plhs[0] = out;
}

MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    if (nrhs >= 1 && mxIsChar(prhs[0]) && mxGetN(prhs[0]) == 3 && mxGetM(prhs[0]) == 1) {
        char text[4];
        if (mxGetString(prhs[0], text, sizeof text) == 0 && strcmp(text, "cdf") == 0) {
            if (nrhs != 4)
                refuse("%s: the cumulative takes 4 inputs: \"cdf\", dist, params, x.", prefix);
            cdf_call(nlhs, plhs, prhs);
            return;
        }
    }
    if (nrhs != 3)
        refuse("%s: 3 inputs required: dist, which, vals (or \"cdf\", dist, params, x).",
               prefix);
    frontend_call(nlhs, plhs, prhs);
}
