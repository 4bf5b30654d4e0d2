// The distribution front ends: round trips through every `which` over
// cases that reach far into both tails, every status code with its bound,
// the order of the range and sum checks, and searches that end without a
// solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "distributions.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A front end over its quantities v[0..]: p, q, then the rest in order.
using Call = std::function<void(int which, double *v, int *status, double *bound)>;

struct FrontEnd {
    const char *name;
    int n;          // number of selectors
    int pair;       // the selector whose answer is a probability pair (0: none)
    int nq;         // number of quantities after p and q
    Call call;
};

const FrontEnd kBeta = {"dist_beta", 4, 2, 4, [](int w, double *v, int *s, double *b) {
                            dist_beta(&w, v, v + 1, v + 2, v + 3, v + 4, v + 5, s, b);
                        }};
const FrontEnd kBinom = {"dist_binom", 4, 4, 4, [](int w, double *v, int *s, double *b) {
                             dist_binom(&w, v, v + 1, v + 2, v + 3, v + 4, v + 5, s, b);
                         }};
const FrontEnd kChisq = {"dist_chisq", 3, 0, 2, [](int w, double *v, int *s, double *b) {
                             dist_chisq(&w, v, v + 1, v + 2, v + 3, s, b);
                         }};
const FrontEnd kChisqnc = {"dist_chisqnc", 4, 0, 3, [](int w, double *v, int *s, double *b) {
                               dist_chisqnc(&w, v, v + 1, v + 2, v + 3, v + 4, s, b);
                           }};
const FrontEnd kF = {"dist_f", 4, 0, 3, [](int w, double *v, int *s, double *b) {
                         dist_f(&w, v, v + 1, v + 2, v + 3, v + 4, s, b);
                     }};
const FrontEnd kFnc = {"dist_fnc", 5, 0, 4, [](int w, double *v, int *s, double *b) {
                           dist_fnc(&w, v, v + 1, v + 2, v + 3, v + 4, v + 5, s, b);
                       }};
const FrontEnd kGamma = {"dist_gamma", 4, 0, 3, [](int w, double *v, int *s, double *b) {
                             dist_gamma(&w, v, v + 1, v + 2, v + 3, v + 4, s, b);
                         }};
const FrontEnd kNegbin = {"dist_negbin", 4, 4, 4, [](int w, double *v, int *s, double *b) {
                              dist_negbin(&w, v, v + 1, v + 2, v + 3, v + 4, v + 5, s, b);
                          }};
const FrontEnd kNormal = {"dist_normal", 4, 0, 3, [](int w, double *v, int *s, double *b) {
                              dist_normal(&w, v, v + 1, v + 2, v + 3, v + 4, s, b);
                          }};
const FrontEnd kPoisson = {"dist_poisson", 3, 0, 2, [](int w, double *v, int *s, double *b) {
                               dist_poisson(&w, v, v + 1, v + 2, v + 3, s, b);
                           }};
const FrontEnd kT = {"dist_t", 3, 0, 2, [](int w, double *v, int *s, double *b) {
                         dist_t(&w, v, v + 1, v + 2, v + 3, s, b);
                     }};

const FrontEnd *const kAll[] = {&kBeta, &kChisq, &kChisqnc, &kF, &kFnc, &kGamma,
                                &kBinom, &kNegbin, &kNormal, &kPoisson, &kT};

struct Result {
    int status;
    double bound;
    std::vector<double> v;
};

// Calls fe with the quantities v (p and q first); bound starts at a sentinel.
Result run(const FrontEnd &fe, int which, std::vector<double> v)
{
    v.resize(8, 0.0);
    Result r{-99, -777.0, {}};
    fe.call(which, v.data(), &r.status, &r.bound);
    v.resize(2 + fe.nq);
    r.v = v;
    return r;
}

std::string show(const std::vector<double> &v)
{
    std::string s;
    char buf[32];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, "%s%.17g", s.empty() ? "" : ", ", x);
        s += buf;
    }
    return "(" + s + ")";
}

double rel_diff(double got, double want)
{
    if (got == want) return 0.0;
    return std::fabs(got - want) / std::fabs(want);
}

}  // namespace

