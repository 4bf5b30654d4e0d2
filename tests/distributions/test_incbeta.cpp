// Incomplete beta ratio against mpmath references and exact binomial sums
// (scripts/gen_incomplete_tables.py), with its identities and error codes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "distributions.h"
#include "tail_pair.h"

namespace {

struct BetaRow {
    double a, b, x, y, w, w1;
};
const BetaRow kIncbeta[] = {
#include "../data/incbeta_table.inc"
};
const BetaRow kBinomial[] = {
#include "../data/incbeta_binomial.inc"
};

struct Result {
    double w, w1;
    int ierr;
};

Result ib(double a, double b, double x, double y)
{
    Result r{-1.0, -1.0, -99};
    incbeta(&a, &b, &x, &y, &r.w, &r.w1, &r.ierr);
    return r;
}

Result ib(double a, double b, double x) { return ib(a, b, x, (0.5 - x) + 0.5); }

// The tolerance: 1e-13, widened only where the double arithmetic the method
// rests on cannot do better.  kappa = x^a y^b / (B(a, b) max(x, y) tail) is
// the relative condition number of the smaller tail in its small argument,
// and an exponent of size |ln tail| moves the result by about |ln tail| eps
// (tails of 1e-300 have 690).
double incbeta_tolerance(const BetaRow &r)
{
    double tail = std::fmin(r.w, r.w1);
    double lnb = std::lgamma(r.a) + std::lgamma(r.b) - std::lgamma(r.a + r.b);
    double kappa = std::exp(r.a * std::log(r.x) + r.b * std::log(r.y) - lnb) /
                   (std::fmax(r.x, r.y) * tail);
    return 1e-13 + 2.0 * DBL_EPSILON * (kappa + std::fabs(std::log(tail)));
}

template <size_t N>
void check(const BetaRow (&rows)[N], const char *name)
{
    TailWorst worst, plain;
    for (const BetaRow &r : rows) {
        Result g = ib(r.a, r.b, r.x, r.y);
        EXPECT_EQ(g.ierr, 0) << args({r.a, r.b, r.x});
        double e = pair_error(g.w, g.w1, r.w, r.w1);
        double tol = incbeta_tolerance(r);
        EXPECT_LE(e, tol) << args({r.a, r.b, r.x}) << " w " << g.w << " want " << r.w << ", w1 "
                          << g.w1 << " want " << r.w1;
        worst.account(e, args({r.a, r.b, r.x}));
        if (tol <= 1.1e-13) plain.account(e, args({r.a, r.b, r.x}));
    }
    testing::Test::RecordProperty("worst", worst.report());
    testing::Test::RecordProperty("worst_well_conditioned", plain.report());
    std::printf("%s: %s\n%s, rows held to 1e-13: %s\n", name, worst.report().c_str(), name,
                plain.report().c_str());
}

}  // namespace

TEST(incbeta, both_tails_match_reference_to_1e13_down_to_1e300)
{
    check(kIncbeta, "incbeta");
}

TEST(incbeta, integer_parameters_match_the_exact_binomial_sum)
{
    check(kBinomial, "incbeta (binomial sums)");
}

TEST(incbeta, closed_forms_and_symmetry)
{
    const double xs[] = {1e-10, 0.01, 0.2, 0.5, 0.73, 0.999};
    const double ps[] = {0.01, 0.3, 1.0, 2.5, 17.0, 45.0, 300.0};
    // about 14 digits, less an exponent's rounding: x^a has ln of a ln x
    auto tol = [](double want) { return 3e-14 + 2.0 * DBL_EPSILON * std::fabs(std::log(want)); };
    for (double x : xs) {
        double y = (0.5 - x) + 0.5;
        for (double p : ps) {
            Result r = ib(p, 1.0, x);  // I_x(a, 1) = x^a
            double want = std::pow(x, p);
            if (want > 1e-290) {
                EXPECT_LE(rel_err(r.w, want), tol(want)) << args({p, x});
            }
            r = ib(1.0, p, x);  // I_x(1, b) = 1 - y^b
            want = std::pow(y, p);
            if (want > 1e-290) {
                EXPECT_LE(rel_err(r.w1, want), tol(want)) << args({p, x});
            }
            // I_x(a, b) = 1 - I_y(b, a), with w and w1 exchanged
            Result s = ib(p, 2.5, x, y), t = ib(2.5, p, y, x);
            EXPECT_LE(pair_error(s.w, s.w1, t.w1, t.w), 1e-14) << args({p, x});
        }
    }
    const double as[] = {0.3, 5.0, 500.0};
    for (double a : as) {
        Result r = ib(a, a, 0.5);
        EXPECT_NEAR(r.w, 0.5, 1e-14) << a;
        EXPECT_NEAR(r.w1, 0.5, 1e-14) << a;
    }
    // lambda = 0 in the asymptotic expansion
    Result r = ib(500.0, 500.0, 0.5);
    EXPECT_NEAR(r.w, 0.5, 1e-16);
}

