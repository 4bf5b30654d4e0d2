// Every public routine of the distribution package's special functions,
// machine helpers and normal functions, called with NaN and infinities in
// each argument in turn: each returns NaN, the limit that is listed
// below, or its own "cannot be computed" value, and returns at all.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "distributions.h"
#include "mexhost.h"

namespace {

// v points at the routine's floating-point arguments in order. The table's lambdas capture
// nothing, which is what lets them convert to this plain pointer; integer arguments such as mu or
// ind are therefore fixed inside each lambda.
typedef double (*Call)(const double *v);

// One row is one routine on one branch. A routine with several branches has several rows, told
// apart by a suffix in the name, and the name is also the key by which listed() finds the expected
// outcomes.
struct Routine {
    const char *name;
    int nargs;
    // Rows with fewer than four arguments leave the rest zero. The array keeps its full length in
    // each row, so the tests can copy it whole.
    double base[4];  // ordinary arguments; one at a time is replaced
    Call call;
};

// the large-argument branches get their own base rows
const Routine kRoutines[] = {
    {"lngamma", 1, {2.5}, [](const double *v) { return lngamma(v); }},
    {"lngamma1p", 1, {0.3}, [](const double *v) { return lngamma1p(v); }},
    {"lngamma2", 1, {2.5}, [](const double *v) { return lngamma2(v); }},
    {"rgamma1pm1", 1, {0.3}, [](const double *v) { return rgamma1pm1(v); }},
    {"gammafn", 1, {2.5}, [](const double *v) { return gammafn(v); }},
    {"digamma", 1, {2.5}, [](const double *v) { return digamma(v); }},
    {"gamterm", 2, {2.5, 1.5}, [](const double *v) { return gamterm(v, v + 1); }},
    {"gamterm a>=20", 2, {25.0, 21.0}, [](const double *v) { return gamterm(v, v + 1); }},
    {"erfcsc ind=0", 1, {1.5}, [](const double *v) { int i = 0; return erfcsc(&i, v); }},
    {"erfcsc ind=1", 1, {1.5}, [](const double *v) { int i = 1; return erfcsc(&i, v); }},
    {"expadd", 1, {1.5}, [](const double *v) { int mu = 3; return expadd(&mu, v); }},
    {"expm1x", 1, {1.5}, [](const double *v) { return expm1x(v); }},
    {"xm1lnx", 1, {1.5}, [](const double *v) { return xm1lnx(v); }},
    {"lnbeta", 2, {2.5, 3.5}, [](const double *v) { return lnbeta(v, v + 1); }},
    {"lnbeta a>=8", 2, {9.5, 30.0}, [](const double *v) { return lnbeta(v, v + 1); }},
    {"lnbeta2", 2, {2.5, 3.5}, [](const double *v) { return lnbeta2(v, v + 1); }},
    {"lngamrat", 2, {2.5, 9.5}, [](const double *v) { return lngamrat(v, v + 1); }},
    {"betacorr", 2, {8.5, 9.5}, [](const double *v) { return betacorr(v, v + 1); }},
    {"lngamsum", 2, {1.5, 1.25}, [](const double *v) { return lngamsum(v, v + 1); }},
    {"ln1p", 1, {0.5}, [](const double *v) { return ln1p(v); }},
    {"xmln1p", 1, {0.5}, [](const double *v) { return xmln1p(v); }},
    {"betapow", 4, {2.5, 3.5, 0.25, 0.75}, [](const double *v) { return betapow(v, v + 1, v + 2, v + 3); }},
    {"betapow a0>=8", 4, {12.5, 30.5, 0.25, 0.75},
     [](const double *v) { return betapow(v, v + 1, v + 2, v + 3); }},
    {"betapow a0<1", 4, {0.5, 3.5, 0.25, 0.75},
     [](const double *v) { return betapow(v, v + 1, v + 2, v + 3); }},
    {"betapowe", 4, {2.5, 3.5, 0.25, 0.75},
     [](const double *v) { int mu = 5; return betapowe(&mu, v, v + 1, v + 2, v + 3); }},
    {"betapowe a0<1", 4, {0.5, 0.7, 0.25, 0.75},
     [](const double *v) { int mu = 5; return betapowe(&mu, v, v + 1, v + 2, v + 3); }},
    {"normcum cum", 1, {0.5}, [](const double *v) { double c, cc; normcum(v, &c, &cc); return c; }},
    {"normcum ccum", 1, {0.5}, [](const double *v) { double c, cc; normcum(v, &c, &cc); return cc; }},
    {"normquant", 2, {0.25, 0.75}, [](const double *v) { return normquant(v, v + 1); }},
    {"normstart", 1, {0.25}, [](const double *v) { return normstart(v); }},
    {"dlanor", 1, {6.0}, [](const double *v) { return dlanor(v); }},
    {"ln1m", 1, {0.5}, [](const double *v) { return ln1m(v); }},
    {"dtrunc", 1, {0.5}, [](const double *v) { return dtrunc(v[0]); }},
    {"dmax", 2, {0.5, 1.0}, [](const double *v) { return dmax(v[0], v[1]); }},
    {"dmin", 2, {0.5, 1.0}, [](const double *v) { return dmin(v[0], v[1]); }},
    {"ipart", 1, {0.5}, [](const double *v) { return (double)ipart(v[0]); }},
    {"polyval", 1, {0.5}, [](const double *v) {
         // This is 1 + 2x + 3x^2; the even leading power is why both infinities are listed below
         // with +Inf.
         static const double a[3] = {1.0, 2.0, 3.0};
         int n = 3;
         return polyval(a, &n, v);
     }},
};

// The values index kSpecial and kSpecialName, and the test loops from S_NAN to S_NINF, so the
// three must keep the same order and S_NINF must stay last.
enum Special { S_NAN, S_PINF, S_NINF };
const double kSpecial[3] = {NAN, HUGE_VAL, -HUGE_VAL};
const char *const kSpecialName[3] = {"NaN", "+Inf", "-Inf"};

// The outcomes that are not NaN; every combination not listed must give NaN.
struct Outcome {
    // Must match a Routine name exactly, suffix included; a row that matches none is never found,
    // and its combination is then held to NaN.
    const char *name;
    // Counted from 0, while the failure messages count arguments from 1.
    int arg;
    Special s;
    // The comparison is by ==, so infinities must agree in sign but a zero of either sign passes
    // for 0.0.
    double want;      // compared exactly
    // When set, want is not compared at all and the test asks only that the result be finite.
    bool finite_only = false;  // a finite limit, checked in its own test below
};
// A missing row is a statement too: dmax(0.5, NaN) is listed as 0.5, but dmax(NaN, 1.0) is absent
// and so must give NaN. A new routine needs rows here only for its results that are not NaN.
const Outcome kNotNan[] = {
    {"lngamma", 0, S_PINF, HUGE_VAL},
    {"gammafn", 0, S_PINF, 0.0},  // cannot be computed: 0
    {"gammafn", 0, S_NINF, 0.0},
    {"digamma", 0, S_PINF, HUGE_VAL},
    {"digamma", 0, S_NINF, 0.0},  // cannot be computed: 0
    {"gamterm", 0, S_PINF, 0.0},
    {"gamterm a>=20", 0, S_PINF, 0.0},
    {"erfcsc ind=0", 0, S_PINF, 0.0},
    {"erfcsc ind=0", 0, S_NINF, 2.0},
    {"erfcsc ind=1", 0, S_PINF, 0.0},
    {"erfcsc ind=1", 0, S_NINF, HUGE_VAL},
    {"expadd", 0, S_PINF, HUGE_VAL},
    {"expadd", 0, S_NINF, 0.0},
    {"expm1x", 0, S_PINF, HUGE_VAL},
    {"expm1x", 0, S_NINF, -1.0},
    {"lngamrat", 0, S_PINF, -HUGE_VAL},
    {"betacorr", 0, S_PINF, 0.0, true},
    {"betacorr", 1, S_PINF, 0.0, true},
    {"ln1p", 0, S_PINF, HUGE_VAL},
    {"normcum cum", 0, S_PINF, 1.0},
    {"normcum cum", 0, S_NINF, 0.0},
    {"normcum ccum", 0, S_PINF, 0.0},
    {"normcum ccum", 0, S_NINF, 1.0},
    {"dlanor", 0, S_PINF, -HUGE_VAL},
    {"dlanor", 0, S_NINF, -HUGE_VAL},
    {"ln1m", 0, S_NINF, HUGE_VAL},
    {"dtrunc", 0, S_PINF, HUGE_VAL},
    {"dtrunc", 0, S_NINF, -HUGE_VAL},
    // dmax and dmin compare once: a NaN on the losing side is dropped
    {"dmax", 0, S_PINF, HUGE_VAL},
    {"dmax", 0, S_NINF, 1.0},
    {"dmax", 1, S_NAN, 0.5},
    {"dmax", 1, S_PINF, HUGE_VAL},
    {"dmax", 1, S_NINF, 0.5},
    {"dmin", 0, S_NAN, 1.0},
    {"dmin", 0, S_PINF, 1.0},
    {"dmin", 0, S_NINF, -HUGE_VAL},
    {"dmin", 1, S_PINF, 0.5},
    {"dmin", 1, S_NINF, -HUGE_VAL},
    {"ipart", 0, S_NAN, 0.0},
    {"ipart", 0, S_PINF, (double)INT_MAX},
    {"ipart", 0, S_NINF, 0.0},
    {"polyval", 0, S_PINF, HUGE_VAL},
    {"polyval", 0, S_NINF, HUGE_VAL},
};

// Linear search that gives the first match, or null when the combination must yield NaN. The
// pointer goes into the constant table, so it stays valid.
const Outcome *listed(const char *name, int arg, Special s)
{
    for (const Outcome &o : kNotNan)
        if (std::strcmp(o.name, name) == 0 && o.arg == arg && o.s == s) return &o;
    return nullptr;
}

}  // namespace

