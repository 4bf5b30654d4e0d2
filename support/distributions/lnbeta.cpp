/* Log-beta function and the beta prefactors x^a y^b / B(a, b), with the
 * logarithmic helpers beneath them: ln(1 + a), x - ln(1 + x),
 * ln Gamma(a + b) for a, b in [1, 2], ln(Gamma(b)/Gamma(a + b)) for large
 * b and the Stirling correction of ln B(a, b) for large a and b.
 *
 * Method and constants: Didonato and Morris, "Significant digit
 * computation of the incomplete beta function ratios", ACM TOMS 18 (1992),
 * Algorithm 708.  Large parameters are never put through Gamma(a)Gamma(b)
 * /Gamma(a + b): lnbeta reduces the smaller parameter (and the larger one
 * below 8) by recurrence and carries the large ones in Stirling form, and
 * the prefactors work with ln x, ln y and x - ln(1 + x) so that the
 * cancelling parts never meet.
 *
 * Accuracy against mpmath at 50 digits (scripts/gen_distribution_tables.py;
 * tests/data/dist_accuracy.txt has the current figures), worst error in
 * units of double epsilon: lnbeta 6.0 (absolute where |ln B| < 1),
 * lngamrat 1.0, betacorr 3.6, lngamsum 3.5, ln1p 2.0, xmln1p 7.3;
 * betapow 4.0 and betapowe 3.6 where they exponentiate nothing large.
 * The prefactors exponentiate an exponent of the size of a ln x + b ln y,
 * whose rounding adds about its magnitude in epsilon.
 *
 * lngamrat loses the term d a/b (about a) once a/b underflows, which
 * needs a below 1e-308 b.  betapow and betapowe return NaN for x or y
 * outside [0, 1]: some of their steps read only one of the two.
 */
#include <math.h>

#include "distributions.h"

/* the Stirling coefficients of lngamma */
static const double c0 = 0.0833333333333333, c1 = -0.00277777777760991,
                    c2 = 0.00079365066682539, c3 = -0.00059520293135187,
                    c4 = 0.000837308034031215, c5 = -0.00165322962780713;

/* ln(1 + a) for a > -1 */
double ln1p(const double *a)
{
    /* |a| <= 0.375: 2t P3(t^2)/Q3(t^2), t = a/(a + 2) */
    static const double p1 = -1.29418923021993, p2 = 0.405303492862024,
                        p3 = -0.0178874546012214;
    static const double q1 = -1.62752256355323, q2 = 0.747811014037616,
                        q3 = -0.0845104217945565;
    double av = *a, t, t2, w;

    if (fabs(av) > 0.375) return xlog(av + 1.0);
    /* |a| <= 0.375 and NaN */
    t = av / (av + 2.0);
    t2 = t * t;
    w = (((p3 * t2 + p2) * t2 + p1) * t2 + 1.0) / (((q3 * t2 + q2) * t2 + q1) * t2 + 1.0);
    return 2.0 * t * w;
}

/* x - ln(1 + x) for x > -1 */
double xmln1p(const double *x)
{
    static const double a = 0.0566749439387324; /* 0.7 - 1 - ln 0.7 */
    static const double b = 0.0456512608815524; /* 1/3 - ln(4/3) */
    /* r = h/(h+2), t = r^2: the rational part of the series of ln((1+r)/(1-r)) */
    static const double p0 = 0.333333333333333, p1 = -0.224696413112536,
                        p2 = 0.00620886815375787;
    static const double q1 = -1.27408923933623, q2 = 0.354508718369557;
    double xv = *x, h, w1, r, t, w;

    if (xv < -0.39 || xv > 0.57) return xv - xlog((xv + 0.5) + 0.5);
    if (xv < -0.18) {
        h = (xv + 0.3) / 0.7;
        w1 = a - 0.3 * h;
    } else if (xv > 0.18) {
        h = 0.75 * xv - 0.25;
        w1 = b + h / 3.0;
    } else {
        /* -0.18 <= x <= 0.18 and NaN */
        h = xv;
        w1 = 0.0;
    }
    r = h / (h + 2.0);
    t = r * r;
    w = ((p2 * t + p1) * t + p0) / ((q2 * t + q1) * t + 1.0);
    return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}

/* ln Gamma(a + b) for 1 <= a <= 2, 1 <= b <= 2 */
double lngamsum(const double *a, const double *b)
{
    double x, t;

    x = *a + *b - 2.0;
    if (x <= 0.25) {
        t = 1.0 + x;
        return lngamma1p(&t);
    }
    if (x <= 1.25) return lngamma1p(&x) + ln1p(&x);
    /* x > 1.25 and NaN */
    t = x - 1.0;
    return lngamma1p(&t) + xlog(x * (1.0 + x));
}

