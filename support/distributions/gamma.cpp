/* Gamma-function family: ln Gamma (three routines), Gamma, 1/Gamma(a+1) - 1,
 * digamma, the incomplete-gamma leading term x^a e^-x / Gamma(a), the
 * complementary error function with optional exp(x^2) scaling, and
 * e^(mu+x), e^x - 1, x - 1 - ln x without cancellation or premature
 * overflow.
 *
 * Approximations and coefficients: Didonato and Morris, ACM TOMS 654
 * (1987) and 708 (1992); digamma by Cody, Strecok and Thacher, "Chebyshev
 * approximations for the psi function", Math. Comp. 27 (1973); erfcsc
 * shares the error function's coefficients (erf.cpp).  The second
 * ln Gamma (lngamma2), which the noncentral cumulatives use, is a rational
 * approximation of Gamma(2+T) on [0, 1] with a Stirling tail.
 *
 * Accuracy against mpmath at 50 digits (scripts/gen_distribution_tables.py;
 * tests/data/dist_accuracy.txt has the current figures), worst error in
 * units of double epsilon: lngamma 1.6 (absolute near its zeros at 1 and
 * 2), lngamma1p 9.9, lngamma2 29, rgamma1pm1 11, gammafn 25 where it
 * exponentiates nothing large, digamma 11 (absolute near its zeros),
 * gamterm 17, erfcsc 6.8, expadd 0.9, expm1x 3.1, xm1lnx 5.0.  Where a
 * routine exponentiates a large rounded exponent L (gammafn for
 * |a| >= 15, gamterm away from x = a, erfcsc beyond |x| = 0.5), the
 * rounding of L adds about |L| epsilon, whatever the coefficients.
 *
 * digamma for x >= 2^31 - 1 keeps the term -1/(2x) (the rational part is
 * below 1/x^2 there).  expadd forms the sum, instead of the product, when a
 * factor lies outside exp's range.  lngamma2 returns NaN for x < 0, where
 * its upward recurrence would not end.
 */
#include <math.h>

#include "distributions.h"
#include "elementary.h"
#include "erf_coefficients.h"

