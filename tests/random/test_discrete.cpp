// Discrete generators: published check sequences, moments over 6e4 draws,
// degenerate parameters, the method chosen at a mean of exactly 10, genmul's
// stops and early end, ignunif's range handling, and the parameter errors
// that replace endless loops.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mexhost.h"
#include "random.h"
#include "raw_target.h"

namespace {

const int default_seed1 = 1234567890, default_seed2 = 123456789;
const int first_raw = 695163044;  // first raw value after the default seeding
const int raw_one = 2147483562;   // unif01 of exactly 1.0
const int int_max = 2147483647;
const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();
const char *const stop_error = "exiting Sorvel with error";

std::string detail(const char *fmt, double x)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, x);
    return buf;
}

TEST(DiscreteGenerators, first_draws_after_default_seeding_match_check_sequences)
{
    struct Case {
        const char *name;
        std::function<int()> draw;
        int expected[8];
    };
    const Case cases[] = {
        {"ignbin(10, 0.3)", [] { return ignbin(10, 0.3f); }, {2, 2, 3, 2, 2, 2, 3, 4}},
        {"ignbin(100, 0.5)", [] { return ignbin(100, 0.5f); }, {53, 43, 55, 53, 51, 55, 48, 45}},
        {"ignpoi(3)", [] { return ignpoi(3.0f); }, {2, 2, 3, 2, 2, 1, 3, 5}},
        {"ignpoi(25)", [] { return ignpoi(25.0f); }, {29, 29, 34, 29, 26, 24, 20, 29}},
        {"ignunif(1, 6)", [] { return ignunif(1, 6); }, {2, 2, 2, 5, 2, 5, 4, 4}},
    };
    for (const Case &c : cases) {
        setallsd(default_seed1, default_seed2);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(c.draw(), c.expected[k]) << c.name << " draw " << k + 1;
    }

    int perm[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const int expected[10] = {4, 9, 1, 8, 6, 10, 5, 3, 7, 2};
    setallsd(default_seed1, default_seed2);
    genperm(perm, 10);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(perm[k], expected[k]) << "genperm position " << k + 1;
}

TEST(DiscreteGenerators, sample_mean_and_variance_match_exact_moments)
{
    struct Case {
        const char *name;
        std::function<int()> draw;
        double mean, var;
    };
    auto bin = [](const char *name, int n, float p) {
        return Case{name, [n, p] { return ignbin(n, p); }, n * (double)p, n * (double)p * (1.0 - p)};
    };
    auto poi = [](const char *name, float mu) {
        return Case{name, [mu] { return ignpoi(mu); }, (double)mu, (double)mu};
    };
    const std::vector<Case> cases = {
        bin("ignbin(10, 0.3)", 10, 0.3f),        // inversion
        bin("ignbin(100, 0.5)", 100, 0.5f),      // BTPE from here on
        bin("ignbin(1000, 0.1)", 1000, 0.1f),
        bin("ignbin(50, 0.9)", 50, 0.9f),        // mirrored
        bin("ignbin(200, 0.75)", 200, 0.75f),
        // 1 - p rounds to 1 in single precision
        bin("ignbin(2147483647, 1e-9)", int_max, 1e-9f),
        bin("ignbin(2147483647, 0.5)", int_max, 0.5f),
        poi("ignpoi(0.5)", 0.5f),                // table look-up
        poi("ignpoi(3)", 3.0f),
        poi("ignpoi(9.9)", 9.9f),
        poi("ignpoi(10)", 10.0f),                // PD from here on
        poi("ignpoi(25)", 25.0f),
        poi("ignpoi(300)", 300.0f),
        poi("ignpoi(1e9)", 1e9f),                // the largest mean accepted
        // every call changes the parameters, so every set-up is remade
        {"ignbin(100, 0.5) alternating with ignbin(10, 0.3)",
         [] { ignbin(10, 0.3f); return ignbin(100, 0.5f); }, 50.0, 25.0},
        {"ignpoi(3) alternating with ignpoi(25)",
         [] { ignpoi(25.0f); return ignpoi(3.0f); }, 3.0, 3.0},
        {"ignpoi(25) alternating with ignpoi(3)",
         [] { ignpoi(3.0f); return ignpoi(25.0f); }, 25.0, 25.0},
        {"ignnbn(5, 0.3)", [] { return ignnbn(5, 0.3f); }, 5 * 0.7 / 0.3, 5 * 0.7 / 0.09},
        {"ignunif(-3, 6)", [] { return ignunif(-3, 6); }, 1.5, 99.0 / 12.0},
    };
    // 5 standard errors for the mean (from the exact variance) and for the
    // variance (from the sample's fourth central moment)
    const int n = 60000;
    setallsd(default_seed1, default_seed2);
    std::vector<double> x(n);
    for (const Case &c : cases) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            x[i] = c.draw();
            sum += x[i];
        }
        const double mean = sum / n;
        double m2 = 0.0, m4 = 0.0;
        for (int i = 0; i < n; ++i) {
            const double dev2 = (x[i] - mean) * (x[i] - mean);
            m2 += dev2;
            m4 += dev2 * dev2;
        }
        m2 /= n - 1;
        m4 /= n;
        EXPECT_NEAR(mean, c.mean, 5.0 * std::sqrt(c.var / n)) << c.name << " mean";
        EXPECT_NEAR(m2, c.var, 5.0 * std::sqrt((m4 - m2 * m2) / n)) << c.name << " variance";
    }
}

