// Standard normal, exponential and gamma generators: published check
// values, the exact paths of the extreme first uniforms, and signxfer.
// Moments of every generator are checked in test_continuous.cpp.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "random.h"
#include "raw_target.h"

namespace {

const int default_seed1 = 1234567890, default_seed2 = 123456789;

// raw values whose unif01 is exactly 0.5 and exactly 1.0
const int raw_half = 1073741824;
const int raw_one = 2147483562;

// The k-th raw value of the stream that follows set_next_raw(z).
int raw_after(int z, int k)
{
    raw_target::set_next_raw(z);
    int v = 0;
    for (int i = 0; i < k; ++i) v = ignraw();
    return v;
}

TEST(StandardGenerators, first_draws_after_default_seeding_match_check_values)
{
    struct Case {
        const char *name;
        std::function<float()> draw;
        std::vector<double> expected;  // five significant digits
    };
    const Case cases[] = {
        {"stdnormal", [] { return stdnormal(); }, {0.87033, 0.87292, 1.9468}},
        {"stdexpo", [] { return stdexpo(); }, {0.98799, 0.99072, 0.79986}},
        {"stdgamma(5)", [] { return stdgamma(5.0f); }, {6.5356, 6.5422}},
        {"stdgamma(0.5)", [] { return stdgamma(0.5f); }, {0.14688, 0.34122}},
    };
    for (const Case &c : cases) {
        setallsd(default_seed1, default_seed2);
        for (size_t k = 0; k < c.expected.size(); ++k) {
            double got = c.draw();
            EXPECT_NEAR(got, c.expected[k], 5e-5 * std::fabs(c.expected[k]))
                << c.name << " draw " << k + 1;
        }
    }
}

TEST(StandardGenerators, normal_first_uniform_half_or_one_takes_last_centre_interval_alone)
{
    // 0.5 and 1.0 both scale to 32, clamp to interval 31, ustar = 1 > T(31)
    const float a31 = 1.862732f, t31 = 0.5847031f, h31 = 0.7010474f;
    const float y = (float)((double)a31 + (1.0 - (double)t31) * (double)h31);
    ASSERT_NEAR(y, 2.1538, 1e-4);
    struct Case {
        int raw;
        float expected;
    };
    const Case cases[] = {{raw_half, y}, {raw_one, -y}};
    for (const Case &c : cases) {
        raw_target::set_next_raw(c.raw);
        ASSERT_EQ(unif01(), c.raw == raw_half ? 0.5f : 1.0f);
        const int second = raw_after(c.raw, 2);
        raw_target::set_next_raw(c.raw);
        EXPECT_EQ(stdnormal(), c.expected) << "raw " << c.raw;
        EXPECT_EQ(ignraw(), second) << "a further uniform was consumed";
    }
}

TEST(StandardGenerators, expo_first_uniform_one_stops_search_at_last_table_entry)
{
    // u = 1 lies above every Q(i): the minimum runs over eight more uniforms
    raw_target::set_next_raw(raw_one);
    ASSERT_EQ(unif01(), 1.0f);
    float umin = 2.0f;
    for (int k = 0; k < 8; ++k) umin = std::fmin(umin, unif01());
    const int next = ignraw();

    raw_target::set_next_raw(raw_one);
    const float got = stdexpo();
    EXPECT_EQ(got, (float)((double)umin * (double)0.6931472f));
    EXPECT_EQ(ignraw(), next);
}

TEST(StandardGenerators, gamma_shape_exactly_one_uses_normal_based_method)
{
    // With the default seed the first normal is positive, so GD accepts at
    // once with (sqrt(1/2) + t/2)^2; GS would start with a uniform instead.
    setallsd(default_seed1, default_seed2);
    const float t = stdnormal();
    ASSERT_GT(t, 0.0f);
    const float s = (float)std::sqrt(0.5);
    const float x = (float)((double)s + (double)t * 0.5);
    const int next = ignraw();

    setallsd(default_seed1, default_seed2);
    EXPECT_EQ(stdgamma(1.0f), (float)((double)x * (double)x));
    EXPECT_EQ(ignraw(), next);
}

TEST(StandardGenerators, signxfer_gives_first_argument_the_sign_of_second)
{
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {
        {2.0f, -0.5f, -2.0f}, {-2.0f, 0.5f, 2.0f}, {-2.0f, 0.0f, -2.0f},
        {2.0f, 0.0f, 2.0f},   {2.0f, 3.0f, 2.0f},  {-2.0f, -3.0f, -2.0f},
        {0.0f, -1.0f, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(signxfer(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

}  // namespace