// p and q at a point, then every other quantity back from p, q and the
// rest.  Cases reach tails near 1e-12 .. 1e-100 on both sides (the
// noncentral front ends match the lower tail only, so their cases keep
// both tails moderate).
TEST(frontends, round_trips_recover_every_quantity_to_the_solvers_tolerance)
{
    struct Case {
        const FrontEnd *fe;
        std::vector<double> rest;  // the quantities after p and q
        int last = 99;             // the last selector solved for
    };
    const Case cases[] = {
        {&kBeta, {0.3, 0.7, 2.5, 4.0}},
        {&kBeta, {1e-3, 1.0 - 1e-3, 8.0, 30.0}},        // p about 1e-14
        {&kBeta, {0.97, 0.03, 40.0, 2.0}},              // q about 1e-2
        {&kBeta, {0.9995, 0.0005, 60.0, 9.0}},          // q about 1e-22
        {&kBeta, {0.02, 0.98, 0.7, 0.4}},
        {&kBinom, {3.0, 20.0, 0.4, 0.6}},
        {&kBinom, {0.0, 40.0, 0.5, 0.5}},               // p = 2^-40
        {&kBinom, {37.0, 40.0, 0.2, 0.8}},              // q about 1e-23
        // fewer than 5 trials: the count's search starts at trials / 2
        {&kBinom, {1.0, 3.0, 0.3, 0.7}},
        {&kBinom, {0.5, 1.0, 0.9, 0.1}},
        {&kBinom, {3.5, 4.5, 0.2, 0.8}},                // q about 7e-4
        {&kBinom, {2.5, 12.0, 0.35, 0.65}},
        {&kChisq, {3.0, 4.0}},
        {&kChisq, {1e-6, 2.0}},                          // p about 4e-4
        {&kChisq, {250.0, 10.0}},                        // q about 1e-47
        {&kChisq, {0.02, 30.0}},                         // p about 1e-60
        {&kChisqnc, {4.0, 3.0, 1.5}},
        {&kChisqnc, {30.0, 10.0, 8.0}},
        {&kChisqnc, {0.5, 2.0, 0.3}},
        // the F cumulative at a fixed point is not monotone in either
        // degrees of freedom; these cases lie where the range ends
        // bracket a single root
        {&kF, {0.3, 1.0, 9.0}},
        {&kF, {1.5, 4.0, 2.0}},
        {&kF, {1e-10, 1.0, 2.0}},                        // p about 1e-5
        {&kF, {1e6, 0.5, 2.0}},                          // q about 1e-3
        // far tails, where the range ends of a degrees-of-freedom search
        // no longer bracket one root: the point only
        {&kF, {1e-30, 1.0, 2.0}, 2},                     // p about 7e-16
        {&kF, {1e-12, 3.0, 0.5}, 2},                     // p about 3e-18
        {&kF, {1e12, 0.3, 4.0}, 2},                      // q about 2e-23
        {&kF, {1e40, 2.0, 0.5}, 2},                      // q about 7e-11
        {&kFnc, {1e-6, 3.0, 5.0, 2.0}, 2},               // p about 6e-10
        {&kFnc, {0.01, 10.0, 4.0, 20.0}, 2},             // p about 3e-12
        {&kChisqnc, {0.01, 3.0, 2.0}},
        {&kChisqnc, {1e-8, 4.0, 30.0}},
        {&kFnc, {1.5, 4.0, 9.0, 2.0}},
        {&kFnc, {3.0, 6.0, 20.0, 5.0}},
        {&kGamma, {2.0, 3.0, 1.5}},
        {&kGamma, {1e-4, 4.0, 2.0}},                     // p about 1e-18
        {&kGamma, {40.0, 2.5, 3.0}},                     // q about 1e-50
        {&kNegbin, {4.0, 3.0, 0.4, 0.6}},
        {&kNegbin, {0.0, 30.0, 0.2, 0.8}},               // p = 0.2^30
        {&kNegbin, {200.0, 2.0, 0.5, 0.5}},              // q about 1e-58
        {&kNormal, {1.3, 0.2, 2.0}},
        {&kNormal, {-25.0, 1.0, 3.0}},                   // p about 1e-17
        {&kNormal, {35.0, 5.0, 1.5}},                    // q about 1e-100
        {&kPoisson, {3.0, 4.5}},
        {&kPoisson, {0.0, 30.0}},                        // p = e^-30
        {&kPoisson, {60.0, 8.0}},                        // q about 1e-26
        {&kT, {1.7, 6.0}},
        {&kT, {12.0, 25.0}},                             // q about 5e-12
        {&kT, {0.3, 0.7}},
        {&kT, {250.0, 1.5}},                             // q about 1e-4
        // below the median the search starts in the lower tail and needs
        // the t cumulative at -1e300, where t^2 overflows
        {&kT, {-12.0, 25.0}},                            // p about 5e-12
        {&kT, {-0.4, 3.0}},
        {&kT, {-3000.0, 0.7}},                           // p about 2e-3
    };
    double worst = 0.0;
    std::string where;
    for (const Case &c : cases) {
        const FrontEnd &fe = *c.fe;
        std::vector<double> v = {-1.0, -1.0};
        v.insert(v.end(), c.rest.begin(), c.rest.end());
        Result r = run(fe, 1, v);
        ASSERT_EQ(r.status, 0) << fe.name << show(v);
        v = r.v;
        ASSERT_GT(std::min(v[0], v[1]), 0.0) << fe.name << show(v);

        for (int which = 2; which <= std::min(fe.n, c.last); ++which) {
            std::vector<double> w = v;
            // index of the sought quantity in v (a pair before it takes two)
            const int k = fe.pair && which > fe.pair ? which + 1 : which;
            const int kn = fe.pair == which ? k + 1 : k;
            for (int j = k; j <= kn; ++j) w[j] = 12345.0;
            Result s = run(fe, which, w);
            EXPECT_EQ(s.status, 0) << fe.name << " which " << which << show(v);
            for (int j = k; j <= kn; ++j) {
                double e = rel_diff(s.v[j], v[j]);
                // of a pair the zero finder drives the first member when
                // p <= q, else the second; the other is 1 minus it, and
                // only as close as the larger of the two allows
                const int driven = v[0] <= v[1] ? k : kn;
                if (j != driven) e = std::fabs(s.v[j] - v[j]) / std::max(v[k], v[kn]);
                if (v[j] == 0.0 && std::fabs(s.v[j]) <= 1e-49) e = 0.0;  // abstol
                EXPECT_LE(e, 5e-8) << fe.name << " which " << which << show(v) << " got "
                                   << show(s.v);
                if (e > worst) {
                    worst = e;
                    where = std::string(fe.name) + " which " + std::to_string(which) + show(v);
                }
            }
            if (fe.pair == which) {
                EXPECT_EQ(s.v[k] + s.v[k + 1], 1.0) << fe.name;
            }
        }
    }
    std::printf("worst relative error of a recovered quantity: %.3g at %s\n", worst,
                where.c_str());
}

