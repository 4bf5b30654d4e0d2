// The reverse-communication solvers: the calling protocol of invr and zfind,
// their failure reports, the stepping sequence and the zero finder's
// handling of ends, sign changes and hard functions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "distributions.h"
#include "mexhost.h"

namespace {

// Result of one driven search. A status still at 1 here means the driver stopped at its request
// limit before the solver finished.
struct Outcome {
    int status;
    double x;
    int lowend = -7, fpos = -7;   // untouched unless reported
    double xlow = 0, xhigh = 0;   // zfind only
    std::vector<double> asked;    // every x at which a value was requested
};

// The setup routine takes pointers, so the by-value parameters supply addressable copies of the
// arguments. One call can serve several runs: some tests start a second search without setting the
// range again.
void set_invr(double small, double big, double absstep = 0.5, double relstep = 0.5,
              double stepmul = 5.0, double abstol = 1e-50, double reltol = 1e-8)
{
    setinvr(&small, &big, &absstep, &relstep, &stepmul, &abstol, &reltol);
}

void set_zfind(double lo, double hi, double abstol = 1e-50, double reltol = 1e-8)
{
    setzfind(&lo, &hi, &abstol, &reltol);
}

// Drives invr from x0 with fx = F(x); gives up after 20000 requests.
Outcome run_invr(double x0, const std::function<double(double)> &F)
{
    Outcome o;
    o.status = 0;
    o.x = x0;
    double fx = 0.0;
    // Status 0 on entry starts a new search. No function value exists yet, so fx is only a
    // placeholder for this call.
    invr(&o.status, &o.x, &fx, &o.lowend, &o.fpos);
    // Status 1 means the solver wants F at o.x. The request is logged before it is answered, so
    // asked.size() equals the number of evaluations. If the limit is reached the status stays 1,
    // which fails the status checks instead of hanging the test run.
    while (o.status == 1 && o.asked.size() < 20000) {
        o.asked.push_back(o.x);
        fx = F(o.x);
        invr(&o.status, &o.x, &fx, &o.lowend, &o.fpos);
    }
    return o;
}

Outcome run_zfind(const std::function<double(double)> &f)
{
    Outcome o;
    o.status = 0;
    // The interval comes from set_zfind, so x needs no meaningful start value here; the first
    // request overwrites it.
    o.x = 0.0;
    double fx = 0.0;
    zfind(&o.status, &o.x, &fx, &o.xlow, &o.xhigh, &o.lowend, &o.fpos);
    while (o.status == 1 && o.asked.size() < 20000) {
        o.asked.push_back(o.x);
        fx = f(o.x);
        zfind(&o.status, &o.x, &fx, &o.xlow, &o.xhigh, &o.lowend, &o.fpos);
    }
    return o;
}

}  // namespace

TEST(invr, start_at_the_solution_ends_after_three_evaluations)
{
    set_invr(0.0, 10.0);
    Outcome o = run_invr(2.0, [](double x) { return x - 2.0; });
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.x, 2.0);
    // Both range ends are asked for before the start value. F(0) = -2 and F(10) = 8 show an
    // increasing function with a root in range, then F(2) = 0 ends the search with no stepping.
    EXPECT_EQ(o.asked, (std::vector<double>{0.0, 10.0, 2.0}));
}

TEST(invr, equal_end_values_count_as_decreasing)
{
    // a constant 1 looks like a decreasing function positive at big
    set_invr(0.0, 10.0);
    // F(big) is not greater than F(small), so the function is taken as decreasing and must not be
    // positive at big. The value 1 there gives lowend 0 and fpos 1.
    Outcome o = run_invr(3.0, [](double) { return 1.0; });
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.lowend, 0);
    EXPECT_EQ(o.fpos, 1);
    EXPECT_EQ(o.x, 10.0);
    EXPECT_EQ(o.asked.size(), 2u);

    // Under the same decreasing reading, F(small) must not be negative. The value -1 fails at the
    // small end, hence lowend 1 and fpos 0.
    o = run_invr(3.0, [](double) { return -1.0; });
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.lowend, 1);
    EXPECT_EQ(o.fpos, 0);

    // only a constant zero passes, and then the start value is the answer
    o = run_invr(3.0, [](double) { return 0.0; });
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.x, 3.0);
}

