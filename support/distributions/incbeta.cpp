/* Incomplete beta ratio w = I_x(a, b) and its complement w1 = 1 - w.
 *
 * The method of Didonato and Morris, "Algorithm 708: Significant digit
 * computation of the incomplete beta function ratios", ACM TOMS 18 (1992):
 * a decision tree over a, b and x chooses among the power series (incbser),
 * two series for a vanishing parameter (incbsmallb, incbsmalla), a finite
 * recurrence that shifts a parameter by an integer (incbstep), the
 * continued fraction (incbcf) and two asymptotic expansions
 * (incbeta_expansions.cpp).  The smaller tail is always computed directly,
 * the other as 0.5 + (0.5 - small), so tails of 1e-300 keep their relative
 * accuracy.  The caller supplies both x and y = 1 - x and whichever is small
 * is used as given.
 *
 * Measured against mpmath at 50 digits (tests/data/incbeta_table.inc, 803
 * points on both sides of every threshold of the tree, both tails down to
 * 1e-300) and against exact binomial sums for integer a, b (339 points),
 * relative error of each tail: 1.0e-14 at worst where the problem is well
 * conditioned.  Elsewhere the error follows the condition of the double
 * arithmetic, about eps (kappa + |ln tail|) with kappa = x^a y^b / (B(a, b)
 * max(x, y) tail): 1.6e-13 for a tail of 7e-297, 8.6e-13 at a = 1e5,
 * b = 3e5 in a tail of 2e-280.
 *
 * The series and the continued fraction carry caps no valid argument
 * reaches; NaN arguments fail the range tests (codes 1, 3 and 4).
 */
#include <math.h>

#include "distributions.h"

namespace {

/* More terms than any argument inside the methods' regions needs. */
const int kMaxTerms = 100000;

}  // namespace

void incbeta(const double *a_, const double *b_, const double *x_, const double *y_, double *w,
             double *w1, int *ierr)
{
    double a = *a_, b = *b_, x = *x_, y = *y_;
    int one = 1, n, ierr1;
    double eps, z, a0, b0, x0, y0, lambda, t;
    bool swapped = false;

    *w = 0.0;
    *w1 = 0.0;
    eps = mchdbl(&one);

    /* the range tests are written so that NaN fails them */
    if (!(a >= 0.0) || !(b >= 0.0)) {
        *ierr = 1;
        return;
    }
    if (a == 0.0 && b == 0.0) {
        *ierr = 2;
        return;
    }
    if (!(x >= 0.0 && x <= 1.0)) {
        *ierr = 3;
        return;
    }
    if (!(y >= 0.0 && y <= 1.0)) {
        *ierr = 4;
        return;
    }
    z = ((x + y) - 0.5) - 0.5;
    if (fabs(z) > 3.0 * eps) {
        *ierr = 5;
        return;
    }

    *ierr = 0;
    if (x == 0.0) {
        if (a == 0.0) {
            *ierr = 6;
            return;
        }
        *w = 0.0;
        *w1 = 1.0;
        return;
    }
    if (y == 0.0) {
        if (b == 0.0) {
            *ierr = 7;
            return;
        }
        *w = 1.0;
        *w1 = 0.0;
        return;
    }
    if (a == 0.0) {
        *w = 1.0;
        *w1 = 0.0;
        return;
    }
    if (b == 0.0) {
        *w = 0.0;
        *w1 = 1.0;
        return;
    }

    eps = dmax(eps, 1e-15);
    if (dmax(a, b) < 0.001 * eps) {
        *w = b / (a + b);
        *w1 = a / (a + b);
        return;
    }

    a0 = a;
    b0 = b;
    x0 = x;
    y0 = y;
#define SWAP_ARGS()  \
    do {             \
        swapped = true; \
        a0 = b;      \
        b0 = a;      \
        x0 = y;      \
        y0 = x;      \
    } while (0)

    double eps15 = 15.0 * eps;

    if (dmin(a0, b0) <= 1.0) {
        /* at least one parameter at most 1 */
        if (x > 0.5) SWAP_ARGS();
        if (b0 < dmin(eps, eps * a0)) {
            *w = incbsmallb(&a0, &b0, &x0, &eps);
            *w1 = 0.5 + (0.5 - *w);
            goto done;
        }
        if (a0 < dmin(eps, eps * b0) && b0 * x0 <= 1.0) {
            *w1 = incbsmalla(&a0, &b0, &x0, &eps);
            *w = 0.5 + (0.5 - *w1);
            goto done;
        }
        if (dmax(a0, b0) <= 1.0) {
            if (a0 >= dmin(0.2, b0)) goto s1;
            if (xpow(x0, a0) <= 0.9) goto s1;
            if (x0 >= 0.3) goto s2;
            goto g20;
        }
        if (b0 <= 1.0) goto s1;
        if (x0 >= 0.3) goto s2;
        if (x0 < 0.1 && xpow(x0 * b0, a0) <= 0.7) goto s1;
        if (b0 > 15.0) {
            *w1 = 0.0;
            goto g0;
        }
        goto g20;
    }

    /* a0 > 1 and b0 > 1 */
    if (a <= b)
        lambda = a - (a + b) * x;
    else
        lambda = (a + b) * y - b;
    if (lambda < 0.0) {
        SWAP_ARGS();
        lambda = fabs(lambda);
    }
    if (b0 < 40.0) {
        if (b0 * x0 <= 0.7) goto s1;
        /* shift b0 down to (0, 1] by a finite sum, then finish with the
         * series or the expansion for large a */
        n = (int)b0;
        b0 -= n;
        if (b0 == 0.0) {
            n -= 1;
            b0 = 1.0;
        }
        *w = incbstep(&b0, &a0, &y0, &x0, &n, &eps);
        if (x0 <= 0.7) {
            *w += incbser(&a0, &b0, &x0, &eps);
        } else {
            if (a0 <= 15.0) {
                n = 20;
                *w += incbstep(&a0, &b0, &x0, &y0, &n, &eps);
                a0 += 20.0;
            }
            incbgexp(&a0, &b0, &x0, &y0, w, &eps15, &ierr1);
        }
        *w1 = 0.5 + (0.5 - *w);
        goto done;
    }
    {
        double m = a0 <= b0 ? a0 : b0;
        if (m > 100.0 && lambda <= 0.03 * m) {
            double eps100 = 100.0 * eps;
            *w = incbasym(&a0, &b0, &lambda, &eps100);
        } else {
            *w = incbcf(&a0, &b0, &x0, &y0, &lambda, &eps15);
        }
        *w1 = 0.5 + (0.5 - *w);
        goto done;
    }

s1:
    *w = incbser(&a0, &b0, &x0, &eps);
    *w1 = 0.5 + (0.5 - *w);
    goto done;

s2:
    *w1 = incbser(&b0, &a0, &y0, &eps);
    *w = 0.5 + (0.5 - *w1);
    goto done;

g20:
    n = 20;
    *w1 = incbstep(&b0, &a0, &y0, &x0, &n, &eps);
    b0 += 20.0;

g0:
    incbgexp(&b0, &a0, &y0, &x0, w1, &eps15, &ierr1);
    *w = 0.5 + (0.5 - *w1);

done:
    if (swapped) {
        t = *w;
        *w = *w1;
        *w1 = t;
    }
#undef SWAP_ARGS
    (void)t;
}

