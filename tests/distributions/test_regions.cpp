// Which method each routine of the decision trees uses at the edges of its
// regions.  Neighbouring methods agree to a few units of the last place,
// so accuracy tables cannot tell which one ran; here every point on each
// side of an edge is held, bit for bit, to the value its own method gives
// (the published evaluation methods are public routines of the library),
// and must differ from the neighbouring method's value somewhere along
// the edge, so that a region moved across the edge is seen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "distributions.h"

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// --- incbeta -----------------------------------------------------------------

struct Pair {
    double w, w1;
};

// the tolerance incbeta hands its methods
double beta_eps()
{
    int one = 1;
    return dmax(mchdbl(&one), 1e-15);
}

Pair complement_of_w(double w) { return {w, 0.5 + (0.5 - w)}; }
Pair complement_of_w1(double w1) { return {0.5 + (0.5 - w1), w1}; }

// The methods of the tree for arguments already in the order the tree
// uses them (x <= 0.5 where a parameter is at most 1, lambda >= 0 where
// both exceed 1, so that no swap happens).
Pair series(double a, double b, double x, double)
{
    const double e = beta_eps();
    return complement_of_w(incbser(&a, &b, &x, &e));
}

Pair series_of_complement(double a, double b, double, double y)
{
    const double e = beta_eps();
    return complement_of_w1(incbser(&b, &a, &y, &e));
}

Pair small_b(double a, double b, double x, double)
{
    const double e = beta_eps();
    return complement_of_w(incbsmallb(&a, &b, &x, &e));
}

Pair small_a(double a, double b, double x, double)
{
    const double e = beta_eps();
    return complement_of_w1(incbsmalla(&a, &b, &x, &e));
}

// 20 steps of the recurrence on the complement, then the expansion for
// large b
Pair steps_then_expansion(double a, double b, double x, double y)
{
    const double e = beta_eps(), e15 = 15.0 * e;
    int n = 20, ierr = 0;
    double w1 = incbstep(&b, &a, &y, &x, &n, &e);
    double b20 = b + 20.0;
    incbgexp(&b20, &a, &y, &x, &w1, &e15, &ierr);
    return complement_of_w1(w1);
}

Pair expansion(double a, double b, double x, double y)
{
    const double e15 = 15.0 * beta_eps();
    int ierr = 0;
    double w1 = 0.0;
    incbgexp(&b, &a, &y, &x, &w1, &e15, &ierr);
    return complement_of_w1(w1);
}

// b brought down to (0, 1] by a finite sum, then the series, or (large x)
// 20 more steps on a and the expansion, or the expansion alone
enum Finish { kSeries, kSteps, kExpansion };
Pair shifted(double a, double b, double x, double y, Finish finish)
{
    const double e = beta_eps(), e15 = 15.0 * e;
    int n = (int)b, ierr = 0;
    double b0 = b - n;
    if (b0 == 0.0) {
        n -= 1;
        b0 = 1.0;
    }
    double w = incbstep(&b0, &a, &y, &x, &n, &e);
    if (finish == kSeries) return complement_of_w(w + incbser(&a, &b0, &x, &e));
    if (finish == kSteps) {
        int twenty = 20;
        w += incbstep(&a, &b0, &x, &y, &twenty, &e);
        a += 20.0;
    }
    incbgexp(&a, &b0, &x, &y, &w, &e15, &ierr);
    return complement_of_w(w);
}
Pair shifted_series(double a, double b, double x, double y) { return shifted(a, b, x, y, kSeries); }
Pair shifted_steps(double a, double b, double x, double y) { return shifted(a, b, x, y, kSteps); }
Pair shifted_expansion(double a, double b, double x, double y)
{
    return shifted(a, b, x, y, kExpansion);
}

double lambda_of(double a, double b, double x, double y)
{
    return a <= b ? a - (a + b) * x : (a + b) * y - b;
}

Pair fraction(double a, double b, double x, double y)
{
    const double e15 = 15.0 * beta_eps(), lambda = lambda_of(a, b, x, y);
    return complement_of_w(incbcf(&a, &b, &x, &y, &lambda, &e15));
}

Pair asymptotic(double a, double b, double x, double y)
{
    const double e100 = 100.0 * beta_eps(), lambda = lambda_of(a, b, x, y);
    return complement_of_w(incbasym(&a, &b, &lambda, &e100));
}

using BetaMethod = Pair (*)(double, double, double, double);

struct BetaEdge {
    const char *edge;
    // points on the edge's two sides, each with its method
    double a1, b1, x1;
    BetaMethod m1;
    double a2, b2, x2;
    BetaMethod m2;
};

