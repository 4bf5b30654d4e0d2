/* Standard normal distribution: the cumulative function with both tails,
 * its inverse and the inverse's start value, the logarithm of the far
 * upper tail, and ln(1 - x).
 *
 * normcum: W. J. Cody, "Rational Chebyshev approximations for the error
 * function", Math. Comp. 23 (1969), in the form of ACM TOMS Algorithm 715
 * (1993): three ranges of |x|, the Gaussian factor exp(-x^2/2) formed as
 * exp(-s^2/2) exp(-(x-s)(x+s)/2) with s a multiple of 0.625, so that s^2
 * is exact.  normstart: Odeh and Evans, Applied Statistics algorithm AS 70
 * (1974).  normquant: Newton's method on normcum, on the smaller tail.
 * dlanor: the asymptotic series of the Mills ratio, 12 terms.
 *
 * Accuracy against mpmath at 50 digits (scripts/gen_distribution_tables.py;
 * tests/data/dist_accuracy.txt has the current figures), worst error in
 * units of double epsilon: normcum 17 on either tail (worst far out,
 * where (x - s)(x + s) is rounded), normquant 0.9 (absolute for |x| < 1),
 * dlanor 5.4, ln1m 2.0; normstart within 1.5e-8 of the quantile for
 * p >= 1e-20.
 *
 * normcum sets the small tail to 0 at once where it underflows (x^2/2
 * beyond the normalised range), which gives the values the three ranges
 * give there and keeps infinite arguments out of the truncation of 1.6 x.
 * dlanor takes the logarithm of normcum's upper tail below |x| = 10: the
 * 12-term series, being asymptotic, is off by 2e-7 of the logarithm (3e-6
 * of the tail) at |x| = 5, 2e-14 at 9, 1.2e-15 at 10.  normquant returns NaN for a
 * p or q that is NaN or outside [0, 1].
 */
#include <math.h>

#include "distributions.h"
#include "random.h"

void normcum(const double *x, double *cum, double *ccum)
{
    /* |x| <= 0.66291: Phi(x) - 1/2 = x P4(x^2)/Q4(x^2), Cody */
    static const double a[5] = {2.2352520354606837,  161.02823106855587, 1067.6894854603709,
                                18154.981253343561,  0.06568233791820745};
    static const double b[4] = {47.202581904688245, 976.09855173777669, 10260.932208618978,
                                45507.78933502673};
    /* 0.66291 < |x| <= sqrt(32): tail = exp(-x^2/2) P8(|x|)/Q8(|x|), Cody */
    static const double c[9] = {0.39894151208813466, 8.8831497943883759, 93.506656132177855,
                                597.27027639480026,  2494.5375852903726, 6848.1904505362823,
                                11602.651437647350,  9842.7148383839780, 1.0765576773720192e-08};
    static const double d[8] = {22.266688044328117, 235.38790178262499, 1519.3775994075548,
                                6485.5582982667607, 18615.571640885098, 34900.952721145977,
                                38912.003286093271, 19685.429676859992};
    /* |x| > sqrt(32): tail = exp(-x^2/2) (1/sqrt(2pi) - z P5(z)/Q5(z))/|x|, z = 1/x^2, Cody */
    static const double p[6] = {0.215898534057957,   0.1274011611602473639, 0.022235277870649807,
                                0.001421619193227893466, 2.9112874951168792e-05,
                                0.023073441764940174};
    static const double q[5] = {1.284260096144911,  0.468238212480865118, 0.0659881378689285515,
                                0.00378239633202758244, 7.297515550839662e-05};
    static const double sqrpi = 0.3989422804014327; /* 1/sqrt(2 pi) */
    static const double thrsh = 0.66291, root32 = 5.656854248;
    static const int one = 1, two = 2;
    double xv = *x, eps, tiny, y, xsq, xnum, xden, r, s, del;
    int i;

    eps = mchdbl(&one) * 0.5;
    tiny = mchdbl(&two);
    y = fabs(xv);

    if (y <= thrsh) {
        xsq = 0.0;
        if (y > eps) xsq = xv * xv;
        xnum = a[4] * xsq;
        xden = xsq;
        for (i = 0; i < 3; i++) {
            xnum = (xnum + a[i]) * xsq;
            xden = (xden + b[i]) * xsq;
        }
        r = xv * (xnum + a[3]) / (xden + b[3]);
        *cum = 0.5 + r;
        *ccum = 0.5 - r;
    } else if (y <= root32) {
        xnum = c[8] * y;
        xden = y;
        for (i = 0; i < 7; i++) {
            xnum = (xnum + c[i]) * y;
            xden = (xden + d[i]) * y;
        }
        r = (xnum + c[7]) / (xden + d[7]);
        s = dtrunc(1.6 * y) / 1.6;
        del = (y - s) * (y + s);
        r = xexp(-s * s * 0.5) * xexp(-del * 0.5) * r;
        *cum = r;
        *ccum = 1.0 - r;
        if (xv > 0.0) {
            *ccum = r;
            *cum = 1.0 - r;
        }
    } else {
        /* y > sqrt(32), infinities and NaN */
        if (xv * xv * 0.5 > -explim(&one)) {
            /* below the smallest normalised double (set to 0 below in any case) */
            r = 0.0;
        } else {
            xsq = 1.0 / (xv * xv);
            xnum = p[5] * xsq;
            xden = xsq;
            for (i = 0; i < 4; i++) {
                xnum = (xnum + p[i]) * xsq;
                xden = (xden + q[i]) * xsq;
            }
            r = xsq * (xnum + p[4]) / (xden + q[4]);
            r = (sqrpi - r) / y;
            s = dtrunc(1.6 * xv) / 1.6;
            del = (xv - s) * (xv + s);
            r = xexp(-s * s * 0.5) * xexp(-del * 0.5) * r;
        }
        *cum = r;
        *ccum = 1.0 - r;
        if (xv > 0.0) {
            *ccum = r;
            *cum = 1.0 - r;
        }
    }

    if (*cum < tiny) *cum = 0.0;
    if (*ccum < tiny) *ccum = 0.0;
}