/* ln Gamma(a) for a > 0 */
double lngamma(const double *a)
{
    static const double d = 0.418938533204673; /* (ln 2pi - 1) / 2 */
    /* a >= 10: economised Stirling series, w = K(t)/a, t = 1/a^2, degree 5 */
    static const double c0 = 0.0833333333333333, c1 = -0.00277777777760991,
                        c2 = 0.000793650666825390, c3 = -0.000595202931351870,
                        c4 = 0.000837308034031215, c5 = -0.00165322962780713;
    double av = *a, t, w;
    int i, n;

    if (av <= 0.8) {
        w = lngamma1p(a);
        return w - xlog(av);
    }
    if (av <= 2.25) {
        t = (av - 0.5) - 0.5;
        return lngamma1p(&t);
    }
    if (av < 10.0) {
        /* bring a down into [1.25, 2.25) */
        n = (int)(av - 1.25);
        t = av;
        w = 1.0;
        for (i = 1; i <= n; i++) {
            t = t - 1.0;
            w = t * w;
        }
        t = t - 1.0;
        return lngamma1p(&t) + xlog(w);
    }
    /* a >= 10, infinities and NaN */
    t = xpow(1.0 / av, 2.0);
    w = (((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0) / av;
    return (d + w) + (av - 0.5) * (xlog(av) - 1.0);
}

/* ln Gamma(1 + a) for -0.2 <= a <= 1.25 */
double lngamma1p(const double *a)
{
    /* a < 0.6: ln Gamma(1+a) = -a P6(a)/Q6(a) */
    static const double p0 = 0.577215664901533, p1 = 0.844203922187225,
                        p2 = -0.168860593646662, p3 = -0.780427615533591,
                        p4 = -0.402055799310489, p5 = -0.0673562214325671,
                        p6 = -0.00271935708322958;
    static const double q1 = 2.88743195473681, q2 = 3.12755088914843, q3 = 1.56875193295039,
                        q4 = 0.361951990101499, q5 = 0.0325038868253937,
                        q6 = 0.000667465618796164;
    /* a >= 0.6: ln Gamma(1+a) = x R5(x)/S5(x), x = a - 1 */
    static const double r0 = 0.422784335098467, r1 = 0.848044614534529,
                        r2 = 0.565221050691933, r3 = 0.156513060486551,
                        r4 = 0.0170502484022650, r5 = 0.000497958207639485;
    static const double s1 = 1.24313399877507, s2 = 0.548042109832463, s3 = 0.101552187439830,
                        s4 = 0.00713309612391000, s5 = 0.000116165475989616;
    double av = *a, top, bot, x;

    if (av < 0.6) {
        top = (((((p6 * av + p5) * av + p4) * av + p3) * av + p2) * av + p1) * av + p0;
        bot = (((((q6 * av + q5) * av + q4) * av + q3) * av + q2) * av + q1) * av + 1.0;
        return -av * top / bot;
    }
    x = (av - 0.5) - 0.5;
    top = ((((r5 * x + r4) * x + r3) * x + r2) * x + r1) * x + r0;
    bot = ((((s5 * x + s4) * x + s3) * x + s2) * x + s1) * x + 1.0;
    return x * top / bot;
}

/* ln Gamma(x) for x > 0 by the second method; NaN for x < 0, where the
 * recurrence below would not end */
double lngamma2(const double *x)
{
    /* Gamma(2+T) = N8(T)/D3(T) on 0 <= T <= 1, ascending coefficients */
    static const double scoefn[9] = {62.00383800712726,   36.036772530024836,
                                     20.782472531792126,  6.338067999387272,
                                     2.15994312846059073, 0.3980671310203570498,
                                     0.1093115956710439502, 0.0092381945590275995,
                                     0.0029737866448101653};
    static const double scoefd[4] = {62.00383800712699, 9.822521104713994894,
                                     -8.906016659497461257, 1.0};
    /* x > 6: Stirling remainder E4(T)/y, T = 1/y^2, ascending coefficients */
    static const double coef[5] = {0.08333333333333302, -0.002777777776881881,
                                   0.00079365006754279, -0.000594997310889,
                                   0.0008065880899};
    static const int nn = 9, nd = 4, nc = 5;
    double xv = *x, y, f, t, offset, prod;
    int i, n;

    if (xv < 0.0) return NAN;
    if (xv <= 6.0) {
        y = xv;
        f = 1.0;
        if (xv > 3.0) {
            while (y > 3.0) {
                y = y - 1.0;
                f = f * y;
            }
        } else if (xv < 2.0) {
            while (y < 2.0) {
                f = f / y;
                y = y + 1.0;
            }
        }
        t = y - 2.0;
        return xlog(f * polyval(scoefn, &nn, &t) / polyval(scoefd, &nd, &t));
    }
    /* x > 6, infinities and NaN */
    offset = 0.9189385332046728; /* ln sqrt(2 pi) */
    n = ipart(12.0 - xv);
    if (n > 0) {
        prod = 1.0;
        for (i = 0; i < n; i++) prod = prod * (xv + (double)i);
        offset = offset - xlog(prod);
        y = xv + (double)n;
    } else {
        y = xv;
    }
    t = xpow(1.0 / y, 2.0);
    return ((xlog(y) * (y - 0.5) + offset) - y) + polyval(coef, &nc, &t) / y;
}

/* 1/Gamma(a + 1) - 1 for -0.5 <= a <= 1.5 */
double rgamma1pm1(const double *a)
{
    /* t > 0: P6(t)/Q4(t), ascending */
    static const double p[7] = {0.577215664901533,  -0.409078193005776, -0.230975380857675,
                                0.0597275330452234, 0.00766968181649490, -0.00514889771323592,
                                0.000589597428611429};
    static const double q[5] = {1.0, 0.427569613095214, 0.158451672430138, 0.0261132021441447,
                                0.00423244297896961};
    /* t < 0: R8(t)/S2(t), ascending */
    static const double r[9] = {-0.422784335098468, -0.771330383816272, -0.244757765222226,
                                0.118378989872749,  0.000930357293360349, -0.0118290993445146,
                                0.00223047661158249, 0.000266505979058923, -0.000132674909766242};
    static const double s1 = 0.273076135303957, s2 = 0.0559398236957378;
    double av = *a, t, d, w, top, bot;

    t = av;
    d = av - 0.5;
    if (d > 0.0) t = d - 0.5;
    if (t == 0.0) return 0.0;
    if (t > 0.0) {
        top = (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
        bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1.0;
        w = top / bot;
        if (d > 0.0) return (t / av) * ((w - 0.5) - 0.5);
        return av * w;
    }
    /* t < 0 and NaN */
    top = (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t
           + r[1]) * t + r[0];
    bot = (s2 * t + s1) * t + 1.0;
    w = top / bot;
    if (d > 0.0) return t * w / av;
    return av * ((w + 0.5) + 0.5);
}

/* Gamma(a); 0 where it cannot be formed (a = 0 or a negative integer,
 * |a| >= 1000, overflow) */
double gammafn(const double *a)
{
    static const double pi = 3.141592653589793;
    static const double d = 0.4189385332046727; /* (ln 2pi - 1) / 2 */
    /* Gamma(1+x) = P6(x)/Q6(x) on 0 <= x < 1, from x^6 down to the constant */
    static const double p[7] = {0.000539637273585445, 0.00261939260042690, 0.0204493667594920,
                                0.0730981088720487,   0.279648642639792,   0.553413866010467,
                                1.0};
    static const double q[7] = {-0.000832979206704073, 0.00470059485860584, 0.0225211131035340,
                                -0.170458969313360,    -0.0567902761974940, 1.13062953091122,
                                1.0};
    /* |a| >= 15: Stirling remainder G4(t)/x, t = 1/x^2, from t^4 down */
    static const double r1 = 0.000820756370353826, r2 = -0.000595156336428591,
                        r3 = 0.000793650663183693, r4 = -0.00277777777770481,
                        r5 = 0.0833333333333333;
    static const int three = 3, zero = 0;
    double av = *a, t, x, top, bot, s, g, lnx;
    int i, m, n;

    if (fabs(av) < 15.0) {
        t = 1.0;
        x = av;
        m = (int)dtrunc(av) - 1;
        if (m >= 0) {
            for (i = 1; i <= m; i++) {
                x = x - 1.0;
                t = x * t;
            }
            x = x - 1.0;
        } else {
            t = av;
            if (av <= 0.0) {
                m = -m - 1;
                for (i = 1; i <= m; i++) {
                    x = x + 1.0;
                    t = x * t;
                }
                x = x + 1.0;
                t = x * t;
                if (t == 0.0) return 0.0;
            }
            /* 1/t would overflow only when |t| times the largest double
             * is about 1 or less */
            if (fabs(t) < 1e-30) {
                if (fabs(t) * mchdbl(&three) <= 1.0001) return 0.0;
                return 1.0 / t;
            }
        }
        top = p[0];
        bot = q[0];
        for (i = 1; i < 7; i++) {
            top = p[i] + x * top;
            bot = q[i] + x * bot;
        }
        if (av >= 1.0) return (top / bot) * t;
        return (top / bot) / t;
    }
    if (!(fabs(av) < 1000.0)) {
        /* NaN is passed on; the rest is out of range */
        if (av != av) return av;
        return 0.0;
    }

    s = 0.0;
    if (av > 0.0) {
        x = av;
    } else {
        /* reflection: s = -sin(pi x)/pi, x = -a */
        x = -av;
        n = (int)x;
        t = x - (double)n;
        if (t > 0.9) t = 1.0 - t;
        s = sinpi(t) / pi;
        if (imod(n, 2) == 0) s = -s;
        if (s == 0.0) return 0.0;
    }

    t = xpow(1.0 / x, 2.0);
    g = ((((r1 * t + r2) * t + r3) * t + r4) * t + r5) / x;
    lnx = xlog(x);
    g = d + g + (x - 0.5) * (lnx - 1.0);
    if (g > 0.99999 * explim(&zero)) return 0.0;
    t = xexp(g);
    if (av < 0.0) t = 1.0 / (t * s) / x;
    return t;
}

/* psi(x) = Gamma'(x)/Gamma(x); 0 at x = 0, at the non-positive integers
 * and for x <= -2147483647 */
double digamma(const double *x)
{
    static const double piov4 = 0.785398163397448;
    static const double dx0 = 1.4616321449683622; /* the positive zero of psi */
    /* 0.5 <= x <= 3: psi(x) = (x - x0) P6(x)/Q6(x), coefficients in the
     * order the nested evaluation below takes them */
    static const double p1[7] = {0.0089538502298197, 4.77762828042627, 142.441585084029,
                                 1186.45200713425,   3633.51846806499, 4138.10161269013,
                                 1305.60269827897};
    static const double q1[6] = {44.8452573429826, 520.752771467162, 2210.0079924783,
                                 3641.27349079381, 1908.310765963,   6.91091682714533e-06};
    /* x > 3: psi(x) = ln x - 1/(2x) + P3(w)/Q3(w), w = 1/x^2 */
    static const double p2[4] = {-2.12940445131011, -7.01677227766759, -4.48616543918019,
                                 -0.648157123766197};
    static const double q2[4] = {32.2703493791143, 89.2920700481861, 54.6117738103215,
                                 7.77788548522962};
    static const int three = 3, one = 1;
    const double xsmall = 1e-9;
    double xv = *x, xmax1, aug, w, sgn, z, upper, den;
    int i, m, n, nq;

    xmax1 = dmin((double)mchint(&three), 1.0 / mchdbl(&one));
    aug = 0.0;

    if (xv < 0.5) {
        /* reflection psi(1 - x) = psi(x) + pi cot(pi x) */
        if (fabs(xv) <= xsmall) {
            if (xv == 0.0) return 0.0;
            aug = -1.0 / xv; /* pi cot(pi x) is 1/x to working precision */
        } else {
            w = -xv;
            sgn = piov4;
            if (w <= 0.0) {
                w = -w;
                sgn = -sgn;
            }
            if (w >= xmax1) return 0.0;
            /* reduce to the first octant: cot(pi w) from the angle pi w/4 */
            nq = ipart(w);
            w = w - (double)nq;
            nq = ipart(w * 4.0);
            w = 4.0 * (w - (double)nq * 0.25);
            n = nq / 2;
            if (n + n != nq) w = 1.0 - w;
            z = 0.25 * w;
            m = n / 2;
            if (m + m != n) sgn = -sgn;
            n = (nq + 1) / 2;
            m = n / 2;
            if (m + m == n) {
                if (z == 0.0) return 0.0;
                aug = sgn * (cospi(z) / sinpi(z) * 4.0);
            } else {
                aug = sgn * (sinpi(z) / cospi(z) * 4.0);
            }
        }
        xv = 1.0 - xv;
    }

    if (xv <= 3.0) {
        den = xv;
        upper = p1[0] * xv;
        for (i = 1; i <= 5; i++) {
            den = (den + q1[i - 1]) * xv;
            upper = (upper + p1[i]) * xv;
        }
        den = (upper + p1[6]) / (den + q1[5]);
        return den * (xv - dx0) + aug;
    }
    if (xv < xmax1) {
        w = 1.0 / (xv * xv);
        den = w;
        upper = p2[0] * w;
        for (i = 1; i <= 3; i++) {
            den = (den + q2[i - 1]) * w;
            upper = (upper + p2[i]) * w;
        }
        aug = upper / (den + q2[3]) - 0.5 / xv + aug;
    } else if (xv > 3.0) {
        /* the rational term is below 1/x^2 here, but -1/(2x) is still
         * 1e-11 of the result at x = 2^31 */
        aug = aug - 0.5 / xv;
    }
    /* x > 3 and NaN */
    return aug + xlog(xv);
}

/* x^a e^-x / Gamma(a) for a > 0, x > 0 */
double gamterm(const double *a, const double *x)
{
    double av = *a, xv = *x, t, t1, u;

    if (av < 20.0) {
        t = av * xlog(xv) - xv;
        if (av < 1.0) return (av * xexp(t)) * (1.0 + rgamma1pm1(a));
        return xexp(t) / gammafn(a);
    }
    /* a >= 20 and NaN */
    u = xv / av;
    if (u == 0.0) return 0.0;
    t = xpow(1.0 / av, 2.0);
    /* Stirling correction -1/(12a) + 1/(360a^3) - ... */
    t1 = (((0.75 * t - 1.0) * t + 3.5) * t - 105.0) / (1260.0 * av);
    t1 = t1 - av * xm1lnx(&u);
    return 0.398942280401433 * sqrt(av) * xexp(t1);
}

/* erfc(x) for ind = 0, exp(x^2) erfc(x) otherwise */
double erfcsc(const int *ind, const double *x)
{
    const double c = erf_c, *a = erf_a, *b = erf_b, *p = erf_p, *q = erf_q, *r = erf_r,
                 *s = erf_s;

    static const int one = 1;
    double xv = *x, ax, t, top, bot, result, rv, e;

    ax = fabs(xv);
    if (ax <= 0.5) {
        t = xv * xv;
        top = ((((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4]) + 1.0;
        bot = ((b[0] * t + b[1]) * t + b[2]) * t + 1.0;
        result = 0.5 + (0.5 - xv * top / bot);
        if (*ind != 0) result = xexp(t) * result;
        return result;
    }
    if (ax <= 4.0) {
        top = ((((((p[0] * ax + p[1]) * ax + p[2]) * ax + p[3]) * ax + p[4]) * ax + p[5]) * ax
               + p[6]) * ax + p[7];
        bot = ((((((q[0] * ax + q[1]) * ax + q[2]) * ax + q[3]) * ax + q[4]) * ax + q[5]) * ax
               + q[6]) * ax + q[7];
        rv = top / bot;
    } else {
        /* ax > 4 and NaN */
        if (xv <= -5.6) {
            /* erfc(-5.6) is 2 to within half an ulp */
            result = 2.0;
            if (*ind != 0) result = 2.0 * xexp(xv * xv);
            return result;
        }
        if (*ind == 0 && (xv > 100.0 || xv * xv > -explim(&one))) return 0.0;
        t = xpow(1.0 / xv, 2.0);
        top = (((r[0] * t + r[1]) * t + r[2]) * t + r[3]) * t + r[4];
        bot = (((s[0] * t + s[1]) * t + s[2]) * t + s[3]) * t + 1.0;
        rv = (c - t * top / bot) / ax;
    }

    if (*ind != 0) {
        if (xv < 0.0) rv = 2.0 * xexp(xv * xv) - rv;
        return rv;
    }
    e = xexp(-xv * xv) * rv;
    if (xv < 0.0) e = 2.0 - e;
    return e;
}

/* e^(mu + x).  Where mu and x have opposite signs and the sum lies on
 * the side of 1 that cannot overflow, the sum is formed; elsewhere the two
 * exponentials are multiplied, which keeps the digits of x that the sum
 * would round away.  A factor outside exp's range would make that product
 * overflow, underflow or come out as 0 times infinity; the sum serves
 * then. */
double expadd(const int *mu, const double *x)
{
    static const int zero = 0, one = 1;
    double m = (double)*mu, xv = *x, hi, lo;

    if (xv > 0.0) {
        if (*mu <= 0 && m + xv >= 0.0) return xexp(m + xv);
    } else if (*mu >= 0 && m + xv <= 0.0) {
        /* x <= 0 <= mu, mu + x <= 0; NaN */
        return xexp(m + xv);
    }
    hi = explim(&zero);
    lo = explim(&one);
    if (m > hi || m < lo || xv > hi || xv < lo) return xexp(m + xv);
    return xexp(m) * xexp(xv);
}

/* e^x - 1 */
double expm1x(const double *x)
{
    /* |x| <= 0.15: x (1 + p1 x + p2 x^2) / (1 + q1 x + ... + q4 x^4) */
    static const double p1 = 9.14041914819518e-10, p2 = 0.0238082361044469,
                        q1 = -0.499999999085958, q2 = 0.107141568980644,
                        q3 = -0.0119041179760821, q4 = 0.000595130811860248;
    double xv = *x, w;

    if (fabs(xv) <= 0.15)
        return xv * ((p2 * xv + p1) * xv + 1.0)
               / ((((q4 * xv + q3) * xv + q2) * xv + q1) * xv + 1.0);
    w = xexp(xv);
    if (xv > 0.0) return w * (0.5 + (0.5 - 1.0 / w));
    /* x < -0.15 and NaN */
    return (w - 0.5) - 0.5;
}

/* x - 1 - ln x for x > 0 */
double xm1lnx(const double *x)
{
    static const double a = 0.0566749439387324;  /* 0.7 - 1 - ln 0.7 */
    static const double b = 0.0456512608815524;  /* 1/3 - ln(4/3) */
    /* r = u/(u+2), t = r^2: the rational part of the series of ln((1+r)/(1-r)) */
    static const double p0 = 0.333333333333333, p1 = -0.224696413112536,
                        p2 = 0.00620886815375787;
    static const double q1 = -1.27408923933623, q2 = 0.354508718369557;
    double xv = *x, u, w1, r, t, w;

    if (xv < 0.61 || xv > 1.57) return ((xv - 0.5) - 0.5) - xlog(xv);
    if (xv < 0.82) {
        u = (xv - 0.7) / 0.7;
        w1 = a - 0.3 * u;
    } else if (xv > 1.18) {
        u = 0.75 * xv - 1.0;
        w1 = b + u / 3.0;
    } else {
        /* 0.82 <= x <= 1.18 and NaN */
        u = (xv - 0.5) - 0.5;
        w1 = 0.0;
    }
    r = u / (u + 2.0);
    t = r * r;
    w = ((p2 * t + p1) * t + p0) / ((q2 * t + q1) * t + 1.0);
    return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}
