// The samplers' draws: truncated normal vector, standard normal vector and
// the multivariate normal through the Cholesky factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "distributions.h"
#include "matrix.h"
#include "mexhost.h"
#include "random.h"

namespace {

// One expected row of the moments test. The included data file fills it by position, so the order
// of the fields is part of that file's format.
struct Moments {
    double mu, var, lower, upper, mean, sd, median;
};
const Moments kMoments[] = {
#include "../data/truncn_moments.inc"
};

// k is the zero-based place of a raw value after seeding, and x the draw that this value must
// produce on the given interval.
struct Quantile {
    double mu, var, lower, upper;
    int k;
    double x;
};
const Quantile kQuantiles[] = {
#include "../data/truncn_quantiles.inc"
};

// Both sides of a comparison start from this one pair, so the sampler and the reference
// computation see the same raw values.
const int kSeed1 = 1234567890, kSeed2 = 123456789;

struct State {
    int s1, s2;
    bool operator==(const State &o) const { return s1 == o.s1 && s2 == o.s2; }
};
State state()
{
    State s;
    getsd(&s.s1, &s.s2);
    return s;
}

// The generator position after n raw values from the test seeds.
State after_raw(int n)
{
    // Seeding first makes the result independent of earlier draws. The generator is also left
    // standing after n values, which some callers use just to position it.
    setallsd(kSeed1, kSeed2);
    for (int i = 0; i < n; i++) ignraw();
    return state();
}

// Draws n copies of one interval in a single call, inside a host call.
struct Draw {
    // end is the generator position right after the call, saved here because later checks reseed.
    // out is meaningful only when host did not fail.
    std::vector<double> out;
    host_result host;
    State end;
};
Draw draw_same(int n, double mu, double var, double lower, double upper)
{
    std::vector<double> m(n, mu), v(n, var), lo(n, lower), hi(n, upper);
    Draw d;
    // An element the sampler left unwritten stays NaN and then fails the range and equality checks
    // of the callers.
    d.out.assign(n, NAN);
    setallsd(kSeed1, kSeed2);
    d.host = host_run([&] { truncn_rnd(n, m.data(), v.data(), lo.data(), hi.data(), d.out.data()); });
    d.end = state();
    return d;
}

double phi_cdf(double x)
{
    // Uses Phi(x) = (erf(x / sqrt 2) + 1) / 2, so an erf of -1 gives 0 and an erf of 1 gives 1.
    // errf takes a pointer, hence the named variable.
    double t = x / std::sqrt(2.0);
    return (errf(&t) + 1.0) * 0.5;
}

}  // namespace

TEST(truncn_rnd, draws_match_exact_truncated_moments_near_and_far)
{
    const int n = 100000;
    for (const Moments &c : kMoments) {
        SCOPED_TRACE(testing::Message() << "mu " << c.mu << " var " << c.var << " on [" << c.lower
                                        << ", " << c.upper << "]");
        Draw d = draw_same(n, c.mu, c.var, c.lower, c.upper);
        ASSERT_FALSE(d.host.failed) << d.host.error;
        double sum = 0.0;
        int below_median = 0, outside = 0;
        for (double x : d.out) {
            // The negated form also counts NaN as outside, since both comparisons are false for
            // it; x < lower || x > upper would let it through.
            if (!(x >= c.lower && x <= c.upper)) outside++;
            sum += x;
            if (x < c.median) below_median++;
        }
        EXPECT_EQ(outside, 0);
        // 5 standard errors
        EXPECT_NEAR(sum / n, c.mean, 5.0 * c.sd / std::sqrt((double)n));
        // The count below the median is binomial with p = 1/2, so the share has standard error 0.5
        // / sqrt(n). With n = 100000 the tolerance is about 0.0079.
        EXPECT_NEAR((double)below_median / n, 0.5, 5.0 * 0.5 / std::sqrt((double)n));
        EXPECT_TRUE(d.end == after_raw(n)) << "one raw value per element";
    }
}

