// Incomplete gamma ratio, its inverse and the gamma-side cumulatives
// against mpmath references (scripts/gen_incomplete_tables.py), with the
// identities, special values and error codes of each routine.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "distributions.h"
#include "tail_pair.h"

namespace {

struct GamRow {
    double a, x, p, q;
};
const GamRow kIncgam[] = {
#include "../data/incgam_table.inc"
};

struct InvRow {
    double a, p, q, x;
};
const InvRow kIncgaminv[] = {
#include "../data/incgaminv_table.inc"
};

struct ChiRow {
    double x, df, cum, ccum;
};
const ChiRow kChicum[] = {
#include "../data/chicum_table.inc"
};

struct PoiRow {
    double s, lambda, cum, ccum;
};
const PoiRow kPoicum[] = {
#include "../data/poicum_table.inc"
};

struct ChincRow {
    double x, df, nc, cum, ccum;
};
const ChincRow kChincum[] = {
#include "../data/chincum_table.inc"
};

void incgam0(double a, double x, double *p, double *q)
{
    int ind = 0;
    incgam(&a, &x, p, q, &ind);
}

}  // namespace

// The tolerance: 1e-13, widened only where the double arithmetic the method
// rests on cannot do better.  kappa = x^a e^-x / (Gamma(a) tail) is the
// relative condition number of the smaller tail in x: rounding x/a and the
// exponent a ln x - x moves the result by about kappa eps, and an exponent
// of size |ln tail| by about |ln tail| eps (tails of 1e-300 have 690).  Near
// the smallest a of Temme's expansion (a = 20, |1 - x/a| near 0.4) the
// truncated expansion itself is good to 2e-13.
double incgam_tolerance(double a, double x, double p, double q)
{
    double tail = std::fmin(p, q);
    double kappa = std::exp(a * std::log(x) - x - std::lgamma(a)) / tail;
    double tol = 1e-13 + 2.0 * DBL_EPSILON * (kappa + std::fabs(std::log(tail)));
    double s = std::fabs(1.0 - x / a);
    if (a >= 20.0 && a < 25.0 && s > 0.3 && s <= 0.4) tol = std::fmax(tol, 2e-13);
    return tol;
}

TEST(incgam, both_tails_match_reference_to_1e13_down_to_1e300)
{
    TailWorst worst, plain;
    for (const GamRow &r : kIncgam) {
        double p = -1.0, q = -1.0;
        incgam0(r.a, r.x, &p, &q);
        double e = pair_error(p, q, r.p, r.q);
        double tol = incgam_tolerance(r.a, r.x, r.p, r.q);
        EXPECT_LE(e, tol) << args({r.a, r.x}) << " P " << p << " want " << r.p << ", Q " << q
                          << " want " << r.q;
        worst.account(e, args({r.a, r.x}));
        if (tol <= 1.1e-13) plain.account(e, args({r.a, r.x}));
    }
    RecordProperty("worst", worst.report());
    RecordProperty("worst_well_conditioned", plain.report());
    std::printf("incgam: %s\nincgam, rows held to 1e-13: %s\n", worst.report().c_str(),
                plain.report().c_str());
}

TEST(incgam, special_values_and_finite_sums)
{
    double p, q;
    incgam0(1.0, 1.0, &p, &q);  // integer a <= x < 31: the finite sum
    EXPECT_NEAR(q, 0.3678794411714423, 1e-16);
    EXPECT_NEAR(p, 0.6321205588285577, 1e-16);
    incgam0(0.5, 0.16, &p, &q);  // erf(0.4)
    EXPECT_LE(rel_err(p, 0.4283923550466685), 1e-15);
    incgam0(0.5, 1.0, &p, &q);  // erfc(1)
    EXPECT_LE(rel_err(q, 0.1572992070502851), 1e-15);
    // a = 1.5, 1.5 <= x < 31: Q = erfc(sqrt x) + 2 sqrt(x/pi) e^-x
    const double xs[] = {1.5, 2.0, 7.25, 20.0, 30.99};
    for (double x : xs) {
        incgam0(1.5, x, &p, &q);
        double want = std::erfc(std::sqrt(x)) + 2.0 * std::sqrt(x / M_PI) * std::exp(-x);
        EXPECT_LE(rel_err(q, want), 1e-14) << x;
    }
    // Q(a, x) for integer a: e^-x sum_{k < a} x^k/k!
    double x = 12.5, term = std::exp(-x), sum = 0.0;
    for (int k = 0; k < 9; k++) {
        sum += term;
        term *= x / (k + 1);
    }
    incgam0(9.0, x, &p, &q);
    EXPECT_LE(rel_err(q, sum), 1e-14);
}

