/* Parameterised continuous variates: beta, chi-square, exponential, F,
 * gamma, noncentral chi-square, noncentral F, normal and uniform, built on
 * unif01 and the standard generators.
 *
 * Beta: Cheng, "Generating beta variates with nonintegral shape
 * parameters", Comm. ACM 21 (1978), algorithms BB (both shapes > 1) and BC.
 *
 * Arguments and results are single precision; expressions are evaluated in
 * double and rounded where they are assigned.  Parameter errors print one
 * detail line and end the host call before anything is drawn.
 */
#include <math.h>

#include "distributions.h"
#include "mex.h"
#include "random.h"

/* e^v beyond this overflows single precision */
static const float expmax = 87.49823f;
/* stored in place of an overflowing value */
static const float infnty = 1.0e38f;
/* smallest accepted beta shape; guard of the F ratios */
static const float minval = 1.0e-37f;
/* ln 4 and 1 + ln 5 of Cheng's acceptance tests */
static const float log4 = 1.3862944f;
static const float log5p1 = 2.609438f;
/* degrees of freedom at or below this count as exactly 1 */
static const float dfone = 1.000001f;

/* a * e^v without overflow.  For a > 1 the product is bounded after the
 * exponential; for a <= 1 the factor goes into the exponent. */
static float betaw(float a, float v)
{
    float e, x;

    if (a > 1.0f) {
        if (v > expmax)
            return infnty;
        e = (float)xexp((double)v);
        if ((double)e > 1.0e38 / (double)a)
            return infnty;
        return (float)((double)e * (double)a);
    }
    if (v <= expmax)
        return (float)((double)a * xexp((double)v));
    x = (float)((double)v + xlog((double)a));
    if (x > expmax)
        return infnty;
    return (float)xexp((double)x);
}

float genbeta(float aa, float bb)
{
    /* last accepted pair and its set-up; NaN equals nothing, so the first
     * call always checks its pair, whatever it is */
    static float lasta = NAN, lastb = NAN;
    static float a, b, alpha, beta, gamma, delta, k1, k2;
    float u1, u2, v, w = 0.0f, y, z, r, s, t;
    int newpair = 0;

    if (aa != lasta || bb != lastb) {
        if (aa < minval || bb < minval) {
            mexPrintf(" AA: %16.6E BB %16.6E\n", (double)aa, (double)bb);
            host_error("problem generating beta variate");
            return 0.0f;
        }
        lasta = aa;
        lastb = bb;
        newpair = 1;
    }

    if ((aa < bb ? aa : bb) > 1.0f) {
        /* BB */
        if (newpair) {
            a = aa < bb ? aa : bb;
            b = aa > bb ? aa : bb;
            alpha = (float)((double)a + (double)b);
            beta = (float)sqrt(((double)alpha - 2.0) /
                               (2.0 * (double)a * (double)b - (double)alpha));
            gamma = (float)((double)a + 1.0 / (double)beta);
        }
        for (;;) {
            u1 = unif01();
            u2 = unif01();
            /* u1 = 1 gives an infinite quotient; betaw maps v = inf to the
             * overflow value and the tests below accept normally */
            v = (float)((double)beta * xlog((double)u1 / (1.0 - (double)u1)));
            w = betaw(a, v);
            z = (float)((double)u1 * (double)u1 * (double)u2);
            r = (float)((double)gamma * (double)v - (double)log4);
            s = (float)((double)a + (double)r - (double)w);
            if ((double)s + (double)log5p1 >= 5.0 * (double)z)
                break;
            t = (float)xlog((double)z);
            if (s > t)
                break;
            if ((double)alpha / ((double)b + (double)w) < (double)minval)
                continue;
            if ((double)r + (double)alpha * xlog((double)alpha / ((double)b + (double)w)) <
                (double)t)
                continue;
            break;
        }
    } else {
        /* BC */
        if (newpair) {
            a = aa > bb ? aa : bb;
            b = aa > bb ? bb : aa;
            alpha = (float)((double)a + (double)b);
            beta = (float)(1.0 / (double)b);
            delta = (float)(1.0 + (double)a - (double)b);
            k1 = (float)((double)delta *
                         ((double)0.0138889f + (double)0.0416667f * (double)b) /
                         ((double)a * (double)beta - (double)0.777778f));
            k2 = (float)(0.25 + (0.5 + 0.25 / (double)delta) * (double)b);
        }
        for (;;) {
            u1 = unif01();
            u2 = unif01();
            if (u1 < 0.5f) {
                y = (float)((double)u1 * (double)u2);
                z = (float)((double)u1 * (double)y);
                if (0.25 * (double)u2 + (double)z - (double)y >= (double)k1)
                    continue;
            } else {
                z = (float)((double)u1 * (double)u1 * (double)u2);
                if (z <= 0.25f) {
                    v = (float)((double)beta * xlog((double)u1 / (1.0 - (double)u1)));
                    w = betaw(a, v);
                    break;
                }
                if (z >= k2)
                    continue;
            }
            v = (float)((double)beta * xlog((double)u1 / (1.0 - (double)u1)));
            w = betaw(a, v);
            if ((double)alpha / ((double)b + (double)w) < (double)minval)
                continue;
            if (xlog((double)z) >
                (double)alpha * (xlog((double)alpha / ((double)b + (double)w)) + (double)v) -
                    (double)log4)
                continue;
            break;
        }
    }

    if (aa == a)
        return (float)((double)w / ((double)b + (double)w));
    return (float)((double)b / ((double)b + (double)w));
}