TEST(truncn_rnd, far_tail_draws_are_the_exact_truncated_quantiles_of_their_uniforms)
{
    for (const Quantile &q : kQuantiles) {
        // Element k needs k + 1 draws, because each element takes one raw value in order; k = 0
        // needs a single draw.
        Draw d = draw_same(q.k + 1, q.mu, q.var, q.lower, q.upper);
        ASSERT_FALSE(d.host.failed) << d.host.error;
        double got = d.out[q.k];
        // a few ulps of the standardised quantile, scaled back through sd and mu
        EXPECT_NEAR(got, q.x, 2e-15 * (1.0 + std::fabs(q.mu) + std::fabs(q.x)))
            << "mu " << q.mu << " var " << q.var << " on [" << q.lower << ", " << q.upper
            << "], uniform " << q.k;
    }
}

TEST(truncn_rnd, direct_inversion_is_bit_identical_to_the_plain_formula)
{
    const struct {
        double mu, var, lower, upper;
    } rows[] = {{0.0, 1.0, 0.0, 5.0},  {0.0, 1.0, -5.0, 0.0}, {1.3, 0.7, 0.0, 5.0},
                {-2.0, 3.0, -5.0, 0.0}, {-4.0, 1.0, 0.0, 5.0}, {0.2, 10.0, -5.0, 0.0},
                {0.0, 1.0, 0.0, HUGE_VAL}, {-1.5, 4.0, -HUGE_VAL, 0.0},
                {3.0, 1.0, -HUGE_VAL, 0.0}, {-2.0, 0.5, 0.0, HUGE_VAL}};
    const int per_row = 500, rows_n = sizeof rows / sizeof rows[0], n = per_row * rows_n;
    std::vector<double> mu(n), var(n), lo(n), hi(n), out(n);
    for (int i = 0; i < n; i++) {
        // Cycling through the rows puts different intervals side by side in one call, so
        // neighbouring elements differ in mean, variance and bounds.
        const auto &r = rows[i % rows_n];
        mu[i] = r.mu, var[i] = r.var, lo[i] = r.lower, hi[i] = r.upper;
    }
    setallsd(kSeed1, kSeed2);
    truncn_rnd(n, mu.data(), var.data(), lo.data(), hi.data(), out.data());

    // Replays the raw values the vector call consumed, one per element in index order.
    setallsd(kSeed1, kSeed2);
    for (int i = 0; i < n; i++) {
        double u = (double)ignraw() * 4.656613057e-10;
        double sd = std::sqrt(var[i]);
        // The uniform is mapped linearly onto [Fa, Fb], then inverted, scaled and shifted. In the
        // first row Fa is 0.5 and Fb is nearly 1, so u = 0.5 is inverted at about 0.75. The
        // comparison below is exact, so regrouping the arithmetic here could change the last bit
        // and fail the test.
        double Fa = phi_cdf((lo[i] - mu[i]) / sd), Fb = phi_cdf((hi[i] - mu[i]) / sd);
        double want = normq(u * (Fb - Fa) + Fa) * sd + mu[i];
        ASSERT_EQ(out[i], want) << "element " << i;
    }
}

// The probit chain's half-lines: errf gives exactly -1 and 1 at the
// infinite bound, and whatever the mean and the spread, every draw is a
// finite number on its own side of zero.
TEST(truncn_rnd, half_line_draws_are_finite_and_on_their_side)
{
    // The extremes reach overflow: mean 1e300 with variance 1e-300 has sd 1e-150, and the bound 0
    // standardises to -1e450, which is minus infinity in a double.
    const double mus[] = {0.0, 1e-300, 0.5, -0.5, 3.0, -3.0, 8.3, -8.3, 38.0, -38.0, 1e3, -1e3, 1e300, -1e300};
    const double vars[] = {1e-300, 1e-20, 1e-4, 1.0, 25.0, 1e6, 1e20, 1e300};
    const int per_case = 64;
    double inf = HUGE_VAL, minus_inf = -HUGE_VAL;
    double t = inf / std::sqrt(2.0), mt = minus_inf / std::sqrt(2.0);
    ASSERT_EQ(errf(&t), 1.0);
    ASSERT_EQ(errf(&mt), -1.0);
    for (double mu : mus)
        for (double var : vars)
            for (int side = 0; side < 2; side++) {
                // Side 0 is the negative half-line and side 1 the positive one; zero itself is
                // accepted on both.
                double lower = side ? 0.0 : -HUGE_VAL, upper = side ? HUGE_VAL : 0.0;
                Draw d = draw_same(per_case, mu, var, lower, upper);
                ASSERT_FALSE(d.host.failed) << d.host.error;
                for (double x : d.out) {
                    ASSERT_TRUE(std::isfinite(x)) << "mu " << mu << " var " << var << " side " << side;
                    ASSERT_TRUE(side ? x >= 0.0 : x <= 0.0) << "mu " << mu << " var " << var << ": " << x;
                }
                EXPECT_TRUE(d.end == after_raw(per_case));
            }
}

