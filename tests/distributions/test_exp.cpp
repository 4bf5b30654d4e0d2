// The library's exponentials: xexp, exp_dd and xexpm1 bit for bit against
// mpmath's correctly rounded values (scripts/gen_exp_reference.py), their
// special values, the fast path against the accurate one, and the vector
// form against the scalar form on both of its kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dd.h"
#include "distributions.h"
#include "elementary.h"

namespace {

struct Row {
    double x, want;
};
struct RowDD {
    double xh, xl, want;
};

const Row kExp[] = {
#include "../data/exp_table.inc"
};
const Row kExpm1[] = {
#include "../data/expm1_table.inc"
};
const RowDD kExpDD[] = {
#include "../data/exp_dd_table.inc"
};


bool same(double a, double b) { return bits_of(a) == bits_of(b) || (std::isnan(a) && std::isnan(b)); }

template <size_t N, class F>
int mismatches(const Row (&rows)[N], F f)
{
    int bad = 0;
    for (const Row &r : rows) {
        double got = f(r.x);
        if (!same(got, r.want)) {
            if (++bad <= 10)
                ADD_FAILURE() << std::hexfloat << "x = " << r.x << ": got " << got << ", want "
                              << r.want;
        }
    }
    return bad;
}

TEST(Exp, CorrectlyRoundedOnTheReferenceTable)
{
    EXPECT_EQ(mismatches(kExp, xexp), 0);
    EXPECT_EQ(mismatches(kExp, [](double x) { return exp_dd(x, 0.0); }), 0);
}

TEST(Exp, AccuratePathAloneCorrectlyRoundedOnTheReferenceTable)
{
    EXPECT_EQ(mismatches(kExp, exp_accurate), 0);
}

TEST(Exp, DoubleDoubleArgumentCorrectlyRounded)
{
    int bad = 0;
    for (const RowDD &r : kExpDD) {
        double got = exp_dd(r.xh, r.xl);
        if (!same(got, r.want) && ++bad <= 10)
            ADD_FAILURE() << std::hexfloat << "x = " << r.xh << " + " << r.xl << ": got " << got
                          << ", want " << r.want;
    }
    EXPECT_EQ(bad, 0);
}

TEST(Expm1, CorrectlyRoundedOnTheReferenceTable) { EXPECT_EQ(mismatches(kExpm1, xexpm1), 0); }

TEST(Exp, SpecialValuesAsIeeeSays)
{
    const double inf = HUGE_VAL, tiny = 0x1p-1074;
    const Row cases[] = {
        {0.0, 1.0},
        {-0.0, 1.0},
        {inf, inf},
        {-inf, 0.0},
        {tiny, 1.0},
        {-tiny, 1.0},
        {0x1p-54, 1.0},
        {-0x1p-54, 1.0},                  // 1 - 2^-54 a tie in 1 + x, 1 above it in exp
        {0x1p-53, 0x1.0000000000001p+0},  // exp(2^-53) lies just past the midpoint
        {-0x1p-53, 0x1.fffffffffffffp-1},
        {0x1.62e42fefa39efp+9, 0x1.fffffffffff2ap+1023},
        {0x1.62e42fefa39f0p+9, inf},
        {1000.0, inf},
        {-746.0, 0.0},
        {-1e300, 0.0},
        // x 256/ln 2 + 1.5 2^52 (the fast path's k) far outside its binade
        // or of the other sign
        {-1e13, 0.0},
        {-0x1.0a6p45, 0.0},
        {1e13, inf},
    };
    for (const Row &c : cases) {
        EXPECT_TRUE(same(xexp(c.x), c.want)) << std::hexfloat << c.x << " -> " << xexp(c.x);
        EXPECT_TRUE(same(exp_dd(c.x, 0.0), c.want)) << std::hexfloat << c.x;
    }
    EXPECT_FALSE(std::signbit(xexp(-inf)));
    EXPECT_FALSE(std::signbit(xexp(-800.0)));
    EXPECT_TRUE(std::isnan(xexp(NAN)));
    EXPECT_TRUE(std::isnan(xexp(-NAN)));
    EXPECT_TRUE(std::isnan(exp_dd(NAN, 0.0)));
    // a signalling NaN comes back quiet
    double snan = std::numeric_limits<double>::signaling_NaN();
    double q = xexp(snan);
    EXPECT_TRUE(std::isnan(q));
    EXPECT_NE(bits_of(q) & 0x0008000000000000ULL, 0u);
}

TEST(Expm1, SpecialValuesAsIeeeSays)
{
    const double inf = HUGE_VAL;
    const Row cases[] = {
        {0.0, 0.0},        {-0.0, -0.0},      {0x1p-1074, 0x1p-1074}, {-0x1p-1074, -0x1p-1074},
        {inf, inf},        {-inf, -1.0},      {-38.0, -1.0},          {-1000.0, -1.0},
        {1000.0, inf},     {0x1.62e42fefa39f0p+9, inf},
    };
    for (const Row &c : cases)
        EXPECT_TRUE(same(xexpm1(c.x), c.want)) << std::hexfloat << c.x << " -> " << xexpm1(c.x);
    EXPECT_TRUE(std::isnan(xexpm1(NAN)));
}

// Where the fast path's rounding test passes its value must be the
// accurate path's: a wrong error bound shows here first.  Also the test
// fails rarely (its bound is not loose beyond need).
TEST(Exp, FastPathAgreesWithAccuratePathWhereItsTestPasses)
{
    std::mt19937_64 g(20240705);
    const struct {
        double lo, hi;
        int n;
    } ranges[] = {{-708.0, 708.0, 4000000}, {-20.0, 20.0, 3000000}, {-1.0, 1.0, 2000000},
                  {-0.01, 0.01, 1000000},
                  // the ends of the fast range (|k| up to 1022 * 256 - 1) and
                  // arguments below 2^-54, which it takes too
                  {-708.4, -707.5, 200000}, {707.5, 708.4, 200000}, {-0x1p-50, 0x1p-50, 200000}};
    long long tried = 0, failed = 0, wrong = 0;
    for (const auto &r : ranges) {
        std::uniform_real_distribution<double> u(r.lo, r.hi);
        for (int i = 0; i < r.n; i++) {
            double x = u(g), y;
            tried++;
            if (!exp_fast_path(x, &y)) {
                failed++;
                continue;
            }
            if (!same(y, exp_accurate(x)) && ++wrong <= 10)
                ADD_FAILURE() << std::hexfloat << "x = " << x << ": fast " << y << ", accurate "
                              << exp_accurate(x);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT((double)failed / (double)tried, 1e-3) << failed << " of " << tried;
}

// The edges' own rounding test (results below 2^-1022, rounded at their
// quantum, and those near the overflow threshold) against the accurate
// path, densest across the change to subnormal results.
TEST(Exp, EdgeRoundingAgreesWithAccuratePath)
{
    std::mt19937_64 g(20261226);
    const struct {
        double lo, hi;
        int n;
    } ranges[] = {{-746.0, -708.0, 600000}, {-708.5, -708.3, 300000},
                  {-745.2, -745.0, 100000}, {708.0, 0x1.62e42fefa39efp+9, 300000}};
    long long wrong = 0;
    for (const auto &r : ranges) {
        std::uniform_real_distribution<double> u(r.lo, r.hi);
        for (int i = 0; i < r.n; i++) {
            double x = u(g), y = xexp(x), z = exp_accurate(x);
            if (!same(y, z) && ++wrong <= 10)
                ADD_FAILURE() << std::hexfloat << "x = " << x << ": " << y << ", accurate " << z;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Arguments of every kind for the vector form: the table's, random ones,
// every special value, the range edges, in runs that are not multiples of
// four.
std::vector<double> vector_arguments()
{
    std::vector<double> x;
    for (const Row &r : kExp) x.push_back(r.x);
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> wide(-750.0, 712.0), narrow(-2.0, 2.0);
    for (int i = 0; i < 200000; i++) x.push_back(i % 2 ? wide(g) : narrow(g));
    const double special[] = {0.0,     -0.0,    HUGE_VAL, -HUGE_VAL, NAN,     0x1p-54, -0x1p-54,
                              0x1p-53, 708.0,   -708.0,   709.9,     -745.5,  1e-300,  -1e-300,
                              0x1.62e42fefa39efp+9, 0x1.62e42fefa39f0p+9};
    for (int rep = 0; rep < 3; rep++)
        for (double s : special) x.push_back(s);
    x.push_back(0.5);  // an odd length
    return x;
}

TEST(ExpVec, EqualsTheScalarFormBitForBitOnEveryKernel)
{
    std::vector<double> x = vector_arguments();
    std::vector<double> want(x.size());
    for (size_t i = 0; i < x.size(); i++) want[i] = xexp(x[i]);
    // 0: the widest kernel, 1: the portable loop, 2: AVX2 beside AVX-512
    for (int plain = 0; plain <= 2; plain++) {
        exp_vec_force_plain(plain);
        // several lengths and offsets so that the tails are exercised too
        for (int off = 0; off < 4; off++) {
            std::vector<double> y(x.size(), -1.0);
            int n = (int)x.size() - off;
            xexp_vec(n, x.data() + off, y.data());
            int bad = 0;
            for (int i = 0; i < n; i++)
                if (!same(y[i], want[i + off]) && ++bad <= 5)
                    ADD_FAILURE() << std::hexfloat << "kernel " << (plain == 1 ? "plain" : plain == 2 ? "AVX2" : "best")
                                  << ", x = " << x[i + off] << ": " << y[i] << " vs " << want[i + off];
            EXPECT_EQ(bad, 0);
        }
    }
    exp_vec_force_plain(0);
}

}  // namespace

// xexpm1's inline fast path against its plain form bit for bit: across
// [-1, 1] as the chains take it, the whole fast range and its ends (the
// series' range below 0x1.5p-9, x = -38 where the result becomes -1, the
// overflow threshold), and the table of hard cases
TEST(Expm1, InlinePathEqualsThePlainForm)
{
    std::mt19937_64 g(20261226);
    const struct {
        double lo, hi;
        int n;
    } ranges[] = {{-1.0, 1.0, 1000000},        {-750.0, 712.0, 1000000},  {-0x1.6p-9, 0x1.6p-9, 200000},
                  {-0x1.5p-9 - 0x1p-20, -0x1.5p-9 + 0x1p-20, 100000}, {0x1.5p-9 - 0x1p-20, 0x1.5p-9 + 0x1p-20, 100000},
                  {-38.001, -37.999, 100000}, {707.9, 709.9, 100000},   {-0.01, 0.01, 200000}};
    long long wrong = 0;
    for (const auto &r : ranges) {
        std::uniform_real_distribution<double> u(r.lo, r.hi);
        for (int i = 0; i < r.n; i++) {
            const double x = u(g);
            if (!same(xexpm1(x), xexpm1_plain(x)) && ++wrong <= 10)
                ADD_FAILURE() << std::hexfloat << "x = " << x << ": inline " << xexpm1(x) << ", plain "
                              << xexpm1_plain(x);
        }
    }
    const double inf = INFINITY, nan_ = NAN;
    for (double x : {0x1.5p-9, -0x1.5p-9, std::nextafter(0x1.5p-9, 0.0), -38.0, std::nextafter(-38.0, 0.0),
                     708.0, std::nextafter(708.0, 0.0), 0x1.62e42fefa39efp+9, inf, -inf, nan_})
        EXPECT_TRUE(same(xexpm1(x), xexpm1_plain(x))) << std::hexfloat << "x = " << x;
    EXPECT_EQ(mismatches(kExpm1, xexpm1_plain), 0);
    EXPECT_EQ(wrong, 0);
}