TEST(frontends, which_out_of_range_is_argument_one_with_its_limit)
{
    for (const FrontEnd *fe : kAll) {
        std::vector<double> v = {0.5, 0.5, 1.0, 1.0, 0.5, 0.5};
        Result r = run(*fe, 0, v);
        EXPECT_EQ(r.status, -1) << fe->name;
        EXPECT_EQ(r.bound, 1.0) << fe->name;
        EXPECT_EQ(r.v, run(*fe, -99, v).v) << fe->name;
        r = run(*fe, fe->n + 1, v);
        EXPECT_EQ(r.status, -1) << fe->name;
        EXPECT_EQ(r.bound, (double)fe->n) << fe->name;
        std::vector<double> untouched = v;
        untouched.resize(2 + fe->nq);
        EXPECT_EQ(r.v, untouched) << fe->name << ": a refused call wrote";
    }
}

// Each row lists checks in the order they are made: with check i and every
// later one failing at once, check i is the one reported.
TEST(frontends, range_and_sum_checks_report_in_order_with_their_bounds)
{
    struct Bad {
        int index;     // into v (0 p, 1 q, 2 the first quantity after q, ...)
        double value;  // the bad value
        int status;
        double bound;
    };
    struct Row {
        const FrontEnd *fe;
        int which;
        std::vector<double> good;
        std::vector<Bad> bad;  // in the order they must be reported
    };
    const double e15 = 0.7 + 1e-15;
    const Row rows[] = {
        {&kBeta, 3, {0.3, 0.7, 0.4, 0.6, 2.0, 3.0},
         {{0, -0.1, -2, 0.0}, {1, 1.2, -3, 1.0}, {2, 1.5, -4, 1.0}, {3, -2.0, -5, 0.0},
          {5, 0.0, -7, 0.0}, {1, e15, 3, 1.0}, {3, 0.6 + 1e-15, 4, 1.0}}},
        {&kBeta, 2, {0.3, 0.7, 0.4, 0.6, 2.0, 3.0},
         {{0, 1.5, -2, 1.0}, {1, -1.0, -3, 0.0}, {4, -1.0, -6, 0.0}, {5, -1.0, -7, 0.0}}},
        {&kBinom, 2, {0.3, 0.7, 2.0, 10.0, 0.3, 0.7},
         {{0, -1e-300, -2, 0.0}, {1, 1.0 + 1e-15, -3, 1.0}, {3, 0.0, -5, 0.0},
          {4, 1.1, -6, 1.0}, {5, -0.2, -7, 0.0}, {0, 0.3 - 1e-15, 3, 1.0},
          {4, 0.3 + 1e-15, 4, 1.0}}},
        {&kBinom, 4, {0.3, 0.7, 2.0, 10.0, 0.3, 0.7}, {{2, 12.0, -4, 10.0}}},
        {&kBinom, 4, {0.3, 0.7, 2.0, 10.0, 0.3, 0.7}, {{3, -1.0, -5, 0.0}, {2, -1.0, -4, 0.0}}},
        {&kBinom, 3, {0.3, 0.7, 2.0, 10.0, 0.3, 0.7}, {{2, -1.0, -4, 0.0}}},  // no s <= trials test
        {&kChisq, 3, {0.3, 0.7, 2.0, 4.0},
         {{0, 2.0, -2, 1.0}, {1, 0.0, -3, 0.0}, {2, -1.0, -4, 0.0}, {1, e15, 3, 1.0}}},
        {&kChisq, 2, {0.3, 0.7, 2.0, 4.0}, {{3, 0.0, -5, 0.0}}},
        {&kChisqnc, 3, {0.3, 0.7, 2.0, 4.0, 1.0},
         {{0, 1.0, -2, 0.9999999999999999}, {2, -1.0, -4, 0.0}, {4, -1e-9, -6, 0.0}}},
        {&kChisqnc, 2, {0.3, 0.7, 2.0, 4.0, 1.0}, {{0, -0.5, -2, 0.0}, {3, -4.0, -5, 0.0}}},
        {&kF, 4, {0.3, 0.7, 2.0, 4.0, 5.0},
         {{0, -0.5, -2, 0.0}, {1, 0.0, -3, 0.0}, {2, -1.0, -4, 0.0}, {3, 0.0, -5, 0.0},
          {1, e15, 3, 1.0}}},
        {&kF, 3, {0.9, 0.1, 2.0, 4.0, 5.0}, {{4, 0.0, -6, 0.0}}},
        {&kFnc, 5, {0.3, 0.7, 2.0, 4.0, 5.0, 1.0},
         {{0, 1.0, -2, 0.9999999999999999}, {2, -1.0, -4, 0.0}, {3, 0.0, -5, 0.0},
          {4, -3.0, -6, 0.0}}},
        {&kFnc, 4, {0.3, 0.7, 2.0, 4.0, 5.0, 1.0}, {{5, -1.0, -7, 0.0}}},
        {&kGamma, 3, {0.3, 0.7, 2.0, 4.0, 5.0},
         {{0, -0.5, -2, 0.0}, {1, 0.0, -3, 0.0}, {2, -1.0, -4, 0.0}, {4, 0.0, -6, 0.0},
          {1, e15, 3, 1.0}}},
        {&kGamma, 2, {0.3, 0.7, 2.0, 4.0, 5.0}, {{3, 0.0, -5, 0.0}}},
        {&kNegbin, 2, {0.3, 0.7, 2.0, 4.0, 0.3, 0.7},
         {{0, 1.5, -2, 1.0}, {1, 0.0, -3, 0.0}, {3, -1.0, -5, 0.0}, {4, -0.1, -6, 0.0},
          {5, 1.1, -7, 1.0}, {1, e15, 3, 1.0}, {4, 0.3 + 1e-15, 4, 1.0}}},
        {&kNegbin, 3, {0.3, 0.7, 2.0, 4.0, 0.3, 0.7}, {{2, -1.0, -4, 0.0}}},
        // the normal front end tests p + q before sd
        {&kNormal, 2, {0.3, 0.7, 2.0, 4.0, 5.0},
         {{0, 0.0, -2, 0.0}, {1, 1.5, -3, 1.0}, {1, e15, 3, 1.0}, {4, 0.0, -6, 0.0}}},
        {&kPoisson, 2, {0.3, 0.7, 2.0, 4.0},
         {{0, -0.5, -2, 0.0}, {1, 0.0, -3, 0.0}, {3, -1.0, -5, 0.0}, {1, e15, 3, 1.0}}},
        {&kPoisson, 3, {0.3, 0.7, 2.0, 4.0}, {{2, -1.0, -4, 0.0}}},
        {&kT, 2, {0.7, 0.3, 2.0, 4.0},
         {{0, 0.0, -2, 0.0}, {1, 0.0, -3, 0.0}, {3, 0.0, -5, 0.0}, {1, 0.3 + 1e-15, 3, 1.0}}},
    };
    for (const Row &row : rows) {
        const size_t n = row.bad.size();
        for (size_t i = 0; i < n; ++i) {
            // check i and all later ones fail; where two share an argument
            // the earlier check's value is the one set
            std::vector<double> v = row.good;
            for (size_t j = n; j-- > i;) v[row.bad[j].index] = row.bad[j].value;
            const Bad &b = row.bad[i];
            Result r = run(*row.fe, row.which, v);
            EXPECT_EQ(r.status, b.status) << row.fe->name << " which " << row.which << show(v);
            EXPECT_EQ(r.bound, b.bound) << row.fe->name << " which " << row.which << show(v);
            EXPECT_EQ(r.v, v) << row.fe->name << ": a refused call wrote";
        }
        Result r = run(*row.fe, row.which, row.good);
        EXPECT_EQ(r.status, 0) << row.fe->name << " which " << row.which << show(row.good);
    }
}