TEST(invr, no_solution_in_range_reports_the_end_and_the_sign_there)
{
    struct Case {
        const char *name;
        std::function<double(double)> F;
        int lowend, fpos;
    };
    // lowend tells which end the root lies beyond, and fpos whether F is positive there. For x + 5
    // on [0, 10], F(0) = 5 is already positive for an increasing function, giving 1 and 1; for x -
    // 20, F(10) = -10 gives 0 and 0.
    const Case cases[] = {
        {"increasing, root below small", [](double x) { return x + 5.0; }, 1, 1},
        {"increasing, root above big", [](double x) { return x - 20.0; }, 0, 0},
        {"decreasing, root below small", [](double x) { return -x - 5.0; }, 1, 0},
        {"decreasing, root above big", [](double x) { return 20.0 - x; }, 0, 1},
    };
    for (const Case &c : cases) {
        set_invr(0.0, 10.0);
        Outcome o = run_invr(5.0, c.F);
        EXPECT_EQ(o.status, -1) << c.name;
        EXPECT_EQ(o.lowend, c.lowend) << c.name;
        EXPECT_EQ(o.fpos, c.fpos) << c.name;
        // Both ends are evaluated before the range is judged, so x is left at big, the last
        // request, even when the failing end is small. The end must be read from lowend, not from
        // x.
        EXPECT_EQ(o.x, 10.0) << c.name;
        EXPECT_EQ(o.asked.size(), 2u) << c.name;
    }
}

TEST(invr, steps_grow_by_the_factor_five_from_one_half)
{
    // up from 0.3: the bracket ends at 0.3 + 0.5, + 2.5, + 12.5, + 62.5, + 312.5
    set_invr(-1000.0, 1000.0);
    Outcome o = run_invr(0.3, [](double x) { return x - 100.0; });
    ASSERT_GE(o.asked.size(), 8u);
    const double want_up[] = {-1000.0, 1000.0, 0.3, 0.8, 3.3, 15.8, 78.3, 390.8};
    for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(o.asked[k], want_up[k]) << "request " << k;
    // the zero finder then starts on the last bracket, low end first
    EXPECT_DOUBLE_EQ(o.asked[8], 78.3);
    EXPECT_DOUBLE_EQ(o.asked[9], 390.8);
    EXPECT_EQ(o.status, 0);
    EXPECT_NEAR(o.x, 100.0, 1e-6);

    // down from -0.6, for a decreasing function
    set_invr(-1000.0, 1000.0);
    // F(-0.6) = -99.4 is negative, which for a decreasing function puts the root below, so the
    // steps go down. They stop at -391.1, where F = 291.1 has turned positive.
    o = run_invr(-0.6, [](double x) { return -(x + 100.0); });
    const double want_down[] = {-1000.0, 1000.0, -0.6, -1.1, -3.6, -16.1, -78.6, -391.1};
    for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(o.asked[k], want_down[k]) << "request " << k;
    EXPECT_EQ(o.status, 0);
    EXPECT_NEAR(o.x, -100.0, 1e-6);

    // a start value beyond 1 sets the first step by relstep * |x0|
    set_invr(0.0, 1e6);
    o = run_invr(40.0, [](double x) { return x - 1000.0; });
    const double want_rel[] = {0.0, 1e6, 40.0, 60.0, 160.0, 660.0, 3160.0};
    for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(o.asked[k], want_rel[k]) << "request " << k;
}

TEST(invr, stepping_is_clipped_to_the_range)
{
    set_invr(-1000.0, 1000.0);
    Outcome o = run_invr(0.3, [](double x) { return x - 900.0; });
    for (double x : o.asked) EXPECT_TRUE(x >= -1000.0 && x <= 1000.0) << x;
    EXPECT_EQ(o.asked[8], 1000.0);  // 390.8 + 1562.5, clipped
    EXPECT_EQ(o.status, 0);
    EXPECT_NEAR(o.x, 900.0, 900.0 * 1e-8);

    set_invr(-1000.0, 1000.0);
    o = run_invr(0.3, [](double x) { return x + 900.0; });
    // Mirror case: five steps down from 0.3 reach -390.2, and the next step of 1562.5 would pass
    // -1000, so the request is the end itself.
    EXPECT_EQ(o.asked[8], -1000.0);
    EXPECT_NEAR(o.x, -900.0, 900.0 * 1e-8);
}