// eps below is 1e-15, the tolerance incbeta works to.
const BetaEdge kBetaEdges[] = {
    {"b0 below eps min(1, a0): the series for vanishing b",
     0.5, 0.5e-15 * (1 - 1e-6), 0.2, small_b, 0.5, 0.5e-15 * (1 + 1e-6), 0.2, series},
    {"a0 below eps min(1, b0) and b0 x0 at most 1: the series for vanishing a",
     1e-17, 5.0, 0.2, small_a, 1e-17, 5.0, 0.2000001, steps_then_expansion},
    {"a0 at least min(0.2, b0): the power series",
     0.05, 0.05, 0.2, series, 0.05 * (1 - 1e-7), 0.05, 0.2, steps_then_expansion},
    {"x0^a0 at most 0.9: the power series",
     0.01, 0.5, 2.6561398887587544e-05 * (1 - 1e-6), series,
     0.01, 0.5, 2.6561398887587544e-05 * (1 + 1e-6), steps_then_expansion},
    {"both parameters at most 1, x0 at least 0.3: the series of the complement",
     0.01, 0.5, 0.3, series_of_complement, 0.01, 0.5, 0.3 * (1 - 1e-7), steps_then_expansion},
    {"b0 at most 1: the power series; just above: the recurrence",
     0.5, 1.0, 0.2, series, 0.5, 1.0 + 1e-7, 0.2, steps_then_expansion},
    {"b0 above 1, x0 at least 0.3: the series of the complement",
     0.5, 5.0, 0.3, series_of_complement, 0.5, 5.0, 0.3 * (1 - 1e-7), steps_then_expansion},
    {"x0 below 0.1 and (x0 b0)^a0 at most 0.7: the power series",
     0.5, 5.0, 0.098 * (1 - 1e-7), series, 0.5, 5.0, 0.098 * (1 + 1e-7), steps_then_expansion},
    {"x0 below 0.1: the power series; at 0.1: the recurrence",
     0.5, 2.0, 0.1 * (1 - 1e-7), series, 0.5, 2.0, 0.1, steps_then_expansion},
    {"b0 above 15: the expansion alone",
     0.5, 15.0, 0.2, steps_then_expansion, 0.5, 15.0 * (1 + 1e-7), 0.2, expansion},
    {"both above 1, b0 x0 at most 0.7: the power series",
     5.0, 2.0, 0.35, series, 5.0, 2.0, 0.35 * (1 + 1e-7), shifted_series},
    {"b0 shifted, x0 at most 0.7: the series; above, a0 beyond 15: the expansion",
     20.0, 5.0, 0.7, shifted_series, 20.0, 5.0, 0.7 * (1 + 1e-7), shifted_expansion},
    {"b0 shifted, x0 above 0.7, a0 at most 15: 20 steps on a0 first",
     15.0, 2.0, 0.85, shifted_steps, 15.0 * (1 + 1e-7), 2.0, 0.85, shifted_expansion},
    {"b0 below 40: shifted; at 40: the continued fraction",
     50.0, 40.0 * (1 - 1e-7), 0.5, shifted_series, 50.0, 40.0, 0.5, fraction},
    {"min(a0, b0) above 100 with lambda small: the asymptotic expansion",
     100.0, 100.0, 0.5, fraction, 100.0 * (1 + 1e-7), 100.0 * (1 + 1e-7), 0.5, asymptotic},
    {"lambda at most 0.03 min(a0, b0): the asymptotic expansion",
     200.0, 200.0, 0.485 - 1e-9, fraction, 200.0, 200.0, 0.485 + 1e-9, asymptotic},
};

Pair incbeta_at(double a, double b, double x)
{
    const double y = 0.5 + (0.5 - x);
    Pair r{-1.0, -1.0};
    int ierr = -1;
    incbeta(&a, &b, &x, &y, &r.w, &r.w1, &ierr);
    EXPECT_EQ(ierr, 0) << a << " " << b << " " << x;
    return r;
}

TEST(incbeta_regions, each_side_of_every_edge_takes_its_own_method)
{
    for (const BetaEdge &e : kBetaEdges) {
        const double y1 = 0.5 + (0.5 - e.x1), y2 = 0.5 + (0.5 - e.x2);
        const Pair got1 = incbeta_at(e.a1, e.b1, e.x1), got2 = incbeta_at(e.a2, e.b2, e.x2);
        const Pair want1 = e.m1(e.a1, e.b1, e.x1, y1), want2 = e.m2(e.a2, e.b2, e.x2, y2);
        EXPECT_TRUE(same_bits(got1.w, want1.w) && same_bits(got1.w1, want1.w1))
            << e.edge << ", first side: " << got1.w << " " << got1.w1 << " against "
            << want1.w << " " << want1.w1;
        EXPECT_TRUE(same_bits(got2.w, want2.w) && same_bits(got2.w1, want2.w1))
            << e.edge << ", second side: " << got2.w << " " << got2.w1 << " against "
            << want2.w << " " << want2.w1;
        // the points tell the two methods apart
        const Pair other1 = e.m2(e.a1, e.b1, e.x1, y1), other2 = e.m1(e.a2, e.b2, e.x2, y2);
        EXPECT_FALSE(same_bits(other1.w, want1.w) && same_bits(other1.w1, want1.w1) &&
                     same_bits(other2.w, want2.w) && same_bits(other2.w1, want2.w1))
            << e.edge << ": both methods give the same bits on both sides; choose other points";
    }
}

