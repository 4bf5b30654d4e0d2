// Error function, inverse error function and normal quantile against
// mpmath references (scripts/gen_erf_table.py).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "distributions.h"
#include "mexhost.h"

namespace {

struct ErfRow {
    double x, erf;
};
const ErfRow kErf[] = {
#include "../data/erf_table.inc"
};

struct NormqRow {
    double p, q, tol;
};
const NormqRow kNormq[] = {
#include "../data/normq_table.inc"
};

double ulps(double got, double want)
{
    if (got == want) return 0.0;
    double scale = std::fabs(want) > DBL_MIN ? std::fabs(want) : DBL_MIN;
    return std::fabs(got - want) / (scale * DBL_EPSILON);
}

const char kIllegal[] = "erfinv --Illegal Argument to Inverse \n";

// A batch routine against its function, bit for bit, on every value of
// args, in batches of every length around the batch size, on both lane
// kernels (the plain instruction set, AVX2 and AVX-512 where the
// processor has them); nothing written past the batch.
void expect_batch_bit_for_bit(const char *what, const std::vector<double> &args, int batch,
                              void (*batch_form)(int, const double *, double *),
                              double (*one)(double))
{
    // 0: the widest kernel, 1: the plain one, 2: AVX2 beside AVX-512
    for (int plain : {0, 1, 2}) {
        erf_lanes_force_plain(plain);
        for (int n : {0, 1, batch - 1, batch, batch + 1, (int)args.size()}) {
            std::vector<double> got(n + 1, -7.0);
            batch_form(n, args.data(), got.data());
            for (int e = 0; e < n; e++) {
                const double want = one(args[e]);
                ASSERT_EQ(std::memcmp(&got[e], &want, sizeof want), 0)
                    << what << " at " << args[e] << ": " << got[e] << " against " << want
                    << ", batch " << n
                    << (plain == 1 ? ", plain kernel" : plain == 2 ? ", AVX2 kernel" : "");
            }
            EXPECT_EQ(got[n], -7.0) << what << " written past the batch of " << n;
        }
    }
    erf_lanes_force_plain(0);
}

double errf_of(double x) { return errf(&x); }

}  // namespace

TEST(errf, matches_reference_within_five_ulps_in_every_range)
{
    double worst[4] = {0, 0, 0, 0};
    for (const ErfRow &r : kErf) {
        double ax = std::fabs(r.x);
        int range = ax <= 0.5 ? 0 : ax <= 4.0 ? 1 : ax < 5.8 ? 2 : 3;
        double e = ulps(errf(&r.x), r.erf);
        worst[range] = std::fmax(worst[range], e);
        EXPECT_LE(e, 5.0) << "x = " << r.x;
    }
    RecordProperty("worst_ulps",
                   std::to_string(worst[0]) + " " + std::to_string(worst[1]) + " " +
                       std::to_string(worst[2]) + " " + std::to_string(worst[3]));
}

TEST(errf, is_odd_in_every_range)
{
    for (const ErfRow &r : kErf) {
        double m = -r.x;
        EXPECT_EQ(errf(&m), -errf(&r.x)) << "x = " << r.x;
    }
}

TEST(errf, boundaries_belong_to_the_lower_range_and_tail_is_exactly_one)
{
    // Each boundary evaluated the way its own range computes it.
    double x = 0.5, t = 0.25;
    double top = ((((7.7105849500132e-05 * t + -0.00133733772997339) * t + 0.0323076579225834) * t
                   + 0.0479137145607681) * t + 0.128379167095513) + 1.0;
    double bot = ((0.00301048631703895 * t + 0.0538971687740286) * t + 0.375795757275549) * t + 1.0;
    EXPECT_EQ(errf(&x), (top / bot) * x);

    // 4.0 still carries erfc(4) = 1.54e-8 (the 0.5..4 range)
    x = 4.0;
    EXPECT_NEAR(errf(&x), 1.0 - 1.541725790028002e-08, 2.3e-16);

    const double ones[] = {5.8, 6.0, 10.0, 1e300, HUGE_VAL};
    for (double v : ones) {
        double n = -v;
        EXPECT_EQ(errf(&v), 1.0) << v;
        EXPECT_EQ(errf(&n), -1.0) << v;
    }
    double below = std::nextafter(5.8, 0.0);
    EXPECT_LT(errf(&below), 1.0);
}

TEST(errf, nan_propagates)
{
    double x = NAN;
    EXPECT_TRUE(std::isnan(errf(&x)));
}