TEST(DiscreteGenerators, degenerate_parameters_give_their_single_value_even_for_a_uniform_of_one)
{
    struct Case {
        const char *name;
        std::function<int()> draw;
        int value;
    };
    const Case cases[] = {
        {"ignbin(0, 0.3)", [] { return ignbin(0, 0.3f); }, 0},
        {"ignbin(0, 0.8)", [] { return ignbin(0, 0.8f); }, 0},
        {"ignbin(7, 1)", [] { return ignbin(7, 1.0f); }, 7},
        {"ignbin(1000, 1)", [] { return ignbin(1000, 1.0f); }, 1000},
        {"ignbin(7, 0)", [] { return ignbin(7, 0.0f); }, 0},
        {"ignpoi(0)", [] { return ignpoi(0.0f); }, 0},
    };
    for (const Case &c : cases) {
        setallsd(default_seed1, default_seed2);
        for (int k = 0; k < 200; ++k) ASSERT_EQ(c.draw(), c.value) << c.name << " draw " << k + 1;
        raw_target::set_next_raw(raw_one);
        EXPECT_EQ(c.draw(), c.value) << c.name << " after a uniform of 1.0";
    }
}

// The inversion branch (n p < 30) as written: q = 1 - p in single
// precision, q^n of that q, the terms' recurrence in double rounded to
// single; only where the single q is 1.0 (p below 2^-25) is q^n taken from
// 1 - p in double.  Draws from the same stream must equal ignbin's.
int inversion_as_written(int n, float pp)
{
    const float p = (1.0 - (double)pp >= (double)pp) ? pp : (float)(1.0 - (double)pp);
    const float q = (float)(1.0 - (double)p);
    const float qn = q < 1.0f ? (float)std::pow((double)q, (double)n)
                              : (float)std::pow(1.0 - (double)p, (double)n);
    const float r = (float)((double)p / (double)q);
    const float g = (float)((double)r * ((double)n + 1.0));
    int ix;
    for (;;) {
        ix = 0;
        float f = qn, u = unif01();
        for (;;) {
            if (u < f) return pp > 0.5f ? n - ix : ix;
            if (ix > 110 || ix >= n) break;
            u = (float)((double)u - (double)f);
            ix = ix + 1;
            f = (float)((double)f * ((double)g / (double)ix - (double)r));
        }
    }
}

TEST(DiscreteGenerators, binomial_inversion_keeps_the_single_precision_q_to_the_n)
{
    // pairs whose q^n differs between the single q and 1 - p in double
    // (2e5 draws: a different q^n changes about 1e-5 to 4e-4 of them), and
    // pairs with p below 2^-25
    struct Case {
        int n;
        float p;
    };
    const Case cases[] = {{1000, 0.01f}, {50, 0.3f}, {2999, 0.01f}, {7, 0.77f}, {100000, 1e-4f},
                          {100000000, 1e-8f}, {2147483647, 1e-9f}};
    for (const Case &c : cases) {
        std::vector<int> got(200000), want(200000);
        setallsd(default_seed1, default_seed2);
        for (int &v : got) v = ignbin(c.n, c.p);
        setallsd(default_seed1, default_seed2);
        for (int &v : want) v = inversion_as_written(c.n, c.p);
        EXPECT_EQ(got, want) << "ignbin(" << c.n << ", " << c.p << ")";
    }
}