double normstart(const double *p)
{
    /* AS 70: x = y + N4(y)/M4(y), y = sqrt(-2 ln p), ascending */
    static const double xnum[5] = {-0.322232431088, -1.0, -0.342242088547, -0.0204231210245,
                                   -4.53642210148e-05};
    static const double xden[5] = {0.099348462606, 0.588581570495, 0.531103462366,
                                   0.10353775285,  0.0038560700634};
    static const int five = 5;
    double sign, z, y;

    if (*p <= 0.5) {
        sign = -1.0;
        z = *p;
    } else {
        /* p > 0.5 and NaN */
        sign = 1.0;
        z = 1.0 - *p;
    }
    y = sqrt(-2.0 * xlog(z));
    return sign * (y + polyval(xnum, &five, &y) / polyval(xden, &five, &y));
}

double normquant(const double *p, const double *q)
{
    static const double r2pi = 0.3989422804014326; /* 1/sqrt(2 pi) */
    const int maxit = 100;
    const double tol = 1e-13;
    double pp, x0, x, dx, cum, ccum;
    int qporder, i;

    /* NaN, and probabilities outside [0, 1], give NaN: the smaller of two
     * such numbers would otherwise pass for a tail */
    if (!(*p >= 0.0 && *p <= 1.0 && *q >= 0.0 && *q <= 1.0)) return NAN;
    qporder = *p > *q;
    pp = qporder ? *q : *p;

    x0 = normstart(&pp);
    x = x0;
    for (i = 0; i < maxit; i++) {
        normcum(&x, &cum, &ccum);
        dx = (cum - pp) / (r2pi * xexp(-0.5 * (x * x)));
        x = x - dx;
        if (fabs(dx / x) < tol) return qporder ? -x : x;
    }
    /* no convergence: the start value */
    return qporder ? -x0 : x0;
}

double dlanor(const double *x)
{
    static const double dlsqpi = 0.9189385332046728; /* ln sqrt(2 pi) */
    /* the Mills-ratio series: K[k] = (-1)^(k+1) (2k+1)!!, ascending in 1/x^2 */
    static const double coef[12] = {-1.0,          3.0,           -15.0,         105.0,
                                    -945.0,        10395.0,       -135135.0,     2027025.0,
                                    -34459425.0,   654729075.0,   -13749310575.0,
                                    316234143225.0};
    static const int twelve = 12;
    double y, approx, t, corr, cum, ccum;

    y = fabs(*x);
    if (y < 5.0) {
        rng_stop(" Argument too small in DLANOR");
        return NAN;
    }
    if (y < 10.0) {
        /* the series is short of double precision here; the upper tail
         * keeps full relative accuracy */
        normcum(&y, &cum, &ccum);
        return xlog(ccum);
    }
    approx = -dlsqpi - 0.5 * y * y - xlog(y);
    t = 1.0 / (y * y);
    corr = polyval(coef, &twelve, &t) / (y * y);
    return approx + ln1p(&corr);
}

double ln1m(const double *x)
{
    double mx = -*x;
    return ln1p(&mx);
}
