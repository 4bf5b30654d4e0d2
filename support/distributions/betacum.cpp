/* Beta-side cumulative distributions: beta, binomial, negative binomial,
 * F and noncentral F.
 *
 * The first four map their parameters onto the incomplete beta ratio
 * (incbeta.cpp), which returns both tails with the smaller one computed
 * directly, so a tiny upper tail keeps its relative accuracy: against
 * mpmath and exact sums (tests/data/{fcum,bincum,nbincum}_table.inc, tails
 * down to 1e-300) both tails agree to 9e-14 relative.  The noncentral F
 * sums the Poisson mixture of incomplete beta ratios outward from its
 * central term and stops where a term adds less than 1e-4 of the sum:
 * 2.7e-4 relative at worst against the fully summed mixture
 * (tests/data/fnccum_table.inc).  Below the centre the terms can grow by
 * many orders while the sum is still tiny, so that direction stops only on
 * the relative test once the sum is not 0, or when the Poisson weight left
 * below the index (bounded by a geometric series) underflows while it is 0,
 * never on the size of the sum alone; where the point is so small that the backward recurrence
 * underflows (or its factor overflows) a term is computed directly.  For a
 * large dfd both F cumulatives take their chi-square limit (see below).
 *
 * Arguments are not checked (the front ends do that); a NaN argument gives
 * NaN in both tails, and an invalid one what incbeta leaves (both 0).
 */
#include <math.h>

#include "distributions.h"

namespace {

/* More Poisson terms, in either direction, than any noncentrality whose
 * result is representable needs; a NaN sum ends the loops at once. */
const int kMaxTerms = 10000000;

/* Where dfd is large, F is dfn^-1 times a chi-square with dfn degrees of
 * freedom (noncentral for the noncentral F) to O(1 / dfd).  The central F
 * takes that limit only beyond 5e305, near where incbeta fails (above
 * 4e307) and 1 / dfd is far below double precision.  The noncentral F
 * takes it beyond 1e10: its terms difference ln Gamma(dfd / 2 + a) and
 * ln Gamma(dfd / 2), which loses eps dfd ln(dfd) (1e-4 of the sum at 1e11,
 * 1e-2 at 1e13, all of it by 1e15; both overflow beyond 5.1e305), while
 * the limit is good to about 1e-10 there.  With dfn beyond 5e305 (and
 * dfd not) the roles turn: F is dfd over a chi-square with dfd degrees of
 * freedom. */
const double kFDfdLimit = 5e305;
const double kFncDfdLimit = 1e10;

/* ln P(X <= df f) for X chi-square with df degrees of freedom where df f
 * underflows (so df < 0.5): the leading term (df f / 2)^(df/2) /
 * Gamma(1 + df/2) of the series, from logs; 0 when df/2 underflows too */
double lnchi_underflow(double df, double f)
{
    double h = df / 2.0;
    return h * (xlog(df) + xlog(f) - xlog(2.0)) - lngamma1p(&h);
}

/* a ln x, taken as 0 for a = 0 (x^0 = 1 even where x underflowed to 0) */
double alog(double a, double x) { return a == 0.0 ? 0.0 : a * xlog(x); }

bool is_nan(double v) { return v != v; }

void set_nan(double *cum, double *ccum)
{
    *cum = NAN;
    *ccum = NAN;
}

}  // namespace

