// Packed multivariate normal: the published set-up and first draw, the
// factor of a larger matrix against a double-precision reference, the
// failures of the set-up, the lower triangle left alone, sample moments,
// and dotf's summation orders and strides.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "mexhost.h"
#include "random.h"

namespace {

// Checks the packed normal generator in layers: the sums of dotf, the factor cholupper builds, the
// parameter vector setgmn packs from mean and factor, and the draws genmvn makes from that vector.
// Tests that compare draws call setallsd first, because the generator state outlives a test and
// the expected numbers belong to one seed pair. Calls that must raise go through host_run, which
// hands back the error and console text, so the test can go on and look at what was written before
// the failure.
const int default_seed1 = 1234567890, default_seed2 = 123456789;
const float nan_f = std::numeric_limits<float>::quiet_NaN();

// The vector holds the dimension, the means and then the upper factor R with R'R = COVM, so 1 + 2
// + 3 = 6 entries here. R11 = sqrt(4) = 2, R12 = 2 / 2 = 1 and R22 = sqrt(3 - 1 * 1) = 1.4142135.
TEST(setgmn, two_by_two_packs_mean_and_factor_and_first_draw_matches_check_values)
{
    const float mean[2] = {1.0f, 2.0f};
    float covm[4] = {4.0f, 2.0f, 2.0f, 3.0f};  // by columns
    float mvnpar[6], x[2], work[2];
    setgmn(mean, covm, 2, mvnpar);
    const float want[6] = {2.0f, 1.0f, 2.0f, 2.0f, 1.0f, 1.4142135f};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(mvnpar[k], want[k]) << "mvnpar(" << k + 1 << ")";

    setallsd(default_seed1, default_seed2);
    genmvn(mvnpar, x, work);
    EXPECT_FLOAT_EQ(x[0], 2.7406549f);
    EXPECT_FLOAT_EQ(x[1], 4.1048279f);
}

TEST(setgmn, one_dimension_scales_one_normal_by_the_standard_deviation)
{
    const float mean[1] = {-3.0f};
    float covm[1] = {6.25f};
    float mvnpar[3], x[1], work[1];
    setgmn(mean, covm, 1, mvnpar);
    EXPECT_EQ(mvnpar[0], 1.0f);
    EXPECT_EQ(mvnpar[1], -3.0f);
    EXPECT_EQ(mvnpar[2], 2.5f);
    setallsd(default_seed1, default_seed2);
    const float z = stdnormal();
    // Seeding again makes genmvn use the same normal that z holds; without it the draw would come
    // from further along the stream.
    setallsd(default_seed1, default_seed2);
    genmvn(mvnpar, x, work);
    // The exact comparison needs product and sum taken in double and rounded to float once, at the
    // end.
    EXPECT_EQ(x[0], (float)(2.5 * (double)z + -3.0));
}

// A = B'B + n I for a fixed B: positive definite, well conditioned.
std::vector<double> spd_matrix(int n)
{
    std::vector<double> a(n * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The n on the diagonal keeps the eigenvalues at n or above, since B'B cannot lower
            // them, so no pivot comes near zero.
            double s = i == j ? n : 0.0;
            for (int k = 0; k < n; ++k)
                s += std::sin(1.0 + k + 3.0 * i) * std::sin(1.0 + k + 3.0 * j);
            a[i + n * j] = s;
        }
    return a;
}

TEST(cholupper, factor_of_seven_by_seven_reproduces_matrix_and_keeps_lower_triangle)
{
    // lda 9 > n, and columns long enough for dotf's blocks of five
    const int n = 7, lda = 9;
    const std::vector<double> a = spd_matrix(n);
    // Three fillings tell the regions apart: data in the upper triangle, NaN strictly below it,
    // and -99 in the padding rows 8 and 9. A NaN that was read would spread into the factor and
    // fail the product check.
    std::vector<float> f(lda * n, -99.0f);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) f[i + lda * j] = (float)a[i + n * j];
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i) f[i + lda * j] = nan_f;  // never read
    int info = -1;
    cholupper(f.data(), lda, n, &info);
    ASSERT_EQ(info, 0);
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            double s = 0.0;
            // Stopping at k = i is enough because R is upper triangular, and it keeps the NaN
            // below the diagonal out of the sum.
            for (int k = 0; k <= i; ++k) s += (double)f[k + lda * i] * (double)f[k + lda * j];
            EXPECT_NEAR(s, a[i + n * j], 1e-5 * a[j + n * j]) << "(R'R)(" << i + 1 << "," << j + 1 << ")";
        }
    for (int j = 0; j < n; ++j) {
        for (int i = j + 1; i < n; ++i) EXPECT_TRUE(std::isnan(f[i + lda * j]));
        for (int i = n; i < lda; ++i) EXPECT_EQ(f[i + lda * j], -99.0f);
    }
}