TEST(truncn_rnd, equal_bounds_return_the_bound)
{
    // 12 and -40 lie so far out that a normal distribution function in double precision rounds to
    // 1 or is vanishingly small there.
    const double bounds[] = {0.0, 2.0, -3.5, 12.0, -40.0};
    for (double b : bounds) {
        Draw d = draw_same(10, 0.0, 1.0, b, b);
        ASSERT_FALSE(d.host.failed) << b << ": " << d.host.error;
        // The tolerance is absolute up to magnitude 1 and relative beyond it: 1e-12 at bound 0,
        // 4e-11 at -40.
        for (double x : d.out) EXPECT_NEAR(x, b, 1e-12 * std::fmax(1.0, std::fabs(b)));
        EXPECT_TRUE(d.end == after_raw(10));
    }
}

TEST(truncn_rnd, zero_variance_gives_the_mean_clamped_into_the_interval)
{
    // want is the mean moved to the nearest bound if it lies outside: 7 on [0, 5] gives 5 and -1
    // gives 0. A raw value is still used up per element, so the stream position does not depend on
    // the variances.
    const struct {
        double mu, lower, upper, want;
    } rows[] = {{1.0, 0.0, 5.0, 1.0}, {7.0, 0.0, 5.0, 5.0}, {-1.0, 0.0, 5.0, 0.0},
                {0.0, 0.0, 5.0, 0.0}, {-2.0, -5.0, 0.0, -2.0}};
    for (const auto &r : rows) {
        Draw d = draw_same(3, r.mu, 0.0, r.lower, r.upper);
        ASSERT_FALSE(d.host.failed) << d.host.error;
        for (double x : d.out) EXPECT_EQ(x, r.want) << "mu " << r.mu;
        EXPECT_TRUE(d.end == after_raw(3));
    }
}

TEST(truncn_rnd, mixed_elements_consume_one_raw_value_each_in_order)
{
    // Element k's draw depends only on the k-th raw value: a draw of one
    // element after k raw values equals element k of the vector draw.
    const double mu[] = {0.0, 15.0, -40.0, 0.0, 2.0, 0.0};
    const double var[] = {1.0, 1.0, 1.0, 1.0, 0.0, 1.0};
    const double lo[] = {0.0, 0.0, 0.0, 8.0, 0.0, 3.0};
    const double hi[] = {5.0, 5.0, 5.0, 9.0, 5.0, 3.0};
    const int n = 6;
    double out[n];
    setallsd(kSeed1, kSeed2);
    truncn_rnd(n, mu, var, lo, hi, out);
    EXPECT_TRUE(state() == after_raw(n));
    for (int k = 0; k < n; k++) {
        // Called for its side effect: it reseeds and skips k values, so the single draw below
        // starts at the k-th raw value.
        after_raw(k);
        double one;
        truncn_rnd(1, mu + k, var + k, lo + k, hi + k, &one);
        EXPECT_EQ(one, out[k]) << "element " << k;
    }
}

