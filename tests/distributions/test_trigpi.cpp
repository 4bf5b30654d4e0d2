// sin(pi x) and cos(pi x) of the reflection formulas within 1 ulp of
// mpmath's values (scripts/gen_trigpi.py), exact where they are exact.
#include <gtest/gtest.h>

#include <cmath>

#include "elementary.h"

namespace {

struct Row {
    double x, sin_pi, cos_pi;
};

const Row kRows[] = {
#include "../data/trigpi_table.inc"
};

// |got - want| in units of the spacing of doubles at want
double ulps(double got, double want)
{
    // Equal values leave early, which also makes 0.0 and -0.0 count as no error.
    if (got == want) return 0.0;
    // The unit is the gap above |want|. At a power of two the gap below is half as wide, so for
    // want = 1 the next double down counts as 0.5.
    double u = std::nextafter(std::fabs(want), HUGE_VAL) - std::fabs(want);
    if (want == 0.0) u = 0x1p-1074;
    return std::fabs(got - want) / u;
}

TEST(TrigPi, WithinOneUlpOfTheReference)
{
    double worst_s = 0.0, worst_c = 0.0;
    for (const Row &r : kRows) {
        double es = ulps(sinpi(r.x), r.sin_pi), ec = ulps(cospi(r.x), r.cos_pi);
        EXPECT_LE(es, 1.0) << std::hexfloat << "sinpi(" << r.x << ") = " << sinpi(r.x);
        EXPECT_LE(ec, 1.0) << std::hexfloat << "cospi(" << r.x << ") = " << cospi(r.x);
        // fmax drops a NaN operand, so a NaN result does not show in the printed worst case; it
        // fails the EXPECT_LE above instead.
        worst_s = std::fmax(worst_s, es);
        worst_c = std::fmax(worst_c, ec);
    }
    std::printf("%zu rows: worst %.3f ulp (sin), %.3f ulp (cos)\n", sizeof kRows / sizeof kRows[0],
                worst_s, worst_c);
}

TEST(TrigPi, ExactAtTheQuarterPointsAndBeyondTwoToThe52)
{
    // From 2^52 on every double is an integer, so the sine is zero and the cosine follows parity:
    // 2^52 + 1 is odd and gives -1, while 2^60 is even and gives 1.
    const Row cases[] = {
        {0.0, 0.0, 1.0},   {0.5, 1.0, 0.0},       {1.0, 0.0, -1.0},  {1.5, -1.0, 0.0},
        {2.0, 0.0, 1.0},   {-0.5, -1.0, 0.0},     {-1.0, -0.0, -1.0}, {0x1p52, 0.0, 1.0},
        {0x1p52 + 1.0, 0.0, -1.0}, {0x1p60, 0.0, 1.0}, {-0x1p60, -0.0, 1.0},
    };
    for (const Row &c : cases) {
        EXPECT_EQ(std::fabs(sinpi(c.x)), std::fabs(c.sin_pi)) << c.x;
        EXPECT_EQ(cospi(c.x), c.cos_pi) << c.x;
    }
    EXPECT_TRUE(std::isnan(sinpi(NAN)));
    EXPECT_TRUE(std::isnan(cospi(HUGE_VAL)));
}

}  // namespace
