// The library's logarithms and power against mpmath's correctly rounded
// values (scripts/gen_log_tables.py writes tests/data/log_table.inc):
// xlog, xlog1p and xpow bit for bit, log_dd to its stated relative error;
// the special values; the fast and accurate paths of xlog equal wherever
// the fast path's rounding test passes; xlog_vec equal to xlog on both
// kernels.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dd.h"
#include "distributions.h"
#include "elementary.h"

namespace {

struct log_row {
    double x, y;        // y = log x rounded to nearest
    double exact[3];    // log x = exact[0] + exact[1] + exact[2]
};

struct log1p_row {
    double x, y;
};

struct pow_row {
    double x, y, z;  // z = x^y rounded to nearest
};

#include "../data/log_table.inc"



uint64_t splitmix(uint64_t *s)
{
    uint64_t z = (*s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// positive finite doubles: random exponents in [-1074, 1023] in one case in
// four (subnormals too), near 1 in one in four, (0, 1) otherwise
double random_argument(uint64_t *s)
{
    uint64_t u = splitmix(s);
    switch (u & 3) {
    case 0: {
        uint64_t b = splitmix(s) & 0x7FFFFFFFFFFFFFFFULL;
        return b == 0 || b >= 0x7FF0000000000000ULL ? 3.0 : from_bits(b);
    }
    case 1: return 1.0 + std::ldexp((double)(splitmix(s) >> 11) * 0x1p-53 - 0.5, -(int)(u >> 58));
    default: {
        double x = (double)(splitmix(s) >> 11) * 0x1p-53;
        return x > 0 ? x : 0.25;
    }
    }
}

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(xlog, equals_the_correctly_rounded_logarithm)
{
    int fast_failed = 0;
    for (const log_row &row : log_rows) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "x = " << row.x);
        EXPECT_EQ(bits_of(xlog(row.x)), bits_of(row.y));
        EXPECT_EQ(bits_of(xlog_plain(row.x)), bits_of(row.y));
        // the accurate path alone rounds correctly too, and neither fast
        // path passes its test with a wrong result
        EXPECT_EQ(bits_of(xlog_accurate(row.x)), bits_of(row.y));
        double y;
        if (xlog_fast(row.x, &y))
            EXPECT_EQ(bits_of(y), bits_of(row.y));
        else
            fast_failed++;
        if (log_fine(row.x, &y)) {
            EXPECT_EQ(bits_of(y), bits_of(row.y));
        }
    }
    // the hard cases of the table reach the accurate path (near 1 the fast
    // path's bound is a multiple of r^2, so it decides most of the short
    // significands 1 +- j 2^-k itself; the others fall through)
    EXPECT_GE(fast_failed, 5);
}

TEST(xlog, special_values_follow_ieee_754)
{
    struct {
        double x, y;
    } cases[] = {
        {0.0, -inf}, {-0.0, -inf}, {inf, inf}, {1.0, 0.0}, {-1.0, nan_}, {-inf, nan_},
        {-from_bits(1), nan_}, {nan_, nan_}, {-nan_, nan_},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        double y = xlog(c.x);
        if (std::isnan(c.y))
            EXPECT_TRUE(std::isnan(y));
        else
            EXPECT_EQ(bits_of(y), bits_of(c.y));  // log(1) is +0
    }
}

TEST(xlog, fast_and_accurate_paths_agree_where_the_rounding_test_passes)
{
    uint64_t s = 12345;
    long passed = 0, differ = 0;
    for (long n = 0; n < 10000000; n++) {
        double x = random_argument(&s), y;
        if (!xlog_fast(x, &y)) continue;
        passed++;
        if (bits_of(y) != bits_of(xlog_accurate(x)) && ++differ <= 10)
            ADD_FAILURE() << std::hexfloat << "x = " << x << ": fast " << y << ", accurate "
                          << xlog_accurate(x);
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(passed, 9900000);  // a quarter of the points crowd near 1
}

TEST(xlog, inline_fast_path_equals_the_plain_form_where_its_test_passes)
{
    // the inlined path of log_inline.h against the triple-double path where
    // it decides, and xlog against xlog_plain everywhere: random exponents,
    // (0, 1), near 1, and near every power of two (where the index rounds
    // up to the next binade and the two intervals at 1 are left out)
    uint64_t s = 424242;
    long passed = 0, differ = 0, n = 0;
    for (; n < 10000000; n++) {
        double x = random_argument(&s), y;
        if (n % 8 == 0)
            x = std::ldexp(1.0 + std::ldexp((double)(splitmix(&s) >> 11) * 0x1p-53 - 0.5, -9),
                           (int)(splitmix(&s) % 2040) - 1020);
        if (bits_of(xlog(x)) != bits_of(xlog_plain(x)) && ++differ <= 10)
            ADD_FAILURE() << std::hexfloat << "x = " << x << ": xlog " << xlog(x) << ", plain "
                          << xlog_plain(x);
        if (!log_fine(x, &y)) continue;
        passed++;
        if (bits_of(y) != bits_of(xlog_accurate(x)) && ++differ <= 10)
            ADD_FAILURE() << std::hexfloat << "x = " << x << ": inline " << y << ", accurate "
                          << xlog_accurate(x);
    }
    EXPECT_EQ(differ, 0);
    // a quarter of the points lie near 1 (left to xlog_plain when within
    // 2^-11), and the ones near a power of two half the time
    EXPECT_GT(passed, n / 2);
}

TEST(xlog, inline_fast_path_is_right_at_the_edges_of_every_interval)
{
    // m at both ends of each of the 2^10 intervals and beside them, where
    // |r| is largest and the index changes, in binades around 1 (where the
    // two intervals at 1 are left out), at the ends of the exponent range
    // and far from 1
    long passed = 0;
    for (int i = 0; i <= 1024; i++) {
        const double edge = 1.0 + i * 0x1p-10;
        for (double m : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 2.0)}) {
            if (m < 1.0 || m >= 2.0) continue;
            for (int e : {-1022, -1, 0, 1, 700, 1023}) {
                const double x = std::ldexp(m, e);
                double y;
                ASSERT_EQ(bits_of(xlog(x)), bits_of(xlog_plain(x))) << std::hexfloat << "x = " << x;
                if (!log_fine(x, &y)) continue;
                passed++;
                ASSERT_EQ(bits_of(y), bits_of(xlog_accurate(x))) << std::hexfloat << "x = " << x;
            }
        }
    }
    EXPECT_GT(passed, 17000);
}

