// Gamma-function family against mpmath references
// (scripts/gen_distribution_tables.py), with the edge cases that test
// its branches and its "cannot be computed" results.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "check_table.h"
#include "distributions.h"

namespace {

// Checks the gamma-related routines in two ways. Reference tables go row by row through
// check_table, whose result is turned into text by describe and recorded as the test property
// "worst". Separate tests then pin chosen points: zeros, poles, joins between branches, and
// arguments where a plain formula would overflow or underflow. The routines take their arguments
// by address, so lambdas and small wrappers adapt them to plain values. The tests share only
// constant tables, so their order does not matter.
const Row1 kLngamma[] = {
#include "../data/dist_lngamma.inc"
};
const Row1 kLngamma1p[] = {
#include "../data/dist_lngamma1p.inc"
};
const Row1 kLngamma2[] = {
#include "../data/dist_lngamma2.inc"
};
const Row1 kRgamma1pm1[] = {
#include "../data/dist_rgamma1pm1.inc"
};
const Row1 kGammafn[] = {
#include "../data/dist_gammafn.inc"
};
const Row1 kDigamma[] = {
#include "../data/dist_digamma.inc"
};
const Row2 kGamterm[] = {
#include "../data/dist_gamterm.inc"
};
const RowI kErfcsc[] = {
#include "../data/dist_erfcsc.inc"
};
const RowI kExpadd[] = {
#include "../data/dist_expadd.inc"
};
const Row1 kExpm1x[] = {
#include "../data/dist_expm1x.inc"
};
const Row1 kXm1lnx[] = {
#include "../data/dist_xm1lnx.inc"
};

double g(double a) { return gammafn(&a); }
double psi(double x) { return digamma(&x); }
double lg(double a) { return lngamma(&a); }
// With ind 0 the result is unscaled; with ind 1 it carries the factor exp(x^2), which is why the
// two agree at x = 0.
double ec(int ind, double x) { return erfcsc(&ind, &x); }

}  // namespace

TEST(gamma_accuracy, lngamma_matches_reference_across_its_branches)
{
    RecordProperty("worst", describe(check_table(kLngamma, [](double a) { return lngamma(&a); })));
}

TEST(gamma_accuracy, lngamma1p_matches_reference)
{
    RecordProperty("worst",
                   describe(check_table(kLngamma1p, [](double a) { return lngamma1p(&a); })));
}

TEST(gamma_accuracy, lngamma2_matches_reference)
{
    RecordProperty("worst",
                   describe(check_table(kLngamma2, [](double x) { return lngamma2(&x); })));
}

TEST(gamma_accuracy, rgamma1pm1_matches_reference)
{
    RecordProperty("worst",
                   describe(check_table(kRgamma1pm1, [](double a) { return rgamma1pm1(&a); })));
}

TEST(gamma_accuracy, gammafn_matches_reference_on_both_sides_of_zero)
{
    RecordProperty("worst", describe(check_table(kGammafn, [](double a) { return gammafn(&a); })));
}

TEST(gamma_accuracy, digamma_matches_reference_including_reflection)
{
    RecordProperty("worst", describe(check_table(kDigamma, [](double x) { return digamma(&x); })));
}

TEST(gamma_accuracy, gamterm_matches_reference)
{
    RecordProperty("worst", describe(check_table(kGamterm, [](double a, double x) {
                       return gamterm(&a, &x);
                   })));
}

TEST(gamma_accuracy, erfcsc_matches_reference_scaled_and_unscaled)
{
    RecordProperty("worst", describe(check_table(kErfcsc, [](int ind, double x) {
                       return erfcsc(&ind, &x);
                   })));
}

TEST(gamma_accuracy, expadd_matches_reference)
{
    RecordProperty("worst",
                   describe(check_table(kExpadd, [](int mu, double x) { return expadd(&mu, &x); })));
}

TEST(gamma_accuracy, expm1x_matches_reference)
{
    RecordProperty("worst", describe(check_table(kExpm1x, [](double x) { return expm1x(&x); })));
}

TEST(gamma_accuracy, xm1lnx_matches_reference)
{
    RecordProperty("worst", describe(check_table(kXm1lnx, [](double x) { return xm1lnx(&x); })));
}

TEST(lngamma, vanishes_at_one_and_two_and_joins_across_branch_points)
{
    // The function is zero at both 1 and 2, so a relative tolerance would shrink to nothing there;
    // 2 gets an absolute bound instead.
    EXPECT_EQ(lg(1.0), 0.0);
    EXPECT_LE(std::fabs(lg(2.0)), DBL_EPSILON);
    // Neighbouring doubles move the true value by less than the tolerance, so a failure here means
    // that the formulas on the two sides of b disagree.
    for (double b : {0.8, 2.25, 10.0}) {
        double below = std::nextafter(b, 0.0), above = std::nextafter(b, 100.0);
        double v = lg(b);
        EXPECT_NEAR(lg(below), v, 1e-14 * std::fabs(v)) << b;
        EXPECT_NEAR(lg(above), v, 1e-14 * std::fabs(v)) << b;
    }
}