TEST(frontends, sums_within_three_eps_of_one_pass)
{
    // p = 0.3, q = 0.7 + 1e-16 proceeds; 1e-15 is refused (the rows above)
    for (const FrontEnd *fe : {&kChisq, &kF, &kGamma, &kNormal, &kPoisson, &kT, &kBeta}) {
        std::vector<double> v = {0.3, 0.7 + 1e-16, 2.0, 4.0, 5.0};
        if (fe == &kBeta) v = {0.3, 0.7 + 1e-16, 0.4, 0.6, 2.0, 3.0};
        Result r = run(*fe, 2, v);
        EXPECT_GE(r.status, 0) << fe->name;
    }
    Result r = run(kBinom, 2, {0.3, 0.7, 2.0, 10.0, 0.3, 0.7 + 1e-16});
    EXPECT_EQ(r.status, 0);
}

TEST(frontends, zero_probabilities_at_the_edges_of_the_ranges)
{
    // p = 0 passes every front end but the normal and t; q = 0 only the
    // beta and binomial ones (the noncentral ones do not test q)
    struct Row {
        const FrontEnd *fe;
        int which;
        std::vector<double> v;
    };
    const Row rows[] = {
        {&kBeta, 3, {0.3, 0.7, 0.4, 0.6, 2.0, 3.0}},   {&kBinom, 2, {0.3, 0.7, 2.0, 10.0, 0.3, 0.7}},
        {&kChisq, 2, {0.3, 0.7, 2.0, 4.0}},            {&kChisqnc, 2, {0.3, 0.7, 2.0, 4.0, 1.0}},
        {&kF, 2, {0.3, 0.7, 2.0, 4.0, 5.0}},           {&kFnc, 2, {0.3, 0.7, 2.0, 4.0, 5.0, 1.0}},
        {&kGamma, 2, {0.3, 0.7, 2.0, 4.0, 5.0}},       {&kNegbin, 2, {0.3, 0.7, 2.0, 4.0, 0.3, 0.7}},
        {&kNormal, 2, {0.3, 0.7, 2.0, 4.0, 5.0}},      {&kPoisson, 2, {0.3, 0.7, 2.0, 4.0}},
        {&kT, 2, {0.3, 0.7, 2.0, 4.0}},
    };
    for (const Row &row : rows) {
        std::vector<double> v = row.v;
        v[0] = 0.0, v[1] = 1.0;
        Result r = run(*row.fe, row.which, v);
        bool p_refused = row.fe == &kNormal || row.fe == &kT;
        if (p_refused) {
            EXPECT_EQ(r.status, -2) << row.fe->name << " p = 0";
            EXPECT_EQ(r.bound, 0.0);
        } else {
            EXPECT_GE(r.status, 0) << row.fe->name << " p = 0";
        }

        v[0] = 1.0, v[1] = 0.0;
        r = run(*row.fe, row.which, v);
        if (row.fe == &kChisqnc || row.fe == &kFnc) {
            EXPECT_EQ(r.status, -2) << row.fe->name;  // p = 1 is above their limit
        } else if (row.fe == &kBeta || row.fe == &kBinom) {
            EXPECT_GE(r.status, 0) << row.fe->name << " q = 0";
        } else {
            EXPECT_EQ(r.status, -3) << row.fe->name << " q = 0";
            EXPECT_EQ(r.bound, 0.0) << row.fe->name;
        }
    }
}