// The transform's element-wise loops, compiled for the plain instruction
// set, for AVX2 and for AVX-512, give the same bits, also with the error function's
// batches on their other kernels: elements of every kind (half-lines on
// either side, bounded and reversed intervals, far tails taking the tail
// inversion, zero variance) mixed in one run, over ranges that start and
// end inside a block; each element also equals its draw alone.
TEST(truncn_given_range, both_instruction_sets_give_the_same_bits)
{
    const struct {
        double lower, upper;
    } kinds[] = {{0.0, HUGE_VAL}, {-HUGE_VAL, 0.0}, {-1.0, 2.5}, {3.0, -0.5},
                 {9.0, 40.0},     {-60.0, -7.5},    {0.2, 0.2000001}};
    const int n = 3001, nk = sizeof kinds / sizeof kinds[0];
    std::vector<double> mu(n), var(n), lo(n), hi(n), u(n);
    setallsd(kSeed1, kSeed2);
    for (int i = 0; i < n; i++) {
        // With seven kinds the i * 7 term vanishes in the remainder, so a kind holds for five
        // elements and then changes: i = 12 gives 86 % 7 = 2.
        const int kind = (i * 7 + i / 5) % nk;
        mu[i] = -6.0 + 12.0 * (double)((i * 37) % 101) / 100.0;
        // Every 53rd element has zero variance. The others run over factors 1 to 2 and exponents
        // -6 to 2; i = 1 gives 1.1 * 2^-5 = 0.034375.
        var[i] = i % 53 == 0 ? 0.0 : std::ldexp(1.0 + (double)(i % 11) / 10.0, i % 9 - 6);
        lo[i] = kinds[kind].lower;
        hi[i] = kinds[kind].upper;
        u[i] = (double)ignraw() * 4.656613057e-10;
    }
    // Ranges are half-open: the full run, one with uneven ends, two elements on either side of
    // 128, and a single element.
    const struct {
        int first, last;
    } ranges[] = {{0, n}, {5, 2000}, {127, 129}, {300, 301}};
    for (const auto &r : ranges) {
        // Elements outside the range keep this marker. The comparison covers all n, so a stray
        // write by one kernel choice but not the other shows up.
        std::vector<double> want(n, -7.0);
        // The reference uses the plain loops in both layers. These switches outlive the call, so
        // they are set again before each compared run.
        truncn_lanes_force_plain(1);
        erf_lanes_force_plain(1);
        truncn_given_range(r.first, r.last, mu.data(), var.data(), lo.data(), hi.data(), u.data(),
                           want.data());
        // the widest kernels (0) and AVX2 beside AVX-512 (2), with the
        // error function's kernels of every kind beneath
        for (int lanes : {0, 2})
            for (int plain_erf : {0, 1, 2}) {
                truncn_lanes_force_plain(lanes);
                erf_lanes_force_plain(plain_erf);
                std::vector<double> got(n, -7.0);
                truncn_given_range(r.first, r.last, mu.data(), var.data(), lo.data(), hi.data(),
                                   u.data(), got.data());
                // Comparing bytes is stricter than ==: it tells -0.0 from 0.0, and it accepts a
                // NaN only when its bits match.
                for (int i = 0; i < n; i++)
                    ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof got[i]), 0)
                        << "element " << i << " of " << r.first << ".." << r.last << ": "
                        << got[i] << " against " << want[i] << ", kernels " << lanes << "/"
                        << plain_erf;
            }
        std::vector<double> alone(n, -7.0);
        // Samples every 97th element of the range. These calls run under the last setting of the
        // loops above, 2 for both layers.
        for (int i = r.first; i < r.last; i += 97) {
            truncn_given_range(i, i + 1, mu.data(), var.data(), lo.data(), hi.data(), u.data(),
                               alone.data());
            ASSERT_EQ(std::memcmp(&alone[i], &want[i], sizeof alone[i]), 0)
                << "element " << i << " alone";
        }
    }
    // Back to 0, the widest kernels, for the tests that run afterwards.
    truncn_lanes_force_plain(0);
    erf_lanes_force_plain(0);
}

namespace {
// Globals, because the allocator hooks are plain functions without a context argument. A test sets
// both before it installs the hooks.
int allocations_left, live_blocks;
void *failing_alloc(size_t size)
{
    // The old value is tested before the decrement: starting from 3, three requests succeed and
    // the fourth and later ones return null.
    if (allocations_left-- <= 0) return nullptr;
    live_blocks++;
    return malloc(size);
}
void counting_release(void *p)
{
    // Releasing null is allowed, as with free, and must not lower the count, since no block was
    // handed out for it.
    if (p) live_blocks--;
    free(p);
}
}  // namespace

