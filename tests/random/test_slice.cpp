// The slice-sampler draw of the mixture's degrees of freedom r given the
// variance scalars: repeated with the v_j held fixed, its draws form a
// Markov chain whose stationary law is p(r | v).  That law is integrated
// here by quadrature in log r (with the C library's lgamma, independent of
// the package) and the chain's mean, standard deviation and quartile
// fractions are held to it within 5 batch-means standard errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mexhost.h"
#include "random.h"

namespace {

const int kSeed1 = 1234567890, kSeed2 = 123456789;

// splitmix64 with Box-Muller: test data independent of the package
struct sim {
    uint64_t s;
    double unif()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return ((double)(z >> 11) + 0.5) / 9007199254740992.0;
    }
    double normal()
    {
        double u1 = unif(), u2 = unif();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
};

// v_j = r / chi2(r) for an integer r
std::vector<double> scalars(int n, int r, uint64_t seed)
{
    sim g{seed};
    std::vector<double> v(n);
    for (double &x : v) {
        double chi = 0.0;
        for (int t = 0; t < r; t++) {
            double e = g.normal();
            chi += e * e;
        }
        x = r / chi;
    }
    return v;
}

struct law {
    double mean, sd, q25, q50, q75;
};

// p(r | v) by the trapezoidal rule on a fine grid of log r over the
// sampler's range [1e-6, 1e8]
law exact(const std::vector<double> &v, double shape, double rate)
{
    const int m = 400000;
    const double lo = std::log(1e-6), hi = std::log(1e8), du = (hi - lo) / m;
    double S = 0.0, n = v.size();
    for (double x : v) S += 1.0 / x - 1.0 + std::log(x);
    std::vector<double> lp(m + 1);
    double top = -HUGE_VAL;
    for (int i = 0; i <= m; i++) {
        double u = lo + i * du, r = std::exp(u), h = 0.5 * r;
        lp[i] = shape * u - rate * r + n * (h * std::log(h) - h - std::lgamma(h)) - h * S;
        if (lp[i] > top) top = lp[i];
    }
    std::vector<double> cdf(m + 1, 0.0);
    double z = 0.0, m1 = 0.0, m2 = 0.0;
    for (int i = 0; i <= m; i++) {
        double w = std::exp(lp[i] - top) * (i == 0 || i == m ? 0.5 : 1.0);
        double r = std::exp(lo + i * du);
        z += w;
        m1 += w * r;
        m2 += w * r * r;
        cdf[i] = z;
    }
    law out;
    out.mean = m1 / z;
    out.sd = std::sqrt(m2 / z - out.mean * out.mean);
    double *q[3] = {&out.q25, &out.q50, &out.q75};
    const double p[3] = {0.25, 0.5, 0.75};
    for (int k = 0, i = 0; k < 3; k++) {
        while (cdf[i] < p[k] * z) i++;
        *q[k] = std::exp(lo + i * du);
    }
    return out;
}

// mean and batch-means standard error of x
void batch(const std::vector<double> &x, double *mean, double *se)
{
    const int b = 100;
    size_t len = x.size() / b;
    double s = 0.0;
    for (double e : x) s += e;
    *mean = s / x.size();
    double var = 0.0;
    for (int k = 0; k < b; k++) {
        double bm = 0.0;
        for (size_t i = 0; i < len; i++) bm += x[k * len + i];
        bm /= len;
        var += (bm - *mean) * (bm - *mean);
    }
    *se = std::sqrt(var / (b - 1) / b);
}

}  // namespace

