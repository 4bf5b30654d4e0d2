/* Machine constants and small numeric helpers of the distribution package.
 *
 * mchint holds the integer parameters of the arithmetic (IEEE 754 single
 * and double, 32-bit two's-complement integers); mchdbl and explim derive
 * every floating-point limit the package uses from them, so no limit is
 * written as a literal elsewhere.  The powers in mchdbl stay inside the
 * normalised range at every step.  Exact by construction: the tests compare
 * with the IEEE values bit for bit.
 *
 * dtrunc and ipart truncate through a 32-bit integer; outside that range
 * (and for NaN) they take the safe values documented below instead of the
 * undefined conversion.  imod with b = 0 or b = -1 returns 0 instead of
 * trapping.
 */
#include <math.h>

#include "distributions.h"

int mchint(const int *i)
{
    /* base, digits and largest value of a signed integer; base, digits,
     * smallest and largest exponent of single, then of double precision */
    static const int imach[10] = {2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};

    if (*i < 1 || *i > 10) return 0; /* no such parameter */
    return imach[*i - 1];
}

double mchdbl(const int *i)
{
    int sel, m, emin, emax;
    double b, binv, w, z;

    sel = 4;
    b = mchint(&sel);
    if (*i <= 1) {
        sel = 8;
        m = mchint(&sel);
        return xpow(b, (double)(1 - m));
    }
    if (*i == 2) {
        sel = 9;
        emin = mchint(&sel);
        binv = 1.0 / b;
        /* two steps above the bottom, brought down by three multiplications */
        w = xpow(b, (double)(emin + 2));
        return ((w * binv) * binv) * binv;
    }
    sel = 8;
    m = mchint(&sel);
    sel = 10;
    emax = mchint(&sel);
    z = xpow(b, (double)(m - 1));
    w = ((z - 1.0) * b + (b - 1.0)) / (b * z); /* 1 - b^-m */
    z = xpow(b, (double)(emax - 2));
    return ((w * z) * b) * b;
}

double explim(const int *l)
{
    int sel, b, m;
    double lnb;

    sel = 4;
    b = mchint(&sel);
    if (b == 2)
        lnb = 0.69314718055995;
    else if (b == 8)
        lnb = 2.0794415416798;
    else if (b == 16)
        lnb = 2.7725887222398;
    else
        lnb = xlog((double)b);

    if (*l != 0) {
        sel = 9;
        m = mchint(&sel) - 1;
    } else {
        sel = 10;
        m = mchint(&sel);
    }
    return ((double)m * lnb) * 0.99999;
}

/* x truncated toward zero through a 32-bit integer.  Beyond the integer
 * range, and for NaN and infinities, the truncation is done in floating
 * point (trunc returns NaN and infinities unchanged). */
double dtrunc(double x)
{
    static const int three = 3;
    double lim = (double)mchint(&three) + 1.0; /* 2^31 */

    if (fabs(x) < lim) return (double)(int)x;
    return trunc(x);
}

double dmax(double a, double b)
{
    if (a < b) return b;
    return a;
}

double dmin(double a, double b)
{
    if (a < b) return a;
    return b;
}

/* 0 below 1 (NaN included); the largest integer above its range */
int ipart(double x)
{
    static const int three = 3;
    int imax = mchint(&three);

    if (!(x >= 1.0)) return 0;
    if (x >= (double)imax) return imax;
    return (int)x;
}

/* remainder with the sign of a; b = 0 and b = -1 (where a / b cannot be
 * formed for every a) give 0 */
int imod(int a, int b)
{
    if (b == 0 || b == -1) return 0;
    return a - (a / b) * b;
}

double polyval(const double *a, const int *n, const double *x)
{
    double t;
    int i;

    if (*n < 1) return 0.0; /* no terms */
    t = a[*n - 1];
    for (i = *n - 2; i >= 0; i--) t = t * *x + a[i];
    return t;
}

int vector_lanes(void)
{
#if defined(__x86_64__) || defined(__i386__)
    static const int level = __builtin_cpu_supports("avx512f") &&
                                     __builtin_cpu_supports("avx512dq") &&
                                     __builtin_cpu_supports("avx512vl") &&
                                     __builtin_cpu_supports("avx512bw")
                                 ? 2
                                 : __builtin_cpu_supports("avx2") ? 1 : 0;
    return level;
#else
    return 0;
#endif
}