double incbser(const double *a_, const double *b_, const double *x_, const double *eps_)
{
    double a = *a_, b = *b_, x = *x_, eps = *eps_;
    double a0, b0, apb, c, f, t, u, z, sum, tol, n;

    if (x == 0.0) return 0.0;

    /* f = x^a / (a B(a, b)) */
    a0 = dmin(a, b);
    if (a0 >= 1.0) {
        z = a * xlog(x) - lnbeta(&a, &b);
        f = xexp(z) / a;
    } else {
        b0 = dmax(a, b);
        if (b0 >= 8.0) {
            u = lngamma1p(&a0) + lngamrat(&a0, &b0);
            z = a * xlog(x) - u;
            f = a0 / a * xexp(z);
        } else if (b0 > 1.0) {
            u = lngamma1p(&a0);
            int m = (int)(b0 - 1.0);
            if (m >= 1) {
                c = 1.0;
                for (int i = 0; i < m; i++) {
                    b0 -= 1.0;
                    c = c * (b0 / (a0 + b0));
                }
                u = xlog(c) + u;
            }
            z = a * xlog(x) - u;
            b0 -= 1.0;
            apb = a0 + b0;
            if (apb > 1.0) {
                u = apb - 1.0;
                t = (1.0 + rgamma1pm1(&u)) / apb;
            } else {
                t = 1.0 + rgamma1pm1(&apb);
            }
            f = xexp(z) * (a0 / a) * (1.0 + rgamma1pm1(&b0)) / t;
        } else {
            f = xpow(x, a);
            if (f == 0.0) return f;
            apb = a + b;
            if (apb > 1.0) {
                u = apb - 1.0;
                z = (1.0 + rgamma1pm1(&u)) / apb;
            } else {
                z = 1.0 + rgamma1pm1(&apb);
            }
            c = (1.0 + rgamma1pm1(&a)) * (1.0 + rgamma1pm1(&b)) / z;
            f = f * c * (b / apb);
        }
    }
    if (f == 0.0 || a <= 0.1 * eps) return f;

    tol = eps / a;
    n = 0.0;
    sum = 0.0;
    c = 1.0;
    int k = 0;
    do {
        n += 1.0;
        c = c * (0.5 + (0.5 - b / n)) * x;
        t = c / (a + n);
        sum += t;
    } while (fabs(t) > tol && ++k < kMaxTerms);
    return f * (1.0 + a * sum);
}