TEST(truncn_rnd, element_without_a_distribution_is_a_host_error_before_any_draw)
{
    // The bad element is the second of three; the call ends before a raw
    // value is taken, with its scratch released.
    const struct {
        double mu, var, lower, upper;
    } rows[] = {{NAN, 1.0, 0.0, 5.0},  {0.0, NAN, 0.0, 5.0},       {0.0, 1.0, NAN, 5.0},
                {0.0, 1.0, 0.0, NAN},  {0.0, -1.0, 0.0, 5.0},      {0.0, -1e-300, 0.0, 5.0},
                {0.0, INFINITY, 0.0, 5.0}, {0.0, -INFINITY, -5.0, 0.0}};
    // The message counts elements from one, so the bad entry at index 1 is reported as element 2.
    const char *want =
        "truncn_rnd: element 2 has a NaN mean, bound or variance, or a negative or infinite "
        "variance";
    for (const auto &r : rows) {
        double mu[3] = {0.0, r.mu, 0.0}, var[3] = {1.0, r.var, 1.0};
        double lo[3] = {0.0, r.lower, 0.0}, hi[3] = {5.0, r.upper, 5.0}, out[3] = {0, 0, 0};
        live_blocks = 0;
        // Large enough that the rejection, not a refused allocation, is what ends the call.
        allocations_left = 1000;
        mat_set_allocator(failing_alloc, counting_release);
        setallsd(kSeed1, kSeed2);
        host_result h = host_run([&] { truncn_rnd(3, mu, var, lo, hi, out); });
        mat_set_allocator(nullptr, nullptr);
        EXPECT_TRUE(h.failed) << "mu " << r.mu << " var " << r.var;
        EXPECT_EQ(h.error, want) << "mu " << r.mu << " var " << r.var;
        EXPECT_EQ(live_blocks, 0);
        EXPECT_TRUE(state() == after_raw(0));
    }
}

TEST(draws, exhausted_memory_is_a_host_error_with_scratch_released)
{
    double mu = 0.0, var = 1.0, lo = 0.0, hi = 5.0, out = 0.0;
    // A 1 by 1 covariance as an array of row pointers, the double ** shape that normal_rnd takes.
    double row[1] = {4.0}, *cov[1] = {row};
    const struct {
        // Number of requests granted before the first refusal. Values above 0 make the failure
        // come when earlier blocks are already held, which then have to be released.
        int succeed;
        const char *error;
        std::function<void()> call;
    } rows[] = {
        {0, "truncn_rnd: out of memory", [&] { truncn_rnd(1, &mu, &var, &lo, &hi, &out); }},
        {3, "truncn_rnd: out of memory", [&] { truncn_rnd(1, &mu, &var, &lo, &hi, &out); }},
        {5, "truncn_rnd: out of memory", [&] { truncn_rnd(1, &mu, &var, &lo, &hi, &out); }},
        {0, "normal_rnd: out of memory", [&] { normal_rnd(cov, 1, &out); }},
        {1, "normal_rnd: out of memory", [&] { normal_rnd(cov, 1, &out); }},
    };
    setallsd(kSeed1, kSeed2);
    for (const auto &r : rows) {
        allocations_left = r.succeed;
        live_blocks = 0;
        mat_set_allocator(failing_alloc, counting_release);
        host_result h = host_run(r.call);
        mat_set_allocator(nullptr, nullptr);
        EXPECT_TRUE(h.failed) << r.error << " after " << r.succeed;
        EXPECT_EQ(h.error, r.error);
        EXPECT_EQ(live_blocks, 0) << r.error << " after " << r.succeed;
    }
}

TEST(stdn_vec, widens_successive_standard_normals)
{
    double out[5];
    setallsd(kSeed1, kSeed2);
    stdn_vec(5, out);
    setallsd(kSeed1, kSeed2);
    // Iterates in index order, so element i is compared with the i-th deviate after seeding.
    for (double x : out) EXPECT_EQ(x, (double)stdnormal());
}