TEST(special_values, nan_and_infinities_give_nan_or_the_listed_value)
{
    for (const Routine &r : kRoutines) {
        for (int k = 0; k < r.nargs; k++) {
            for (int s = S_NAN; s <= S_NINF; s++) {
                double v[4];
                // A fresh copy for each call keeps the other arguments ordinary, so only argument
                // k is special.
                std::memcpy(v, r.base, sizeof v);
                v[k] = kSpecial[s];
                double got = 0.0;
                // The call runs under host_run so that an error stop is reported in h. In that
                // case got keeps its 0.0, which could pass for a listed zero, so h.failed has to
                // be checked as well.
                host_result h = host_run([&] { got = r.call(v); });
                std::string what = std::string(r.name) + " with argument " + std::to_string(k + 1) +
                                   " = " + kSpecialName[s];
                EXPECT_FALSE(h.failed) << what << ": " << h.error;
                const Outcome *o = listed(r.name, k, (Special)s);
                // This case comes before the exact comparison because the betacorr rows carry a
                // want of 0.0 that is not their limit.
                if (o && o->finite_only)
                    EXPECT_TRUE(std::isfinite(got)) << what << " gave " << got;
                else if (o)
                    EXPECT_EQ(got, o->want) << what;
                else
                    EXPECT_TRUE(std::isnan(got)) << what << " gave " << got;
            }
        }
    }
}

