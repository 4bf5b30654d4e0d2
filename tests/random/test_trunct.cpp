// The Student t restricted to an interval, drawn by inversion at a given
// uniform: each draw against its exact truncated quantile (mpmath, 40
// digits, scripts/gen_trunct_table.py), far tails and half-lines on either
// side included, and always inside its interval.
#include <gtest/gtest.h>

#include <cmath>

#include "mexhost.h"
#include "random.h"

namespace {

struct quantile_case {
    double mu, lower, upper, df, u, x;
};

const quantile_case kQuantiles[] = {
#include "../data/trunct_quantiles.inc"
};

}  // namespace

TEST(trunct_given_range, draws_are_the_exact_truncated_quantiles_of_their_uniforms)
{
    for (const quantile_case &c : kQuantiles) {
        double out = NAN;
        trunct_given_range(0, 1, &c.mu, c.df, tlogc(c.df), &c.lower, &c.upper, &c.u, &out);
        // relative to the distance from the mean, where the draw's
        // accuracy lies, and to the t's unit scale near the mean (where
        // the target tail, near 1/2, leaves the draw an absolute error of
        // about the double epsilon)
        const double scale = std::fmax(std::fabs(c.x - c.mu), 1.0);
        EXPECT_NEAR(out, c.x, 2e-12 * scale)
            << "mu " << c.mu << " [" << c.lower << ", " << c.upper << "] df " << c.df << " u " << c.u;
        EXPECT_TRUE(out >= c.lower && out <= c.upper) << out;
    }
}