TEST(rslice_rnd, repeated_draws_have_the_exact_conditional_of_r_as_their_law)
{
    const struct {
        int n, r_true;
        double shape, rate, start;
    } cases[] = {
        {50, 5, 2.0, 0.1, 5.0},       // heavy tails, vague prior
        {1, 3, 2.0, 0.5, 1.0},        // one scalar: close to the prior
        {400, 2, 1.0, 0.01, 300.0},   // informative data, start far off
        {2000, 200, 2.0, 0.01, 1.0},  // nearly homoscedastic: large r
        {20, 4, 0.3, 0.2, 1e-6},      // shape below 1, start at the lower bound
    };
    const int draws = 100000;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " r " << c.r_true << " prior (" << c.shape
                                        << ", " << c.rate << ")");
        std::vector<double> v = scalars(c.n, c.r_true, 77 + c.n);
        law want = exact(v, c.shape, c.rate);
        std::vector<double> r(draws), sq(draws), below[3];
        for (auto &b : below) b.resize(draws);
        setallsd(kSeed1, kSeed2);
        double x = c.start;
        for (int i = 0; i < 200; i++) x = rslice_rnd(x, c.n, v.data(), c.shape, c.rate);
        for (int i = 0; i < draws; i++) {
            x = rslice_rnd(x, c.n, v.data(), c.shape, c.rate);
            ASSERT_TRUE(x >= 1e-6 && x <= 1e8) << x;
            r[i] = x;
            sq[i] = (x - want.mean) * (x - want.mean);
            below[0][i] = x < want.q25;
            below[1][i] = x < want.q50;
            below[2][i] = x < want.q75;
        }
        double m, se;
        batch(r, &m, &se);
        EXPECT_NEAR(m, want.mean, 5.0 * se);
        batch(sq, &m, &se);
        EXPECT_NEAR(m, want.sd * want.sd, 5.0 * se);
        const double p[3] = {0.25, 0.5, 0.75};
        for (int k = 0; k < 3; k++) {
            batch(below[k], &m, &se);
            EXPECT_NEAR(m, p[k], 5.0 * se + 1e-3) << "quantile " << p[k];
        }
    }
}

TEST(rslice_rnd, same_stream_gives_the_same_draw_and_a_draw_moves_r)
{
    std::vector<double> v = scalars(30, 6, 5);
    setallsd(kSeed1, kSeed2);
    double a = rslice_rnd(6.0, 30, v.data(), 2.0, 0.1);
    int s1, s2;
    getsd(&s1, &s2);
    setallsd(kSeed1, kSeed2);
    double b = rslice_rnd(6.0, 30, v.data(), 2.0, 0.1);
    int t1, t2;
    getsd(&t1, &t2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(s1, t1);
    EXPECT_EQ(s2, t2);
    EXPECT_NE(a, 6.0);
}

// Starts outside the sampler's range come back inside it; a variance scalar
// or prior parameter with no density leaves r as it was.
TEST(rslice_rnd, r_stays_finite_positive_and_within_its_range)
{
    std::vector<double> v = scalars(10, 3, 9);
    const double starts[] = {0.0, -1.0, 1e-300, 1e30, HUGE_VAL, NAN};
    for (double s : starts) {
        setallsd(kSeed1, kSeed2);
        double x = s;
        for (int i = 0; i < 50; i++) {
            x = rslice_rnd(x, 10, v.data(), 2.0, 0.5);
            ASSERT_TRUE(x >= 1e-6 && x <= 1e8) << "start " << s << ": " << x;
        }
    }
    std::vector<double> bad = v;
    bad[4] = HUGE_VAL;
    setallsd(kSeed1, kSeed2);
    EXPECT_EQ(rslice_rnd(3.0, 10, bad.data(), 2.0, 0.5), 3.0);
    bad[4] = NAN;
    EXPECT_EQ(rslice_rnd(3.0, 10, bad.data(), 2.0, 0.5), 3.0);
    EXPECT_EQ(rslice_rnd(3.0, 10, v.data(), NAN, 0.5), 3.0);
    EXPECT_EQ(rslice_rnd(3.0, 10, v.data(), 2.0, HUGE_VAL), 3.0);
}

// At both ends of the range of r the chains' variance update draws
// chi-square deviates with r + 1 degrees of freedom: they are finite,
// positive and have the right mean there.
TEST(rslice_rnd, chi_square_of_the_v_update_is_valid_at_both_ends_of_the_range)
{
    const double ends[] = {1e-6, 1e8};
    const int draws = 20000;
    setallsd(kSeed1, kSeed2);
    for (double r : ends) {
        double df = (double)(float)(r + 1.0), sum = 0.0;
        host_result h = host_run([&] {
            for (int i = 0; i < draws; i++) {
                double chi = (double)genchisq((float)(r + 1.0));
                ASSERT_TRUE(chi > 0.0 && std::isfinite(chi)) << "r " << r << ": " << chi;
                sum += chi;
            }
        });
        ASSERT_FALSE(h.failed) << h.error;
        EXPECT_NEAR(sum / draws, df, 5.0 * std::sqrt(2.0 * df / draws)) << "r " << r;
    }
}