TEST(DiscreteGenerators, every_valid_parameter_on_a_wide_grid_draws_inside_the_support)
{
    // The rejection loops end for every valid parameter: a sweep over trial
    // counts from 1 to 2^31 - 1, probabilities from 1e-9 to 1 - 6e-8 and
    // means from 1e-6 to 1e9, each parameter set taking its own set-up
    // (the table, the BTPE or PD constants) and then several draws.
    setallsd(default_seed1, default_seed2);
    std::vector<int> ns;
    for (double n = 1.0; n < int_max; n *= 3.7) ns.push_back((int)n);
    ns.push_back(int_max);
    const float ps[] = {1e-9f, 1e-6f, 1e-4f, 0.003f, 0.05f, 0.2f, 0.37f, 0.5f,
                        0.63f, 0.9f, 0.999f, 0.9999999f};
    long long draws = 0;
    for (int n : ns)
        for (float p : ps)
            for (int k = 0; k < 8; ++k, ++draws) {
                const int x = ignbin(n, p);
                ASSERT_TRUE(x >= 0 && x <= n) << "ignbin(" << n << ", " << p << ") = " << x;
            }
    for (double mu = 1e-6; mu <= 1e9; mu *= 2.3)
        for (int k = 0; k < 8; ++k, ++draws) {
            const int x = ignpoi((float)mu);
            ASSERT_GE(x, 0) << "ignpoi(" << mu << ")";
            ASSERT_LE((double)x, mu + 20.0 * std::sqrt(mu) + 50.0) << "ignpoi(" << mu << ")";
        }
    EXPECT_GT(draws, 2000);
}

TEST(DiscreteGenerators, uniform_of_one_never_leaves_the_support)
{
    // For these (n, p) the cumulative sum of the inversion's terms through
    // n rounds below 1.0; the rounding residue of term n + 1 must not be
    // taken for a value.
    const float ps[] = {0.263f, 0.278f, 0.288f, 0.317f, 0.353f, 0.393f};
    for (float p : ps) {
        for (float pp : {p, 1.0f - p}) {
            raw_target::set_next_raw(raw_one);
            const int ix = ignbin(2, pp);
            EXPECT_TRUE(ix >= 0 && ix <= 2) << "ignbin(2, " << pp << ") = " << ix;
        }
    }
    for (float mu : {0.5f, 3.0f, 9.9f}) {
        raw_target::set_next_raw(raw_one);
        const int k = ignpoi(mu);
        EXPECT_TRUE(k >= 0 && k <= 35) << "ignpoi(" << mu << ") = " << k;
    }
}

TEST(DiscreteGenerators, mean_of_exactly_ten_uses_normal_based_method_and_below_inverts)
{
    // PD first tries trunc(mu + sqrt(mu) z), accepted at once when at least
    // trunc(mu - 1.1484); the table method inverts the first uniform.
    setallsd(default_seed1, default_seed2);
    const int pd = (int)(float)(10.0 + (double)(float)std::sqrt(10.0) * (double)stdnormal());
    ASSERT_GE(pd, 8);
    setallsd(default_seed1, default_seed2);
    EXPECT_EQ(ignpoi(10.0f), pd);

    const float below = std::nextafter(10.0f, 0.0f);
    setallsd(default_seed1, default_seed2);
    const double u = unif01();
    int k = 0;
    double term = std::exp(-(double)below), cdf = term;
    while (u > cdf) {
        ++k;
        term *= below / k;
        cdf += term;
    }
    ASSERT_NE(k, pd);
    setallsd(default_seed1, default_seed2);
    EXPECT_EQ(ignpoi(below), k);
}

TEST(DiscreteGenerators, failed_trial_count_check_leaves_no_stale_set_up)
{
    // reference: the set-up for (10, 0.5) made from scratch
    std::vector<int> want(20), got(20);
    ignbin(0, 0.25f);
    setallsd(default_seed1, default_seed2);
    for (int &w : want) w = ignbin(10, 0.5f);

    // a set-up for n = 10, then a call that stores p = 0.5 and fails on n
    ignbin(10, 0.3f);
    const host_result r = host_run([] { ignbin(-1, 0.5f); });
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.console, "N < 0 in IGNBIN\n");
    setallsd(default_seed1, default_seed2);
    for (int &g : got) g = ignbin(10, 0.5f);
    EXPECT_EQ(got, want);
}