TEST(frontends, searches_without_a_solution_report_the_end_of_their_range)
{
    struct Row {
        const char *what;
        const FrontEnd *fe;
        int which;
        std::vector<double> v;
        int status;
        double bound;
    };
    const double phi2 = 0.97724986805182079;  // Phi(2)
    const Row rows[] = {
        {"t above every t cumulative: df beyond 1e10", &kT, 3, {0.99, 0.01, 2.0, 0.0}, 2, 1e10},
        {"t below one half at t > 0: df below 1e-300", &kT, 3, {0.4, 0.6, 2.0, 0.0}, 1, 1e-300},
        {"t near Phi(2) from above", &kT, 3, {phi2 + 1e-6, 1.0 - phi2 - 1e-6, 2.0, 0.0}, 2, 1e10},
        {"binomial count below 0", &kBinom, 2, {1e-5, 1.0 - 1e-5, 0.0, 10.0, 0.5, 0.5}, 1, 0.0},
        {"negative binomial count below 0", &kNegbin, 2, {1e-5, 1.0 - 1e-5, 0.0, 3.0, 0.5, 0.5}, 1, 0.0},
        {"Poisson count below 0", &kPoisson, 2, {1e-5, 1.0 - 1e-5, 0.0, 4.0}, 1, 0.0},
        {"beta shape a below 1e-300", &kBeta, 3, {1.0, 0.0, 0.5, 0.5, 0.0, 1.0}, 1, 1e-300},
        {"noncentrality below 0, reported as 1e-300", &kChisqnc, 4, {0.9, 0.1, 2.0, 3.0, 0.0}, 1, 1e-300},
        {"F noncentrality below 0", &kFnc, 5, {0.9, 0.1, 1.0, 3.0, 8.0, 0.0}, 1, 0.0},
        // P(F <= 1e-6) with dfn = 4 stays below 5e-10 for every dfd; both
        // range ends lie below p = 1e-8, the higher one at 1e300
        {"F dfd, p out of reach", &kF, 4, {1e-8, 1.0 - 1e-8, 1e-6, 4.0, 0.0}, 2, 1e300},
        {"beta x below 0", &kBeta, 2, {0.3, 0.7, 0.0, 0.0, 2.0, 3.0}, 0, -777.0},
        // with s = trials every success probability gives p = 1: the zero
        // finder sees no sign change on [0, 1]
        {"binomial probability, p below 1", &kBinom, 4, {0.3, 0.7, 10.0, 10.0, 0.0, 0.0}, 2, 1.0},
        {"binomial probability, from the upper tail", &kBinom, 4, {0.7, 0.3, 10.0, 10.0, 0.0, 0.0}, 2, 1.0},
    };
    for (const Row &row : rows) {
        Result r = run(*row.fe, row.which, row.v);
        EXPECT_EQ(r.status, row.status) << row.what;
        EXPECT_EQ(r.bound, row.bound) << row.what;
    }
}

