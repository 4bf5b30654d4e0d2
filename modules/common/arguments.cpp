/* Seeding and argument checks shared by the two entry points.
 *
 * The counts are checked as doubles before they are truncated: converting
 * a double outside the int range (or not a number) to int is undefined.
 * Sizes are compared in size_t, where n*k and k*k cannot overflow for
 * dimensions below 2^31 on a 64-bit host.
 */
#include "arguments.h"

#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#include "random.h"

/* The host may read the text after control has left this routine. */
static char message[512];

static void refuse(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(message, sizeof message, fmt, ap);
    va_end(ap);
    mexErrMsgTxt(message);
}

void seed_generators(const char *prefix, const mxArray *seed)
{
    if (!seed) {
        clocksd();
        return;
    }
    if (!mxIsChar(seed))
        refuse("%s: seed must be a string.", prefix);
    if (mxGetM(seed) != 1)
        refuse("%s: seed input must be a row vector.", prefix);
    size_t len = mxGetM(seed) * mxGetN(seed) + 1;
    char *phrase = (char *)mxCalloc(len, 1);
    if (!phrase)
        refuse("%s: out of memory.", prefix);
    if (mxGetString(seed, phrase, len) != 0) {
        snprintf(message, sizeof message, "%s: Not enough space. seed string truncated.", prefix);
        mexWarnMsgTxt(message);
    }
    int seed1 = 0, seed2 = 0;
    phrasesd(phrase, &seed1, &seed2);
    setallsd(seed1, seed2);
}

void need_real_double(const char *prefix, const mxArray *a, const char *name, const char *shape)
{
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a))
        refuse("%s: %s must be a real, full double %s.", prefix, name, shape);
}

double scalar_input(const char *prefix, const mxArray *a, const char *name)
{
    need_real_double(prefix, a, name, "scalar");
    if (mxGetNumberOfElements(a) < 1)
        refuse("%s: %s must not be empty.", prefix, name);
    return mxGetScalar(a);
}

int ndraws_input(const char *prefix, const mxArray *a)
{
    double x = scalar_input(prefix, a, "ndraws");
    if (!(x >= 0.0 && x < 2147483648.0))
        refuse("%s: ndraws must be a finite, non-negative number below 2^31.", prefix);
    return (int)x;
}

int nburn_input(const char *prefix, const mxArray *a)
{
    double x = scalar_input(prefix, a, "nburn");
    /* Truncation toward zero keeps (-2^31 - 1, 2^31) within the int range. */
    if (!(x > -2147483649.0 && x < 2147483648.0))
        refuse("%s: nburn must be a finite number within the 32-bit integer range.", prefix);
    return (int)x;
}

void regressors_input(const char *prefix, const mxArray *a, int *n, int *k)
{
    need_real_double(prefix, a, "X", "matrix");
    size_t rows = mxGetM(a), cols = mxGetN(a);
    if (cols < 1)
        refuse("%s: X must have at least one column.", prefix);
    if (rows > (size_t)INT32_MAX || cols > (size_t)INT32_MAX)
        refuse("%s: X must have fewer than 2^31 rows and columns.", prefix);
    *n = (int)rows;
    *k = (int)cols;
}

void need_elements(const char *prefix, const mxArray *a, const char *name, const char *shape,
                   size_t count, const char *what)
{
    need_real_double(prefix, a, name, shape);
    if (mxGetNumberOfElements(a) < count)
        refuse("%s: %s must have at least %s.", prefix, name, what);
}

void need_draw_storage(const char *prefix, int ndraws, int k)
{
    if ((size_t)ndraws > SIZE_MAX / sizeof(double) / (size_t)k)
        refuse("%s: ndraws times the number of columns of X is too large.", prefix);
}

mxArray *output_matrix(const char *prefix, size_t rows, size_t cols, mxArray **made, int nmade)
{
    mxArray *out = mxCreateDoubleMatrix(rows, cols, mxREAL);
    if (!out) {
        for (int i = 0; i < nmade; i++) {
            mxDestroyArray(made[i]);
            made[i] = NULL;
        }
        refuse("%s: out of memory.", prefix);
    }
    return out;
}