TEST(gammafn, poles_overflow_and_tiny_arguments_give_zero_or_the_reciprocal)
{
    // A rel of 0 marks a row whose result must be exactly zero, and its want is then not read. The
    // limit lies between 171 and 172: 170! is about 7.26e306 and fits, while 171! is about
    // 1.24e309 and exceeds the largest double.
    const struct {
        double a, want, rel;
    } rows[] = {
        {0.0, 0.0, 0.0},           {-2.0, 0.0, 0.0},          {-20.0, 0.0, 0.0},
        {-15.0, 0.0, 0.0},         {-100.0, 0.0, 0.0},        {172.0, 0.0, 0.0},
        {1000.0, 0.0, 0.0},        {-1000.0, 0.0, 0.0},       {1e-31, 1e31, 1e-15},
        {5.0, 24.0, 1e-14},        {0.5, std::sqrt(M_PI), 1e-14},
        {-0.5, -2.0 * std::sqrt(M_PI), 1e-14},
        {171.0, 7.257415615307999e306, 1e-13},  // values from mpmath
        {-3.7, 0.2516439959024227, 1e-14},
        {-7.2, 7.067697583988749e-04, 1e-14},
    };
    for (const auto &r : rows) {
        if (r.rel == 0.0)
            EXPECT_EQ(g(r.a), 0.0) << r.a;
        else
            EXPECT_NEAR(g(r.a), r.want, r.rel * std::fabs(r.want)) << r.a;
    }
    // a * (largest double) <= 1.0001: 1/a would overflow
    double tiny = 1.0 / DBL_MAX;
    EXPECT_EQ(g(tiny), 0.0);
    EXPECT_EQ(g(-tiny), 0.0);
    // Doubling the argument halves the reciprocal to about DBL_MAX / 2, which is representable
    // again, so a real value must come back.
    EXPECT_GT(g(2.0 * tiny), 0.0);
}

TEST(digamma, zeros_of_its_report_and_the_small_argument_substitute)
{
    EXPECT_EQ(psi(0.0), 0.0);
    // Negative integers are poles. Doubles as large as 1e300 have no fractional part, so -1e300
    // counts as one too.
    for (double x : {-1.0, -3.0, -40.0, -2147483647.0, -1e300}) EXPECT_EQ(psi(x), 0.0) << x;
    // Near zero psi(x) is about -1/x - 0.5772. Doubles near 1e10 are about 1.9e-6 apart, so 1e-5
    // allows only some five spacings.
    EXPECT_NEAR(psi(1e-10), -1e10 - 0.5772156649015329, 1e-5);
    EXPECT_NEAR(psi(-1e-10), 1e10 - 0.5772156649015329, 1e-5);
    EXPECT_NEAR(psi(1.0), -0.5772156649015329, 1e-14);
    EXPECT_NEAR(psi(0.5), -1.9635100260214235, 2e-14);
    // From psi(x + 1) = psi(x) + 1/x this is psi(0.5) + 2, or -1.96351 + 2 = 0.03649. The
    // cancellation is why the tolerance is absolute.
    EXPECT_NEAR(psi(-0.5), 0.03648997397857652, 1e-14);
}

TEST(erfcsc, tail_underflows_unscaled_but_stays_finite_scaled)
{
    // exp(-900) is far below the smallest double, so only the scaled form keeps the tail.
    EXPECT_EQ(ec(0, 30.0), 0.0);
    EXPECT_NEAR(ec(1, 30.0), 0.018795888861416751, 1e-16);
    // erfc(-6) falls short of 2 by about 2e-17, less than half the spacing of doubles there, so
    // exactly 2 is the rounded result.
    EXPECT_EQ(ec(0, -6.0), 2.0);
    EXPECT_EQ(ec(0, 0.0), 1.0);
    EXPECT_EQ(ec(1, 0.0), 1.0);
    // scaled: the lower tail is 2 exp(x^2)
    EXPECT_EQ(ec(1, -6.0), 2.0 * std::exp(36.0));
}

TEST(expadd, opposite_large_exponents_meet_without_overflow)
{
    // Taken separately, exp(-800) is 0 and exp(801) is infinite, and their product would be NaN;
    // the exponents have to be added first, giving exp(1).
    int mu = -800;
    double x = 801.0;
    EXPECT_NEAR(expadd(&mu, &x), std::exp(1.0), 2 * DBL_EPSILON * std::exp(1.0));
    mu = 800;
    x = -801.0;
    EXPECT_NEAR(expadd(&mu, &x), std::exp(-1.0), 2 * DBL_EPSILON * std::exp(-1.0));
    // a factor beyond exp's range: the sum serves
    mu = 800;
    x = -750.0;
    EXPECT_NEAR(expadd(&mu, &x), std::exp(50.0), 1e-13 * std::exp(50.0));
}

TEST(expm1x_xm1lnx, small_arguments_and_continuity_at_branch_points)
{
    double x = 1e-10;
    // The tolerance is smaller than the spacing of doubles near 1e-10 (about 1.3e-26), so the
    // result must be the very double nearest the expected value. Forming exp(x) - 1 would already
    // lose about ten digits.
    EXPECT_NEAR(expm1x(&x), 1.00000000005e-10, 1e-26);
    x = 1.0;
    EXPECT_EQ(xm1lnx(&x), 0.0);
    for (double b : {0.61, 0.82, 1.18, 1.57}) {
        double lo = std::nextafter(b, 0.0), hi = std::nextafter(b, 2.0);
        double v = xm1lnx(&b);
        // The bound has no fabs, so it relies on v being positive at each of these points.
        EXPECT_NEAR(xm1lnx(&lo), v, 1e-14 * v) << b;
        EXPECT_NEAR(xm1lnx(&hi), v, 1e-14 * v) << b;
    }
}