TEST(frontends, gamma_routine_errors_are_status_ten)
{
    struct Row {
        const char *what;
        const FrontEnd *fe;
        int which;
        std::vector<double> v;
    };
    const Row rows[] = {
        // the inverse gives up on an upper tail of 1e-300
        {"gamma quantile", &kGamma, 2, {1.0, 1e-300, 0.0, 2.0, 1.0}},
        {"gamma scale", &kGamma, 4, {1.0, 1e-300, 3.0, 2.0, 0.0}},
        // the ratio gives up at a = x = 1e300, where these searches begin
        {"chi-square quantile", &kChisq, 2, {0.5, 0.5, 0.0, 1e300}},
        {"chi-square quantile from the upper tail", &kChisq, 2, {0.9, 0.1, 0.0, 1e300}},
        {"chi-square df", &kChisq, 3, {0.5, 0.5, 1e300, 0.0}},
        {"gamma shape", &kGamma, 3, {0.3, 0.7, 1e300, 0.0, 1.0}},
        {"gamma shape from the upper tail", &kGamma, 3, {0.7, 0.3, 1e300, 0.0, 1.0}},
        {"chi-square cumulative at df = x = 1e30", &kChisq, 1, {0.0, 0.0, 1e30, 1e30}},
        {"gamma cumulative at shape = x = 1e30", &kGamma, 1, {0.0, 0.0, 1e30, 1e30, 1.0}},
        // arguments that pass the range checks but give the ratio NaN
        {"gamma cumulative where x scale overflows", &kGamma, 1,
         {0.0, 0.0, 3.0, 9.0, std::numeric_limits<double>::max()}},
        {"gamma shape where x scale overflows", &kGamma, 3,
         {0.3, 0.7, 3.0, 0.0, std::numeric_limits<double>::max()}},
        {"chi-square cumulative at an infinite point", &kChisq, 1, {0.0, 0.0, kInf, 3.0}},
        {"Poisson cumulative with an infinite mean", &kPoisson, 1, {0.0, 0.0, 0.5, kInf}},
    };
    for (const Row &row : rows) {
        Result r = run(*row.fe, row.which, row.v);
        EXPECT_EQ(r.status, 10) << row.what << " " << show(r.v);
        EXPECT_EQ(r.bound, -777.0) << row.what;
    }
}