TEST(DiscreteGenerators, invalid_parameters_print_their_check_and_raise_before_any_draw)
{
    struct Case {
        std::function<void()> call;
        std::string console, error;
    };
    const std::string poi_error = "Problem generating poisson deviate";
    const std::vector<Case> cases = {
        {[] { ignbin(5, -0.1f); }, "PP < 0.0 in IGNBIN\n", stop_error},
        {[] { ignbin(5, 1.5f); }, "PP > 1.0 in IGNBIN\n", stop_error},
        {[] { ignbin(5, nan_f); }, "PP not a number in IGNBIN\n", stop_error},
        {[] { ignbin(-1, 0.3f); }, "N < 0 in IGNBIN\n", stop_error},
        {[] { ignnbn(0, 0.5f); }, "N <= 0 in IGNNBN\n", stop_error},
        {[] { ignnbn(3, 0.0f); }, "P <= 0.0 in IGNNBN\n", stop_error},
        {[] { ignnbn(3, 1.0f); }, "P >= 1.0 in IGNNBN\n", stop_error},
        {[] { ignnbn(3, nan_f); }, "P not a number in IGNNBN\n", stop_error},
        {[] { ignpoi(-1.0f); }, detail("MU < 0 in IGNPOI: MU %16.6E\n", -1.0), poi_error},
        {[] { ignpoi(-inf_f); }, detail("MU < 0 in IGNPOI: MU %16.6E\n", -inf_f), poi_error},
        {[] { ignpoi(nan_f); }, detail("MU not a number in IGNPOI: MU %16.6E\n", nan_f), poi_error},
        {[] { ignpoi(inf_f); }, detail("MU > 1E9 in IGNPOI: MU %16.6E\n", inf_f), poi_error},
        {[] { ignpoi(1.0001e9f); }, detail("MU > 1E9 in IGNPOI: MU %16.6E\n", 1.0001e9f), poi_error},
    };
    for (const Case &c : cases) {
        // twice: a refused parameter is not remembered
        for (int k = 0; k < 2; ++k) {
            setallsd(default_seed1, default_seed2);
            const host_result r = host_run(c.call);
            EXPECT_TRUE(r.failed) << c.console;
            EXPECT_EQ(r.error, c.error);
            EXPECT_EQ(r.console, c.console);
            EXPECT_EQ(ignraw(), first_raw) << c.console;
        }
    }
}

TEST(DiscreteGenerators, arguments_equal_to_the_load_values_of_the_set_ups_are_refused)
{
    // On a freshly loaded module nothing is remembered yet: an argument that
    // equals what a remembered parameter holds at load must still be checked
    // (else the draw runs on a set-up never made, and never ends).
    struct Case {
        std::function<void()> call;
        std::string console, error;
    };
    const Case cases[] = {
        {[] { ignbin(5, -1e37f); }, "PP < 0.0 in IGNBIN\n", stop_error},
        {[] { ignbin(-214748365, 0.3f); }, "N < 0 in IGNBIN\n", stop_error},
        {[] { ignpoi(-1e37f); }, detail("MU < 0 in IGNPOI: MU %16.6E\n", -1e37f),
         "Problem generating poisson deviate"},
    };
    for (const Case &c : cases)
        for (int k = 0; k < 2; ++k) {
            const host_result r = host_run(c.call);
            EXPECT_TRUE(r.failed) << c.console;
            EXPECT_EQ(r.error, c.error);
            EXPECT_EQ(r.console, c.console);
        }
}

// (sqrt(n - 1/2) + 15)^2: above the largest gamma variate of shape n
double gamma_ceiling(int n)
{
    const double x = std::sqrt(n - 0.5) + 15.0;
    return x * x;
}

// p at which the largest Poisson mean an ignnbn(n, p) call can reach is
// the fraction f of 1e9
float nbn_p(int n, double f) { return (float)(1.0 / (1.0 + f * 1e9 / gamma_ceiling(n))); }