TEST(invr, a_function_that_changes_between_calls_fails_at_the_reached_end)
{
    // reverse communication lets the caller hand any value; a value that
    // never turns although F(big) said it would ends the stepping at big
    struct Case {
        double f_small, f_big, later;
        int lowend, fpos;
        double x;
    };
    const Case cases[] = {
        {-1.0, 1.0, -1.0, 0, 0, 10.0},   // increasing, stepping up for ever
        {1.0, -1.0, 1.0, 0, 1, 10.0},    // decreasing, stepping up
        {-1.0, 1.0, 1.0, 1, 1, 0.0},     // increasing, stepping down
        {1.0, -1.0, -1.0, 1, 0, 0.0},    // decreasing, stepping down
    };
    for (const Case &c : cases) {
        set_invr(0.0, 10.0);
        int n = 0;
        // The first two requests are for F(small) and F(big), so the counter can give those their
        // own values and every later request the contradicting one. In the first row the start at
        // 5 gives -1, the steps go to 7.5 and then to 10 after clipping, and the value there is
        // still -1.
        Outcome o = run_invr(5.0, [&](double) {
            ++n;
            return n == 1 ? c.f_small : n == 2 ? c.f_big : c.later;
        });
        EXPECT_EQ(o.status, -1);
        EXPECT_EQ(o.lowend, c.lowend);
        EXPECT_EQ(o.fpos, c.fpos);
        EXPECT_EQ(o.x, c.x);
    }
}

TEST(invr, finds_roots_over_a_very_wide_range_to_the_relative_tolerance)
{
    struct Case {
        double small, big, x0, root;
    };
    const Case cases[] = {
        {0.0, 1e300, 5.0, std::cbrt(2.0)},
        {0.0, 1e300, 5.0, 3.7e12},
        {1e-300, 1e300, 5.0, 2.5e-7},
        {-1e300, 1e300, 5.0, -4.1e5},
    };
    for (const Case &c : cases) {
        set_invr(c.small, c.big);
        // atan keeps the values bounded over the whole range, so F(1e300) stays finite and small.
        // Growth by five is what makes such ranges workable: from 5, with a first step of 2.5, it
        // takes 19 steps to pass 3.7e12.
        Outcome o = run_invr(c.x0, [&](double x) { return std::atan(x - c.root) * 1e-3; });
        EXPECT_EQ(o.status, 0) << c.root;
        EXPECT_NEAR(o.x, c.root, std::fabs(c.root) * 1e-8 + 1e-49) << c.root;
        EXPECT_LT(o.asked.size(), 600u) << c.root;
    }
}

TEST(invr, start_value_outside_the_range_stops_the_call)
{
    struct Case {
        double small, big, x0;
    };
    // Each row breaks small <= x0 <= big, the reversed range because 5 is below its small of 10,
    // and NaN because its comparisons are false.
    const Case cases[] = {{0.0, 10.0, -1.0}, {0.0, 10.0, 11.0}, {10.0, 0.0, 5.0}, {0.0, 10.0, NAN}};
    for (const Case &c : cases) {
        set_invr(c.small, c.big);
        // This failure is raised as a host error rather than reported through status -1, so the
        // run goes through host_run, which hands the error back in its result.
        host_result r = host_run([&] { run_invr(c.x0, [](double x) { return x; }); });
        EXPECT_TRUE(r.failed) << c.x0;
        EXPECT_EQ(r.error, "exiting Sorvel with error");
    }
}

