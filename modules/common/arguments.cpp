/* Seeding and argument checks shared by the two entry points.
 *
 * The counts are checked as doubles before they are truncated: converting
 * a double outside the int range (or not a number) to int is undefined.
 * The same holds for the rounding to single precision that the generators
 * apply to r + 1, n + sig_df, r_rate and r_shape, so those are checked
 * against the single-precision range here, in double.  Sizes are compared
 * in size_t, where n*k and k*k cannot overflow for dimensions below 2^31
 * on a 64-bit host; storage is summed in 64-bit unsigned arithmetic that
 * saturates rather than wraps.
 */
#include "arguments.h"

#include <float.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <string.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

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

/* r + 1 and n + sig_df are rounded to single precision as the chi-square
 * degrees of freedom; below this bound they stay finite there. */
static const double kMaxDegrees = 1e30;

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
    size_t count = mxGetNumberOfElements(a);
    if (count < 1)
        refuse("%s: %s must not be empty.", prefix, name);
    if (count > 1)
        refuse("%s: %s must be a single number, not an array of %zu elements.", prefix, name,
               count);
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

double r0_input(const char *prefix, const mxArray *a)
{
    double x = scalar_input(prefix, a, "r0");
    if (!(x > 0.0 && x <= kMaxDegrees))
        refuse("%s: r0 must be a number above 0 and at most 1e30 (the degrees of freedom of "
               "the variance scalars' prior).", prefix);
    return x;
}

double nonnegative_input(const char *prefix, const mxArray *a, const char *name)
{
    double x = scalar_input(prefix, a, name);
    if (!(x >= 0.0 && x <= kMaxDegrees))
        refuse("%s: %s must be a number from 0 to 1e30.", prefix, name);
    return x;
}

/* Positive and finite once rounded to single precision, decided in double:
 * FLT_MIN is the smallest normal float, and values below it lose their
 * precision (or become 0) in the generators. */
static int single_positive(double x)
{
    return x >= (double)FLT_MIN && x <= (double)FLT_MAX;
}

void r_prior_input(const char *prefix, const mxArray *rate, const mxArray *shape,
                   double *r_rate, double *r_shape)
{
    double a = scalar_input(prefix, rate, "r_rate");
    if (!isfinite(a))
        refuse("%s: r_rate must be a finite number.", prefix);
    if (a != 0.0 && !single_positive(a))
        refuse("%s: r_rate must be 0 (r kept fixed) or a positive number from 1.2e-38 to "
               "3.4e38 (single precision).", prefix);
    double s = scalar_input(prefix, shape, "r_shape");
    if (!isfinite(s))
        refuse("%s: r_shape must be a finite number.", prefix);
    if (a != 0.0 && !single_positive(s))
        refuse("%s: r_shape must be a positive number from 1.2e-38 to 3.4e38 (single "
               "precision) when r_rate is not 0.", prefix);
    *r_rate = a;
    *r_shape = s;
}

static int all_finite(const double *x, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (!isfinite(x[i]))
            return 0;
    return 1;
}

static int is_vector(const mxArray *a)
{
    return mxGetM(a) == 1 || mxGetN(a) == 1;
}

void regressors_input(const char *prefix, const mxArray *a, int *n, int *k)
{
    need_real_double(prefix, a, "X", "matrix");
    size_t rows = mxGetM(a), cols = mxGetN(a);
    if (cols < 1)
        refuse("%s: X must have at least one column.", prefix);
    if (rows < 1)
        refuse("%s: X must have at least one row.", prefix);
    if (rows > (size_t)INT32_MAX || cols > (size_t)INT32_MAX)
        refuse("%s: X must have fewer than 2^31 rows and columns.", prefix);
    if (!all_finite(mxGetPr(a), rows * cols))
        refuse("%s: X must hold finite values only (no NaN or Inf).", prefix);
    *n = (int)rows;
    *k = (int)cols;
}

