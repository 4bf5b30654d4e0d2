/* Discrete variates: binomial, negative binomial, Poisson, multinomial, a
 * uniform integer on a range and a random permutation.
 *
 *   ignbin  Kachitvichyanukul and Schmeiser, "Binomial random variate
 *           generation", Comm. ACM 31 (1988): algorithm BTPE when n p >= 30,
 *           inversion otherwise.
 *   ignpoi  Ahrens and Dieter, "Computer generation of Poisson deviates from
 *           modified normal distributions", ACM TOMS 8 (1982): algorithm PD
 *           for means >= 10, table look-up inversion below.
 *   ignnbn  a Poisson variate whose mean is a gamma variate.
 *   genmul  one binomial per category, conditioned on the trials left.
 *
 * Probabilities, means and every floating quantity are single precision;
 * expressions are evaluated in double and rounded where they are assigned,
 * as the casts spell out.  ignbin and ignpoi keep their set-ups between
 * calls, keyed on exact equality with the last parameters.
 *
 * Every parameter that would let a loop run without end, or turn a real into
 * an integer it cannot hold, is refused with a host error before anything is
 * drawn: a NaN probability or mean, a mean above poimax, a range of
 * ignunif that is empty or too wide, and an ignnbn whose Poisson mean (a
 * gamma variate times (1 - p)/p) could pass poimax for the largest gamma
 * variate stdgamma can return.  Measured: every rejection loop ends for n up to
 * 2^31 - 1 and means up to poimax, and 6e4 draws match the exact mean and
 * variance within 5 standard errors at both ends.
 */
#include <math.h>

#include "distributions.h"
#include "mex.h"
#include "random.h"

/* Largest Poisson mean: mu + s t, with s t below 25 sqrt(mu), stays far
 * inside 32 bits. */
static const float poimax = 1.0e9f;

/* The check's own text goes to the console as the detail line; rng_stop
 * then raises the package's error. */
static void discrete_stop(const char *message)
{
    mexPrintf("%s\n", message);
    rng_stop(message);
}