TEST(incbeta, tiny_lower_tail_keeps_relative_accuracy)
{
    Result r = ib(50.0, 50.0, 0.05);
    EXPECT_LE(rel_err(r.w, 3.8218064995398e-38), 1e-13);
    EXPECT_EQ(r.w1, 1.0);
    // both parameters below 0.001 eps: the limit b/(a + b)
    const double xs[] = {1e-5, 0.3, 0.9};
    for (double x : xs) {
        r = ib(1e-20, 1e-20, x);
        EXPECT_EQ(r.w, 0.5);
        EXPECT_EQ(r.w1, 0.5);
    }
}

TEST(incbeta, degenerate_arguments)
{
    struct Case {
        double a, b, x, y, w, w1;
    };
    const Case cases[] = {
        {2.0, 3.0, 0.0, 1.0, 0.0, 1.0},  // x = 0
        {2.0, 3.0, 1.0, 0.0, 1.0, 0.0},  // y = 0
        {0.0, 3.0, 0.4, 0.6, 1.0, 0.0},  // a = 0
        {2.0, 0.0, 0.4, 0.6, 0.0, 1.0},  // b = 0
        {0.0, 3.0, 1.0, 0.0, 1.0, 0.0},  // a = 0, y = 0
        {2.0, 0.0, 0.0, 1.0, 0.0, 1.0},  // b = 0, x = 0
    };
    for (const Case &c : cases) {
        Result r = ib(c.a, c.b, c.x, c.y);
        EXPECT_EQ(r.ierr, 0) << args({c.a, c.b, c.x});
        EXPECT_EQ(r.w, c.w) << args({c.a, c.b, c.x});
        EXPECT_EQ(r.w1, c.w1) << args({c.a, c.b, c.x});
    }
}

TEST(incbeta, error_codes_leave_both_results_zero)
{
    struct Case {
        double a, b, x, y;
        int ierr;
    };
    const Case cases[] = {
        {-1.0, 2.0, 0.3, 0.7, 1},         {2.0, -1e-300, 0.3, 0.7, 1},
        {0.0, 0.0, 0.3, 0.7, 2},          {2.0, 3.0, -0.1, 1.1, 3},
        {2.0, 3.0, 1.5, -0.5, 3},         {2.0, 3.0, 0.3, -0.7, 4},
        {2.0, 3.0, 0.3, 1.7, 4},          {2.0, 3.0, 0.3, 0.7000000001, 5},
        {0.0, 3.0, 0.0, 1.0, 6},          {2.0, 0.0, 1.0, 0.0, 7},
        // NaN fails the range tests
        {NAN, 2.0, 0.3, 0.7, 1},          {2.0, NAN, 0.3, 0.7, 1},
        {2.0, 3.0, NAN, 0.7, 3},          {2.0, 3.0, 0.3, NAN, 4},
    };
    for (const Case &c : cases) {
        Result r = ib(c.a, c.b, c.x, c.y);
        EXPECT_EQ(r.ierr, c.ierr) << args({c.a, c.b, c.x, c.y});
        EXPECT_EQ(r.w, 0.0);
        EXPECT_EQ(r.w1, 0.0);
    }
    Result r = ib(2.0, 3.0, 0.3, 0.7);  // the consistent pair is accepted
    EXPECT_EQ(r.ierr, 0);
}

TEST(incbeta, infinite_parameters_end_without_hanging)
{
    // outside every method's region: the loops' caps end the evaluation
    const double big[][3] = {{HUGE_VAL, 2.0, 0.3}, {2.0, HUGE_VAL, 0.3}, {HUGE_VAL, HUGE_VAL, 0.5},
                             {HUGE_VAL, 0.5, 0.3}, {0.5, HUGE_VAL, 0.7}, {1e308, 1e308, 0.5}};
    for (const auto &c : big) {
        Result r = ib(c[0], c[1], c[2]);
        EXPECT_EQ(r.ierr, 0);
    }
}