TEST(xlog, fast_path_is_right_at_the_edges_of_every_table_interval)
{
    // m at both ends of each interval of the reduction (where |r| is
    // largest and the index rounds), in binades around 1 and far from it
    long passed = 0;
    for (int i = 0; i <= 256; i++) {
        for (int side = 0; side < 2; side++) {
            const double edge = 1.0 + (2 * i + (side ? 1 : -1)) * 0x1p-9;
            if (edge < 1.0 || edge > 2.0) continue;
            for (double m : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 2.0)}) {
                if (m < 1.0 || m >= 2.0) continue;
                for (int e : {-1030, -1022, -1, 0, 1, 700, 1023}) {
                    const double x = std::ldexp(m, e);
                    double y;
                    if (!xlog_fast(x, &y)) continue;
                    passed++;
                    ASSERT_EQ(bits_of(y), bits_of(xlog_accurate(x))) << std::hexfloat << "x = " << x;
                }
            }
        }
    }
    EXPECT_GT(passed, 3000);
}

TEST(log_dd, relative_error_is_below_2_to_the_minus_99)
{
    double worst = 0;
    for (const log_row &row : log_rows) {
        double hi, lo;
        log_dd(row.x, &hi, &lo);
        if (row.exact[0] == 0.0) {
            EXPECT_EQ(hi, 0.0);
            EXPECT_EQ(lo, 0.0);
            continue;
        }
        // hi - exact[0] is exact (Sterbenz), the rest far below the bound
        double d = ((hi - row.exact[0]) + (lo - row.exact[1])) - row.exact[2];
        double rel = std::fabs(d / row.exact[0]);
        EXPECT_LE(rel, 0x1p-99) << std::hexfloat << "x = " << row.x;
        if (rel > worst) worst = rel;
    }
    RecordProperty("worst_relative_error_log2", (int)std::floor(std::log2(worst)));
}

TEST(xlog1p, equals_the_correctly_rounded_value)
{
    for (const log1p_row &row : log1p_rows)
        EXPECT_EQ(bits_of(xlog1p(row.x)), bits_of(row.y)) << std::hexfloat << "x = " << row.x;
}