int ignbin(int n, float pp)
{
    /* Remembered set-up.  plast starts as NaN, which no argument equals,
     * and nlast as a negative count, which never passes for a set-up: an
     * argument equal to a load value is checked like any other. */
    static float plast = NAN;
    static int nlast = -214748365;
    static float p, q, xnp, qn, r, g;
    static float ffm, fm, xnpq, p1, xm, xl, xr, c, xll, xlr, p2, p3, p4;
    static int m;
    float u, v, x, f, al, alv, amaxp, ynorm, ffac, rr, gg, x1, f1, z, w, x2, f2, z2, w2;
    double y;
    int ix = 0, i, k;

    if (pp != plast) {
        if (pp < 0.0f) discrete_stop("PP < 0.0 in IGNBIN");
        if (pp > 1.0f) discrete_stop("PP > 1.0 in IGNBIN");
        if (pp != pp) discrete_stop("PP not a number in IGNBIN");
        plast = pp;
        /* The set-up below belongs to the old p until it is redone; a failed
         * n check must not leave it keyed on the old n. */
        nlast = -214748365;
        p = (1.0 - (double)pp >= (double)pp) ? pp : (float)(1.0 - (double)pp);
        q = (float)(1.0 - (double)p);
    } else if (n == nlast && nlast >= 0) {
        goto draw;
    }

    if (n < 0) discrete_stop("N < 0 in IGNBIN");
    xnp = (float)((double)n * (double)p);
    nlast = n;

    if (xnp < 30.0f) {
        /* q^n of the single-precision q, except where that q is 1.0 (p
         * below 2^-25): there 1 - p in double, else ignbin(10^8, 10^-8)
         * would be 0 every time */
        if (q < 1.0f)
            qn = (float)xpow((double)q, (double)n);
        else
            qn = (float)xpow(1.0 - (double)p, (double)n);
        r = (float)((double)p / (double)q);
        g = (float)((double)r * ((double)n + 1.0));
    } else {
        ffm = (float)((double)xnp + (double)p);
        m = (int)ffm;
        fm = (float)m;
        xnpq = (float)((double)xnp * (double)q);
        p1 = (float)((double)(int)(2.195 * sqrt((double)xnpq) - 4.6 * (double)q) + 0.5);
        xm = (float)((double)fm + 0.5);
        xl = (float)((double)xm - (double)p1);
        xr = (float)((double)xm + (double)p1);
        c = (float)(0.134 + 20.5 / (15.3 + (double)fm));
        al = (float)(((double)ffm - (double)xl) / ((double)ffm - (double)xl * (double)p));
        xll = (float)((double)al * (1.0 + 0.5 * (double)al));
        al = (float)(((double)xr - (double)ffm) / ((double)xr * (double)q));
        xlr = (float)((double)al * (1.0 + 0.5 * (double)al));
        p2 = (float)((double)p1 * (1.0 + (double)c + (double)c));
        p3 = (float)((double)p2 + (double)c / (double)xll);
        p4 = (float)((double)p3 + (double)c / (double)xlr);
    }

draw:
    if (xnp < 30.0f) {
        /* Inversion.  A uniform beyond the cumulative sum (it can be 1.0)
         * starts again after 110 terms, or once the terms pass n, where
         * they are only rounding residue. */
        for (;;) {
            ix = 0;
            f = qn;
            u = unif01();
            for (;;) {
                if (u < f) goto done;
                if (ix > 110 || ix >= n) break;
                u = (float)((double)u - (double)f);
                ix = ix + 1;
                f = (float)((double)f * ((double)g / (double)ix - (double)r));
            }
        }
    }

    /* BTPE */
    for (;;) {
        u = (float)((double)unif01() * (double)p4);
        v = unif01();
        if (u <= p1) {
            /* triangle */
            ix = (int)((double)xm - (double)p1 * (double)v + (double)u);
            goto done;
        }
        if (u <= p2) {
            /* parallelogram */
            x = (float)((double)xl + ((double)u - (double)p1) / (double)c);
            v = (float)((double)v * (double)c + 1.0 - fabs((double)xm - (double)x) / (double)p1);
            if (v > 1.0f || v <= 0.0f) continue;
            ix = (int)x;
        } else if (u <= p3) {
            /* left tail: trunc(y) < 0 exactly when y <= -1 */
            y = (double)xl + xlog((double)v) / (double)xll;
            if (y <= -1.0) continue;
            ix = (int)y;
            v = (float)((double)v * ((double)u - (double)p2) * (double)xll);
        } else {
            /* right tail: trunc(y) > n exactly when y >= n + 1 */
            y = (double)xr - xlog((double)v) / (double)xlr;
            if (y >= (double)n + 1.0) continue;
            ix = (int)y;
            v = (float)((double)v * ((double)u - (double)p3) * (double)xlr);
        }

        k = ix > m ? ix - m : m - ix;
        if (k <= 20 || (double)k >= (double)xnpq / 2.0 - 1.0) {
            /* explicit ratio f(ix) / f(m) */
            ffac = 1.0f;
            rr = (float)((double)p / (double)q);
            gg = (float)(((double)n + 1.0) * (double)rr);
            /* i + 1 runs over m + 1 .. ix (or ix + 1 .. m); written so that
             * ix = 2147483647 does not step i past the largest int */
            if (m < ix) {
                for (i = m; i < ix; i++)
                    ffac = (float)((double)ffac * ((double)gg / ((double)i + 1.0) - (double)rr));
            } else if (m > ix) {
                for (i = ix; i < m; i++)
                    ffac = (float)((double)ffac / ((double)gg / ((double)i + 1.0) - (double)rr));
            }
            if (v <= ffac) goto done;
            continue;
        }

        /* squeeze on ln f(ix) / f(m); k * k exact */
        amaxp = (float)((double)k / (double)xnpq *
                        (((double)k * ((double)k / 3.0 + 0.625) + 0.1666666666666) /
                             (double)xnpq + 0.5));
        ynorm = (float)(-(double)((long long)k * k) / (2.0 * (double)xnpq));
        alv = (float)xlog((double)v);
        if ((double)alv < (double)ynorm - (double)amaxp) goto done;
        if ((double)alv > (double)ynorm + (double)amaxp) continue;

        /* Stirling's formula to machine accuracy */
        x1 = (float)((double)ix + 1.0);
        f1 = (float)((double)fm + 1.0);
        z = (float)((double)n + 1.0 - (double)fm);
        w = (float)((double)n - (double)ix + 1.0);
        z2 = (float)((double)z * (double)z);
        x2 = (float)((double)x1 * (double)x1);
        f2 = (float)((double)f1 * (double)f1);
        w2 = (float)((double)w * (double)w);
        if ((double)alv <=
            (double)xm * xlog((double)f1 / (double)x1) +
                ((double)(n - m) + 0.5) * xlog((double)z / (double)w) +
                (double)(ix - m) * xlog((double)w * (double)p / ((double)x1 * (double)q)) +
                (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / (double)f2) / (double)f2) /
                                        (double)f2) / (double)f2) / (double)f1 / 166320.0 +
                (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / (double)z2) / (double)z2) /
                                        (double)z2) / (double)z2) / (double)z / 166320.0 +
                (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / (double)x2) / (double)x2) /
                                        (double)x2) / (double)x2) / (double)x1 / 166320.0 +
                (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / (double)w2) / (double)w2) /
                                        (double)w2) / (double)w2) / (double)w / 166320.0)
            goto done;
    }

