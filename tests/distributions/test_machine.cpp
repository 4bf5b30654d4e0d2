// Machine constants and the small numeric helpers.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "distributions.h"

namespace {
// The library takes these arguments by address, so each wrapper hands over the address of its own
// parameter and the tests can pass literals.
double md(int i) { return mchdbl(&i); }
double el(int l) { return explim(&l); }
int mi(int i) { return mchint(&i); }
}  // namespace

TEST(machine, constants_are_the_ieee_double_limits)
{
    EXPECT_EQ(md(1), DBL_EPSILON);
    EXPECT_EQ(md(0), DBL_EPSILON);
    EXPECT_EQ(md(-7), DBL_EPSILON);
    EXPECT_EQ(md(2), DBL_MIN);
    EXPECT_EQ(md(3), DBL_MAX);
    EXPECT_EQ(md(4), DBL_MAX);
    EXPECT_EQ(md(INT_MAX), DBL_MAX);

    const int table[10] = {2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
    // mchint counts from 1 and the array from 0; the indices just outside, 0 and 11, must give 0.
    for (int i = 1; i <= 10; i++) EXPECT_EQ(mi(i), table[i - 1]) << i;
    EXPECT_EQ(mi(0), 0);
    EXPECT_EQ(mi(11), 0);
}

TEST(machine, exponent_limits_are_shrunk_and_every_nonzero_flag_is_alike)
{
    EXPECT_EQ(el(0), (1024 * 0.69314718055995) * 0.99999);
    EXPECT_NEAR(el(0), 709.7756, 1e-4);
    EXPECT_NEAR(el(1), -708.3893, 1e-4);
    EXPECT_EQ(el(-1), el(1));
    EXPECT_EQ(el(INT_MIN), el(1));
    // The factor 0.99999 pulls both limits towards zero: ln DBL_MIN is about -708.3964 and el(1)
    // lies about 0.0071 above it, so exp there is still a normal number.
    EXPECT_TRUE(std::isfinite(std::exp(el(0))));
    EXPECT_GE(std::exp(el(1)), DBL_MIN);
}

TEST(helpers, truncation_maximum_minimum_integer_part_and_remainder)
{
    EXPECT_EQ(dtrunc(-2.7), -2.0);
    EXPECT_EQ(dtrunc(2.7), 2.0);
    EXPECT_EQ(dtrunc(-0.5), 0.0);
    EXPECT_EQ(ipart(0.999), 0);
    EXPECT_EQ(ipart(1.0), 1);
    EXPECT_EQ(ipart(-5.5), 0);
    EXPECT_EQ(ipart(7.9), 7);
    // The remainder takes the sign of the dividend: -7 = 3 * (-2) - 1.
    EXPECT_EQ(imod(-7, 3), -1);
    EXPECT_EQ(imod(7, -3), 1);
    EXPECT_EQ(imod(7, 3), 1);
    EXPECT_EQ(imod(-6, 2), 0);
    // The built-in % is undefined for INT_MIN by -1, whose quotient 2^31 overflows int, and for a
    // zero divisor; imod must give 0 for both.
    EXPECT_EQ(imod(INT_MIN, -1), 0);
    EXPECT_EQ(imod(5, 0), 0);

    // ties: dmax keeps the first argument, dmin the second
    double pz = 0.0, nz = -0.0;
    EXPECT_TRUE(std::signbit(dmax(nz, pz)));
    EXPECT_FALSE(std::signbit(dmax(pz, nz)));
    EXPECT_FALSE(std::signbit(dmin(nz, pz)));
    EXPECT_TRUE(std::signbit(dmin(pz, nz)));
    EXPECT_EQ(dmax(1.0, 2.0), 2.0);
    EXPECT_EQ(dmax(2.0, 1.0), 2.0);
    EXPECT_EQ(dmin(1.0, 2.0), 1.0);
    EXPECT_EQ(dmin(2.0, 1.0), 1.0);
}

TEST(helpers, out_of_integer_range_and_nan_take_the_safe_values)
{
    // 3e9 exceeds INT_MAX, so the truncation cannot go through int here.
    EXPECT_EQ(dtrunc(3e9 + 0.5), 3e9);
    EXPECT_EQ(dtrunc(-1e300), -1e300);
    EXPECT_EQ(dtrunc(HUGE_VAL), HUGE_VAL);
    EXPECT_TRUE(std::isnan(dtrunc(NAN)));
    EXPECT_EQ(ipart(1e300), INT_MAX);
    EXPECT_EQ(ipart(HUGE_VAL), INT_MAX);
    EXPECT_EQ(ipart(NAN), 0);
    EXPECT_EQ(ipart(-HUGE_VAL), 0);
}

TEST(polyval, horner_from_the_top_term)
{
    const double a[4] = {1.0, -2.0, 0.5, 3.0};
    int n = 4;
    double x = 2.0;
    // n counts coefficients, not the degree, and a[0] is the constant term; the steps give 6.5, 11
    // and 23.
    EXPECT_EQ(polyval(a, &n, &x), ((3.0 * 2.0 + 0.5) * 2.0 - 2.0) * 2.0 + 1.0);
    n = 1;
    EXPECT_EQ(polyval(a, &n, &x), 1.0);
    n = 0;
    EXPECT_EQ(polyval(a, &n, &x), 0.0);
}