// --- the log-gamma helpers ---------------------------------------------------

struct Edge1 {
    const char *edge;
    double below, above;
    std::function<double(double)> lower, upper;  // the methods of the two sides
};

// ln Gamma(a) = ln Gamma(1 + a) - ln a up to 0.8, ln Gamma(1 + (a - 1)) up
// to 2.25, the recurrence down to [1.25, 2.25) below 10, Stirling's series
// from 10 on
double lngamma_shifted_down(double a)
{
    double t = (a - 0.5) - 0.5;
    return lngamma1p(&t);
}
double lngamma_over_a(double a) { return lngamma1p(&a) - xlog(a); }
double lngamma_recurrence(double a)
{
    const int n = (int)(a - 1.25);
    double t = a, w = 1.0;
    for (int i = 1; i <= n; i++) {
        t = t - 1.0;
        w = t * w;
    }
    t = t - 1.0;
    return lngamma1p(&t) + xlog(w);
}

const Edge1 kLngammaEdges[] = {
    {"0.8", 0.8, 0.8 * (1 + 1e-9), lngamma_over_a, lngamma_shifted_down},
    {"2.25", 2.25, 2.25 * (1 + 1e-9), lngamma_shifted_down, lngamma_recurrence},
};

TEST(lngamma_regions, each_side_of_every_edge_takes_its_own_method)
{
    for (const Edge1 &e : kLngammaEdges) {
        EXPECT_TRUE(same_bits(lngamma(&e.below), e.lower(e.below))) << "at and below " << e.edge;
        EXPECT_TRUE(same_bits(lngamma(&e.above), e.upper(e.above))) << "above " << e.edge;
        EXPECT_FALSE(same_bits(e.lower(e.above), e.upper(e.above)) &&
                     same_bits(e.upper(e.below), e.lower(e.below)))
            << e.edge << ": the methods agree on both sides; choose other points";
    }
    // below 10 the recurrence; from 10 on Stirling's series, which the
    // recurrence does not reproduce at every point just beyond 10
    for (double a : {9.999999, 9.5, 9.0})
        EXPECT_TRUE(same_bits(lngamma(&a), lngamma_recurrence(a))) << a;
    int differ = 0;
    for (double a : {10.0, 10.0000001, 10.001, 10.01, 10.05, 10.1})
        differ += !same_bits(lngamma(&a), lngamma_recurrence(a));
    EXPECT_GE(differ, 2) << "the recurrence runs from 10 on";
}

// ln Gamma(a + b) for a, b in [1, 2], x = a + b - 2: ln Gamma(1 + x) up to
// 0.25, ln Gamma(1 + x) through ln Gamma(x) + ln(1 + x) up to 1.25,
// through ln Gamma(x - 1) + ln(x (1 + x)) beyond
double sum_direct(double x)
{
    double t = 1.0 + x;
    return lngamma1p(&t);
}
double sum_once(double x) { return lngamma1p(&x) + ln1p(&x); }
double sum_twice(double x)
{
    double t = x - 1.0;
    return lngamma1p(&t) + xlog(x * (1.0 + x));
}

TEST(lngamsum_regions, each_side_of_every_edge_takes_its_own_method)
{
    struct SumEdge {
        const char *edge;
        double a, b_below, b_above;
        double (*lower)(double), (*upper)(double);
    };
    const SumEdge edges[] = {
        {"a + b - 2 = 0.25", 1.0, 1.25, 1.25 * (1 + 1e-9), sum_direct, sum_once},
        {"a + b - 2 = 1.25", 1.5, 1.75, 1.75 * (1 + 1e-9), sum_once, sum_twice},
    };
    for (const SumEdge &e : edges) {
        const double xb = e.a + e.b_below - 2.0, xa = e.a + e.b_above - 2.0;
        EXPECT_TRUE(same_bits(lngamsum(&e.a, &e.b_below), e.lower(xb))) << "at " << e.edge;
        EXPECT_TRUE(same_bits(lngamsum(&e.a, &e.b_above), e.upper(xa))) << "above " << e.edge;
        EXPECT_FALSE(same_bits(e.lower(xa), e.upper(xa)) && same_bits(e.upper(xb), e.lower(xb)))
            << e.edge << ": the methods agree on both sides; choose other points";
    }
}

}  // namespace
