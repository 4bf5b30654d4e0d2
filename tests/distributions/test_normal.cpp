// Normal distribution functions against mpmath references
// (scripts/gen_distribution_tables.py), with branch boundaries, the
// quantile's round trip and dlanor's error stop.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "check_table.h"
#include "distributions.h"
#include "mexhost.h"

namespace {

// Both tails are stored because the small one cannot be recovered from the other: at x = 10 the
// upper tail is about 7.6e-24, yet 1 - cum in doubles is 0.
struct CumRow {
    double x, cum, ccum;
};
const CumRow kNormcum[] = {
#include "../data/dist_normcum.inc"
};
const RowQ kNormquant[] = {
#include "../data/dist_normquant.inc"
};
const Row1 kDlanor[] = {
#include "../data/dist_dlanor.inc"
};
const Row1 kLn1m[] = {
#include "../data/dist_ln1m.inc"
};

// Takes both tails by value, in the form check_table calls; q is passed separately so that a tiny
// tail keeps its digits.
double nq(double p, double q) { return normquant(&p, &q); }

}  // namespace

TEST(normal_accuracy, normcum_both_tails_match_reference)
{
    Worst w;
    for (const CumRow &r : kNormcum) {
        double cum, ccum;
        normcum(&r.x, &cum, &ccum);
        // A tail that is zero in the table must come back as exactly zero; the others go into the
        // worst-error account.
        if (r.cum == 0.0)
            EXPECT_EQ(cum, 0.0) << r.x;
        else
            account(w, cum, r.cum, r.cum, 0.0, r.x);
        if (r.ccum == 0.0)
            EXPECT_EQ(ccum, 0.0) << r.x;
        else
            account(w, ccum, r.ccum, r.ccum, 0.0, r.x);
    }
    RecordProperty("worst", describe(w));
}

TEST(normal_accuracy, normquant_matches_reference_on_both_tails)
{
    RecordProperty("worst", describe(check_table(kNormquant, nq)));
}

TEST(normal_accuracy, dlanor_matches_reference)
{
    RecordProperty("worst", describe(check_table(kDlanor, [](double x) { return dlanor(&x); })));
}

TEST(normal_accuracy, ln1m_matches_reference)
{
    RecordProperty("worst", describe(check_table(kLn1m, [](double x) { return ln1m(&x); })));
}

TEST(normcum, symmetric_values_and_the_far_tail)
{
    double x = 0.0, cum, ccum;
    normcum(&x, &cum, &ccum);
    EXPECT_EQ(cum, 0.5);
    EXPECT_EQ(ccum, 0.5);

    x = -1.96;
    normcum(&x, &cum, &ccum);
    EXPECT_NEAR(cum, 0.024997895148220435, 1e-17);
    EXPECT_NEAR(ccum, 0.9750021048517795, 1e-16);
    double cum2, ccum2;
    x = 1.96;
    normcum(&x, &cum2, &ccum2);
    EXPECT_EQ(cum2, ccum);
    EXPECT_EQ(ccum2, cum);

    // The true tail at -38 is about 2.9e-316, below DBL_MIN; the test requires zero there, not a
    // subnormal.
    for (double far : {-38.0, -100.0, -1e300, -HUGE_VAL}) {
        normcum(&far, &cum, &ccum);
        EXPECT_EQ(cum, 0.0) << far;
        EXPECT_EQ(ccum, 1.0) << far;
        double m = -far;
        normcum(&m, &cum, &ccum);
        EXPECT_EQ(cum, 1.0) << m;
        EXPECT_EQ(ccum, 0.0) << m;
    }
}

TEST(normcum, branch_boundaries_belong_below_and_the_branches_join)
{
    for (double b : {0.66291, 5.656854248}) {
        for (double s : {b, -b}) {
            // Aiming at 2s steps one double away from zero for either sign of s, so the pair
            // straddles the edge on both sides.
            double above = std::nextafter(s, 2.0 * s);
            double c0, cc0, c1, cc1;
            normcum(&s, &c0, &cc0);
            normcum(&above, &c1, &cc1);
            EXPECT_NEAR(c1, c0, 1e-14 * c0) << s;
            EXPECT_NEAR(cc1, cc0, 1e-14 * cc0) << s;
        }
    }
}

TEST(normquant, five_percent_points_and_the_median)
{
    EXPECT_NEAR(nq(0.025, 0.975), -1.959963984540054, 1e-14);
    EXPECT_NEAR(nq(0.975, 0.025), 1.959963984540054, 1e-14);
    EXPECT_LE(std::fabs(nq(0.5, 0.5)), 1e-16);
}

TEST(normquant, round_trip_through_normcum_on_both_tails)
{
    // For the smallest p, 1.0 - p rounds to 1. At p = 1e-300 x is about -37.05 and x^2 about 1372,
    // so the allowed relative error grows to about 1.4e-11.
    for (double p : {1e-300, 1e-100, 1e-20, 1e-5, 0.01, 0.2, 0.45}) {
        double x = nq(p, 1.0 - p), cum, ccum;
        normcum(&x, &cum, &ccum);
        // one ulp of x moves Phi(x) by about x^2 ulps
        EXPECT_NEAR(cum, p, 1e-14 * std::fmax(1.0, x * x) * p) << p;
        double y = nq(1.0 - p, p);
        // Swapping the tails must only flip the sign, bit for bit in magnitude.
        EXPECT_EQ(y, -x) << p;
    }
}

TEST(normstart, odeh_evans_start_is_within_its_published_accuracy)
{
    for (const RowQ &r : kNormquant) {
        // normstart gets the smaller tail, whose quantile is not positive, so the reference
        // changes sign when q is the smaller: for p = 0.975 it is called with 0.025 and compared
        // with -1.96.
        double pp = r.p <= r.q ? r.p : r.q;
        if (pp < 1e-20) continue;  // AS 70 is stated for p down to 1e-20
        double want = r.p <= r.q ? r.want : -r.want;
        EXPECT_NEAR(normstart(&pp), want, 1.5e-8) << pp;
    }
}

TEST(dlanor, far_tail_logarithm_and_its_error_below_five)
{
    double x = 5.0, m = -5.0;
    // The logarithm is about -15.07, so the factor 15 makes this a relative tolerance of about
    // 1e-14; 5.0 itself must still be accepted.
    EXPECT_NEAR(dlanor(&x), std::log(2.866515718791939e-07), 1e-14 * 15.0);
    EXPECT_EQ(dlanor(&m), dlanor(&x));
    for (double small : {4.99, -4.99, 0.0}) {
        // host_run turns the error stop into a result, so the test can go on to check the flag and
        // the exact message.
        host_result r = host_run([small] { dlanor(&small); });
        EXPECT_TRUE(r.failed) << small;
        EXPECT_EQ(r.error, "exiting Sorvel with error") << small;
    }
}