TEST(DiscreteGenerators, negative_binomial_beyond_the_poisson_range_is_refused_on_every_call)
{
    // Whether the Poisson mean (a gamma variate times (1 - p)/p) passes 1e9
    // must not depend on the gamma variate drawn: each call is refused,
    // with any seed, before a value is drawn.
    const std::string refusal = "N*(1-P)/P too large in IGNNBN: the Poisson mean could pass 1E9\n";
    struct Case {
        const char *name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"ignnbn(1, 1e-9)", [] { ignnbn(1, 1e-9f); }},
        {"ignnbn(100, 1e-7)", [] { ignnbn(100, 1e-7f); }},
        {"ignnbn(1, 1e-30)", [] { ignnbn(1, 1e-30f); }},
        {"ignnbn(2147483647, 0.5)", [] { ignnbn(int_max, 0.5f); }},
        {"ignnbn(1) just beyond the bound", [] { ignnbn(1, nbn_p(1, 1.001)); }},
        {"negbin_rnd(100, 10, 1e-8)", [] { double out[100]; negbin_rnd(100, 10, 1e-8, out); }},
    };
    for (const Case &c : cases)
        for (int seed = 1; seed <= 50; ++seed) {
            setallsd(seed, seed + 7);
            const int first = ignraw();
            setallsd(seed, seed + 7);
            const host_result r = host_run(c.call);
            ASSERT_TRUE(r.failed) << c.name << " seed " << seed;
            EXPECT_EQ(r.error, stop_error) << c.name;
            EXPECT_EQ(r.console, refusal) << c.name;
            EXPECT_EQ(ignraw(), first) << c.name;
        }
}

TEST(DiscreteGenerators, negative_binomial_within_the_poisson_range_draws_every_time)
{
    // Just inside the bound, 2e4 calls all draw, with the mean n (1 - p)/p
    // within 5 standard errors (variance n (1 - p)/p^2).
    struct Case {
        int n;
        float p;
    };
    const Case cases[] = {{1, nbn_p(1, 0.99)}, {100, nbn_p(100, 0.99)}, {10, nbn_p(10, 0.5)}};
    const int count = 20000;
    for (const Case &c : cases) {
        setallsd(default_seed1, default_seed2);
        double sum = 0.0;
        const host_result r = host_run([&] {
            for (int i = 0; i < count; ++i) sum += ignnbn(c.n, c.p);
        });
        ASSERT_FALSE(r.failed) << c.n << " " << c.p << ": " << r.console << r.error;
        const double p = c.p, mean = c.n * (1.0 - p) / p, var = mean / p;
        EXPECT_NEAR(sum / count, mean, 5.0 * std::sqrt(var / count)) << c.n << " " << c.p;
    }
}

TEST(genmul, invalid_parameters_print_their_check_and_raise)
{
    struct Case {
        int n, ncat;
        std::vector<float> p;
        const char *console;
    };
    const Case cases[] = {
        {-1, 3, {0.2f, 0.3f, 0.5f}, "N < 0 in GENMUL\n"},
        {5, 1, {1.0f}, "NCAT <= 1 in GENMUL\n"},
        {5, 3, {0.2f, -0.1f, 0.5f}, "Some P(i) < 0 in GENMUL\n"},
        {5, 3, {1.2f, 0.1f, 0.5f}, "Some P(i) > 1 in GENMUL\n"},
        {5, 3, {0.2f, nan_f, 0.5f}, "Some P(i) not a number in GENMUL\n"},
        {5, 3, {0.6f, 0.4f, 0.0f}, "Sum of P(i) > 1 in GENMUL\n"},
    };
    for (const Case &c : cases) {
        std::vector<int> counts(3, -7);
        setallsd(default_seed1, default_seed2);
        const host_result r =
            host_run([&] { genmul(c.n, c.p.data(), c.ncat, counts.data()); });
        EXPECT_TRUE(r.failed) << c.console;
        EXPECT_EQ(r.error, stop_error);
        EXPECT_EQ(r.console, c.console);
        EXPECT_EQ(ignraw(), first_raw) << c.console;
    }
}

TEST(genmul, two_categories_split_binomially_and_last_probability_is_not_read)
{
    const int n = 25;
    const float p[2] = {0.5f, nan_f};
    std::vector<int> want(50);
    setallsd(default_seed1, default_seed2);
    for (int &w : want) w = ignbin(n, 0.5f);
    setallsd(default_seed1, default_seed2);
    for (int k = 0; k < 50; ++k) {
        int counts[2] = {-1, -1};
        genmul(n, p, 2, counts);
        ASSERT_EQ(counts[0], want[k]) << "draw " << k + 1;
        ASSERT_EQ(counts[1], n - want[k]) << "draw " << k + 1;
    }
}