TEST(incgam, degenerate_and_invalid_arguments)
{
    double p = -1.0, q = -1.0;
    incgam0(2.5, 0.0, &p, &q);
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(q, 1.0);
    incgam0(0.0, 3.0, &p, &q);
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(q, 0.0);

    // far beyond the range of doubles: the limits, exactly
    incgam0(1e4, 1e5, &p, &q);
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(q, 0.0);
    incgam0(1e4, 1e3, &p, &q);
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(q, 1.0);

    // errors: P = 2 and Q untouched; a above 6.6e28 with x at a cannot be
    // resolved
    const double bad[][2] = {{0.0, 0.0}, {-1.0, 2.0}, {2.0, -1.0}, {NAN, 1.0}, {1.0, NAN},
                             {1e30, 1e30}};
    for (const auto &b : bad) {
        p = -1.0;
        q = -7.0;
        incgam0(b[0], b[1], &p, &q);
        EXPECT_EQ(p, 2.0) << b[0] << " " << b[1];
        EXPECT_EQ(q, -7.0);
    }
}

TEST(incgam, lower_accuracy_classes_keep_their_digits)
{
    // ind 1 asks for about 6 digits, any other value for about 3
    const int inds[] = {1, 2, -5};
    const double tol[] = {5e-6, 5e-3, 5e-3};
    for (int k = 0; k < 3; k++) {
        for (const GamRow &r : kIncgam) {
            if (std::fmin(r.p, r.q) < 1e-280) continue;
            double p, q;
            incgam(&r.a, &r.x, &p, &q, &inds[k]);
            ASSERT_NE(p, 2.0) << args({r.a, r.x});
            EXPECT_LE(pair_error(p, q, r.p, r.q), tol[k]) << "ind " << inds[k] << args({r.a, r.x});
        }
    }
}

TEST(incgamr, equals_incgam_given_the_leading_term)
{
    const double as[] = {1e-5, 0.2, 0.5, 0.77, 1.0};
    const double xs[] = {1e-6, 0.1, 0.3, 1.0, 1.1, 3.0, 40.0};
    for (double a : as) {
        for (double x : xs) {
            double r = gamterm(&a, &x), eps = 1e-15, p, q, p0, q0;
            incgamr(&a, &x, &r, &p, &q, &eps);
            incgam0(a, x, &p0, &q0);
            EXPECT_LE(pair_error(p, q, p0, q0), 1e-14) << args({a, x});
        }
    }
}

TEST(gamcum, chicum_and_poicum_match_reference_to_1e13)
{
    TailWorst worst;
    for (const ChiRow &r : kChicum) {
        double cum, ccum;
        chicum(&r.x, &r.df, &cum, &ccum);
        double e = pair_error(cum, ccum, r.cum, r.ccum);
        EXPECT_LE(e, 1e-13) << "chicum" << args({r.x, r.df});
        worst.account(e, "chicum" + args({r.x, r.df}));
    }
    for (const PoiRow &r : kPoicum) {
        double cum, ccum;
        poicum(&r.s, &r.lambda, &cum, &ccum);
        double e = pair_error(cum, ccum, r.cum, r.ccum);
        EXPECT_LE(e, 1e-13) << "poicum" << args({r.s, r.lambda});
        worst.account(e, "poicum" + args({r.s, r.lambda}));
    }
    RecordProperty("worst", worst.report());
    std::printf("chicum, poicum: %s\n", worst.report().c_str());
}