double incbsmallb(const double *a_, const double *b_, const double *x_, const double *eps_)
{
    double a = *a_, b = *b_, x = *x_, eps = *eps_;
    double f = 1.0, t, tol, an, s, c;
    int one = 1;

    if (a > 0.001 * eps) {
        t = a * xlog(x);
        if (t < explim(&one)) return 0.0;
        f = xexp(t);
    }
    /* 1/B(a, b) is b to the working precision */
    f = b / a * f;

    tol = eps / a;
    an = a + 1.0;
    t = x;
    s = t / an;
    int k = 0;
    do {
        an += 1.0;
        t = x * t;
        c = t / an;
        s += c;
    } while (fabs(c) > tol && ++k < kMaxTerms);
    return f * (1.0 + a * s);
}

double incbsmalla(const double *a_, const double *b_, const double *x_, const double *eps_)
{
    static const double g = 0.577215664901533; /* Euler's constant */
    double a = *a_, b = *b_, x = *x_, eps = *eps_;
    double bx = b * x, t = x - bx, c, tol, j, s, aj;

    if (b * eps <= 0.02)
        c = xlog(x) + digamma(&b) + g + t;
    else
        c = xlog(bx) + g + t;

    tol = 5.0 * eps * fabs(c);
    j = 1.0;
    s = 0.0;
    int k = 0;
    do {
        j += 1.0;
        t = t * (x - bx / j);
        aj = t / j;
        s += aj;
    } while (fabs(aj) > tol && ++k < kMaxTerms);
    return -a * (c + s);
}

double incbstep(const double *a_, const double *b_, const double *x_, const double *y_,
                const int *n_, const double *eps_)
{
    double a = *a_, b = *b_, x = *x_, y = *y_, eps = *eps_;
    int n = *n_;
    double apb = a + b, ap1 = a + 1.0, d = 1.0, r, w, l, r1;
    int mu = 0, k, nm1, i, zero = 0, one = 1;

    /* scale the terms by e^-mu when they may underflow */
    if (n != 1 && a >= 1.0 && apb >= 1.1 * ap1) {
        mu = (int)fabs(explim(&one));
        k = (int)explim(&zero);
        if (k < mu) mu = k;
        d = xexp(-(double)mu);
    }

    r = betapowe(&mu, &a, &b, &x, &y) / a;
    if (n == 1 || r == 0.0) return r;
    nm1 = n - 1;
    w = d;

    /* the terms grow while i < (b - 1) x / y - a: add those without a test */
    k = 0;
    if (b > 1.0) {
        if (y > 1e-4) {
            r1 = (b - 1.0) * x / y - a;
            if (r1 >= 1.0) {
                k = nm1;
                if (r1 < nm1) k = (int)r1;
            }
        } else {
            k = nm1;
        }
        for (i = 1; i <= k; i++) {
            l = i - 1;
            d = (apb + l) / (ap1 + l) * x * d;
            w += d;
        }
        if (k == nm1) return r * w;
    }

    for (i = k + 1; i <= nm1; i++) {
        l = i - 1;
        d = (apb + l) / (ap1 + l) * x * d;
        w += d;
        if (d <= eps * w) break;
    }
    return r * w;
}

double incbcf(const double *a_, const double *b_, const double *x_, const double *y_,
              const double *lambda_, const double *eps_)
{
    double a = *a_, b = *b_, x = *x_, y = *y_, lambda = *lambda_, eps = *eps_;
    double f, c, c0, c1, yp1, n, p, s, an, bn, anp1, bnp1, r, r0, t, w, e, alpha, beta;

    f = betapow(&a, &b, &x, &y);
    if (f == 0.0) return 0.0;

    c = 1.0 + lambda;
    c0 = b / a;
    c1 = 1.0 + 1.0 / a;
    yp1 = y + 1.0;
    n = 0.0;
    p = 1.0;
    s = a + 1.0;
    an = 0.0;
    bn = 1.0;
    anp1 = 1.0;
    bnp1 = c / c1;
    r = c1 / c;

    for (int k = 0; k < kMaxTerms; k++) {
        n += 1.0;
        t = n / a;
        w = n * (b - n) * x;
        e = a / s;
        alpha = p * (p + c0) * e * e * (w * x);
        e = (1.0 + t) / (c1 + t + t);
        beta = n + w / s + e * (c + n * yp1);
        p = 1.0 + t;
        s += 2.0;

        t = alpha * an + beta * anp1;
        an = anp1;
        anp1 = t;
        t = alpha * bn + beta * bnp1;
        bn = bnp1;
        bnp1 = t;

        r0 = r;
        r = anp1 / bnp1;
        if (fabs(r - r0) <= eps * r) break;

        /* rescale */
        an = an / bnp1;
        bn = bn / bnp1;
        anp1 = r;
        bnp1 = 1.0;
    }
    return f * r;
}