/* The Stirling difference sum of lngamrat and betacorr: with
 * s_k = (1 - x^k)/(1 - x), (c0 + c1 s3 t + ... + c5 s11 t^5) c/b. */
static double stirdiff(double x, double t, double c, double b)
{
    double x2, s3, s5, s7, s9, s11, w;

    x2 = x * x;
    s3 = 1.0 + (x + x2);
    s5 = 1.0 + (x + x2 * s3);
    s7 = 1.0 + (x + x2 * s5);
    s9 = 1.0 + (x + x2 * s7);
    s11 = 1.0 + (x + x2 * s9);
    w = ((((c5 * s11 * t + c4 * s9) * t + c3 * s7) * t + c2 * s5) * t + c1 * s3) * t + c0;
    return w * (c / b);
}

/* ln(Gamma(b)/Gamma(a + b)) for b >= 8 */
double lngamrat(const double *a, const double *b)
{
    double av = *a, bv = *b, h, c, x, d, t, w, u, v, r;

    if (av > bv) {
        h = bv / av;
        c = 1.0 / (1.0 + h);
        x = h / (1.0 + h);
        d = av + (bv - 0.5);
    } else {
        h = av / bv;
        c = h / (1.0 + h);
        x = 1.0 / (1.0 + h);
        d = bv + (av - 0.5);
    }
    /* w = delta(b) - delta(a + b) */
    t = xpow(1.0 / bv, 2.0);
    w = stirdiff(x, t, c, bv);

    r = av / bv;
    u = d * ln1p(&r);
    v = av * (xlog(bv) - 1.0);
    /* the smaller of u and v is subtracted first */
    if (u > v) return (w - v) - u;
    return (w - u) - v;
}

/* delta(a) + delta(b) - delta(a + b) for a, b >= 8, where
 * ln Gamma(z) = (z - 0.5) ln z - z + 0.5 ln(2 pi) + delta(z) */