TEST(dsign, transfers_sign_of_second_argument)
{
    const struct {
        double a, b, want;
    } rows[] = {{2.0, 1.0, 2.0}, {-2.0, 1.0, 2.0}, {2.0, -1.0, -2.0},
                {-2.0, -1.0, -2.0}, {3.0, 0.0, 3.0}, {3.0, -0.0, 3.0}};
    for (const auto &r : rows) EXPECT_EQ(dsign(r.a, r.b), r.want) << r.a << " " << r.b;
}

TEST(erfinv, round_trip_through_errf_across_all_ranges)
{
    const double ys[] = {0.0,  1e-300, 1e-12, 0.1,   0.3,    0.5,     0.69,   0.7,
                         0.71, 0.8,    0.9,   0.95,  0.99,   0.999,   0.9999, 1 - 1e-8,
                         1 - 1e-12, 1 - 1e-15};
    for (double y : ys) {
        for (double s : {y, -y}) {
            double x = erfinv(s);
            EXPECT_NEAR(errf(&x), s, 4 * DBL_EPSILON * std::fmax(std::fabs(s), 1e-300 / DBL_EPSILON))
                << "y = " << s;
            EXPECT_EQ(erfinv(-s), -x) << "y = " << s;
        }
    }
}

TEST(erfinv, both_sides_of_point_seven_agree_to_near_full_precision)
{
    for (double y : {0.7, -0.7}) {
        double below = std::nextafter(y, 0.0), above = std::nextafter(y, 2.0 * y);
        EXPECT_NEAR(erfinv(y), erfinv(below), 1e-14);
        EXPECT_NEAR(erfinv(y), erfinv(above), 1e-14);
    }
}

// The error function taken over several values at once: errf's bits for
// values on both sides of each range boundary, special values and values
// at random over all four ranges and both signs, also in whole batches
// below 4.
TEST(errf, batch_gives_errf_bit_for_bit)
{
    std::vector<double> xs = {0.0, 1e-300, 4.9e-324, 0.25, 5.9, 30.0, 1e300, HUGE_VAL, NAN};
    for (double edge : {0.5, 4.0, 5.8})
        xs.insert(xs.end(), {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 10.0)});
    const size_t fixed = xs.size();
    for (size_t i = 0; i < fixed; i++) xs.push_back(-xs[i]);
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-6.5, 6.5), below4(-4.0, 4.0);
    for (int i = 0; i < 20000; i++) xs.push_back(u(gen));
    // whole batches with no lane beyond 4, which skip that range
    for (int i = 0; i < 2000; i++) xs.push_back(below4(gen));
    expect_batch_bit_for_bit("errf", xs, kErrfBatch, errf_batch, errf_of);
}

// The inverse taken over several values at once: erfinv's bits for values
// at the range boundaries, in both tails and at random.
TEST(erfinv, batch_gives_erfinv_bit_for_bit)
{
    std::vector<double> ys = {0.0, -0.0, 1e-300, 0.7, std::nextafter(0.7, 0.0),
                              std::nextafter(0.7, 1.0), 1 - 1e-8, 1 - 1e-15,
                              std::nextafter(1.0, 0.0)};
    const size_t fixed = ys.size();
    for (size_t i = 0; i < fixed; i++) ys.push_back(-ys[i]);
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0), lg(-16.0, 0.0);
    for (int i = 0; i < 20000; i++) ys.push_back(u(gen));
    // tails: 1 - 10^-t on either side
    for (int i = 0; i < 2000; i++) ys.push_back((i % 2 ? 1.0 : -1.0) * (1.0 - std::pow(10.0, lg(gen))));
    expect_batch_bit_for_bit("erfinv", ys, kErfinvBatch, erfinv_batch, erfinv);
}

TEST(normq, matches_reference_quantiles_including_tails)
{
    for (const NormqRow &r : kNormq) EXPECT_NEAR(normq(r.p), r.q, r.tol) << "p = " << r.p;
    EXPECT_EQ(normq(0.5), 0.0);
}

TEST(normq, illegal_arguments_end_the_call_with_the_inverse_error)
{
    const double ps[] = {0.0, 1.0, -0.5, 1.5, NAN, 1e-300};
    for (double p : ps) {
        host_result r = host_run([p] { normq(p); });
        EXPECT_TRUE(r.failed) << "p = " << p;
        EXPECT_EQ(r.error, kIllegal) << "p = " << p;
    }
    const double ys[] = {1.0, -1.0, 2.0, NAN, HUGE_VAL};
    for (double y : ys) {
        host_result r = host_run([y] { erfinv(y); });
        EXPECT_TRUE(r.failed) << "y = " << y;
        EXPECT_EQ(r.error, kIllegal) << "y = " << y;
    }
}