TEST(genmul, exhausted_trials_end_the_loop_with_remaining_counts_zero)
{
    // no trials: one binomial (one uniform), every count 0
    const float p[4] = {0.2f, 0.3f, 0.1f, 0.4f};
    int counts[4] = {9, 9, 9, 9};
    setallsd(default_seed1, default_seed2);
    unif01();
    const int next = ignraw();
    setallsd(default_seed1, default_seed2);
    genmul(0, p, 4, counts);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(counts[k], 0) << "category " << k + 1;
    EXPECT_EQ(ignraw(), next);

    // all trials in the first category: only its binomial is drawn
    const float sure[3] = {0.99999f, 0.0f, 0.0f};
    int c3[3] = {9, 9, 9};
    setallsd(default_seed1, default_seed2);
    const int first = ignbin(4, 0.99999f);
    const int after = ignraw();
    ASSERT_EQ(first, 4);
    setallsd(default_seed1, default_seed2);
    genmul(4, sure, 3, c3);
    EXPECT_EQ(c3[0], 4);
    EXPECT_EQ(c3[1], 0);
    EXPECT_EQ(c3[2], 0);
    EXPECT_EQ(ignraw(), after);
}

TEST(genmul, category_counts_have_multinomial_means_and_sum_to_n)
{
    const int n = 20, ncat = 4, draws = 60000;
    const float p[ncat] = {0.2f, 0.3f, 0.1f, 0.4f};
    double sum[ncat] = {0.0, 0.0, 0.0, 0.0};
    setallsd(default_seed1, default_seed2);
    for (int i = 0; i < draws; ++i) {
        int counts[ncat];
        genmul(n, p, ncat, counts);
        ASSERT_EQ(counts[0] + counts[1] + counts[2] + counts[3], n);
        for (int k = 0; k < ncat; ++k) sum[k] += counts[k];
    }
    // 5 standard errors of each mean
    for (int k = 0; k < ncat; ++k) {
        const double pk = k == ncat - 1 ? 0.4 : (double)p[k];
        EXPECT_NEAR(sum[k] / draws, n * pk, 5.0 * std::sqrt(n * pk * (1.0 - pk) / draws))
            << "category " << k + 1;
    }
}

TEST(ignunif, equal_bounds_return_the_bound_without_a_draw)
{
    setallsd(default_seed1, default_seed2);
    EXPECT_EQ(ignunif(5, 5), 5);
    EXPECT_EQ(ignunif(-int_max - 1, -int_max - 1), -int_max - 1);
    EXPECT_EQ(ignraw(), first_raw);
}

TEST(ignunif, empty_or_too_wide_range_is_a_host_error_not_an_exit)
{
    struct Case {
        int low, high;
        const char *error;
    };
    const Case cases[] = {
        {6, 5, "IGNUNIF: LOW > HIGH"},
        {int_max, -int_max - 1, "IGNUNIF: LOW > HIGH"},
        {0, 2147483562, "IGNUNIF: HIGH - LOW > 2147483561"},
        {-int_max - 1, int_max, "IGNUNIF: HIGH - LOW > 2147483561"},
    };
    for (const Case &c : cases) {
        setallsd(default_seed1, default_seed2);
        const host_result r = host_run([&] { ignunif(c.low, c.high); });
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, c.error);
        char line[80];
        std::snprintf(line, sizeof line, " LOW = %12ld HIGH = %12ld\n", (long)c.low, (long)c.high);
        EXPECT_EQ(r.console, line);
        EXPECT_EQ(ignraw(), first_raw);
    }
}

TEST(ignunif, full_range_takes_every_raw_value_in_one_draw)
{
    // 2147483562 values: each raw value maps to its own, none is refused
    const int low = -1073741824, high = low + 2147483561;
    for (int z : {1, 123456789, raw_one}) {
        raw_target::set_next_raw(z);
        EXPECT_EQ(ignunif(0, 2147483561), z - 1);
        raw_target::set_next_raw(z);
        EXPECT_EQ(ignunif(low, high), low + (z - 1));
    }
}

TEST(ignunif, raw_values_beyond_the_last_whole_cycle_are_refused)
{
    // span 5: the raw values less one, 0..2147483561, hold 429496712 whole
    // cycles and two values over (2147483560 and 2147483561), which would
    // favour the low end; they are drawn again.
    for (int z : {2147483561, 2147483562}) {
        raw_target::set_next_raw(z);
        ignraw();
        const int second = ignraw();
        raw_target::set_next_raw(z);
        EXPECT_EQ(ignunif(1, 5), 1 + (second - 1) % 5) << "raw " << z;
    }
    raw_target::set_next_raw(2147483560);
    EXPECT_EQ(ignunif(1, 5), 1 + 2147483559 % 5);
}

}  // namespace