void response_input(const char *prefix, const mxArray *a, int n, int binary)
{
    need_real_double(prefix, a, "y", "vector");
    if (mxGetNumberOfElements(a) != (size_t)n || !is_vector(a))
        refuse("%s: y must be a vector of as many elements as X has rows.", prefix);
    const double *y = mxGetPr(a);
    if (binary) {
        /* -0.0 compares equal to 0.0 and is the zero outcome too */
        for (int j = 0; j < n; j++)
            if (!(y[j] == 0.0 || y[j] == 1.0))
                refuse("%s: y must hold only 0 (the zero outcome) and 1 (the one outcome); "
                       "element %d is neither.", prefix, j + 1);
    } else if (!all_finite(y, (size_t)n)) {
        refuse("%s: y must hold finite values only (no NaN or Inf).", prefix);
    }
}

void prior_input(const char *prefix, const mxArray *prec, const mxArray *pm, int k)
{
    need_real_double(prefix, prec, "prior_prec", "matrix");
    if (mxGetM(prec) != (size_t)k || mxGetN(prec) != (size_t)k)
        refuse("%s: prior_prec must be a k-by-k matrix, k being the number of columns of X.",
               prefix);
    const double *p = mxGetPr(prec);
    const size_t kk = (size_t)k;
    if (!all_finite(p, kk * kk))
        refuse("%s: prior_prec must hold finite values only (no NaN or Inf).", prefix);
    double scale = 0.0;
    for (size_t i = 0; i < kk * kk; i++)
        if (fabs(p[i]) > scale)
            scale = fabs(p[i]);
    /* A precision computed in floating point (an inverse, a product) is
     * symmetric only to rounding; the tolerance is relative to the largest
     * element. */
    const double tol = 1e-10 * scale;
    for (size_t i = 0; i < kk; i++) {
        if (p[i + kk * i] < 0.0)
            refuse("%s: prior_prec must have a non-negative diagonal; element (%zu,%zu) is "
                   "negative.", prefix, i + 1, i + 1);
        for (size_t c = i + 1; c < kk; c++)
            if (fabs(p[i + kk * c] - p[c + kk * i]) > tol)
                refuse("%s: prior_prec must be symmetric; elements (%zu,%zu) and (%zu,%zu) "
                       "differ.", prefix, i + 1, c + 1, c + 1, i + 1);
    }
    need_real_double(prefix, pm, "prior_pm", "vector");
    if (mxGetNumberOfElements(pm) != kk || !is_vector(pm))
        refuse("%s: prior_pm must be a vector of k elements, k being the number of columns of "
               "X.", prefix);
    if (!all_finite(mxGetPr(pm), kk))
        refuse("%s: prior_pm must hold finite values only (no NaN or Inf).", prefix);
}

void add_bytes(uint64_t *total, uint64_t count1, uint64_t count2, uint64_t size)
{
    uint64_t t = *total;
    if (count1 != 0 && count2 > UINT64_MAX / count1) {
        *total = UINT64_MAX;
        return;
    }
    uint64_t count = count1 * count2;
    if (size != 0 && count > UINT64_MAX / size) {
        *total = UINT64_MAX;
        return;
    }
    uint64_t bytes = count * size;
    *total = bytes > UINT64_MAX - t ? UINT64_MAX : t + bytes;
}

#if !defined(_WIN32)
/* The first number after key in the text file path (for key NULL, the
 * first number of the file); 0 when the file or the key is missing, and
 * UINT64_MAX for a limit written "max". */
static uint64_t read_number(const char *path, const char *key)
{
    FILE *f = fopen(path, "r");
    if (!f)
        return 0;
    char line[256];
    uint64_t value = 0;
    size_t klen = key ? strlen(key) : 0;
    while (fgets(line, sizeof line, f)) {
        if (key && strncmp(line, key, klen) != 0)
            continue;
        const char *p = line + klen;
        while (*p == ' ' || *p == '\t')
            p++;
        if (strncmp(p, "max", 3) == 0)
            value = UINT64_MAX;
        else
            value = strtoull(p, NULL, 10);
        break;
    }
    fclose(f);
    return value;
}