TEST(cholupper, first_pivot_that_is_not_positive_is_reported)
{
    struct Case {
        const char *name;
        std::vector<float> a;  // 3 by 3, by columns
        int info;
    };
    // The expected info is the 1-based column of the failing pivot. In the second case that pivot
    // is 1 - 2 * 2 = -3, in the singular one 1 - 1 * 1 = 0. A NaN above the diagonal reaches the
    // second pivot through the subtraction, and has to count as not positive although every
    // ordered comparison with it is false.
    const Case cases[] = {
        {"zero first pivot", {0, 0, 0, 1, 1, 0, 1, 0, 1}, 1},
        {"rows (1, 2), (2, 1)", {1, 2, 0, 2, 1, 0, 0, 0, 1}, 2},
        {"singular", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 2},
        {"NaN diagonal", {1, 0, 0, 0, 1, 0, 0, 0, nan_f}, 3},
        {"NaN above the diagonal", {1, 0, 0, nan_f, 1, 0, 0, 0, 1}, 2},
    };
    for (const Case &c : cases) {
        std::vector<float> a = c.a;
        int info = -1;
        cholupper(a.data(), 3, 3, &info);
        EXPECT_EQ(info, c.info) << c.name;
    }
}

TEST(setgmn, covariance_not_positive_definite_raises_after_writing_the_mean)
{
    const float mean[2] = {5.0f, 6.0f};
    float covm[4] = {1.0f, 2.0f, 2.0f, 1.0f};
    // The -1 entries mark the factor's places. The second pivot is 1 - 2 * 2 = -3, so the call
    // fails with dimension and means stored but the factor's first place untouched.
    float mvnpar[6] = {0, 0, 0, -1, -1, -1};
    setallsd(default_seed1, default_seed2);
    const host_result r = host_run([&] { setgmn(mean, covm, 2, mvnpar); });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, " COVM not positive definite in SETGMN\n");
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(mvnpar[0], 2.0f);
    EXPECT_EQ(mvnpar[1], 5.0f);
    EXPECT_EQ(mvnpar[2], 6.0f);
    EXPECT_EQ(mvnpar[3], -1.0f);
}

TEST(setgmn, dimension_below_one_raises)
{
    for (int p : {0, -3}) {
        const float mean[1] = {0.0f};
        float covm[1] = {1.0f}, mvnpar[2] = {-1.0f, -1.0f};
        const host_result r = host_run([&] { setgmn(mean, covm, p, mvnpar); });
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, "Problem generating multivariate normal deviate");
        char line[40];
        std::snprintf(line, sizeof line, "Value of P: %12ld\n", (long)p);
        EXPECT_EQ(r.console, line);
        // The marker survives because the dimension is refused before anything is stored.
        EXPECT_EQ(mvnpar[0], -1.0f);
    }
}

