/* Incomplete gamma ratios P(a, x) = gamma(a, x)/Gamma(a) and Q = 1 - P,
 * their inverse, and the gamma-side cumulatives.
 *
 * incgam follows Didonato and Morris, "Computation of the incomplete gamma
 * function ratios and their inverse", ACM TOMS 12 (1986), Algorithm 654:
 * a Taylor series of P/x^a for a < 1, finite sums for integer and
 * half-integer a, the power series of P, the continued fraction and the
 * asymptotic series of Q, and Temme's uniform expansion for large a near
 * x = a; where a x underflows with both positive, P = x^a / Gamma(1 + a)
 * for x <= a (the paper's P = 0 there is wrong for a tiny a) and 1 for
 * x > a.  Whichever of P and Q is the smaller is computed directly; the
 * other is (0.5 - small) + 0.5.  The coefficients of Temme's expansion are
 * the Taylor coefficients of his C_k(eta), computed exactly by
 * scripts/gen_temme_coefficients.py; they agree with the published table to
 * its fifteen digits.  incgaminv is the inverse of the same paper: a start
 * value from one of several approximations, then Schroeder iterations on
 * the smaller tail.
 *
 * Measured against mpmath at 50 digits (tests/data/incgam_table.inc, 951
 * points over every method of incgam and its boundaries, tails down to
 * 1e-300), relative error of each tail: 1.8e-14 (82 eps) at worst where the
 * problem is well conditioned.  Elsewhere the error follows the condition
 * of the double arithmetic the method rests on, about eps (kappa + |ln
 * tail|) with kappa = x^a e^-x / (Gamma(a) tail): 7.5e-13 at a = 1e4 in
 * tails of 1e-278, 1.1e-11 at a = 1e10, 1e6 away from x = a.  Temme's
 * expansion at its smallest a (20, |1 - x/a| near 0.4) is good to 1.5e-13.
 * incgaminv: 6e-11 relative at worst over 253 points (a from 1e-3 to 1e5,
 * tails from 1e-250 to 0.5).  chicum and poicum: 8e-14.  chincum sums the
 * Poisson mixture outward from its central term to a relative term of
 * 1e-5: 3.7e-5 relative at worst against the fully summed mixture; below
 * the centre it stops on that test once the sum is not 0 (or at index 0,
 * or, while the sum is 0, once a geometric bound of the Poisson weight
 * left below underflows), never on the size of the sum alone, since the
 * terms there can grow by many orders while the sum is still tiny.
 *
 * NaN arguments: incgam reports them as errors (P = 2), incgaminv through
 * its codes -2 and -4; the cumulatives return NaN for both tails.  Every
 * loop carries a cap that no valid argument reaches.
 */
#include <math.h>

#include "distributions.h"