TEST(xlog1p, special_values_follow_ieee_754)
{
    struct {
        double x, y;
    } cases[] = {
        {0.0, 0.0}, {-0.0, -0.0}, {-1.0, -inf}, {inf, inf}, {-1.5, nan_}, {-inf, nan_},
        {nan_, nan_}, {from_bits(1), from_bits(1)}, {-from_bits(1), -from_bits(1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        double y = xlog1p(c.x);
        if (std::isnan(c.y))
            EXPECT_TRUE(std::isnan(y));
        else
            EXPECT_EQ(bits_of(y), bits_of(c.y));
    }
}

TEST(xpow, equals_the_correctly_rounded_power)
{
    for (const pow_row &row : pow_rows) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "x = " << row.x << ", y = " << row.y);
        EXPECT_EQ(bits_of(xpow(row.x, row.y)), bits_of(row.z));
        EXPECT_EQ(bits_of(xpow_plain(row.x, row.y)), bits_of(row.z));
        // the fast path alone never decides with a wrong result
        double q;
        if (pow_fast_path(std::fabs(row.x), row.y, &q)) {
            EXPECT_EQ(bits_of(q), bits_of(std::fabs(row.z)));
        }
    }
}

TEST(xpow, squares_are_the_rounded_products)
{
    uint64_t s = 99;
    for (int n = 0; n < 100000; n++) {
        double x = from_bits(splitmix(&s));
        double y = xpow(x, 2.0), want = x * x;
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(y));
        else
            ASSERT_EQ(bits_of(y), bits_of(want)) << std::hexfloat << "x = " << x;
    }
}

TEST(xpow, special_values_follow_c99)
{
    const double z = 0.0, tiny = from_bits(1);
    struct {
        double x, y, want;
    } cases[] = {
        {nan_, 0.0, 1.0},     {nan_, -0.0, 1.0},   {1.0, nan_, 1.0},    {1.0, inf, 1.0},
        {-1.0, inf, 1.0},     {-1.0, -inf, 1.0},   {nan_, 1.5, nan_},   {2.0, nan_, nan_},
        {z, 3.0, 0.0},        {-z, 3.0, -0.0},     {-z, 4.0, 0.0},      {-z, 0.5, 0.0},
        {z, -3.0, inf},       {-z, -3.0, -inf},    {-z, -4.0, inf},     {-z, -0.5, inf},
        {z, -inf, inf},       {-z, inf, 0.0},      {0.5, inf, 0.0},     {0.5, -inf, inf},
        {2.0, inf, inf},      {2.0, -inf, 0.0},    {-0.5, inf, 0.0},    {-2.0, -inf, 0.0},
        {-inf, 3.0, -inf},    {-inf, 4.0, inf},    {-inf, 0.5, inf},    {-inf, -3.0, -0.0},
        {-inf, -4.0, 0.0},    {-inf, -0.5, 0.0},   {inf, 0.5, inf},     {inf, -0.5, 0.0},
        {-2.0, 0.5, nan_},    {-8.0, 1.0 / 3, nan_}, {-2.0, 3.0, -8.0}, {-2.0, -3.0, -0.125},
        {-2.0, 0x1p60, inf},  {-0.5, 0x1p60, 0.0}, {2.0, 1024.0, inf},  {2.0, -1075.0, 0.0},
        {-2.0, 1025.0, -inf}, {-2.0, -1075.0, -0.0}, {tiny, 1.0, tiny}, {-tiny, 1.0, -tiny},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x << ", y = " << c.y);
        double w = xpow(c.x, c.y);
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(w));
        else
            EXPECT_EQ(bits_of(w), bits_of(c.want));
    }
}