TEST(gamcum, closed_forms_and_boundaries)
{
    double cum, ccum;
    const double as[] = {1e-3, 0.5, 1.0, 7.0, 1e6};
    for (double a : as) {
        double x = 0.0, neg = -3.0;
        gamcum(&x, &a, &cum, &ccum);
        EXPECT_EQ(cum, 0.0);
        EXPECT_EQ(ccum, 1.0);
        gamcum(&neg, &a, &cum, &ccum);
        EXPECT_EQ(cum, 0.0);
        EXPECT_EQ(ccum, 1.0);
    }
    const double xs[] = {1e-9, 0.3, 2.0, 17.0, 100.0, 1400.0};
    for (double x : xs) {
        double df = 2.0, lambda = x;
        chicum(&x, &df, &cum, &ccum);  // 1 - e^(-x/2), an exponent of size x/2
        EXPECT_LE(rel_err(ccum, std::exp(-x / 2)), 1e-14 + 2.0 * DBL_EPSILON * x / 2) << x;
        EXPECT_LE(rel_err(cum, -std::expm1(-x / 2)), 1e-14) << x;
        double s = 0.0;
        poicum(&s, &lambda, &cum, &ccum);  // P(S = 0) = e^-lambda
        EXPECT_LE(rel_err(cum, std::exp(-lambda)), 1e-14 + 2.0 * DBL_EPSILON * lambda) << x;
    }
    double nan = NAN, one = 1.0;
    gamcum(&nan, &one, &cum, &ccum);
    EXPECT_TRUE(std::isnan(cum) && std::isnan(ccum));
    gamcum(&one, &nan, &cum, &ccum);
    EXPECT_TRUE(std::isnan(cum) && std::isnan(ccum));
}

TEST(chincum, agrees_with_the_fully_summed_mixture_to_about_1e5)
{
    // The sum runs outward from the central Poisson term and stops once a
    // term adds less than 1e-5 of the sum; the upper tail is formed as the
    // complement of the lower.  Where the central term itself underflows
    // the backward sum goes on to the indices that hold the mass.
    TailWorst worst;
    for (const ChincRow &r : kChincum) {
        double cum, ccum;
        chincum(&r.x, &r.df, &r.nc, &cum, &ccum);
        double e = rel_err(cum, r.cum);
        EXPECT_LE(e, 1e-4) << args({r.x, r.df, r.nc}) << " got " << cum << " want " << r.cum;
        EXPECT_EQ(ccum, (0.5 - cum) + 0.5);
        worst.account(e, args({r.x, r.df, r.nc}));
    }
    RecordProperty("worst", worst.report());
    std::printf("chincum: %s\n", worst.report().c_str());
}

TEST(chincum, lower_tail_far_below_the_centre_is_summed)
{
    // the mass of the lower tail sits at small Poisson indices, many orders
    // above the central term: x = 0.01 with df = 10, nc = 10
    double x = 0.01, df = 10.0, nc = 10.0, cum, ccum;
    chincum(&x, &df, &nc, &cum, &ccum);
    EXPECT_LE(rel_err(cum, 1.7546710887326405e-16), 1e-4);
}

TEST(chincum, tiny_noncentrality_is_the_central_value_and_nan_propagates)
{
    double x = 3.3, df = 4.0, nc = 1e-10, cum, ccum, c0, cc0;
    chincum(&x, &df, &nc, &cum, &ccum);
    chicum(&x, &df, &c0, &cc0);
    EXPECT_EQ(cum, c0);
    EXPECT_EQ(ccum, cc0);
    nc = 2e-10;  // sums the mixture; agrees with the central value closely
    chincum(&x, &df, &nc, &cum, &ccum);
    EXPECT_LE(rel_err(cum, c0), 1e-9);
    double zero = 0.0;
    chincum(&zero, &df, &nc, &cum, &ccum);
    EXPECT_EQ(cum, 0.0);
    EXPECT_EQ(ccum, 1.0);
    double nan = NAN;
    chincum(&x, &df, &nan, &cum, &ccum);
    EXPECT_TRUE(std::isnan(cum) && std::isnan(ccum));
}