void betacum(const double *x, const double *y, const double *a, const double *b, double *cum,
             double *ccum)
{
    int ierr;
    if (is_nan(*x) || is_nan(*y) || is_nan(*a) || is_nan(*b)) {
        set_nan(cum, ccum);
        return;
    }
    if (*x <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    if (*y <= 0.0) {
        *cum = 1.0;
        *ccum = 0.0;
        return;
    }
    incbeta(a, b, x, y, cum, ccum, &ierr);
}

void bincum(const double *s, const double *xn, const double *pr, const double *ompr,
            double *cum, double *ccum)
{
    if (is_nan(*s) || is_nan(*xn)) {
        set_nan(cum, ccum);
        return;
    }
    if (*s >= *xn) {
        *cum = 1.0;
        *ccum = 0.0;
        return;
    }
    /* the beta lower tail I_pr(s + 1, xn - s) is the binomial upper tail */
    double a = *s + 1.0, b = *xn - *s;
    betacum(pr, ompr, &a, &b, ccum, cum);
}

void nbincum(const double *s, const double *xn, const double *pr, const double *ompr,
             double *cum, double *ccum)
{
    double b = *s + 1.0;
    betacum(pr, ompr, xn, &b, cum, ccum);
}

void fcum(const double *f, const double *dfn, const double *dfd, double *cum, double *ccum)
{
    int ierr;
    if (is_nan(*f) || is_nan(*dfn) || is_nan(*dfd)) {
        set_nan(cum, ccum);
        return;
    }
    if (*f <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    if (*dfn > kFDfdLimit && *dfd <= kFDfdLimit) {
        /* dfn beyond any count: the numerator over dfn is 1, and F is dfd
         * over a chi-square with dfd degrees of freedom, whose upper tail at
         * dfd / f is the lower tail of F */
        double chi = *dfd / *f, lo, hi;
        if (chi == 0.0) { /* f beyond the largest double over dfd */
            *cum = 1.0;
            *ccum = 0.0;
        } else if (chi == HUGE_VAL) { /* f below the smallest double times dfd */
            *cum = 0.0;
            *ccum = 1.0;
        } else {
            chicum(&chi, dfd, &lo, &hi);
            *cum = hi;
            *ccum = lo;
        }
        return;
    }
    if (*dfd > kFDfdLimit) {
        double chi = *dfn * *f;
        if (chi == HUGE_VAL) { /* dfn f beyond the largest double */
            *cum = 1.0;
            *ccum = 0.0;
        } else if (chi == 0.0) { /* dfn f below the smallest double */
            double lp = lnchi_underflow(*dfn, *f);
            *cum = xexp(lp);
            *ccum = -xexpm1(lp);
        } else {
            chicum(&chi, dfn, cum, ccum);
        }
        return;
    }
    /* the smaller of xx and yy is the quotient, the larger its complement */
    double prod = *dfn * *f, dsum = *dfd + prod, xx = *dfd / dsum, yy;
    if (xx > 0.5) {
        yy = prod / dsum;
        xx = 1.0 - yy;
    } else {
        yy = 1.0 - xx;
    }
    double a = *dfd * 0.5, b = *dfn * 0.5;
    if ((a == 0.0) != (b == 0.0) && *f < HUGE_VAL) {
        /* one of the degrees of freedom so small that its half underflows:
         * its limit, as incbeta takes a zero parameter, but also where the
         * quotient underflows with it: all the mass of F at 0 (dfn -> 0)
         * or beyond every finite f (dfd -> 0) */
        *cum = b == 0.0 ? 1.0 : 0.0;
        *ccum = 1.0 - *cum;
        return;
    }
    /* the beta lower tail at xx is the F upper tail */
    incbeta(&a, &b, &xx, &yy, ccum, cum, &ierr);
}

void fnccum(const double *f_, const double *dfn_, const double *dfd_, const double *pnonc_,
            double *cum, double *ccum)
{
    double f = *f_, dfn = *dfn_, dfd = *dfd_, pnonc = *pnonc_;
    if (is_nan(f) || is_nan(dfn) || is_nan(dfd) || is_nan(pnonc)) {
        set_nan(cum, ccum);
        return;
    }
    if (f <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    if (pnonc < 1e-10) {
        fcum(f_, dfn_, dfd_, cum, ccum);
        return;
    }
    if (dfd / 2.0 == 0.0 && f < HUGE_VAL) {
        /* dfd so small that its half underflows: the limit dfd -> 0, where
         * all the mass lies beyond every finite f */
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    if (dfd > kFncDfdLimit) {
        double chi = dfn * f;
        if (chi == HUGE_VAL) {
            *cum = 1.0;
            *ccum = 0.0;
        } else if (chi == 0.0) { /* only the first Poisson term counts */
            *cum = xexp(-pnonc / 2.0 + lnchi_underflow(dfn, f));
            *ccum = 0.5 + (0.5 - *cum);
        } else {
            chincum(&chi, dfn_, pnonc_, cum, ccum);
        }
        return;
    }

    /* the series is small once sum < 1e-20 or a term adds less than 1e-4 of it */
#define QSMALL(term) (sum < 1e-20 || (term) < 1e-4 * sum)

    double xnonc = pnonc / 2.0;
    /* the central index, kept inside the integer range (beyond it the
     * central weight underflows and the sum is empty) */
    int icent = xnonc < 2147483647.0 ? (int)xnonc : 2147483647;
    if (icent == 0) icent = 1;

    double icp1 = icent + 1.0;
    double centwt = xexp(-xnonc + icent * xlog(xnonc) - lngamma2(&icp1));

    double prod = dfn * f, dsum = dfd + prod, yy = dfd / dsum, xx;
    if (yy > 0.5) {
        xx = prod / dsum;
        yy = 1.0 - xx;
    } else {
        xx = 1.0 - yy;
    }

    double adn = dfn / 2.0 + icent, b = dfd / 2.0, betdn, dummy;
    int ierr;
    incbeta(&adn, &b, &xx, &yy, &betdn, &dummy, &ierr);
    double aup = adn, betup = betdn, sum = centwt * betdn;

    /* backward from the centre: I(adn - 1) = I(adn) + dnterm */
    double xmult = centwt;
    double i = icent; /* a double: the index may pass the integer range */
    double t1 = adn + b, t2 = adn + 1.0;
    double dnterm = xexp(lngamma2(&t1) - lngamma2(&t2) - lngamma2(&b) + adn * xlog(xx) +
                        b * xlog(yy));
    /* Below the centre the terms can grow by many orders while the sum is
     * still below 1e-20 (far in the lower tail the mass sits at small i), so
     * the backward sum stops on the relative test only once the sum is not
     * 0; it has at most icent terms.  While the sum is 0 it goes on until
     * what is left cannot count: each beta ratio is at most 1 and the
     * Poisson weights below i fall faster than a geometric series of ratio
     * (i - 1)/xnonc, so they add up to at most xmult i / (xnonc - i + 1);
     * the loop ends when that bound underflows. */
    static const int two = 2;
    const double smallest = mchdbl(&two);
    double term = xmult * betdn;
    while (i > 0 && !(sum != 0.0 ? term < 1e-4 * sum : xmult * i / (xnonc - i + 1.0) < smallest) &&
           sum == sum) {
        xmult *= (i / xnonc);
        i -= 1;
        adn -= 1.0;
        /* A subnormal term has lost its precision, and the factor can
         * raise it by many orders: the recurrence starts only from a
         * normal one. */
        int lost = !(dnterm >= smallest);
        dnterm = (adn + 1.0) / ((adn + b) * xx) * dnterm;
        if (lost || !(dnterm >= smallest && dnterm < HUGE_VAL)) {
            /* the recurrence lost the term: it underflowed, or x is so
             * near 0 that its factor overflows; the term directly */
            t1 = adn + b;
            t2 = adn + 1.0;
            dnterm = xexp(lngamma2(&t1) - lngamma2(&t2) - lngamma2(&b) + alog(adn, xx) +
                         b * xlog(yy));
        }
        betdn += dnterm;
        term = xmult * betdn;
        sum += term;
    }

    /* forward: I(aup + 1) = I(aup) - upterm */
    i = icent + 1.0;
    xmult = centwt;
    double upterm;
    t1 = aup - 1.0 + b;
    if (t1 == 0.0) {
        upterm = xexp(-lngamma2(&aup) - lngamma2(&b) + alog(aup - 1.0, xx) + b * xlog(yy));
    } else {
        upterm = xexp(lngamma2(&t1) - lngamma2(&aup) - lngamma2(&b) + alog(aup - 1.0, xx) +
                     b * xlog(yy));
    }
    int k = 0;
    do {
        xmult *= (xnonc / i);
        i += 1;
        aup += 1.0;
        upterm = (aup + b - 2.0) * xx / (aup - 1.0) * upterm;
        betup -= upterm;
        sum += xmult * betup;
    } while (!QSMALL(xmult * betup) && sum == sum && ++k < kMaxTerms);
#undef QSMALL

    *cum = sum;
    *ccum = 0.5 + (0.5 - *cum);
}
