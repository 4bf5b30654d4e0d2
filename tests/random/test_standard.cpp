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

#include "standard_reference.inc"

const int default_seed1 = 1234567890, default_seed2 = 123456789;

// raw values whose unif01 is exactly 0.5 and exactly 1.0
const int raw_half = 1073741824;
const int raw_one = 2147483562;

const double unit = 4.656613057e-10;  // unif01's scale of a raw value

// raw value whose uniform is nearest to u
int raw_near(double u) { return (int)std::llround(u / unit); }

// Seeds generator 1 so that the first raw value is z and the second uniform
// exceeds second_above.
void force_first_raw(int z, float second_above = 0.0f)
{
    setallsd(1234567890, 123456789);
    for (int next2 = 987654321;; next2 += 7919) {
        int s1, s2;
        raw_target::seeds_for_raw(z, &s1, &s2, next2);
        setsd(s1, s2);
        ignraw();
        if (unif01() > second_above) {
            setsd(s1, s2);
            return;
        }
    }
}

// Raw value number k (from 1) of the stream that force_first_raw(z, above) sets.
int forced_raw(int z, float above, int k)
{
    force_first_raw(z, above);
    int v = 0;
    for (int i = 0; i < k; ++i) v = ignraw();
    return v;
}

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

TEST(StandardGenerators, normal_centre_intervals_map_linearly_onto_quantile_ranges)
{
    // Interval i spans the quantiles at 1/2 + (i-1)/64 and 1/2 + i/64.  For
    // ustar in (T, 1], T = (A(i+1)^2 - A(i)^2) / 2, the result is linear in
    // ustar, meets both ends and takes no further uniform; just below T the
    // rejection part starts.  Both signs.
    for (int i = 1; i <= 31; ++i) {
        const double a = centre_quantile[i - 1], a1 = centre_quantile[i];
        const double t = (a1 * a1 - a * a) / 2.0, h = (a1 - a) / (1.0 - t);
        const double targets[3] = {t + 5e-6, 1.0 - 1.0 / 4096.0, t - 5e-6};
        for (int point = 0; point < 3; ++point) {
            const int negative = (i + point) % 2;
            const int z = raw_near((32.0 * negative + i + targets[point]) / 64.0);
            force_first_raw(z);
            const double ustar = 64.0 * (double)unif01() - 32.0 * negative - i;
            const int second = forced_raw(z, 0.0f, 2);
            force_first_raw(z);
            const float got = stdnormal();
            if (point == 2) {
                ASSERT_TRUE(ustar < t) << "interval " << i;
                EXPECT_NE(ignraw(), second) << "interval " << i << " accepted below T";
                continue;
            }
            ASSERT_TRUE(ustar > t && ustar <= 1.0) << "interval " << i;
            const double expected = (negative ? -1.0 : 1.0) * (a + (ustar - t) * h);
            EXPECT_NEAR(got, expected, 1e-6) << "interval " << i << " ustar " << ustar;
            EXPECT_EQ(ignraw(), second) << "interval " << i;
        }
    }
}

TEST(StandardGenerators, normal_tail_depth_follows_leading_zero_bits_of_first_uniform)
{
    // A first uniform of (1 + f) 2^-(j+7) lies j halvings into the tail: the
    // result is the quantile at 1 - 2^-(6+j) plus f of the way to the one
    // at 1 - 2^-(7+j) when the next uniform accepts at once.  The smallest
    // uniform reaches the deepest interval.
    for (int j = 0; j <= 24; ++j) {
        const int z = j == 24 ? 1 : raw_near(1.5 * std::ldexp(1.0, -(j + 7)));
        force_first_raw(z, 0.9f);
        const double f = std::ldexp((double)unif01(), j + 7) - 1.0;
        ASSERT_TRUE(f >= 0.0 && f < 1.0) << "depth " << j;
        const double lo = tail_quantile[j], hi = tail_quantile[j + 1];
        const int third = forced_raw(z, 0.9f, 3);

        force_first_raw(z, 0.9f);
        EXPECT_NEAR(stdnormal(), lo + f * (hi - lo), 1e-5) << "depth " << j;
        EXPECT_EQ(ignraw(), third) << "depth " << j;
    }
}

TEST(StandardGenerators, expo_search_length_follows_partial_sums_of_ln2_powers)
{
    // A fractional part u in (Q(k-1), Q(k)] gives a search of length k:
    // k = 1 returns a + u from one uniform, otherwise a + ln 2 times the
    // minimum of k more uniforms.  u is a doubled uniform less one, a
    // multiple of 2^-23, so each stored Q(k) is probed at the last such u
    // not above it (Q(k) itself for six of the eight), at the next one, and
    // 3e-7 either side; with a = 0 and with a = 3 ln 2.
    const float stored_q[8] = {0.6931472f, 0.9333737f, 0.9888778f, 0.9984959f,
                               0.9998293f, 0.9999833f, 0.9999986f, 0.9999999f};
    const double ln2 = expo_q[0], step = std::ldexp(1.0, -23);
    for (int halvings = 0; halvings <= 3; halvings += 3) {
        for (int k = 1; k <= 8; ++k) {
            const double at = std::floor((double)stored_q[k - 1] / step) * step;
            const struct {
                double u;
                int above, exact;
            } probes[] = {{expo_q[k - 1] - 3e-7, 0, 0}, {at, 0, 1}, {at + step, 1, 1},
                          {expo_q[k - 1] + 3e-7, 1, 0}};
            for (const auto &probe : probes) {
                if (k == 8 && probe.above) continue;
                SCOPED_TRACE(testing::Message() << "k " << k << " u " << probe.u << " halvings "
                                                << halvings);
                const int length = k + probe.above;
                const int z = raw_near(std::ldexp((1.0 + probe.u) / 2.0, -halvings));
                force_first_raw(z);
                const double u = std::ldexp((double)unif01(), halvings + 1) - 1.0;
                if (probe.exact) {
                    ASSERT_EQ(u, probe.u);
                }
                ASSERT_TRUE(probe.above ? u > stored_q[k - 1] : u <= stored_q[k - 1]);
                double expected = u;
                if (length > 1) {
                    float umin = 2.0f;
                    for (int m = 0; m < length; ++m) umin = std::fmin(umin, unif01());
                    expected = umin * ln2;
                }
                expected += halvings * ln2;
                const int next = ignraw();

                force_first_raw(z);
                EXPECT_NEAR(stdexpo(), expected, 1e-6);
                EXPECT_EQ(ignraw(), next) << "search of other than " << length << " uniforms";
            }
        }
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