TEST(zfind, ends_without_sign_change_fail_after_two_evaluations)
{
    struct Case {
        std::function<double(double)> f;
        int lowend, fpos;
    };
    // Without a sign change the end with the smaller |f| is reported as the likelier side. For 2 -
    // x the values are 2 and 1, so the upper end is named (lowend 0) with fpos 1.
    const Case cases[] = {
        {[](double x) { return x + 1.0; }, 1, 1},     // |f(0)| < |f(1)|
        {[](double x) { return 2.0 - x; }, 0, 1},
        {[](double x) { return -(x + 1.0); }, 1, 0},
        {[](double x) { return x - 2.0; }, 0, 0},
    };
    for (const Case &c : cases) {
        set_zfind(0.0, 1.0);
        Outcome o = run_zfind(c.f);
        EXPECT_EQ(o.status, -1);
        EXPECT_EQ(o.asked, (std::vector<double>{0.0, 1.0}));
        EXPECT_EQ(o.lowend, c.lowend);
        EXPECT_EQ(o.fpos, c.fpos);
    }
}

TEST(zfind, a_zero_at_either_end_is_accepted)
{
    set_zfind(0.0, 1.0);
    Outcome o = run_zfind([](double x) { return x; });
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.xlow, 0.0);

    set_zfind(0.0, 1.0);
    o = run_zfind([](double x) { return x - 1.0; });
    EXPECT_EQ(o.status, 0);
    // xlow is the end of the final bracket with the smaller |f|, not the smaller number, so here
    // it is the upper limit.
    EXPECT_EQ(o.xlow, 1.0);

    // a zero at both ends is a sign change as well
    set_zfind(0.0, 1.0);
    o = run_zfind([](double) { return 0.0; });
    EXPECT_EQ(o.status, 0);
}

TEST(zfind, converges_to_the_tolerance_and_brackets_the_zero)
{
    struct Case {
        const char *name;
        double lo, hi, root;
        std::function<double(double)> f;
        size_t most;  // evaluations allowed
    };
    const double dottie = 0.73908513321516064;
    // The evaluation limits follow the difficulty. A step gives interpolation no slope to use, and
    // erfc is practically zero over most of [0, 50], so f is nearly constant there; both need far
    // more requests than the smooth cos x - x.
    const Case cases[] = {
        {"cos x - x", 0.0, 1.0, dottie, [](double x) { return std::cos(x) - x; }, 12},
        {"reversed interval", 1.0, 0.0, dottie, [](double x) { return std::cos(x) - x; }, 12},
        {"x^9 - 0.1", 0.0, 1.0, std::pow(0.1, 1.0 / 9), [](double x) { return std::pow(x, 9) - 0.1; }, 40},
        {"step at 0.7", 0.0, 1.0, 0.7, [](double x) { return x < 0.7 ? -1.0 : 1.0; }, 120},
        {"flat far tail", 0.0, 50.0, 1.0, [](double x) { return std::erfc(x) - std::erfc(1.0); }, 80},
    };
    for (const Case &c : cases) {
        set_zfind(c.lo, c.hi);
        Outcome o = run_zfind(c.f);
        EXPECT_EQ(o.status, 0) << c.name;
        EXPECT_NEAR(o.xlow, c.root, 1e-8 * c.root) << c.name;
        // These checks state what a finished search leaves behind: xlow has the smaller residual,
        // the two ends still enclose a zero, and x is one of them. Calling c.f directly here does
        // not add to the request log.
        EXPECT_LE(std::fabs(c.f(o.xlow)), std::fabs(c.f(o.xhigh))) << c.name;
        EXPECT_TRUE(c.f(o.xlow) * c.f(o.xhigh) <= 0.0) << c.name;
        EXPECT_TRUE(o.x == o.xlow || o.x == o.xhigh) << c.name;
        EXPECT_LE(o.asked.size(), c.most) << c.name;
    }
}

TEST(zfind, tiny_function_values_keep_their_bracket)
{
    // values near 1e-200 of opposite sign: their product underflows to -0
    set_zfind(0.0, 1.0);
    // f(0) is -0.5e-200 and f(1) about 1.2e-200, so the product near -6e-401 is below the smallest
    // subnormal. A test for a product below zero would miss this sign change; the signs have to be
    // compared on their own.
    Outcome o = run_zfind([](double x) { return (std::exp(x) - 1.5) * 1e-200; });
    EXPECT_EQ(o.status, 0);
    EXPECT_NEAR(o.xlow, std::log(1.5), std::log(1.5) * 1e-8);
}

