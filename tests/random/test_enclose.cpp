// The enclosures of exp and log that the gamma generator decides its tests
// on: they hold the correctly rounded xexp and xlog (what the decisions
// rest on), well inside their bounds, over the ranges they accept and at
// the edges of their table intervals; they refuse everything else; and each
// decision equals its form with the correctly rounded function, also where
// the value sits on the decision's edge and the enclosure leaves it open.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "distributions.h"
#include "enclose.h"

namespace {

double bits_double(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// arguments of the logarithm: log-uniform over the accepted range, the
// uniforms' complements 1 - u (u a float), 1 + v for the shapes' v, both
// sides of every table interval edge in several binades, and next to 1
std::vector<double> log_arguments()
{
    std::mt19937_64 gen(5u);
    std::uniform_real_distribution<double> expo(-60.0, 61.0), unit(0.0, 1.0);
    std::vector<double> x;
    for (int i = 0; i < 200000; i++) x.push_back(std::exp2(expo(gen)));
    for (int i = 0; i < 200000; i++) x.push_back(1.0 - (double)(float)unit(gen));
    for (int i = 0; i < 100000; i++) x.push_back(0.3 + 1.7 * unit(gen));
    for (int e : {-60, -24, -1, 0, 1, 60})
        for (int i = 0; i <= 128; i++) {
            const double edge = std::ldexp(1.0 + i / 128.0, e);
            for (double d : {-2.0, -1.0, 0.0, 1.0, 2.0}) {
                double y = edge;
                for (int s = 0; s < std::fabs(d); s++) y = std::nextafter(y, d * INFINITY);
                if (y >= 0x1p-60 && y < 0x1p61) x.push_back(y);
            }
        }
    for (double d : {1e-300, 1e-16, 1e-12, 1e-8, 1e-4})
        for (double s : {-1.0, 1.0}) x.push_back(1.0 + s * d);
    x.push_back(1.0);
    x.push_back(0x1p-60);
    x.push_back(std::nextafter(0x1p61, 0.0));
    return x;
}

// arguments of the exponential: uniform over [-700, 700], dense on the
// shapes' [-20, 20], the reduction's ties k ln(2)/128 and the ends
std::vector<double> exp_arguments()
{
    std::mt19937_64 gen(7u);
    std::uniform_real_distribution<double> wide(-700.0, 700.0), near(-20.0, 20.0);
    std::vector<double> x;
    for (int i = 0; i < 200000; i++) x.push_back(wide(gen));
    for (int i = 0; i < 300000; i++) x.push_back(near(gen));
    for (int k = -1000; k <= 1000; k++) {
        const double tie = k * 0.00541521234812456875; // ln(2)/128
        x.push_back(std::nextafter(tie, -INFINITY));
        x.push_back(tie);
        x.push_back(std::nextafter(tie, INFINITY));
    }
    for (double e : {-700.0, 700.0, 0.0, -0.0, 1e-300, -1e-300}) x.push_back(e);
    return x;
}

struct Function {
    const char *name;
    int (*enclose)(double, double *, double *);
    double (*rounded)(double);
    std::vector<double> (*arguments)();
};
const Function kFunctions[] = {{"log", log_enclose, xlog, log_arguments},
                               {"exp", exp_enclose, xexp, exp_arguments}};

TEST(Enclose, bounds_hold_the_correctly_rounded_value_well_inside)
{
    for (const Function &f : kFunctions)
        for (double x : f.arguments()) {
            double lo, hi;
            ASSERT_TRUE(f.enclose(x, &lo, &hi)) << f.name << " " << x;
            const double y = f.rounded(x);
            ASSERT_TRUE(lo <= y && y <= hi)
                << f.name << std::hexfloat << " " << x << " " << lo << " " << hi;
            // the bounds claim twice the error at least: y in their middle half
            const double quarter = 0.25 * (hi - lo);
            ASSERT_TRUE(lo + quarter <= y && y <= hi - quarter) << f.name << std::hexfloat << " " << x;
        }
}

TEST(Enclose, arguments_outside_the_ranges_are_refused)
{
    const double min_sub = bits_double(1);
    const double log_out[] = {0.0,         -0.0,          -1.0,      min_sub,
                              0x1p-1022,   std::nextafter(0x1p-60, 0.0), 0x1p61,
                              1e300,       INFINITY,      -INFINITY, NAN};
    const double exp_out[] = {std::nextafter(700.0, INFINITY), std::nextafter(-700.0, -INFINITY),
                              745.0, -745.0, INFINITY, -INFINITY, NAN};
    double lo, hi;
    for (double x : log_out) EXPECT_FALSE(log_enclose(x, &lo, &hi)) << x;
    for (double x : exp_out) EXPECT_FALSE(exp_enclose(x, &lo, &hi)) << x;
}

// the float above f's midpoint with its successor, as a double
double float_midpoint(float f)
{
    return 0.5 * ((double)f + (double)std::nextafter(f, INFINITY));
}

TEST(Enclose, decisions_equal_the_correctly_rounded_forms_on_and_off_their_edges)
{
    std::mt19937_64 gen(11u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int open_log = 0, open_affine = 0, open_expm = 0, open_scaled = 0, open_slog = 0,
        open_neg = 0, open_ratio = 0;
    for (int i = 0; i < 20000; i++) {
        double lo = 0.0, hi = 0.0;
        // the quotient test xlog(1 - u) <= q: q on xlog's value and next to it
        const double x = 1.0 - (double)(float)unit(gen);
        const double l = xlog(x);
        for (double q : {l, std::nextafter(l, -INFINITY), std::nextafter(l, INFINITY), l - 1e-9,
                         l + 1e-9, (double)(float)l})
            ASSERT_EQ(log_at_most(x, q), xlog(x) <= q) << std::hexfloat << x << " " << q;
        if (log_enclose(x, &lo, &hi)) open_log += lo <= l && !(hi <= l);

        // p + c xlog(1 + v) rounded to float, placed on a float midpoint
        const double v = -0.5 + 2.0 * unit(gen);
        const double xv = 1.0 + (double)(float)v;
        const double c = 1.0 + 20.0 * unit(gen);
        const double mid = float_midpoint((float)(0.01 + unit(gen)));
        for (double p : {mid - c * xlog(xv), 0.3 * unit(gen)}) {
            ASSERT_EQ(affine_log_float(p, c, xv), (float)(p + c * xlog(xv)))
                << std::hexfloat << p << " " << c << " " << xv;
            if (log_enclose(xv, &lo, &hi))
                open_affine += (float)(p + c * lo) != (float)(p + c * hi);
        }

        // xexp(q) - 1 rounded to float, q placed so that it sits on a midpoint
        const double m1 = float_midpoint((float)(0.7 + 3e6 * std::pow(unit(gen), 6.0)));
        for (double q : {xlog(1.0 + m1), 0.5 + 14.5 * unit(gen)}) {
            ASSERT_EQ(exp_less1_float(q), (float)(xexp(q) - 1.0)) << std::hexfloat << q;
            if (exp_enclose(q, &lo, &hi))
                open_expm += (float)(lo - 1.0) != (float)(hi - 1.0);
        }

        // c > w xexp(t): c on the product and next to it
        const double t = -30.0 + 40.0 * unit(gen);
        const double w = (double)(float)(3.0 * unit(gen));
        const double prod = w * xexp(t);
        for (double cu : {prod, std::nextafter(prod, 0.0), std::nextafter(prod, INFINITY),
                          0.5 * prod, 2.0 * prod})
            ASSERT_EQ(above_scaled_exp(cu, w, t), cu > w * xexp(t))
                << std::hexfloat << cu << " " << w << " " << t;
        if (exp_enclose(t, &lo, &hi))
            open_scaled += prod > w * lo && !(prod > w * hi);
        // the shapes below 1: (1 - a) xlog(g) <= e, (float)(-xlog(q)) and
        // (float)xexp(xlog(p) / a), each placed on its edge and off it
        const double a = (double)(float)(0.01 + 0.98 * unit(gen));
        const double gx = (double)(float)(1.0 + 10.0 * unit(gen));
        const double sl = (1.0 - a) * xlog(gx);
        for (double e : {sl, std::nextafter(sl, -INFINITY), std::nextafter(sl, INFINITY),
                         (double)(float)sl, sl + 1e-3})
            ASSERT_EQ(scaled_log_at_most(1.0 - a, gx, e), (1.0 - a) * xlog(gx) <= e)
                << std::hexfloat << a << " " << gx << " " << e;
        if (log_enclose(gx, &lo, &hi))
            open_slog += (1.0 - a) * lo <= sl && !((1.0 - a) * hi <= sl);

        const double mneg = float_midpoint((float)(1.0 + 15.0 * unit(gen)));
        for (double q : {xexp(-mneg), 0.3679 * unit(gen) + 1e-9}) {
            ASSERT_EQ(neg_log_float(q), (float)(-xlog(q))) << std::hexfloat << q;
            if (log_enclose(q, &lo, &hi))
                open_neg += (float)(-hi) != (float)(-lo);
        }

        const double mratio = float_midpoint((float)(0.02 + 0.97 * unit(gen)));
        for (double pr : {xexp(a * xlog(mratio)), (double)(float)unit(gen)}) {
            ASSERT_EQ(exp_log_ratio_float(pr, a), (float)xexp(xlog(pr) / a))
                << std::hexfloat << pr << " " << a;
            double llo, lhi, elo, ehi, d;
            if (log_enclose(pr, &llo, &lhi) && exp_enclose(llo / a, &elo, &d) &&
                exp_enclose(lhi / a, &d, &ehi))
                open_ratio += (float)elo != (float)ehi;
        }
    }
    // the cases on the edges did reach the correctly rounded functions
    EXPECT_GT(open_log, 10000);
    EXPECT_GT(open_affine, 10000);
    EXPECT_GT(open_expm, 10000);
    EXPECT_GT(open_scaled, 10000);
    EXPECT_GT(open_slog, 10000);
    EXPECT_GT(open_neg, 10000);
    EXPECT_GT(open_ratio, 10000);
}

}  // namespace