// Arguments that pass every range check but leave the cumulative without a
// value (a NaN, or a pair that is no probability pair): status 10, both for
// the tail pair at the given point and at a step of a search, never status
// 0 with a NaN.  p and q of a which = 1 call, and the normal point and mean,
// stay as they were.
TEST(frontends, a_cumulative_without_a_value_is_status_ten)
{
    struct Row {
        const char *what;
        const FrontEnd *fe;
        int which;
        std::vector<double> v;
    };
    const double tiny = 5e-324;  // both degrees of freedom halve to 0
    const Row rows[] = {
        {"beta, infinite a", &kBeta, 1, {-1.0, -1.0, 0.4, 0.6, kInf, 0.7}},
        {"beta x, infinite a", &kBeta, 2, {0.3, 0.7, 0.0, 0.0, kInf, 0.7}},
        {"beta a, infinite b", &kBeta, 3, {0.3, 0.7, 0.4, 0.6, 0.0, kInf}},
        {"binomial, infinite trials", &kBinom, 1, {-1.0, -1.0, 2.0, kInf, 0.3, 0.7}},
        {"binomial count, infinite trials", &kBinom, 2, {0.3, 0.7, 0.0, kInf, 0.3, 0.7}},
        {"binomial probability, infinite trials", &kBinom, 4, {0.3, 0.7, 2.0, kInf, 0.0, 0.0}},
        {"chi-square, infinite point", &kChisq, 1, {-1.0, -1.0, kInf, 3.0}},
        {"chi-square df, infinite point", &kChisq, 3, {0.3, 0.7, kInf, 0.0}},
        {"noncentral chi-square, infinite point", &kChisqnc, 1, {-1.0, -1.0, kInf, 3.0, 0.3}},
        {"noncentral chi-square point, infinite df", &kChisqnc, 2, {0.3, 0.7, 0.0, kInf, 0.3}},
        {"F, both df subnormal", &kF, 1, {-1.0, -1.0, 0.4, tiny, tiny}},
        {"F point, both df subnormal", &kF, 2, {0.3, 0.7, 0.0, tiny, tiny}},
        {"noncentral F, infinite dfn", &kFnc, 1, {-1.0, -1.0, 0.4, kInf, 0.3, 0.7}},
        {"noncentral F point, infinite dfn", &kFnc, 2, {0.3, 0.7, 0.0, kInf, 0.3, 0.7}},
        {"gamma, infinite point", &kGamma, 1, {-1.0, -1.0, kInf, 0.6, 0.3}},
        {"gamma shape, infinite point", &kGamma, 3, {0.3, 0.7, kInf, 0.0, 0.3}},
        {"negative binomial, infinite count", &kNegbin, 1, {-1.0, -1.0, kInf, 10.0, 0.3, 0.7}},
        {"negative binomial successes, infinite count", &kNegbin, 3,
         {0.3, 0.7, kInf, 0.0, 0.3, 0.7}},
        {"normal, point and mean infinite", &kNormal, 1, {-1.0, -1.0, kInf, kInf, 2.0}},
        // the direct inverse: -inf + inf
        {"normal point, mean and sd infinite", &kNormal, 2, {0.3, 0.7, 5.0, kInf, kInf}},
        {"normal mean, NaN point", &kNormal, 3, {0.3, 0.7, kNaN, 5.0, 2.0}},
        {"Poisson, infinite mean", &kPoisson, 1, {-1.0, -1.0, 0.4, kInf}},
        {"Poisson count, infinite mean", &kPoisson, 2, {0.3, 0.7, 0.0, kInf}},
        {"t, NaN point", &kT, 1, {-1.0, -1.0, kNaN, 0.6}},
        {"t df, NaN point", &kT, 3, {0.3, 0.7, kNaN, 0.0}},
    };
    std::vector<bool> covered(11, false);
    for (const Row &row : rows) {
        Result r = run(*row.fe, row.which, row.v);
        EXPECT_EQ(r.status, 10) << row.what << " " << show(r.v);
        EXPECT_EQ(r.bound, -777.0) << row.what;
        if (row.which == 1) {
            EXPECT_EQ(r.v[0], -1.0) << row.what;
            EXPECT_EQ(r.v[1], -1.0) << row.what;
        }
        if (row.fe == &kNormal) {
            EXPECT_EQ(show(r.v), show(row.v)) << row.what;
        }
        for (size_t i = 0; i < 11; ++i)
            if (kAll[i] == row.fe) covered[i] = true;
    }
    for (size_t i = 0; i < 11; ++i) EXPECT_TRUE(covered[i]) << kAll[i]->name;
}