TEST(normal_rnd, one_by_one_covariance_scales_one_deviate)
{
    // Index bounds are inclusive, low then high for rows and then columns, so 0, 0, 0, 0 is a
    // single element.
    double **a = mat_alloc(0, 0, 0, 0);
    a[0][0] = 9.0;
    double out;
    setallsd(kSeed1, kSeed2);
    normal_rnd(a, 1, &out);
    setallsd(kSeed1, kSeed2);
    EXPECT_EQ(out, 3.0 * (double)stdnormal());
    // The covariance is overwritten by its Cholesky factor: 9 becomes 3, the same 3 that scales
    // the deviate.
    EXPECT_EQ(a[0][0], 3.0);
    mat_free(a, 0, 0, 0);
}

TEST(normal_rnd, upper_triangle_is_ignored_and_replaced_by_the_factor)
{
    double **a = mat_alloc(0, 1, 0, 1);
    // 99 contradicts the 2 below the diagonal, so any use of the upper triangle would alter the
    // results. From the lower one the factor is sqrt(4) = 2, then 2 / 2 = 1, then sqrt(3 - 1 * 1)
    // = sqrt(2).
    a[0][0] = 4.0, a[0][1] = 99.0;
    a[1][0] = 2.0, a[1][1] = 3.0;
    double out[2];
    setallsd(kSeed1, kSeed2);
    normal_rnd(a, 2, out);
    EXPECT_EQ(a[0][0], 2.0);
    EXPECT_EQ(a[0][1], 0.0);
    EXPECT_EQ(a[1][0], 1.0);
    EXPECT_EQ(a[1][1], std::sqrt(2.0));
    setallsd(kSeed1, kSeed2);
    // The two initialisers run left to right, so z0 is the first deviate, as the product of factor
    // and deviates below requires.
    double z0 = stdnormal(), z1 = stdnormal();
    EXPECT_EQ(out[0], 2.0 * z0);
    EXPECT_EQ(out[1], 1.0 * z0 + std::sqrt(2.0) * z1);
    mat_free(a, 0, 1, 0);
}

TEST(normal_rnd, indefinite_covariance_ends_the_call_before_any_deviate)
{
    double **a = mat_alloc(0, 1, 0, 1);
    // Symmetric but not positive definite: after the first pivot of 1, the second would be 1 - 2 *
    // 2 = -3, which has no real square root.
    a[0][0] = 1.0, a[0][1] = 2.0;
    a[1][0] = 2.0, a[1][1] = 1.0;
    double out[2] = {0.0, 0.0};
    setallsd(kSeed1, kSeed2);
    State before = state();
    host_result r = host_run([&] { normal_rnd(a, 2, out); });
    EXPECT_TRUE(r.failed);
    // The trailing space and newline belong to the expected text.
    EXPECT_EQ(r.error, "cholesky error in normal_rnd \n");
    EXPECT_TRUE(state() == before);
    mat_free(a, 0, 1, 0);
}

TEST(normal_rnd, sample_covariance_matches_over_many_draws)
{
    const double S[3][3] = {{4.0, 1.0, 0.5}, {1.0, 3.0, -0.7}, {0.5, -0.7, 2.0}};
    const int draws = 40000;
    double **a = mat_alloc(0, 2, 0, 2);
    double sum[3] = {0, 0, 0}, cross[3][3] = {{0}};
    setallsd(kSeed1, kSeed2);
    for (int k = 0; k < draws; k++) {
        // normal_rnd replaces its input by the factor, so the covariance has to be written afresh
        // before each draw.
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) a[i][j] = S[i][j];
        double x[3];
        normal_rnd(a, 3, x);
        for (int i = 0; i < 3; i++) {
            sum[i] += x[i];
            // The true mean is zero, so the average product estimates the covariance without
            // subtracting sample means.
            for (int j = 0; j < 3; j++) cross[i][j] += x[i] * x[j];
        }
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(sum[i] / draws, 0.0, 5.0 * std::sqrt(S[i][i] / draws));
        for (int j = 0; j < 3; j++) {
            // For zero-mean normals the product x[i] * x[j] has variance S[i][i] * S[j][j] +
            // S[i][j]^2. For i = j = 0 that is 32, giving a standard error of about 0.028 and a
            // tolerance of about 0.14.
            double se = std::sqrt((S[i][i] * S[j][j] + S[i][j] * S[i][j]) / draws);
            EXPECT_NEAR(cross[i][j] / draws, S[i][j], 5.0 * se) << i << "," << j;
        }
    }
    mat_free(a, 0, 2, 0);
}