TEST(xlog_vec, equals_xlog_bit_for_bit_on_every_kernel)
{
    // random arguments with the special values, subnormals and hard cases
    // of the table scattered among them, in blocks of every length mod 8
    std::vector<double> x;
    uint64_t s = 4242;
    for (int n = 0; n < 200000; n++) x.push_back(random_argument(&s));
    const double odd[] = {0.0, -0.0, -1.0, inf, -inf, nan_, 1.0, from_bits(1), from_bits(0x000FFFFFFFFFFFFFULL)};
    for (size_t k = 0; k < x.size(); k += 97) x[k] = odd[(k / 97) % 9];
    for (size_t k = 0; k < sizeof log_rows / sizeof log_rows[0]; k++) x[k * 13 + 5] = log_rows[k].x;
    for (int plain = 0; plain < 3; plain++) {
        SCOPED_TRACE(plain == 1 ? "portable kernel"
                     : plain == 2 ? "AVX2 kernel beside AVX-512"
                                  : "the processor's kernel");
        log_vec_force_plain(plain);
        for (int len : {1, 7, 8, 9, 31, 200000}) {
            std::vector<double> y(len);
            xlog_vec(len, x.data(), y.data());
            for (int e = 0; e < len; e++)
                ASSERT_EQ(bits_of(y[e]), bits_of(xlog(x[e])))
                    << std::hexfloat << "length " << len << ", x = " << x[e];
        }
    }
    log_vec_force_plain(0);
}

namespace {

// y for the power's tests: of either sign, in [-4, 4] in one case in
// four, log-uniform in magnitude from 2^-60 to 2^40 in one in four, an
// integer up to 2^20 (or up to 64, beside x of few bits) in one in four,
// and otherwise such that x^y lands anywhere from 2^-1080 to 2^1030
// (near the overflow and underflow thresholds too)
double random_exponent(double x, uint64_t *s)
{
    const uint64_t u = splitmix(s);
    const double v = (double)(splitmix(s) >> 11) * 0x1p-53;
    const double sign = (u >> 63) ? -1.0 : 1.0;
    switch (u & 3) {
    case 0: return 8.0 * v - 4.0;
    case 1: return sign * std::exp2(100.0 * v - 60.0);
    case 2: return sign * std::floor(v * ((u >> 8) & 1 ? 64.0 : 0x1p20)) + sign;
    default: {
        const double lx = std::log(x);
        return lx == 0.0 ? 3.0 : (2110.0 * v - 1080.0) * 0.6931471805599453 / lx;
    }
    }
}

}  // namespace

TEST(xpow, fast_path_equals_the_plain_form)
{
    // x over the whole range (random exponents, (0, 1), near 1, of few
    // bits, negative), y as random_exponent; xpow against xpow_plain on
    // every point and the fast path alone where it decides
    // (GIBBS_POW_POINTS sets the number of points: the campaign of the
    // accuracy label takes 10^8)
    const char *points = std::getenv("GIBBS_POW_POINTS");
    const long count = points ? std::atol(points) : 3000000;
    uint64_t s = 20261226;
    long passed = 0, differ = 0, n = 0;
    for (; n < count; n++) {
        double x = random_argument(&s);
        const uint64_t w = splitmix(&s);
        if (w % 8 == 0) x = (double)((w >> 8) % 4096 + 2) * std::ldexp(1.0, (int)((w >> 20) % 64) - 32);
        if (w % 8 == 1) x = 1.0 + std::ldexp((double)(splitmix(&s) >> 11) * 0x1p-53 - 0.5, -8 - (int)((w >> 8) % 40));
        double y = random_exponent(x, &s);
        if ((w >> 40) % 4 == 0) {
            x = -x;  // integer y keeps the sign for odd y, the rest is NaN
            if ((w >> 42) % 2) y = std::floor(y);
        }
        const double a = xpow(x, y), b = xpow_plain(x, y);
        if (bits_of(a) != bits_of(b) && !(std::isnan(a) && std::isnan(b)) && ++differ <= 10)
            ADD_FAILURE() << std::hexfloat << "x = " << x << ", y = " << y << ": xpow " << a
                          << ", plain " << b;
        double q;
        const double ax = std::fabs(x);
        if (!pow_fast_path(ax, y, &q)) continue;
        passed++;
        if (bits_of(q) != bits_of(xpow_plain(ax, y)) && ++differ <= 10)
            ADD_FAILURE() << std::hexfloat << "x = " << ax << ", y = " << y << ": fast " << q
                          << ", plain " << xpow_plain(ax, y);
    }
    EXPECT_EQ(differ, 0);
    // the fast path leaves subnormal x, x within 2^-10 of 1 and results
    // beyond the normal range to the plain form
    EXPECT_GT(passed, n / 2);
}