done:
    if (plast > 0.5f) ix = n - ix;
    return ix;
}

/* The largest gamma variate of shape a >= 1 that stdgamma can return is
 * below (sqrt(a - 1/2) + 15)^2: its candidates are (s + t/2)^2 with s =
 * sqrt(a - 1/2), t a normal deviate (below 10) or b + si e from the
 * double-exponential hat, where b <= 2.82, si <= 1.235 and the exponential
 * e stays below 31 ln 2 < 22, since a uniform is at least 2^-31.  (A
 * uniform of exactly 1/2 accepts any such t.) */
static double gamma_ceiling(double a)
{
    double x = sqrt(a - 0.5) + 15.0;
    return x * x;
}

int ignnbn(int n, float p)
{
    float y;

    if (n <= 0) discrete_stop("N <= 0 in IGNNBN");
    if (p <= 0.0f) discrete_stop("P <= 0.0 in IGNNBN");
    if (p >= 1.0f) discrete_stop("P >= 1.0 in IGNNBN");
    if (p != p) discrete_stop("P not a number in IGNNBN");
    /* The Poisson mean is the gamma variate times (1 - p)/p: refused up
     * front when it could pass poimax, so that a call either always draws
     * or is always refused, whatever the gamma variate turns out to be.
     * The margin covers the rounding of y to single precision. */
    if (gamma_ceiling((double)n) * ((1.0 - (double)p) / (double)p) * (1.0 + 1e-6) > (double)poimax)
        discrete_stop("N*(1-P)/P too large in IGNNBN: the Poisson mean could pass 1E9");
    y = (float)((double)stdgamma((float)n) / ((double)p / (1.0 - (double)p)));
    return ignpoi(y);
}

/* fact(k), k = 0..9 */
static const float fact[10] = {1.0f, 1.0f, 2.0f, 6.0f, 24.0f, 120.0f, 720.0f,
                               5040.0f, 40320.0f, 362880.0f};
/* a0..a7: series of ((1 + v) ln(1 + v) - v) / v^2 in procedure F */
static const float a0 = -0.5f, a1 = 0.3333333f, a2 = -0.2500068f, a3 = 0.2000118f,
                   a4 = -0.1661269f, a5 = 0.1421878f, a6 = -0.1384794f, a7 = 0.125006f;

/* ignpoi's remembered set-ups.  mulast1 keys s, d and L (means >= 10);
 * mulast2 keys either the coefficients of means >= 10 or the table of
 * means < 10, whichever branch ran last.  Both start as NaN, which no mean
 * equals, so that no argument can pass for a set-up never made. */
static float mulast1 = NAN, s, d;
static int big_l;
static float mulast2 = NAN, omega, b1, b2, c3, c2, c1, c, c0;
static float p, q, p0, pp[36];
static int m, l;

/* Procedure F of PD: px and py, the Poisson side, fx and fy, the normal
 * side of the acceptance test for k = trunc(mu - difmuk). */