TEST(zfind, a_call_without_a_search_in_progress_does_nothing)
{
    set_zfind(0.0, 1.0);
    Outcome o = run_zfind([](double x) { return x - 0.5; });
    ASSERT_EQ(o.status, 0);
    // Status 1 claims to answer a request, but the search above has finished, so there is none to
    // resume. The arbitrary values make any write to the arguments visible.
    int status = 1;
    double x = 42.0, fx = 1.0, xlow = 7.0, xhigh = 8.0;
    int lowend = 3, fpos = 4;
    zfind(&status, &x, &fx, &xlow, &xhigh, &lowend, &fpos);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(x, 42.0);
    EXPECT_EQ(xlow, 7.0);
    EXPECT_EQ(xhigh, 8.0);
    EXPECT_EQ(lowend, 3);
    EXPECT_EQ(fpos, 4);
}

TEST(invr, a_new_start_abandons_the_search_in_progress)
{
    set_invr(0.0, 10.0);
    int status = 0, lowend = 0, fpos = 0;
    double x = 5.0, fx = 0.0;
    invr(&status, &x, &fx, &lowend, &fpos);
    fx = -3.0;
    invr(&status, &x, &fx, &lowend, &fpos);  // F(small) given, now asks for F(big)
    ASSERT_EQ(status, 1);
    // The driver enters with status 0 while the earlier search still waits for F(big). Exactly
    // three requests show that the new search asks for both ends again and does not reuse the -3.
    Outcome o = run_invr(2.0, [](double v) { return v - 2.0; });
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.x, 2.0);
    EXPECT_EQ(o.asked.size(), 3u);
}

// Values a cumulative routine can hand back at hostile arguments: NaN,
// infinities, subnormals.  Every search ends; the zero finder's worst case
// is a round of four minimal steps and a bisection per halving of a bracket
// [0, 1e300], about 5000 requests.
TEST(solvers, nan_infinite_and_subnormal_values_end_every_search)
{
    const double inf = INFINITY;
    struct Case {
        const char *name;
        std::function<double(double)> f;
        double root;  // NaN: no answer expected
    };
    // The NaN cases have no defined answer, so they only need to end. "NaN inside the range"
    // returns proper signs at 0 and at both limits, which lets both solvers past their end checks
    // before they meet a NaN.
    const Case cases[] = {
        {"NaN everywhere", [](double) { return NAN; }, NAN},
        {"NaN inside the range",
         [](double x) { return x == 0.0 || x == -1e300 ? -1.0 : x == 1e300 ? 1.0 : NAN; }, NAN},
        {"NaN below 7", [](double x) { return x < 7.0 ? NAN : 1.0; }, NAN},
        {"NaN above 7", [](double x) { return x < 7.0 ? -1.0 : NAN; }, NAN},
        {"infinite step at 7", [=](double x) { return x < 7.0 ? -inf : inf; }, 7.0},
        {"subnormal step at 7", [](double x) { return x < 7.0 ? -4.9e-324 : 4.9e-324; }, 7.0},
    };
    for (const Case &c : cases) {
        set_invr(-1e300, 1e300);
        Outcome o = run_invr(5.0, c.f);
        EXPECT_NE(o.status, 1) << c.name;
        EXPECT_LT(o.asked.size(), 1000u) << c.name;
        set_zfind(0.0, 1e300);
        Outcome z = run_zfind(c.f);
        EXPECT_NE(z.status, 1) << c.name;
        EXPECT_LT(z.asked.size(), 6000u) << c.name;
        // False only for a NaN root, so the answer is checked just for the two step cases. The
        // tolerance 1e-7 leaves a little room over the relative tolerance, 7 * 1e-8.
        if (c.root == c.root) {
            EXPECT_EQ(o.status, 0) << c.name;
            EXPECT_NEAR(o.x, c.root, 1e-7) << c.name;
            EXPECT_EQ(z.status, 0) << c.name;
            EXPECT_NEAR(z.xlow, c.root, 1e-7) << c.name;
        }
    }
}