static void keep_least(uint64_t *least, uint64_t limit, uint64_t used)
{
    uint64_t left = limit > used ? limit - used : 0;
    if (left < *least)
        *least = left;
}
#endif

uint64_t available_memory(void)
{
#if defined(_WIN32)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        uint64_t least = (uint64_t)status.ullAvailPhys;
        if ((uint64_t)status.ullAvailVirtual < least)
            least = (uint64_t)status.ullAvailVirtual;
        return least;
    }
    return UINT64_MAX;
#else
    uint64_t least = UINT64_MAX;
    /* MemAvailable counts the caches the system would give up; without it
     * (kernels before 3.14) the free memory. */
    uint64_t avail = read_number("/proc/meminfo", "MemAvailable:");
    if (avail == 0)
        avail = read_number("/proc/meminfo", "MemFree:");
    if (avail != 0)
        keep_least(&least, avail * 1024, 0);
    else {
        long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        if (pages > 0 && page > 0)
            keep_least(&least, (uint64_t)pages * (uint64_t)page, 0);
    }
    /* The memory cgroup the process runs in (v2, then v1). */
    uint64_t cg = read_number("/sys/fs/cgroup/memory.max", NULL);
    if (cg != 0 && cg != UINT64_MAX)
        keep_least(&least, cg, read_number("/sys/fs/cgroup/memory.current", NULL));
    cg = read_number("/sys/fs/cgroup/memory/memory.limit_in_bytes", NULL);
    if (cg != 0 && cg < (UINT64_C(1) << 62))
        keep_least(&least, cg, read_number("/sys/fs/cgroup/memory/memory.usage_in_bytes", NULL));
    /* The process's own limits (ulimit -v, ulimit -d) over its present
     * address space and data segment, in pages in /proc/self/statm. */
    uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
    uint64_t size = 0, data = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (f) {
        unsigned long long v[7] = {0, 0, 0, 0, 0, 0, 0};
        if (fscanf(f, "%llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4],
                   &v[5], &v[6]) == 7) {
            size = (uint64_t)v[0] * page;
            data = (uint64_t)v[5] * page;
        }
        fclose(f);
    }
    struct rlimit rl;
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        keep_least(&least, (uint64_t)rl.rlim_cur, size);
    if (getrlimit(RLIMIT_DATA, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        keep_least(&least, (uint64_t)rl.rlim_cur, data);
    return least;
#endif
}

void need_memory(const char *prefix, uint64_t bytes, int ndraws, int n, int k)
{
    uint64_t have = available_memory();
    if (bytes > have)
        refuse("%s: ndraws = %d with a %d-by-%d X needs %.1f GB for its outputs (twice: the "
               "host copies them on return) and working storage, more than the %.1f GB of "
               "memory available to this process.", prefix, ndraws, n, k, (double)bytes / 1e9,
               (double)have / 1e9);
}

void need_finite_outputs(const char *prefix, mxArray **outs, int count)
{
    for (int i = 0; i < count; i++)
        if (!all_finite(mxGetPr(outs[i]), mxGetNumberOfElements(outs[i])))
            refuse("%s: the chain produced values that are not finite (NaN or Inf) in output %d: "
                   "y, X or the prior are too extreme in scale for double precision; rescale "
                   "them.", prefix, i + 1);
}

void need_positive_sigma2(const char *prefix, const mxArray *sigma2_draws)
{
    const double *p = mxGetPr(sigma2_draws);
    const size_t count = mxGetNumberOfElements(sigma2_draws);
    for (size_t i = 0; i < count; i++)
        if (!(p[i] > 0.0))
            refuse("%s: draw %zu of sigma2 is 0: with sig_ss = 0 the weighted residuals of that "
                   "draw all vanish (y fitted exactly, or residuals whose squares underflow); "
                   "give sig_ss above 0.", prefix, i + 1);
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
