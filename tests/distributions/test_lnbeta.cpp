// Log-beta function, its helpers and the beta prefactors against mpmath
// references (scripts/gen_distribution_tables.py), with the values and
// identities that test the branches.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "check_table.h"
#include "distributions.h"

namespace {

// Checks the log-beta function, its helper routines and the beta prefactors, first against
// reference tables through check_table, then by known values and identities. Two-argument rows
// feed the logarithmic routines, while the prefactors take a, b, x and y, with a leading integer
// scale for the second of them. The later tests tie routines to each other: lngamrat to lngamma,
// and betapowe to betapow through the factor e^mu. Nothing but constant tables is shared, so the
// tests can run in any order.
const Row2 kLnbeta[] = {
#include "../data/dist_lnbeta.inc"
};
const Row2 kLngamrat[] = {
#include "../data/dist_lngamrat.inc"
};
const Row2 kBetacorr[] = {
#include "../data/dist_betacorr.inc"
};
const Row2 kLngamsum[] = {
#include "../data/dist_lngamsum.inc"
};
const Row1 kLn1p[] = {
#include "../data/dist_ln1p.inc"
};
const Row1 kXmln1p[] = {
#include "../data/dist_xmln1p.inc"
};
// Each row supplies y as well as x, so a small y need not be recovered from 1 - x with lost
// digits.
const Row4 kBetapow[] = {
#include "../data/dist_betapow.inc"
};
const RowI4 kBetapowe[] = {
#include "../data/dist_betapowe.inc"
};

double lb(double a, double b) { return lnbeta(&a, &b); }
double bp(double a, double b, double x, double y) { return betapow(&a, &b, &x, &y); }
// mu is the exponent of the scale: the result is e^mu times what bp gives for the same a, b, x and
// y.
double bpe(int mu, double a, double b, double x, double y) { return betapowe(&mu, &a, &b, &x, &y); }

}  // namespace

TEST(lnbeta_accuracy, lnbeta_matches_reference_across_its_branches)
{
    RecordProperty("worst", describe(check_table(kLnbeta, lb)));
}

TEST(lnbeta_accuracy, lnbeta2_gives_the_same_values)
{
    // This runs over the same table as lnbeta, so the two routines are compared through the
    // reference and not directly with each other.
    RecordProperty("worst", describe(check_table(kLnbeta, [](double a, double b) {
                       return lnbeta2(&a, &b);
                   })));
}

TEST(lnbeta_accuracy, lngamrat_matches_reference)
{
    RecordProperty("worst", describe(check_table(kLngamrat, [](double a, double b) {
                       return lngamrat(&a, &b);
                   })));
}

TEST(lnbeta_accuracy, betacorr_matches_reference)
{
    RecordProperty("worst", describe(check_table(kBetacorr, [](double a, double b) {
                       return betacorr(&a, &b);
                   })));
}

TEST(lnbeta_accuracy, lngamsum_matches_reference)
{
    RecordProperty("worst", describe(check_table(kLngamsum, [](double a, double b) {
                       return lngamsum(&a, &b);
                   })));
}

TEST(lnbeta_accuracy, ln1p_matches_reference)
{
    RecordProperty("worst", describe(check_table(kLn1p, [](double a) { return ln1p(&a); })));
}

TEST(lnbeta_accuracy, xmln1p_matches_reference)
{
    RecordProperty("worst", describe(check_table(kXmln1p, [](double x) { return xmln1p(&x); })));
}

TEST(lnbeta_accuracy, betapow_matches_reference)
{
    RecordProperty("worst", describe(check_table(kBetapow, bp)));
}

TEST(lnbeta_accuracy, betapowe_matches_reference)
{
    RecordProperty("worst", describe(check_table(kBetapowe, bpe)));
}

TEST(lnbeta, published_values_in_each_branch)
{
    // The second row can be checked by hand: B(3, 4) = 2! 3! / 6! = 12/720 = 1/60.
    const struct {
        double a, b, want;
    } rows[] = {
        {0.5, 0.5, 1.1447298858494002},   // ln pi
        {3.0, 4.0, -4.0943445622221004},  // ln(1/60)
        {10.0, 2000.0, -63.2296615744755},
        {5.5, 1500.0, -36.2731390098065},
    };
    for (const auto &r : rows) {
        EXPECT_NEAR(lb(r.a, r.b), r.want, 1e-14 * std::fabs(r.want)) << r.a << " " << r.b;
        // Symmetry is required to the last bit. A change that treats a and b differently must put
        // them in a fixed order first.
        EXPECT_EQ(lb(r.b, r.a), lb(r.a, r.b));
    }
}