TEST(genmvn, sample_mean_and_covariance_match_over_many_draws)
{
    const int p = 3, n = 60000;
    const std::vector<double> s = spd_matrix(p);
    const float mean[p] = {1.0f, -2.0f, 0.5f};
    // For p = 3 the vector needs 1 + 3 + 6 = 10 entries: dimension, means and the packed triangle.
    float covm[p * p], mvnpar[p * (p + 3) / 2 + 1], x[p], work[p];
    for (int k = 0; k < p * p; ++k) covm[k] = (float)s[k];
    setgmn(mean, covm, p, mvnpar);

    std::vector<double> draws(n * p);
    setallsd(default_seed1, default_seed2);
    for (int i = 0; i < n; ++i) {
        genmvn(mvnpar, x, work);
        for (int k = 0; k < p; ++k) draws[i * p + k] = x[k];
    }
    // 5 standard errors: sqrt(S_ii / n) for the mean, and for the
    // covariance of a normal pair sqrt((S_ij^2 + S_ii S_jj) / n)
    for (int i = 0; i < p; ++i) {
        double m = 0.0;
        for (int t = 0; t < n; ++t) m += draws[t * p + i];
        m /= n;
        EXPECT_NEAR(m, mean[i], 5.0 * std::sqrt(s[i + p * i] / n)) << "mean " << i + 1;
    }
    for (int i = 0; i < p; ++i)
        for (int j = i; j < p; ++j) {
            double c = 0.0;
            for (int t = 0; t < n; ++t)
                c += (draws[t * p + i] - mean[i]) * (draws[t * p + j] - mean[j]);
            // Deviations are taken from the true mean, not the sample's, so dividing by n and not
            // n - 1 is right.
            c /= n;
            const double sij = s[i + p * j];
            EXPECT_NEAR(c, sij, 5.0 * std::sqrt((sij * sij + s[i + p * i] * s[j + p * j]) / n))
                << "covariance (" << i + 1 << "," << j + 1 << ")";
        }
}

TEST(dotf, unit_strides_add_leading_products_then_blocks_of_five)
{
    // n = 7: 1 and 1e8 one by one (the 1 is lost), then the block
    // 1 + 1 + 1 + 1 - 1e8 summed exactly before it joins: 4.  One product
    // at a time would give 0, the exact sum is 5.
    const float x[7] = {1.0f, 1e8f, 1.0f, 1.0f, 1.0f, 1.0f, -1e8f};
    const float y[7] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // Floats near 1e8 are 8 apart, so the block's -99999996 has no float of its own; the result 4
    // needs the block summed in a wider type.
    EXPECT_EQ(dotf(7, x, 1, y, 1), 4.0f);
    EXPECT_EQ(dotf(0, x, 1, y, 1), 0.0f);
    EXPECT_EQ(dotf(-2, x, 1, y, 1), 0.0f);
    EXPECT_EQ(dotf(3, x + 2, 1, y, 1), 3.0f);  // fewer than five
}

TEST(dotf, negative_stride_walks_its_vector_from_the_far_end)
{
    const float x[7] = {1, 2, 3, 4, 5, 6, 7};
    const float y[7] = {10, 20, 30, 40, 50, 60, 70};
    struct Case {
        int n, incx, incy;
        float expected;
    };
    // A negative stride starts at offset (1 - n) * inc: n = 4 with incx = -2 starts at offset 6
    // and takes 7, 5, 3, 1. A stride of 0 uses the first element each time. The sums are small
    // integers, exact in float.
    const Case cases[] = {
        {7, -1, 1, 7 * 10 + 6 * 20 + 5 * 30 + 4 * 40 + 3 * 50 + 2 * 60 + 1 * 70},
        {7, 1, -1, 1 * 70 + 2 * 60 + 3 * 50 + 4 * 40 + 5 * 30 + 6 * 20 + 7 * 10},
        {4, -2, 2, 7 * 10 + 5 * 30 + 3 * 50 + 1 * 70},
        {3, 3, 1, 1 * 10 + 4 * 20 + 7 * 30},
        {3, 0, 1, 1 * 10 + 1 * 20 + 1 * 30},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dotf(c.n, x, c.incx, y, c.incy), c.expected)
            << "n " << c.n << " incx " << c.incx << " incy " << c.incy;

    // strided sums add one product at a time, from x(7) back to x(1):
    // 1, then 1e8 swallows the four ones, then -1e8 leaves 0
    const float big[7] = {-1e8f, 1.0f, 1.0f, 1.0f, 1.0f, 1e8f, 1.0f};
    const float ones[7] = {1, 1, 1, 1, 1, 1, 1};
    // Walked backwards, big gives the same sequence as x in the unit-stride test, where blocks of
    // five made 4; the 0 here shows that this path does not use them.
    EXPECT_EQ(dotf(7, big, -1, ones, 1), 0.0f);
}

}  // namespace