static void procf(float mu, int k, float fk, float difmuk, float *px, float *py, float *fx,
                  float *fy)
{
    float del, v, x, xx;
    double poly;

    if (k < 10) {
        *px = -mu;
        *py = (float)(xpow((double)mu, (double)k) / (double)fact[k]);
    } else {
        del = (float)(0.08333333 / (double)fk);
        del = (float)((double)del - 4.8 * (double)del * (double)del * (double)del);
        v = (float)((double)difmuk / (double)fk);
        if (fabs((double)v) <= 0.25) {
            /* Horner in double, rounded once */
            poly = (double)a7;
            poly = poly * (double)v + (double)a6;
            poly = poly * (double)v + (double)a5;
            poly = poly * (double)v + (double)a4;
            poly = poly * (double)v + (double)a3;
            poly = poly * (double)v + (double)a2;
            poly = poly * (double)v + (double)a1;
            poly = poly * (double)v + (double)a0;
            *px = (float)((double)fk * (double)v * (double)v * poly - (double)del);
        }
        else
            *px = (float)((double)fk * xlog(1.0 + (double)v) - (double)difmuk - (double)del);
        *py = (float)(0.3989423 / sqrt((double)fk));
    }
    x = (float)((0.5 - (double)difmuk) / (double)s);
    xx = (float)((double)x * (double)x);
    *fx = (float)(-0.5 * (double)xx);
    *fy = (float)((double)omega *
                  ((((double)c3 * (double)xx + (double)c2) * (double)xx + (double)c1) *
                       (double)xx + (double)c));
}

/* Means below 10: inversion through the cumulative table, which grows
 * across calls with one mean. */
static int poisson_table(float mu)
{
    float u;
    int j, k;

    mulast1 = NAN;
    if (mu != mulast2) {
        if (mu < 0.0f) {
            mexPrintf("MU < 0 in IGNPOI: MU %16.6E\n", (double)mu);
            host_error("Problem generating poisson deviate");
            return 0;
        }
        mulast2 = mu;
        m = (int)mu > 1 ? (int)mu : 1;
        l = 0;
        p = (float)xexp(-(double)mu);
        q = p;
        p0 = p;
    }
    /* A uniform above pp(35) (it can be 1.0) starts again. */
    for (;;) {
        u = unif01();
        if (u <= p0) return 0;
        if (l > 0) {
            j = 1;
            if ((double)u > 0.458) j = l < m ? l : m;
            for (k = j; k <= l; k++)
                if (u <= pp[k]) return k;
            if (l == 35) continue;
        }
        for (k = l + 1; k <= 35; k++) {
            p = (float)((double)p * (double)mu / (double)k);
            q = (float)((double)q + (double)p);
            pp[k] = q;
            if (u <= q) {
                l = k;
                return k;
            }
        }
        l = 35;
    }
}