float genchisq(float df)
{
    if (df <= 0.0f) {
        mexPrintf(" Value of DF: %16.6E\n", (double)df);
        host_error("Problem generating chi-squared deviate");
        return 0.0f;
    }
    return (float)(2.0 * (double)stdgamma((float)((double)df / 2.0)));
}

float genexpo(float av)
{
    if (av < 0.0f) {
        mexPrintf(" Value of AV: %16.6E\n", (double)av);
        host_error("Problem generating exponential deviate");
        return 0.0f;
    }
    return (float)((double)stdexpo() * (double)av);
}

float genfdist(float dfn, float dfd)
{
    float xnum, xden;

    if (dfn <= 0.0f || dfd <= 0.0f) {
        mexPrintf(" DFN value: %16.6E DFD value: %16.6E\n", (double)dfn, (double)dfd);
        host_error("Problem generating F deviate");
        return 0.0f;
    }
    xnum = (float)(2.0 * (double)stdgamma((float)((double)dfn / 2.0)) / (double)dfn);
    xden = (float)(2.0 * (double)stdgamma((float)((double)dfd / 2.0)) / (double)dfd);
    if ((double)xden <= (double)minval * (double)xnum) {
        mexPrintf(" Numerator %16.6E Denominator %16.6E\n", (double)xnum, (double)xden);
        host_error("Problem generating F-deviate");
        return infnty;
    }
    return (float)((double)xnum / (double)xden);
}

float gengamma(float a, float r)
{
    if (a <= 0.0f || r <= 0.0f) {
        mexPrintf(" A value: %16.6E R value: %16.6E\n", (double)a, (double)r);
        host_error("Problem generating gamma deviate");
        return 0.0f;
    }
    return (float)((double)stdgamma(r) / (double)a);
}

float gennchisq(float df, float xnonc)
{
    float chi;
    double z;

    if (df < 1.0f || xnonc < 0.0f) {
        mexPrintf("Value of DF: %16.6E Value of XNONC: %16.6E\n", (double)df, (double)xnonc);
        host_error("Problem generating non-central chi-squared deviate");
        return 0.0f;
    }
    if (df < dfone) {
        z = (double)stdnormal() + sqrt((double)xnonc);
        return (float)(z * z);
    }
    /* the central part is drawn before the normal */
    chi = stdgamma((float)(((double)df - 1.0) / 2.0));
    z = (double)stdnormal() + sqrt((double)xnonc);
    return (float)(2.0 * (double)chi + z * z);
}

float gennfdist(float dfn, float dfd, float xnonc)
{
    float chi, xnum, xden;
    double z;

    if (dfn < 1.0f || dfd <= 0.0f || xnonc < 0.0f) {
        mexPrintf("DFN value: %16.6E DFD value: %16.6E XNONC value: \n%16.6E\n",
                  (double)dfn, (double)dfd, (double)xnonc);
        host_error("Problem generating non-central F-deviate");
        return 0.0f;
    }
    if (dfn < dfone) {
        z = (double)stdnormal() + sqrt((double)xnonc);
        xnum = (float)(z * z);
    } else {
        chi = stdgamma((float)(((double)dfn - 1.0) / 2.0));
        z = (double)stdnormal() + sqrt((double)xnonc);
        xnum = (float)((2.0 * (double)chi + z * z) / (double)dfn);
    }
    xden = (float)(2.0 * (double)stdgamma((float)((double)dfd / 2.0)) / (double)dfd);
    if ((double)xden <= (double)minval * (double)xnum) {
        mexPrintf(" Numerator %16.6E Denominator %16.6E\n", (double)xnum, (double)xden);
        host_error("Problem generating non-central F-deviate");
        return infnty;
    }
    return (float)((double)xnum / (double)xden);
}

float gennormal(float av, float sd)
{
    if (sd < 0.0f) {
        mexPrintf(" Value of SD: %16.6E\n", (double)sd);
        host_error("Problem generating normal deviate");
        return 0.0f;
    }
    return (float)((double)sd * (double)stdnormal() + (double)av);
}

float genunf(float low, float high)
{
    if (low > high) {
        mexPrintf("LOW > HIGH in GENUNF: LOW %16.6E HIGH: %16.6E\n", (double)low, (double)high);
        host_error("Problem generating uniform deviate");
        return low;
    }
    return (float)((double)low + ((double)high - (double)low) * (double)unif01());
}