namespace {

/* More terms than any convergent argument needs. */
const int kMaxTerms = 100000;

/* Temme's C_k(z) = dk + z (Dk[0] + Dk[1] z + ...), k = 0 ... 6, and d7.
 * Exact Taylor coefficients rounded to double. */
const double d0tab[13] = {
    0.08333333333333333,    -0.014814814814814815,  0.0011574074074074073,
    0.0003527336860670194,  -0.0001787551440329218, 3.919263178522438e-05,
    -2.185448510679992e-06, -1.85406221071516e-06,  8.296711340953087e-07,
    -1.7665952736826078e-07, 6.707853543401498e-09, 1.0261809784240309e-08,
    -4.382036018453353e-09};
const double d1tab[12] = {
    -0.003472222222222222,  0.0026455026455026454, -0.0009902263374485596,
    0.00020576131687242798, -4.018775720164609e-07, -1.8098550334489977e-05,
    7.64916091608111e-06,   -1.6120900894563446e-06, 4.647127802807434e-09,
    1.378633446915721e-07,  -5.752545603517705e-08, 1.1951628599778148e-08};
const double d2tab[10] = {
    -0.0026813271604938273, 0.0007716049382716049,  2.0093878600823047e-06,
    -0.0001073665322636516, 5.2923448829120125e-05, -1.2760635188618728e-05,
    3.423578734096138e-08,  1.3721957309062934e-06, -6.298992138380055e-07,
    1.4280614206064242e-07};
const double d3tab[8] = {
    0.00022947209362139917, -0.0004691894943952557, 0.00026772063206283885,
    -7.561801671883977e-05, -2.396505113867297e-07, 1.1082654115347302e-05,
    -5.6749528269915965e-06, 1.4230900732435883e-06};
const double d4tab[6] = {
    0.0007840392217200666, -0.0002990724803031902, -1.4638452578843418e-06,
    6.641498215465122e-05, -3.968365047179435e-05, 1.1375726970678419e-05};
const double d5tab[4] = {
    -6.972813758365857e-05, 0.0002772753244959392, -0.00019932570516188847,
    6.797780477937208e-05};
const double d6tab[2] = {-0.0005921664373536939, 0.0002708782096718045};
/* constant terms C_k(0): -1/3, -1/540, 25/6048, 101/155520, ... */
const double third = 0.333333333333333;
const double d1 = -0.001851851851851852;
const double d2 = 0.004133597883597883;
const double d3 = 0.0006494341563786008;
const double d4 = -0.0008618882909167117;
const double d5 = -0.00033679855336635813;
const double d6 = 0.0005313079364639922;
const double d7 = 0.00034436760689237765;

/* d[0] + d[1] z + ... + d[m-1] z^(m-1), Horner from the top */
double poly(const double *d, int m, double z)
{
    double t = d[m - 1];
    for (int i = m - 2; i >= 0; i--) t = t * z + d[i];
    return t;
}

/* ((((((d7 u + C6) u + C5) u + C4) u + C3) u + C2) u + C1) u + C0 with the
 * given numbers of table entries per row */
double temme_sum(const int *m, double z, double u)
{
    double c0 = z * poly(d0tab, m[0], z) - third;
    double c1 = z * poly(d1tab, m[1], z) + d1;
    double c2 = z * poly(d2tab, m[2], z) + d2;
    double c3 = z * poly(d3tab, m[3], z) + d3;
    double c4 = z * poly(d4tab, m[4], z) + d4;
    double c5 = z * poly(d5tab, m[5], z) + d5;
    double c6 = z * poly(d6tab, m[6], z) + d6;
    return ((((((d7 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
}

/* P and Q both set from the one computed directly */
void set_p(double p, double *pp, double *qq)
{
    *pp = p;
    *qq = (0.5 - p) + 0.5;
}

void set_q(double q, double *pp, double *qq)
{
    *qq = q;
    *pp = (0.5 - q) + 0.5;
}

/* Taylor series of P/x^a for a < 1, x < 1.1 (a != 0.5), to tolerance tol */
void taylor_small_a(double a, double x, double tol, double *p, double *q)
{
    double an = 3.0, c = x, sum = x / (a + 3.0), t;
    int n = 0;
    do {
        an += 1.0;
        c = -c * x / an;
        t = c / (a + an);
        sum += t;
    } while (fabs(t) > tol && ++n < kMaxTerms);
    double j = a * x * ((sum / 6.0 - 0.5 / (a + 2.0)) * x + 1.0 / (a + 1.0));
    double z = a * xlog(x);
    double h = rgamma1pm1(&a);
    double g = 1.0 + h;
    if ((x >= 0.25 && a >= x / 2.59) || (x < 0.25 && z <= -0.13394)) {
        set_p(xexp(z) * g * ((0.5 - j) + 0.5), p, q);
        return;
    }
    double l = expm1x(&z);
    double w = (l + 0.5) + 0.5;
    double qq = (w * j - l) * g - h;
    if (qq < 0.0) {
        *p = 1.0;
        *q = 0.0;
        return;
    }
    set_q(qq, p, q);
}

/* Continued fraction for Q, given r = x^a e^-x / Gamma(a) */
void contfrac_q(double a, double x, double r, double tol, double *p, double *q)
{
    double a2nm1 = 1.0, a2n = 1.0, b2nm1 = x, b2n = x + (1.0 - a), c = 1.0;
    double am0, an0, cma;
    int n = 0;
    do {
        a2nm1 = c * a2nm1 + a2n * x;
        b2nm1 = c * b2nm1 + b2n * x;
        am0 = a2nm1 / b2nm1;
        c += 1.0;
        cma = c - a;
        a2n = cma * a2n + a2nm1;
        b2n = cma * b2n + b2nm1;
        an0 = a2n / b2n;
    } while (!(fabs(an0 - am0) < tol * an0) && ++n < kMaxTerms);
    set_q(r * an0, p, q);
}

}  // namespace

void incgam(const double *a_, const double *x_, double *p, double *q, const int *ind)
{
    static const double acc0[3] = {5e-15, 5e-7, 5e-4};
    static const double e0tab[3] = {0.00025, 0.025, 0.14};
    static const double x0tab[3] = {31.0, 17.0, 9.7};
    static const double bigtab[3] = {20.0, 14.0, 10.0};
    static const double alog10 = 2.30258509299405;
    static const double rt2pin = 0.398942280401433; /* 1/sqrt(2 pi) */
    static const double rtpi = 1.77245385090552;

    double a = *a_, x = *x_;
    int one = 1, zero = 0;
    double e = mchdbl(&one);
    double r = 0.0, t, u, z, l, s, y, rta, cm, w, tt, sum;
    int i, n;

    if (a != a || x != x) { /* NaN: not a valid argument */
        *p = 2.0;
        return;
    }
    if (a < 0.0 || x < 0.0) {
        *p = 2.0;
        return;
    }
    if (a == 0.0 && x == 0.0) {
        *p = 2.0;
        return;
    }
    if (a * x == 0.0) {
        if (x <= a && x > 0.0) {
            /* a x underflows with both positive (so a < 0.5, x < 1.6e-162):
             * P = x^a / Gamma(1 + a) (1 + O(x)), near 1 for a tiny a */
            double lp = a * xlog(x) - lngamma1p(&a);
            *p = xexp(lp);
            *q = -xexpm1(lp);
        } else if (x <= a) {
            *p = 0.0;
            *q = 1.0;
        } else {
            *p = 1.0;
            *q = 0.0;
        }
        return;
    }

    int k = *ind + 1;
    if (k != 1 && k != 2) k = 3;
    double acc = dmax(acc0[k - 1], e);
    double e0 = e0tab[k - 1];
    double x0 = x0tab[k - 1];
    double big = bigtab[k - 1];

    if (a < 1.0) {
        if (a == 0.5) {
            double rx = sqrt(x);
            if (x < 0.25)
                set_p(errf(&rx), p, q);
            else
                set_q(erfcsc(&zero, &rx), p, q);
            return;
        }
        if (x < 1.1) {
            taylor_small_a(a, x, 3.0 * acc / (a + 1.0), p, q);
            return;
        }
        u = a * xexp(a * xlog(x) - x);
        if (u == 0.0) {
            *p = 1.0;
            *q = 0.0;
            return;
        }
        r = u * (1.0 + rgamma1pm1(&a));
        contfrac_q(a, x, r, dmax(5.0 * e, acc), p, q);
        return;
    }

    if (a < big) {
        tt = a + a;
        if (a <= x && x < x0 && (double)ipart(tt) == tt) {
            i = ipart(tt) / 2;
            double c;
            if ((double)i == a) {
                sum = xexp(-x);
                t = sum;
                n = 1;
                c = 0.0;
            } else {
                double rx = sqrt(x);
                sum = erfcsc(&zero, &rx);
                t = xexp(-x) / (rtpi * rx);
                n = 0;
                c = -0.5;
            }
            while (n != i) {
                n += 1;
                c += 1.0;
                t = x * t / c;
                sum += t;
            }
            set_q(sum, p, q);
            return;
        }
        r = xexp(a * xlog(x) - x) / gammafn(&a);
    } else {
        l = x / a;
        if (l == 0.0) {
            *p = 0.0;
            *q = 1.0;
            return;
        }
        s = (0.5 - l) + 0.5;
        z = xm1lnx(&l);
        if (z >= 700.0 / a) {
            if (fabs(s) <= 2.0 * e) {
                *p = 2.0;
                return;
            }
            if (x <= a) {
                *p = 0.0;
                *q = 1.0;
            } else {
                *p = 1.0;
                *q = 0.0;
            }
            return;
        }
        y = a * z;
        rta = sqrt(a);
        if (fabs(s) > e0 / rta && fabs(s) > 0.4) {
            t = xpow(1.0 / a, 2.0);
            double t1 = (((0.75 * t - 1.0) * t + 3.5) * t - 105.0) / (a * 1260.0) - y;
            r = rt2pin * rta * xexp(t1);
        } else {
            double T;
            if (fabs(s) > e0 / rta) {
                /* first form: the erfc term scaled by e^y */
                if (fabs(s) <= 2.0 * e && a * e * e > 0.00328) {
                    *p = 2.0;
                    return;
                }
                cm = xexp(-y);
                double ry = sqrt(y);
                w = 0.5 * erfcsc(&one, &ry);
                u = 1.0 / a;
                z = sqrt(z + z);
                if (l < 1.0) z = -z;
                if (k == 1) {
                    static const int full[7] = {13, 12, 10, 8, 6, 4, 2};
                    static const int brief[7] = {7, 6, 5, 4, 2, 2, 1};
                    T = temme_sum(fabs(s) > 0.001 ? full : brief, z, u);
                } else if (k == 2) {
                    double c0 = z * poly(d0tab, 6, z) - third;
                    double c1 = z * poly(d1tab, 4, z) + d1;
                    double c2 = z * d2tab[0] + d2;
                    T = (c2 * u + c1) * u + c0;
                } else {
                    T = z * poly(d0tab, 3, z) - third;
                }
            } else {
                /* second form: |x/a - 1| so small that erfc is a series */
                if (a * e * e > 0.00328) {
                    *p = 2.0;
                    return;
                }
                cm = (0.5 - y) + 0.5;
                w = (0.5 - sqrt(y) * ((0.5 - y / 3.0) + 0.5) / rtpi) / cm;
                u = 1.0 / a;
                z = sqrt(z + z);
                if (l < 1.0) z = -z;
                if (k == 1) {
                    static const int brief[7] = {7, 6, 5, 4, 2, 2, 1};
                    T = temme_sum(brief, z, u);
                } else if (k == 2) {
                    double c0 = z * poly(d0tab, 2, z) - third;
                    double c1 = z * d1tab[0] + d1;
                    T = (d2 * u + c1) * u + c0;
                } else {
                    T = z * d0tab[0] - third;
                }
            }
            if (l >= 1.0)
                set_q(cm * (w + rt2pin * T / rta), p, q);
            else
                set_p(cm * (w - rt2pin * T / rta), p, q);
            return;
        }
    }

    /* r = x^a e^-x / Gamma(a), or its approximation for large a */
    if (r == 0.0) {
        if (x <= a) {
            *p = 0.0;
            *q = 1.0;
        } else {
            *p = 1.0;
            *q = 0.0;
        }
        return;
    }
    if (x <= dmax(a, alog10)) {
        /* power series for P; the first terms are kept and added last,
         * smallest first */
        double wk[20];
        double apn = a + 1.0;
        t = x / apn;
        wk[0] = t;
        for (n = 2; n <= 20; n++) {
            apn += 1.0;
            t = t * x / apn;
            if (t <= 1e-3) break;
            wk[n - 1] = t;
        }
        if (n > 20) n = 20;
        sum = t;
        double tol = 0.5 * acc;
        int m = 0;
        do {
            apn += 1.0;
            t = t * x / apn;
            sum += t;
        } while (t > tol && ++m < kMaxTerms);
        for (int mm = n - 1; mm >= 1; mm--) sum += wk[mm - 1];
        set_p((r / a) * (1.0 + sum), p, q);
        return;
    }
    if (x >= x0) {
        /* asymptotic series for Q */
        double wk[20];
        double amn = a - 1.0;
        t = amn / x;
        wk[0] = t;
        for (n = 2; n <= 20; n++) {
            amn -= 1.0;
            t = t * amn / x;
            if (fabs(t) <= 1e-3) break;
            wk[n - 1] = t;
        }
        if (n > 20) n = 20;
        sum = t;
        int m = 0;
        while (fabs(t) > acc && m++ < kMaxTerms) {
            amn -= 1.0;
            t = t * amn / x;
            sum += t;
        }
        for (int mm = n - 1; mm >= 1; mm--) sum += wk[mm - 1];
        set_q((r / x) * (1.0 + sum), p, q);
        return;
    }
    contfrac_q(a, x, r, dmax(5.0 * e, acc), p, q);
}

void incgamr(const double *a_, const double *x_, const double *r_, double *p, double *q,
             const double *eps_)
{
    double a = *a_, x = *x_, r = *r_, eps = *eps_;
    int zero = 0;

    if (a * x == 0.0) {
        if (x <= a && x > 0.0) {
            /* a x underflows with both positive (so a < 0.5, x < 1.6e-162):
             * P = x^a / Gamma(1 + a) (1 + O(x)), near 1 for a tiny a */
            double lp = a * xlog(x) - lngamma1p(&a);
            *p = xexp(lp);
            *q = -xexpm1(lp);
        } else if (x <= a) {
            *p = 0.0;
            *q = 1.0;
        } else {
            *p = 1.0;
            *q = 0.0;
        }
        return;
    }
    if (a == 0.5) {
        double rx = sqrt(x);
        if (x < 0.25)
            set_p(errf(&rx), p, q);
        else
            set_q(erfcsc(&zero, &rx), p, q);
        return;
    }
    if (x < 1.1) {
        taylor_small_a(a, x, 0.1 * eps / (a + 1.0), p, q);
        return;
    }
    contfrac_q(a, x, r, eps, p, q);
}

/* Schroeder iteration of incgaminv from xn on the lower tail p (upper = 0)
 * or on the upper tail q (upper = 1) */
static void incgaminv_refine(double a, double xn, double target, int upper, double e,
                             double eps, double tol, double xmin, double amax, double *x,
                             int *ierr)
{
    double am1, pn, qn, r, t, w, h, d;
    if (target <= 1e10 * xmin) {
        *x = xn;
        *ierr = -8;
        return;
    }
    am1 = (a - 0.5) - 0.5;
    for (;;) {
        if (a > amax) {
            d = 0.5 + (0.5 - xn / a);
            if (fabs(d) <= 2.0 * e) {
                *x = xn;
                *ierr = -8;
                return;
            }
        }
        if (*ierr >= 20) {
            *ierr = -6;
            return;
        }
        *ierr += 1;
        int zero = 0;
        incgam(&a, &xn, &pn, &qn, &zero);
        if (pn == 0.0 || qn == 0.0) {
            *x = xn;
            *ierr = -8;
            return;
        }
        r = gamterm(&a, &xn);
        if (r == 0.0) {
            *x = xn;
            *ierr = -8;
            return;
        }
        t = upper ? (target - qn) / r : (pn - target) / r;
        w = 0.5 * (am1 - xn);
        if (fabs(t) <= 0.1 && fabs(w * t) <= 0.1) {
            h = t * (1.0 + w * t);
            *x = xn * (1.0 - h);
            if (*x <= 0.0) {
                *ierr = -7;
                return;
            }
            if (fabs(w) >= 1.0 && fabs(w) * t * t <= eps) return;
            d = fabs(h);
        } else {
            *x = xn * (1.0 - t);
            if (*x <= 0.0) {
                *ierr = -7;
                return;
            }
            d = fabs(t);
        }
        xn = *x;
        if (d > tol) continue;
        if (d <= eps) return;
        if (fabs(target - (upper ? qn : pn)) <= tol * target) return;
    }
}

void incgaminv(const double *a_, double *x, const double *x0_, const double *p_,
               const double *q_, int *ierr)
{
    static const double ln10 = 2.302585;
    static const double c = 0.577215664901533; /* Euler's constant */
    static const double tol = 1e-5;

    double a = *a_, x0 = *x0_, p = *p_, q = *q_;
    int one = 1, two = 2, three = 3;
    double e = mchdbl(&one);
    double xmin = mchdbl(&two);
    double xmax = mchdbl(&three);
    double eps, amin, bmin, dmin_, emin;
    if (e > 1e-10) {
        eps = 1e-8;
        amin = 100.0;
        bmin = 1e-13;
        dmin_ = 1e-4;
        emin = 0.006;
    } else {
        eps = 1e-10;
        amin = 500.0;
        bmin = 1e-28;
        dmin_ = 1e-6;
        emin = 0.002;
    }
    double amax = 4e-11 / (e * e);

    double xn = 0.0, b = 0.0, g, qg, s = 0.0, t, u, w, y = 0.0, z = 0.0, d, rta, s2;
    double ap1, ap2, ap3, apn, sum;

    *x = 0.0;
    if (!(a > 0.0)) {
        *ierr = -2;
        return;
    }
    t = p + q - 1.0;
    if (!(fabs(t) <= e)) {
        *ierr = -4;
        return;
    }
    *ierr = 0;
    if (p == 0.0) return;
    if (q == 0.0) {
        *x = xmax;
        return;
    }
    if (a == 1.0) {
        if (q < 0.9) {
            *x = -xlog(q);
        } else {
            double mp = -p;
            *x = -ln1p(&mp);
        }
        return;
    }

    if (x0 > 0.0) {
        xn = x0;
        goto choose;
    }

    if (a <= 1.0) {
        double ap = a + 1.0;
        g = gammafn(&ap);
        qg = q * g;
        if (qg == 0.0) {
            *x = xmax;
            *ierr = -8;
            return;
        }
        b = qg / a;
        if (qg <= 0.6 * a) {
            if (a < 0.3 && b >= 0.35) {
                t = xexp(-(b + c));
                u = t * xexp(t);
                xn = t * xexp(u);
                goto choose;
            }
            if (b < 0.45) {
                if (b == 0.0) {
                    *x = xmax;
                    *ierr = -8;
                    return;
                }
                y = -xlog(b);
                s = (0.5 - a) + 0.5;
                z = xlog(y);
                t = y - s * z;
                if (b >= 0.15) {
                    xn = y - s * xlog(t) - xlog(1.0 + s / (t + 1.0));
                    goto on_q;
                }
                if (b > 0.01) {
                    u = ((t + 2.0 * (3.0 - a)) * t + (2.0 - a) * (3.0 - a)) /
                        ((t + (5.0 - a)) * t + 2.0);
                    xn = y - s * xlog(t) - xlog(u);
                    goto on_q;
                }
                goto series;
            }
        }
        if (b * q <= 1e-8) {
            xn = xexp(-(q / a + c));
        } else if (p > 0.9) {
            double mq = -q;
            xn = xexp((ln1p(&mq) + lngamma1p(&a)) / a);
        } else {
            xn = xexp(xlog(p * g) / a);
        }
        if (xn == 0.0) {
            *ierr = -3;
            return;
        }
        t = 0.5 + (0.5 - xn / (a + 1.0));
        xn = xn / t;
        goto choose;
    }

    /* a > 1: a normal deviate s of the smaller tail, then the Cornish-Fisher
     * form of the gamma quantile */
    w = q > 0.5 ? xlog(p) : xlog(q);
    t = sqrt(-2.0 * w);
    s = t - (((0.213623493715853 * t + 4.28342155967104) * t + 11.6616720288968) * t +
             3.31125922108741) /
                ((((0.036117081018842 * t + 1.27364489782223) * t + 6.40691597760039) * t +
                  6.61053765625462) * t + 1.0);
    if (q > 0.5) s = -s;
    rta = sqrt(a);
    s2 = s * s;
    xn = a + s * rta + (s2 - 1.0) / 3.0 + s * (s2 - 7.0) / (36.0 * rta) -
         ((3.0 * s2 + 7.0) * s2 - 16.0) / (810.0 * a) +
         s * ((9.0 * s2 + 256.0) * s2 - 433.0) / (38880.0 * a * rta);
    xn = dmax(xn, 0.0);
    if (a >= amin) {
        *x = xn;
        d = 0.5 + (0.5 - *x / a);
        if (fabs(d) <= dmin_) return;
    }
    if (p > 0.5) {
        if (xn < 3.0 * a) goto on_q;
        y = -(w + lngamma(&a));
        d = dmax(2.0, a * (a - 1.0));
        if (y >= ln10 * d) {
            s = 1.0 - a;
            z = xlog(y);
            goto series;
        }
        t = a - 1.0;
        for (int i = 0; i < 2; i++) {
            double v = -t / (xn + 1.0);
            xn = y + t * xlog(xn) - ln1p(&v);
        }
        goto on_q;
    }
    ap1 = a + 1.0;
    if (xn > 0.7 * ap1) goto on_p;
    w = w + lngamma(&ap1);
    if (xn <= 0.15 * ap1) {
        ap2 = a + 2.0;
        ap3 = a + 3.0;
        double xx = *x;
        xx = xexp((w + xx) / a);
        xx = xexp((w + xx - xlog(1.0 + (xx / ap1) * (1.0 + xx / ap2))) / a);
        xx = xexp((w + xx - xlog(1.0 + (xx / ap1) * (1.0 + xx / ap2))) / a);
        xx = xexp((w + xx - xlog(1.0 + (xx / ap1) * (1.0 + (xx / ap2) * (1.0 + xx / ap3)))) / a);
        *x = xx;
        xn = xx;
        if (xn <= 0.01 * ap1) {
            if (xn <= emin * ap1) return;
            goto on_p;
        }
    }
    apn = ap1;
    t = xn / apn;
    sum = 1.0 + t;
    for (int m = 0; m < kMaxTerms; m++) {
        apn += 1.0;
        t = t * xn / apn;
        sum += t;
        if (!(t > 1e-4)) break;
    }
    t = w - xlog(sum);
    xn = xexp((xn + t) / a);
    xn = xn * (1.0 - (a * xlog(xn) - xn - t) / (a - xn));
    goto on_p;

series: {
    /* expansion of the quantile of the upper tail in powers of 1/y */
    double c1 = -s * z;
    double c2 = -s * (1.0 + c1);
    double c3 = s * ((0.5 * c1 + (2.0 - a)) * c1 + (2.5 - 1.5 * a));
    double c4 = -s * (((c1 / 3.0 + (2.5 - 1.5 * a)) * c1 + ((a - 6.0) * a + 7.0)) * c1 +
                      ((11.0 * a - 46.0) * a + 47.0) / 6.0);
    double c5 = -s * ((((-c1 / 4.0 + (11.0 * a - 17.0) / 6.0) * c1 + ((-3.0 * a + 13.0) * a - 13.0)) *
                           c1 +
                       0.5 * (((2.0 * a - 25.0) * a + 72.0) * a - 61.0)) *
                          c1 +
                      (((25.0 * a - 195.0) * a + 477.0) * a - 379.0) / 12.0);
    xn = (((c5 / y + c4) / y + c3) / y + c2) / y + c1 + y;
    if (a <= 1.0 && b <= bmin) {
        *x = xn;
        return;
    }
    goto on_q;
}

choose:
    if (p > 0.5) goto on_q;

on_p:
    incgaminv_refine(a, xn, p, 0, e, eps, tol, xmin, amax, x, ierr);
    return;

on_q:
    incgaminv_refine(a, xn, q, 1, e, eps, tol, xmin, amax, x, ierr);
}

void gamcum(const double *x, const double *a, double *cum, double *ccum)
{
    if (*x != *x || *a != *a) {
        *cum = *ccum = NAN;
        return;
    }
    if (*x <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    int zero = 0;
    incgam(a, x, cum, ccum, &zero);
}

void chicum(const double *x, const double *df, double *cum, double *ccum)
{
    double a = *df * 0.5;
    double xx = *x * 0.5;
    gamcum(&xx, &a, cum, ccum);
}

void poicum(const double *s, const double *lambda, double *cum, double *ccum)
{
    double df = 2.0 * (*s + 1.0);
    double chi = 2.0 * *lambda;
    chicum(&chi, &df, ccum, cum);
}

void chincum(const double *x_, const double *df_, const double *nc_, double *cum, double *ccum)
{
    static const double tiny = 1e-10;
    static const double eps = 1e-5;
    static const int ntired = 1000;

    double x = *x_, df = *df_, nc = *nc_;
    if (x != x || df != df || nc != nc) {
        *cum = *ccum = NAN;
        return;
    }
    if (x <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    if (nc <= tiny) {
        chicum(x_, df_, cum, ccum);
        return;
    }
    double y = x / 2.0;
    if (y == 0.0) { /* x / 2 underflows: the point counts as 0, as in chicum */
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    double lambda = nc / 2.0;
    int c = ipart(lambda);
    if (c == 0) c = 1;

    double cp1 = c + 1.0;
    double w0 = xexp(c * xlog(lambda) - lambda - lngamma2(&cp1));
    double dfc = df + 2.0 * c, p0, q0;
    chicum(&x, &dfc, &p0, &q0);
    double h = dfc / 2.0, hp1 = h + 1.0;
    double a0 = xexp(h * xlog(y) - y - lngamma2(&hp1));
    double sum = w0 * p0;

    /* Backward from the central Poisson term.  Below the centre the terms
     * can grow by many orders while the sum is still below 1e-20 (far in
     * the lower tail the mass sits at small indices), so this direction
     * stops on the relative test only once the sum is not 0, or at index 0.
     * While the sum is 0, it goes on until what is left cannot count: each
     * chi-square cumulative is at most 1 and the Poisson weights below i
     * fall faster than a geometric series of ratio (i - 1)/lambda, so they
     * add up to at most w_i i / (lambda - i + 1); the loop ends when that
     * bound underflows.  A term of the chi-square recurrence that has
     * underflowed (it can rise again by many orders further down) is
     * computed directly. */
    static const int two = 2;
    const double smallest = mchdbl(&two);
    double adj = a0, sumadj = 0.0, w = w0, term;
    double i = c; /* a double: the index may pass the integer range */
    int n = 0;
    do {
        h = (df + 2.0 * i) / 2.0;
        /* from a subnormal term the recurrence would carry its lost
         * precision up by many orders */
        int lost = !(adj >= smallest);
        adj = adj * h / y;
        if (lost || !(adj >= smallest)) {
            double hm1 = h, hm = h - 1.0;
            adj = xexp(hm * xlog(y) - y - lngamma2(&hm1));
        }
        sumadj += adj;
        w = w * i / lambda;
        term = w * (p0 + sumadj);
        sum += term;
        i -= 1;
        n += 1;
        if (sum == 0.0 && w * i / (lambda - i + 1.0) < smallest) break;
    } while (!(i == 0 || (sum != 0.0 && term < eps * sum) || sum != sum));

    /* forward */
    adj = a0;
    sumadj = a0;
    w = w0;
    i = c;
    n = 0;
    do {
        w = w * lambda / (i + 1.0);
        term = w * (p0 - sumadj);
        sum += term;
        i += 1;
        h = (df + 2.0 * i) / 2.0;
        adj = adj * y / h;
        sumadj += adj;
        n += 1;
    } while (!(n > ntired || sum < 1e-20 || term < eps * sum));

    *cum = sum;
    *ccum = (0.5 - sum) + 0.5;
}