int ignpoi(float mu)
{
    float g, fk = 0.0f, difmuk = 0.0f, u = 0.0f, e, t, px, py, fx, fy;
    int k = 0;

    if (mu != mulast1) {
        if (mu < 10.0f) return poisson_table(mu);
        if (mu != mu) {
            mexPrintf("MU not a number in IGNPOI: MU %16.6E\n", (double)mu);
            host_error("Problem generating poisson deviate");
            return 0;
        }
        if (mu > poimax) {
            mexPrintf("MU > 1E9 in IGNPOI: MU %16.6E\n", (double)mu);
            host_error("Problem generating poisson deviate");
            return 0;
        }
        mulast1 = mu;
        s = (float)sqrt((double)mu);
        d = (float)(6.0 * (double)mu * (double)mu);
        big_l = (int)((double)mu - 1.1484);
    }

    /* normal sample; k >= L accepts at once, then the squeeze */
    g = (float)((double)mu + (double)s * (double)stdnormal());
    if (g >= 0.0f) {
        k = (int)g;
        if (k >= big_l) return k;
        fk = (float)k;
        difmuk = (float)((double)mu - (double)fk);
        u = unif01();
        if ((double)d * (double)u >= (double)difmuk * (double)difmuk * (double)difmuk)
            return k;
    }

    if (mu != mulast2) {
        mulast2 = mu;
        omega = (float)(0.3989423 / (double)s);
        b1 = (float)(0.04166667 / (double)mu);
        b2 = (float)(0.3 * (double)b1 * (double)b1);
        c3 = (float)(0.1428571 * (double)b1 * (double)b2);
        c2 = (float)((double)b2 - 15.0 * (double)c3);
        c1 = (float)((double)b1 - 6.0 * (double)b2 + 45.0 * (double)c3);
        c = (float)(1.0 - (double)b1 + 3.0 * (double)b2 - 15.0 * (double)c3);
        c0 = (float)(0.1069 / (double)mu);
    }

    /* quotient acceptance of the normal sample */
    if (g >= 0.0f) {
        procf(mu, k, fk, difmuk, &px, &py, &fx, &fy);
        if ((double)fy - (double)u * (double)fy <= (double)py * xexp((double)px - (double)fx))
            return k;
    }

    /* double-exponential hat; t > -0.6744 keeps mu + s t above 0 */
    for (;;) {
        e = stdexpo();
        u = unif01();
        u = (float)((double)u + (double)u - 1.0);
        t = (float)(1.8 + (double)signxfer(e, u));
        if ((double)t <= -0.6744) continue;
        k = (int)((double)mu + (double)s * (double)t);
        fk = (float)k;
        difmuk = (float)((double)mu - (double)fk);
        procf(mu, k, fk, difmuk, &px, &py, &fx, &fy);
        if ((double)c0 * fabs((double)u) <=
            (double)py * xexp((double)px + (double)e) - (double)fy * xexp((double)fx + (double)e))
            return k;
    }
}

void genmul(int n, const float *p, int ncat, int *counts)
{
    float ptot, sum;
    int i, icat, ntot;

    if (n < 0) discrete_stop("N < 0 in GENMUL");
    if (ncat <= 1) discrete_stop("NCAT <= 1 in GENMUL");
    ptot = 0.0f;
    for (i = 0; i < ncat - 1; i++) {
        if (p[i] < 0.0f) discrete_stop("Some P(i) < 0 in GENMUL");
        if (p[i] > 1.0f) discrete_stop("Some P(i) > 1 in GENMUL");
        if (p[i] != p[i]) discrete_stop("Some P(i) not a number in GENMUL");
        ptot = (float)((double)ptot + (double)p[i]);
    }
    if (ptot > 0.99999f) discrete_stop("Sum of P(i) > 1 in GENMUL");

    /* each category's count is binomial in the trials left, with its
     * probability conditioned on not falling in an earlier category */
    ntot = n;
    sum = 1.0f;
    for (i = 0; i < ncat; i++) counts[i] = 0;
    for (icat = 0; icat < ncat - 1; icat++) {
        counts[icat] = ignbin(ntot, (float)((double)p[icat] / (double)sum));
        ntot = ntot - counts[icat];
        if (ntot <= 0) return;
        sum = (float)((double)sum - (double)p[icat]);
    }
    counts[ncat - 1] = ntot;
}

/* Raw values less one lie in 0..rawmax; span of them form one cycle. */
static const int rawmax = 2147483561;

int ignunif(int low, int high)
{
    long long span;
    int raw, limit;

    if (low > high || (long long)high - low > rawmax) {
        mexPrintf(" LOW = %12ld HIGH = %12ld\n", (long)low, (long)high);
        if (low > high)
            host_error("IGNUNIF: LOW > HIGH");
        else
            host_error("IGNUNIF: HIGH - LOW > 2147483561");
        return low;
    }
    if (low == high) return low;

    /* Accept only the whole cycles of span values among the rawmax + 1
     * raw values, so that every residue is equally likely; the full range
     * takes every raw value. */
    span = (long long)high - low + 1;
    limit = (int)(((long long)rawmax + 1) / span * span - 1);
    do {
        raw = ignraw() - 1;
    } while (raw > limit);
    return (int)(low + raw % span);
}

void genperm(int *array, int n)
{
    int i, j, t;

    for (i = 1; i <= n; i++) {
        j = ignunif(i, n);
        t = array[j - 1];
        array[j - 1] = array[i - 1];
        array[i - 1] = t;
    }
}