TEST(lnbeta, lngamrat_plus_lngamma_of_the_sum_is_lngamma)
{
    for (double b : {8.0, 9.5, 50.0, 1e4}) {
        for (double a : {0.1, 1.0, 7.0, 30.0}) {
            double s = a + b;
            // lngamrat(a, b) stands for lngamma(b) - lngamma(a + b).
            double lhs = lngamrat(&a, &b) + lngamma(&s);
            // The two terms cancel, so the tolerance follows the larger one. For a = 30, b = 8
            // they are about -90.8 and 99.3, leaving only 8.5.
            EXPECT_NEAR(lhs, lngamma(&b), 1e-14 * std::fabs(lngamma(&s))) << a << " " << b;
        }
    }
}

TEST(ln1p_xmln1p, tiny_arguments_and_continuity_at_branch_points)
{
    double a = 1e-20;
    // 1 + 1e-20 rounds to 1, so taking the logarithm of the sum would give 0 here; the argument
    // itself must come back.
    EXPECT_EQ(ln1p(&a), 1e-20);
    for (double bpt : {-0.375, 0.375}) {
        // Stepping towards -1 and 1 keeps lo below and hi above the point for either sign.
        double lo = std::nextafter(bpt, -1.0), hi = std::nextafter(bpt, 1.0);
        double v = ln1p(&bpt);
        EXPECT_NEAR(ln1p(&lo), v, 1e-14 * std::fabs(v));
        EXPECT_NEAR(ln1p(&hi), v, 1e-14 * std::fabs(v));
    }
    // These are the points 0.61, 0.82, 1.18 and 1.57 of the xm1lnx test, less one.
    for (double bpt : {-0.39, -0.18, 0.18, 0.57}) {
        double lo = std::nextafter(bpt, -1.0), hi = std::nextafter(bpt, 1.0);
        double v = xmln1p(&bpt);
        EXPECT_NEAR(xmln1p(&lo), v, 1e-14 * v) << bpt;
        EXPECT_NEAR(xmln1p(&hi), v, 1e-14 * v) << bpt;
    }
}

TEST(betapow, zero_ends_and_the_uniform_case)
{
    EXPECT_EQ(bp(2.0, 3.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(bp(2.0, 3.0, 1.0, 0.0), 0.0);
    EXPECT_EQ(bp(20.0, 30.0, 0.0, 1.0), 0.0);
    // With a = b = 1 the beta function is 1, and the prefactor reduces to x y.
    for (double x : {0.001, 0.25, 0.5, 0.8125}) EXPECT_NEAR(bp(1.0, 1.0, x, 1.0 - x), x * (1.0 - x), 1e-15);
}

TEST(betapowe, scale_carries_terms_that_underflow_unscaled)
{
    // The exponent is 400 ln 0.1 + 10 ln 0.9 - ln B(400, 10), about -921.0 - 1.1 + 47.2 = -874.9,
    // below the -745 or so at which doubles reach zero. Adding mu = 708 gives -166.9, and e^-166.9
    // is about 3.4e-73.
    EXPECT_EQ(bp(400.0, 10.0, 0.1, 0.9), 0.0);
    double v = bpe(708, 400.0, 10.0, 0.1, 0.9);
    // The expected value has five digits, and the tolerance is one unit in the last of them.
    EXPECT_NEAR(v, 3.4059e-73, 0.0001e-73);
    // where both are representable the scaled one is e^mu times the other
    const struct {
        double a, b, x;
    } rows[] = {{0.5, 0.7, 0.25}, {3.0, 5.0, 0.375}, {0.3, 20.0, 0.0625}, {12.0, 40.0, 0.25},
                {200.0, 100.0, 0.625}};
    for (const auto &r : rows) {
        for (int mu : {-20, 0, 15}) {
            double plain = bp(r.a, r.b, r.x, 1.0 - r.x);
            // The tolerance is scaled by e^mu as well, which keeps the check equally strict in
            // relative terms for each mu.
            EXPECT_NEAR(bpe(mu, r.a, r.b, r.x, 1.0 - r.x), std::exp((double)mu) * plain,
                        1e-13 * std::exp((double)mu) * plain)
                << r.a << " " << r.b << " " << mu;
        }
    }
}