TEST(frontends, published_values_and_edge_cases)
{
    Result r = run(kNormal, 2, {0.975, 0.025, 0.0, 0.0, 1.0});
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.v[2], 1.959963984540054, 1e-12);
    r = run(kNormal, 2, {0.025, 0.975, 0.0, 0.0, 1.0});
    EXPECT_NEAR(r.v[2], -1.959963984540054, 1e-12);

    r = run(kChisq, 1, {-1.0, -1.0, 0.0, 3.0});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.v[0], 0.0);
    EXPECT_EQ(r.v[1], 1.0);

    // the t quantile at 0.975 with 10 degrees of freedom
    r = run(kT, 2, {0.975, 0.025, 0.0, 10.0});
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.v[2], 2.2281388519649385, 2.3e-8);

    // the chi-square quantile at 0.95 with 1 degree of freedom is 1.959964^2
    r = run(kChisq, 2, {0.95, 0.05, 0.0, 1.0});
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.v[2], 3.8414588206941236, 4e-8);

    // a beta with a = b is symmetric about one half
    r = run(kBeta, 2, {0.5, 0.5, 0.0, 0.0, 3.0, 3.0});
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.v[2], 0.5, 1e-8);
}

TEST(frontends, normal_sd_and_gamma_scale_without_a_positive_answer_are_refused)
{
    // x below the mean with p above one half: only a negative sd fits
    Result r = run(kNormal, 4, {0.8, 0.2, 1.0, 2.0, 0.0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.bound, 0.0);
    // x at the mean fits every sd at p = 1/2 and none elsewhere
    r = run(kNormal, 4, {0.8, 0.2, 2.0, 2.0, 0.0});
    EXPECT_EQ(r.status, 1);
    // the one that fits
    r = run(kNormal, 4, {0.8, 0.2, 3.0, 2.0, 0.0});
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.v[4], 1.0 / 0.8416212335729143, 1e-12);

    // at x = 0 every scale gives p = 0
    r = run(kGamma, 4, {0.3, 0.7, 0.0, 2.0, 0.0});
    EXPECT_EQ(r.status, -4);
    EXPECT_EQ(r.bound, 0.0);
}

TEST(frontends, t_quantile_search_starts_inside_its_range)
{
    // far tails with tiny df put the start value far beyond 1e300
    for (double df : {1e-3, 1e-6, 1e-100}) {
        for (double p : {1e-10, 1.0 - 1e-10}) {
            Result r = run(kT, 2, {p, 1.0 - p, 0.0, df});
            EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << df << " " << p;
            EXPECT_TRUE(std::fabs(r.v[2]) <= 1e300) << df << " " << p << " t " << r.v[2];
        }
    }
}

// Every front end and selector with each input in turn NaN, infinite,
// huge or tiny: each call returns, NaN never passes a range check, and
// status 0 never comes with a NaN answer.
TEST(frontends, hostile_values_end_every_call)
{
    const double hostile[] = {kNaN, kInf, -kInf, 1e300, 0.0, -1.0, 4.9e-324,
                              std::numeric_limits<double>::max()};
    int calls = 0;
    for (const FrontEnd *fe : kAll) {
        std::vector<double> base = {0.3, 0.7, 0.4, 0.6, 0.3, 0.7};
        if (fe == &kBinom || fe == &kNegbin) base = {0.3, 0.7, 2.0, 10.0, 0.3, 0.7};
        if (fe == &kNormal) base = {0.3, 0.7, 0.4, 0.6, 2.0};
        base.resize(2 + fe->nq, 3.0);
        for (int which = 1; which <= fe->n; ++which) {
            for (int k = 0; k < 2 + fe->nq; ++k) {
                for (double h : hostile) {
                    std::vector<double> v = base;
                    v[k] = h;
                    Result r = run(*fe, which, v);
                    ++calls;
                    const int sought = fe->pair && which > fe->pair ? which + 1 : which;
                    bool input = which == 1 ? k >= 2
                                            : !(k == sought || (fe->pair == which && k == sought + 1));
                    bool real_line = (fe == &kNormal && (k == 2 || k == 3)) || (fe == &kT && k == 2);
                    bool untested_q = k == 1 && (fe == &kChisqnc || fe == &kFnc);
                    if (input && h != h && !real_line && !untested_q) {
                        EXPECT_LT(r.status, 0) << fe->name << " which " << which << " NaN at " << k;
                    }
                    // the answer: p and q, or the sought quantity (both of a pair)
                    bool nan_answer = which == 1 ? r.v[0] != r.v[0] || r.v[1] != r.v[1]
                                                 : r.v[sought] != r.v[sought] ||
                                                       (fe->pair == which &&
                                                        r.v[sought + 1] != r.v[sought + 1]);
                    if (r.status == 0) {
                        EXPECT_FALSE(nan_answer) << fe->name << " which " << which << " input "
                                                 << k << " = " << h << show(r.v);
                    }
                }
            }
        }
    }
    EXPECT_GT(calls, 1000);
}