TEST(incgaminv, matches_reference_to_1e9_on_both_tails)
{
    TailWorst worst;
    for (const InvRow &r : kIncgaminv) {
        double x = -1.0, x0 = 0.0;
        int ierr = -99;
        incgaminv(&r.a, &x, &x0, &r.p, &r.q, &ierr);
        EXPECT_GE(ierr, 0) << args({r.a, r.p, r.q});
        double e = rel_err(x, r.x);
        EXPECT_LE(e, 1e-9) << args({r.a, r.p, r.q}) << " got " << x << " want " << r.x;
        worst.account(e, args({r.a, r.p, r.q}));
    }
    RecordProperty("worst", worst.report());
    std::printf("incgaminv: %s\n", worst.report().c_str());
}

TEST(incgaminv, iterates_from_a_given_start)
{
    const double as[] = {0.3, 2.0, 45.0};
    const double ps[] = {1e-8, 0.2, 0.5, 0.95};
    for (double a : as) {
        for (double p : ps) {
            double q = (0.5 - p) + 0.5, x = 0.0, x0 = 0.0, pp, qq;
            int ierr;
            incgaminv(&a, &x, &x0, &p, &q, &ierr);
            ASSERT_GE(ierr, 0) << args({a, p});
            x0 = 1.02 * x;  // a start 2 per cent off
            incgaminv(&a, &x, &x0, &p, &q, &ierr);
            ASSERT_GE(ierr, 1) << args({a, p});
            incgam0(a, x, &pp, &qq);
            EXPECT_LE(p <= 0.5 ? rel_err(pp, p) : rel_err(qq, q), 1e-8) << args({a, p});
        }
    }
}

TEST(incgaminv, special_cases_and_error_codes)
{
    double x, x0 = 0.0, a = 2.0, p = 0.0, q = 1.0;
    int ierr;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);  // p = 0
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(ierr, 0);
    p = 1.0;
    q = 0.0;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);  // q = 0: the largest double
    EXPECT_EQ(x, DBL_MAX);
    EXPECT_EQ(ierr, 0);
    a = 1.0;
    p = 0.5;
    q = 0.5;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_NEAR(x, std::log(2.0), 1e-16);
    EXPECT_EQ(ierr, 0);
    p = 0.95;  // a = 1, q < 0.9 ... and q >= 0.9 through ln(1 - p)
    q = 0.05;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_LE(rel_err(x, -std::log(0.05)), 1e-15);
    p = 0.05;
    q = 0.95;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_LE(rel_err(x, -std::log1p(-0.05)), 1e-15);

    a = 0.0;
    p = q = 0.5;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_EQ(ierr, -2);
    a = -1.0;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_EQ(ierr, -2);
    a = 2.0;
    p = 0.5;
    q = 0.6;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_EQ(ierr, -4);
    // a tail at the bottom of the range cannot be reached
    p = 1.0;
    q = 1e-300;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_EQ(ierr, -8);
    // a start value that underflows (small a, tiny p), and a Schroeder
    // step from a start too far out that would leave the positive axis
    a = 1e-3;
    p = 1e-10;
    q = (0.5 - p) + 0.5;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_EQ(ierr, -3);
    EXPECT_EQ(x, 0.0);
    a = 45.0;
    p = 0.95;
    q = 0.05;
    x0 = 70.0;  // the quantile is 56.57
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_EQ(ierr, -7);
    EXPECT_LE(x, 0.0);
    x0 = 0.0;
    // NaN arguments fail the argument checks
    double nan = NAN;
    incgaminv(&nan, &x, &x0, &p, &q, &ierr);
    EXPECT_EQ(ierr, -2);
    p = nan;
    q = 0.5;
    incgaminv(&a, &x, &x0, &p, &q, &ierr);
    EXPECT_EQ(ierr, -4);
}
