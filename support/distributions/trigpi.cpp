/* sin(pi x) and cos(pi x) for the reflection formulas of gamma.cpp.
 *
 * Method: x is reduced modulo 2 exactly (r = x - 2 round(x/2), exact for
 * |x| < 2^52; beyond, x is an even or odd integer), folded onto a in
 * [0, 1/4] by the symmetries sin(pi (1 - a)) = sin(pi a) and sin(pi (1/2
 * - a)) = cos(pi a) (each subtraction exact by Sterbenz's lemma), and the
 * Taylor series (scripts/gen_trigpi.py; truncation below 2^-62 relative)
 * summed by Horner's rule in a^2.  The leading terms pi a of the sine and
 * 1 - (pi a)^2/2 of the cosine are formed exactly (two_prod, pi as a
 * double-double), so that only the last addition and the small tail
 * round.  Measured against mpmath on
 * tests/data/trigpi_table.inc: within 1 ulp. */
#include <math.h> /* HUGE_VAL only */

#include "dd.h"
#include "elementary.h"
#include "trigpi_coefficients.h"

/* sin(pi a), 0 <= a <= 1/4 */
static double sinpi_kernel(double a)
{
    double a2 = a * a;
    double t = kSinPi[8];
    for (int i = 7; i >= 0; i--) t = kSinPi[i] + a2 * t;
    double p, e;
    two_prod(a, kPiHi, &p, &e);
    return p + ((e + a * kPiLo) + (a * a2) * t);
}

/* cos(pi a), 0 <= a <= 1/4: 1 + c1 a^2 formed exactly, the rest of the
 * series (below 0.016) in double */
static double cospi_kernel(double a)
{
    double p, pe, q, qe, h, l;
    two_prod(a, a, &p, &pe);
    double t = kCosPi[8];
    for (int i = 7; i >= 1; i--) t = kCosPi[i] + p * t;
    two_prod(p, kCosPi[0], &q, &qe);
    fast_two_sum(1.0, q, &h, &l);
    return h + (l + (qe + (pe * kCosPi[0] + (p * p) * t)));
}

/* x - 2 round(x/2), in [-1, 1] and exact for |x| < 2^52 */
static double reduce2(double x)
{
    const double shift = 0x1.8p52;
    double n = (x * 0.5 + shift) - shift;
    return x - 2.0 * n;
}

double sinpi(double x)
{
    double ax = x < 0.0 ? -x : x;
    if (!(ax < 0x1p52)) {
        if (ax != ax || ax == HUGE_VAL) return x - x; /* NaN */
        return 0.0 * x;                               /* an integer */
    }
    double r = reduce2(x);
    double s = 1.0;
    if (r < 0.0) {
        r = -r;
        s = -1.0;
    }
    if (r > 0.5) r = 1.0 - r;
    double y = r <= 0.25 ? sinpi_kernel(r) : cospi_kernel(0.5 - r);
    return s * y;
}

double cospi(double x)
{
    double ax = x < 0.0 ? -x : x;
    if (!(ax < 0x1p52)) {
        if (ax != ax || ax == HUGE_VAL) return x - x;
        if (ax >= 0x1p53) return 1.0; /* even */
        double h = ax * 0.5;          /* exact; an integer iff ax even */
        return h == (double)(long long)h ? 1.0 : -1.0;
    }
    double r = reduce2(x);
    if (r < 0.0) r = -r;
    double s = 1.0;
    if (r > 0.5) {
        r = 1.0 - r;
        s = -1.0;
    }
    double y = r <= 0.25 ? cospi_kernel(r) : sinpi_kernel(0.5 - r);
    return s * y;
}