TEST(special_values, betacorr_with_an_infinite_parameter_is_the_finite_limit)
{
    // delta(inf) = 0: what is left is delta of the finite parameter
    double a = HUGE_VAL, b = 9.5;
    double lim = betacorr(&a, &b);
    double big = 1e300;
    // Equality is exact because the share of 1e300, about 1 / 12e300, vanishes when added to a
    // value near 0.0088.
    EXPECT_EQ(lim, betacorr(&big, &b));
    // The leading Stirling term is 1/114, about 0.008772; the next, -1 / (360 * 9.5^3), is about
    // -3.2e-6 and fits within the tolerance.
    EXPECT_NEAR(lim, 1.0 / (12.0 * 9.5), 1e-5);
    EXPECT_EQ(betacorr(&b, &a), lim);
}

TEST(special_values, extreme_finite_arguments_return)
{
    // bounded loops: recurrences run only below fixed limits, Newton at
    // most 100 steps; this must simply come back
    const double extremes[] = {DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 4.9e-324, -4.9e-324, 0.0};
    // Counted so that an empty routine table cannot pass unnoticed.
    int calls = 0;
    for (const Routine &r : kRoutines) {
        for (int k = 0; k < r.nargs; k++) {
            for (double e : extremes) {
                double v[4];
                std::memcpy(v, r.base, sizeof v);
                v[k] = e;
                // The value is dropped on purpose: this test asks only that each call comes back.
                host_result h = host_run([&] { r.call(v); });
                // only dlanor may stop, and only below |x| = 5
                if (h.failed) {
                    // Five of the seven extremes, the zero and the four tiny ones, lie below 5 in
                    // magnitude and may stop dlanor; a stop under any other name fails here.
                    EXPECT_STREQ(r.name, "dlanor") << e;
                }
                calls++;
            }
        }
    }
    EXPECT_GT(calls, 0);
}
