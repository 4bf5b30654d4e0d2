/* Error function, inverse error function and normal quantile.
 *
 * errf: rational approximations over four ranges of |x|, with the
 * coefficients of the error function in Didonato and Morris, "Computation
 * of the incomplete gamma function ratios and their inverse", ACM TOMS 12
 * (1986), as carried in ACM TOMS Algorithm 708 (Didonato and Morris, 1992).
 * Measured against mpmath at 50 digits (tests/data/erf_table.inc, about
 * 4000 points over all four ranges and both signs), in units of double
 * epsilon relative to the correctly rounded value: |x| <= 0.5: 3.5;
 * 0.5 < |x| <= 4: 4.8 (worst just above 0.5); 4 < |x| < 5.8: 0.5;
 * |x| >= 5.8: exactly +-1, within 1 of the true value.
 *
 * erfinv: a rational starting value in a central and two tail ranges
 * followed by two Newton corrections that keep the derivative of the
 * starting value.  y = +-0.7 exactly is served by the central range.
 * normq(p) = sqrt(2) erfinv(2p - 1); its relative error grows towards the
 * tails because 2p - 1 rounds away the low digits of p (see the tests).
 */
#include <math.h>

#include "distributions.h"
#include "mex.h"

double errf(const double *x)
{
    static const double c = 0.564189583547756;
    /* |x| <= 0.5: x (1 + t P4(t)) / Q3(t), t = x^2 */
    static const double a[5] = {7.7105849500132e-05, -0.00133733772997339, 0.0323076579225834,
                                0.0479137145607681,  0.128379167095513};
    static const double b[3] = {0.00301048631703895, 0.0538971687740286, 0.375795757275549};
    /* 0.5 < |x| <= 4: erfc(x) = exp(-x^2) P7(x) / Q7(x) */
    static const double p[8] = {-1.36864857382717e-07, 0.564195517478974, 7.21175825088309,
                                43.1622272220567,      152.98928504694,   339.320816734344,
                                451.918953711873,      300.459261020162};
    static const double q[8] = {1.0,              12.7827273196294, 77.0001529352295,
                                277.585444743988, 638.980264465631, 931.35409485061,
                                790.950925327898, 300.459260956983};
    /* 4 < |x| < 5.8: erfc(x) = exp(-x^2) (c - P4(t) / (x^2 Q4(t))) / |x|, t = 1/x^2 */
    static const double r[5] = {2.10144126479064, 26.2370141675169, 21.3688200555087,
                                4.6580782871847,  0.282094791773523};
    static const double s[4] = {94.153775055546, 187.11481179959, 99.0191814623914,
                                18.0124575948747};

    double xv = *x;
    double ax = fabs(xv);
    double t, x2, top, bot, e, result;

    /* written as !(ax > 0.5) so that a NaN falls into this range and
     * propagates through the rational function */
    if (!(ax > 0.5)) {
        t = xv * xv;
        top = ((((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4]) + 1.0;
        bot = ((b[0] * t + b[1]) * t + b[2]) * t + 1.0;
        return (top / bot) * xv;
    }
    if (ax <= 4.0) {
        top = ((((((p[0] * ax + p[1]) * ax + p[2]) * ax + p[3]) * ax + p[4]) * ax + p[5]) * ax
               + p[6]) * ax + p[7];
        bot = ((((((q[0] * ax + q[1]) * ax + q[2]) * ax + q[3]) * ax + q[4]) * ax + q[5]) * ax
               + q[6]) * ax + q[7];
        /* (0.5 - small) + 0.5 keeps the complement's digits */
        result = (0.5 - exp(-(xv * xv)) * top / bot) + 0.5;
        if (xv < 0.0) result = -result;
        return result;
    }
    if (ax < 5.8) {
        x2 = xv * xv;
        t = 1.0 / x2;
        top = (((r[0] * t + r[1]) * t + r[2]) * t + r[3]) * t + r[4];
        bot = (((s[0] * t + s[1]) * t + s[2]) * t + s[3]) * t + 1.0;
        e = (c - top / (x2 * bot)) / ax;
        result = (0.5 - exp(-x2) * e) + 0.5;
        if (xv < 0.0) result = -result;
        return result;
    }
    /* erfc(5.8) is below half an ulp of 1 */
    return dsign(1.0, xv);
}

double dsign(double a, double b)
{
    double x = a;
    if (x < 0.0) x = -x;
    if (b < 0.0) x = -x;
    return x;
}

double erfinv(double y)
{
    static const double A[4] = {0.886226899, -1.645349621, 0.914624893, -0.140543331};
    static const double B[4] = {-2.118377725, 1.442710462, -0.329097515, 0.012229801};
    static const double C[4] = {-1.970840454, -1.624906493, 3.429567803, 1.641345311};
    static const double D[2] = {3.5438892, 1.6370678};
    /* fifteen significant digits; the corrections depend on this value */
    const double pi = 3.14159265358979;
    double x, z, q;

    if (fabs(y) <= 0.7) {
        z = y * y;
        x = y * (((A[3] * z + A[2]) * z + A[1]) * z + A[0])
            / ((((B[3] * z + B[2]) * z + B[1]) * z + B[0]) * z + 1.0);
    } else if (y > 0.7 && y < 1.0) {
        z = sqrt(-log((1.0 - y) / 2.0));
        x = (((C[3] * z + C[2]) * z + C[1]) * z + C[0]) / ((D[1] * z + D[0]) * z + 1.0);
    } else if (y < -0.7 && y > -1.0) {
        z = sqrt(-log((1.0 + y) / 2.0));
        x = -(((C[3] * z + C[2]) * z + C[1]) * z + C[0]) / ((D[1] * z + D[0]) * z + 1.0);
    } else {
        /* |y| >= 1 or NaN */
        mexErrMsgTxt("erfinv --Illegal Argument to Inverse \n");
        return y > 0.0 ? HUGE_VAL : (y < 0.0 ? -HUGE_VAL : y);
    }

    /* both corrections use the slope at the starting value, formed once */
    q = x * x;
    const double slope = (2.0 / sqrt(pi)) * exp(-q);
    x = x - (errf(&x) - y) / slope;
    x = x - (errf(&x) - y) / slope;
    return x;
}

double normq(double p)
{
    return erfinv(2.0 * p - 1.0) * sqrt(2.0);
}