double betacorr(const double *a0, const double *b0)
{
    double a, b, h, c, x, t, w;

    a = dmin(*a0, *b0);
    b = dmax(*a0, *b0);
    h = a / b;
    c = h / (1.0 + h);
    x = 1.0 / (1.0 + h);
    t = xpow(1.0 / b, 2.0);
    w = stirdiff(x, t, c, b);
    t = xpow(1.0 / a, 2.0);
    return (((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0) / a + w;
}

/* ln B(a, b) for a, b > 0 */
double lnbeta(const double *a0, const double *b0)
{
    static const double e = 0.918938533204673; /* ln sqrt(2 pi) */
    double a, b, w, h, c, u, v, z;
    int i, n;

    if (*a0 != *a0 || *b0 != *b0) return *a0 + *b0; /* NaN in, NaN out */
    a = dmin(*a0, *b0);
    b = dmax(*a0, *b0);

    if (a >= 8.0) {
        w = betacorr(&a, &b);
        h = a / b;
        c = h / (1.0 + h);
        u = -(a - 0.5) * xlog(c);
        v = b * ln1p(&h);
        if (u > v) return (((-0.5 * xlog(b) + e) + w) - v) - u;
        return (((-0.5 * xlog(b) + e) + w) - u) - v;
    }

    if (a < 1.0) {
        if (b < 8.0) {
            z = a + b;
            return lngamma(&a) + (lngamma(&b) - lngamma(&z));
        }
        return lngamma(&a) + lngamrat(&a, &b);
    }

    if (a <= 2.0) {
        if (b <= 2.0) return lngamma(&a) + lngamma(&b) - lngamsum(&a, &b);
        if (b >= 8.0) return lngamma(&a) + lngamrat(&a, &b);
        w = 0.0;
    } else if (b > 1000.0) {
        /* 2 < a < 8, b > 1000: reduce a, keeping b out of the products */
        n = (int)(a - 1.0);
        w = 1.0;
        for (i = 1; i <= n; i++) {
            a = a - 1.0;
            w = w * a / (1.0 + a / b);
        }
        return (xlog(w) - (double)n * xlog(b)) + (lngamma(&a) + lngamrat(&a, &b));
    } else {
        /* 2 < a < 8, b <= 1000: reduce a */
        n = (int)(a - 1.0);
        w = 1.0;
        for (i = 1; i <= n; i++) {
            a = a - 1.0;
            h = a / b;
            w = w * h / (1.0 + h);
        }
        w = xlog(w);
        if (b >= 8.0) return w + lngamma(&a) + lngamrat(&a, &b);
    }

    /* reduction of b < 8 */
    n = (int)(b - 1.0);
    z = 1.0;
    for (i = 1; i <= n; i++) {
        b = b - 1.0;
        z = z * b / (a + b);
    }
    return w + xlog(z) + (lngamma(&a) + (lngamma(&b) - lngamsum(&a, &b)));
}

/* the same value by the same steps; kept beside lnbeta as its own entry */
double lnbeta2(const double *a0, const double *b0)
{
    return lnbeta(a0, b0);
}

/* x^a y^b / B(a, b) (scaled: e^mu x^a y^b / B(a, b)); E(z) below is e^z,
 * or e^(mu + z) through expadd when scaled */
static double betapow_any(int scaled, int mu, double a, double b, double x, double y)
{
    static const double rt2pin = 0.398942280401433; /* 1/sqrt(2 pi) */
    double a0, b0, h, x0, y0, lambda, e, u, v, z, lnx, lny, c, t, apb, r, arg;
    int i, n;

    if (a != a || b != b || x != x || y != y) return a + b + x + y; /* NaN */
    /* x or y outside [0, 1] is no probability: some steps read only one
     * of them, so the other would pass unnoticed */
    if (!(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0)) return NAN;
    if (!scaled && (x == 0.0 || y == 0.0)) return 0.0;
    a0 = dmin(a, b);

    if (a0 >= 8.0) {
        if (a > b) {
            h = b / a;
            x0 = 1.0 / (1.0 + h);
            y0 = h / (1.0 + h);
            lambda = (a + b) * y - b;
        } else {
            h = a / b;
            x0 = h / (1.0 + h);
            y0 = 1.0 / (1.0 + h);
            lambda = a - (a + b) * x;
        }
        e = -lambda / a;
        if (fabs(e) > 0.6)
            u = e - xlog(x / x0);
        else
            u = xmln1p(&e);
        e = lambda / b;
        if (fabs(e) > 0.6)
            v = e - xlog(y / y0);
        else
            v = xmln1p(&e);
        arg = -(a * u + b * v);
        z = scaled ? expadd(&mu, &arg) : xexp(arg);
        return rt2pin * sqrt(b * x0) * z * xexp(-betacorr(&a, &b));
    }

    /* a0 < 8: ln x and ln y without cancellation */
    if (x <= 0.375) {
        lnx = xlog(x);
        arg = -x;
        lny = ln1p(&arg);
    } else if (y <= 0.375) {
        arg = -y;
        lnx = ln1p(&arg);
        lny = xlog(y);
    } else {
        lnx = xlog(x);
        lny = xlog(y);
    }
    z = a * lnx + b * lny;

    if (a0 >= 1.0) {
        arg = z - lnbeta(&a, &b);
        return scaled ? expadd(&mu, &arg) : xexp(arg);
    }

    /* a0 < 1 */
    b0 = dmax(a, b);
    if (b0 >= 8.0) {
        u = lngamma1p(&a0) + lngamrat(&a0, &b0);
        arg = z - u;
        return a0 * (scaled ? expadd(&mu, &arg) : xexp(arg));
    }
    if (b0 > 1.0) {
        /* 1 < b0 < 8: reduce b0 to (0, 1] */
        u = lngamma1p(&a0);
        n = (int)(b0 - 1.0);
        if (n >= 1) {
            c = 1.0;
            for (i = 1; i <= n; i++) {
                b0 = b0 - 1.0;
                c = c * b0 / (a0 + b0);
            }
            u = xlog(c) + u;
        }
        z = z - u;
        b0 = b0 - 1.0;
        apb = a0 + b0;
        if (apb > 1.0) {
            arg = apb - 1.0;
            t = (1.0 + rgamma1pm1(&arg)) / apb;
        } else {
            t = 1.0 + rgamma1pm1(&apb);
        }
        return a0 * (scaled ? expadd(&mu, &z) : xexp(z)) * (1.0 + rgamma1pm1(&b0)) / t;
    }
    /* b0 <= 1 */
    r = scaled ? expadd(&mu, &z) : xexp(z);
    if (r == 0.0) return 0.0;
    apb = a + b;
    if (apb > 1.0) {
        arg = apb - 1.0;
        z = (1.0 + rgamma1pm1(&arg)) / apb;
    } else {
        z = 1.0 + rgamma1pm1(&apb);
    }
    c = (1.0 + rgamma1pm1(&a)) * (1.0 + rgamma1pm1(&b)) / z;
    return r * (a0 * c) / (1.0 + a0 / b0);
}

/* x^a y^b / B(a, b), y = 1 - x; 0 when x or y is 0 */
double betapow(const double *a, const double *b, const double *x, const double *y)
{
    return betapow_any(0, 0, *a, *b, *x, *y);
}

/* e^mu x^a y^b / B(a, b) for 0 < x, y < 1 */
double betapowe(const int *mu, const double *a, const double *b, const double *x,
                const double *y)
{
    return betapow_any(1, *mu, *a, *b, *x, *y);
}
