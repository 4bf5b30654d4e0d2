/* Asymptotic expansions of the incomplete beta ratio I_x(a, b).
 *
 * incbasym: both parameters large and x near the centre a/(a + b), the
 * expansion in terms of erfc of Didonato and Morris, "Algorithm 708", ACM
 * TOMS 18 (1992), section 2 (after Temme); up to 20 terms, taken in pairs.
 * incbgexp: a large and b <= 1, the expansion of I_x(a, b) in incomplete
 * gamma ratios (same paper, after Temme and Lopez); up to 30 terms.  The
 * driver incbeta decides where each is used; the accuracy figures are those
 * of incbeta.
 */
#include <math.h>

#include "distributions.h"

double incbasym(const double *a_, const double *b_, const double *lambda_, const double *eps_)
{
    static const int num = 20;
    static const double e0 = 1.12837916709551; /* 2/sqrt(pi) */
    static const double e1 = 0.353553390593274; /* 2^(-3/2) */

    double a = *a_, b = *b_, lambda = *lambda_, eps = *eps_;
    double A[num + 1], B[num + 1], G[num + 1], H[num + 1];
    double h, r0, r1, w0, f, t, z0, z, z2, j0, j1, sum, s, h2, hn, w, znm1, zn, t0, t1, r,
        bsum, dsum, u;
    int one = 1;

    if (a >= b) {
        h = b / a;
        r0 = 1.0 / (1.0 + h);
        r1 = (b - a) / a;
        w0 = 1.0 / sqrt(b * (1.0 + h));
    } else {
        h = a / b;
        r0 = 1.0 / (1.0 + h);
        r1 = (b - a) / b;
        w0 = 1.0 / sqrt(a * (1.0 + h));
    }

    double ea = -lambda / a, eb = lambda / b;
    f = a * xmln1p(&ea) + b * xmln1p(&eb);
    t = xexp(-f);
    if (t == 0.0) return 0.0;
    z0 = sqrt(f);
    z = 0.5 * (z0 / e1);
    z2 = f + f;

    A[0] = (2.0 / 3.0) * r1;
    G[0] = -0.5 * A[0];
    H[0] = -G[0];
    j0 = (0.5 / e0) * erfcsc(&one, &z0);
    j1 = e1;
    sum = j0 + H[0] * w0 * j1;

    s = 1.0;
    h2 = h * h;
    hn = 1.0;
    w = w0;
    znm1 = z;
    zn = z2;
    for (int n = 2; n <= num; n += 2) {
        hn = h2 * hn;
        A[n - 1] = 2.0 * r0 * (1.0 + h * hn) / (n + 2.0);
        int np1 = n + 1;
        s += hn;
        A[np1 - 1] = 2.0 * r1 * s / (n + 3.0);

        for (int i = n; i <= np1; i++) {
            r = -0.5 * (i + 1.0);
            B[0] = r * A[0];
            for (int m = 2; m <= i; m++) {
                bsum = 0.0;
                for (int j = 1; j <= m - 1; j++) {
                    int mmj = m - j;
                    bsum += (j * r - mmj) * A[j - 1] * B[mmj - 1];
                }
                B[m - 1] = r * A[m - 1] + (1.0 / m) * bsum;
            }
            G[i - 1] = B[i - 1] / (i + 1.0);
            dsum = 0.0;
            for (int j = 1; j <= i - 1; j++) dsum += H[i - j - 1] * G[j - 1];
            H[i - 1] = -(G[i - 1] + dsum);
        }

        j0 = e1 * znm1 + (n - 1.0) * j0;
        j1 = e1 * zn + n * j1;
        znm1 = z2 * znm1;
        zn = z2 * zn;
        w = w0 * w;
        t0 = H[n - 1] * w * j0;
        w = w0 * w;
        t1 = H[np1 - 1] * w * j1;
        sum += (t0 + t1);
        if (fabs(t0) + fabs(t1) <= eps * sum) break;
    }

    u = xexp(-betacorr(&a, &b));
    return e0 * t * u * sum;
}

void incbgexp(const double *a_, const double *b_, const double *x_, const double *y_, double *w,
              const double *eps_, int *ierr)
{
    double a = *a_, b = *b_, x = *x_, y = *y_, eps = *eps_;
    double G[30], H[30];
    double bm1, nu, lnx, z, r, u, p, q, v, t2, l, j, sum, t, cn, n2, bp2n, s, coef, dj;

    bm1 = (b - 0.5) - 0.5;
    nu = a + 0.5 * bm1;
    if (y > 0.375) {
        lnx = xlog(x);
    } else {
        double my = -y;
        lnx = ln1p(&my);
    }
    z = -nu * lnx;
    if (b * z == 0.0) {
        *ierr = 1;
        return;
    }

    /* r = z^b e^-z / Gamma(b), with e^-z = x^a x^((b - 1)/2) */
    r = b * (1.0 + rgamma1pm1(&b)) * xexp(b * xlog(z));
    r = r * xexp(a * lnx) * xexp(0.5 * bm1 * lnx);
    u = lngamrat(&b, &a) + b * xlog(nu);
    u = r * xexp(-u);
    if (u == 0.0) {
        *ierr = 1;
        return;
    }
    incgamr(&b, &z, &r, &p, &q, &eps);

    v = 0.25 * xpow(1.0 / nu, 2.0);
    t2 = 0.25 * lnx * lnx;
    l = *w / u;
    j = q / r;
    sum = j;
    t = 1.0;
    cn = 1.0;
    n2 = 0.0;
    for (int n = 1; n <= 30; n++) {
        bp2n = b + n2;
        j = (bp2n * (bp2n + 1.0) * j + (z + bp2n + 1.0) * t) * v;
        n2 += 2.0;
        t = t * t2;
        cn = cn / (n2 * (n2 + 1.0));
        G[n - 1] = cn;
        s = 0.0;
        if (n >= 2) {
            coef = b - n;
            for (int i = 1; i <= n - 1; i++) {
                s += coef * G[i - 1] * H[n - i - 1];
                coef += b;
            }
        }
        H[n - 1] = bm1 * cn + s / n;
        dj = H[n - 1] * j;
        sum += dj;
        if (sum <= 0.0) {
            *ierr = 1;
            return;
        }
        if (fabs(dj) <= eps * (sum + l)) break;
    }
    *ierr = 0;
    *w = *w + u * sum;
}
