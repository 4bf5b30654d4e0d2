/* Student t cumulative, the start value of its quantile, and the
 * remainders of Stirling's series for ln Gamma and ln B.
 *
 * tcum: P(|T| > |t|) = I_x(df/2, 1/2) with x = df/(df + t^2), from the beta
 * cumulative, halved for the tail on the side of t; accuracy that of
 * incbeta.  Its limits: beyond df = 1e30 (and for an infinite df) the
 * normal cumulative, and a df whose half underflows leaves 1/2 in each
 * tail.  tstart: the expansion of the t quantile in powers of 1/df about
 * the normal quantile (Abramowitz and Stegun 26.7.5).  dstrem: Stirling's
 * series with nine Bernoulli terms above 6, ln Gamma minus its Stirling
 * form below.
 */
#include <math.h>

#include "distributions.h"
#include "random.h"

void tcum(const double *t, const double *df, double *cum, double *ccum)
{
    if (*t != *t || *df != *df) {
        *cum = NAN;
        *ccum = NAN;
        return;
    }
    if (*df > 1e30) {
        /* the normal cumulative, to a relative O(t^4 / df): below 1e-24
         * wherever a tail is representable (|t| < 38).  The beta form
         * loses accuracy there, all of it near t = 0 once t^2 / df
         * underflows. */
        normcum(t, cum, ccum);
        return;
    }
    double tt = *t * *t;
    double dfptt = tt + *df;
    double xx = *df / dfptt;
    double yy = tt / dfptt;
    double a = 0.5 * *df, b = 0.5, tail, oma;
    int two = 2;
    if (a == 0.0) {
        /* df so small that its half underflows: the limit df -> 0, where
         * all the mass lies beyond every finite |t| */
        tail = isinf(*t) ? 0.0 : 1.0;
        oma = 1.0 - tail;
    } else if (isinf(dfptt) || xx < mchdbl(&two)) {
        /* t^2 overflows (beyond about 1.3e154) or x = df / (df + t^2)
         * underflows: both would be lost in x.  Then
         * I_x(a, 1/2) = x^a / (a B(a, 1/2)) (1 + O(x)), with ln x taken as
         * ln(df / t^2) and |t| kept apart so nothing overflows. */
        double u = fabs(*t), r = *df / u / u;
        if (r < 1e-20) {
            tail = xexp(a * (xlog(*df) - 2.0 * xlog(u)) - xlog(a) - lnbeta(&a, &b));
            oma = (0.5 - tail) + 0.5;
        } else { /* df itself near the largest double */
            xx = r / (1.0 + r);
            yy = 1.0 / (1.0 + r);
            betacum(&xx, &yy, &a, &b, &tail, &oma);
        }
    } else {
        betacum(&xx, &yy, &a, &b, &tail, &oma);
    }
    if (*t <= 0.0) {
        *cum = 0.5 * tail;
        *ccum = oma + *cum;
    } else {
        *ccum = 0.5 * tail;
        *cum = oma + *ccum;
    }
}

double tstart(const double *p, const double *q, const double *df)
{
    /* numerator polynomials in x^2 (ascending powers) and denominators */
    static const double coef[4][5] = {{1.0, 1.0, 0.0, 0.0, 0.0},
                                      {3.0, 16.0, 5.0, 0.0, 0.0},
                                      {-15.0, 17.0, 19.0, 3.0, 0.0},
                                      {-945.0, -1920.0, 1482.0, 776.0, 79.0}};
    static const int ideg[4] = {2, 3, 4, 5};
    static const double denom[4] = {4.0, 96.0, 384.0, 92160.0};

    double x = fabs(normquant(p, q));
    double xx = x * x;
    double sum = x, denpow = 1.0;
    for (int i = 0; i < 4; i++) {
        double term = polyval(coef[i], &ideg[i], &xx) * x;
        denpow *= *df;
        sum += term / (denpow * denom[i]);
    }
    return *p >= 0.5 ? sum : -sum;
}

double dstrem(const double *z_)
{
    /* B(2k)/(2k (2k - 1)), k = 1 ... 9, after a leading zero */
    static const double coef[10] = {0.0,
                                    0.0833333333333333333333333333333,
                                    -0.00277777777777777777777777777778,
                                    0.000793650793650793650793650793651,
                                    -0.000595238095238095238095238095238,
                                    0.000841750841750841750841750841751,
                                    -0.00191752691752691752691752691753,
                                    0.00641025641025641025641025641026,
                                    -0.0295506535947712418300653594771,
                                    0.179644372368830573164938490016};
    static const int ncoef = 10;
    static const double hln2pi = 0.9189385332046728; /* ln sqrt(2 pi) */

    double z = *z_;
    if (z <= 0.0) {
        rng_stop("Zero or negative argument in DSTREM");
        return NAN;
    }
    if (z > 6.0) {
        double sterm = 1.0 / xpow(z, 2.0);
        return polyval(coef, &ncoef, &sterm) * z;
    }
    return lngamma(&z) - ((z - 0.5) * xlog(z) + hln2pi - z);
}

double lnbetarem(const double *a, const double *b)
{
    double apb = *a + *b, big = dmax(*a, *b), small = dmin(*a, *b);
    return -dstrem(&apb) + dstrem(&big) + dstrem(&small);
}
