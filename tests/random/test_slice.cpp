// The slice-sampler draw of the mixture's degrees of freedom r given the
// variance scalars: repeated with the v_j held fixed, its draws form a
// Markov chain whose stationary law is p(r | v).  That law is integrated
// here by quadrature in log r (with the C library's lgamma, independent of
// the package) and the chain's mean, standard deviation and quartile
// fractions are held to it within 5 batch-means standard errors; so are
// the draw of r with the scalars integrated out and the scale move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mexhost.h"
#include "matrix.h"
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

// the law of exp(u) for the log density lp(u) on [lo, hi]
template <class F>
law quadrature(F lp_of, double lo, double hi, int m = 200000)
{
    const double du = (hi - lo) / m;
    std::vector<double> lp(m + 1), cdf(m + 1);
    double top = -HUGE_VAL;
    for (int i = 0; i <= m; i++) {
        lp[i] = lp_of(lo + i * du);
        if (lp[i] > top) top = lp[i];
    }
    double z = 0.0, m1 = 0.0, m2 = 0.0;
    for (int i = 0; i <= m; i++) {
        double w = std::exp(lp[i] - top) * (i == 0 || i == m ? 0.5 : 1.0);
        double x = std::exp(lo + i * du);
        z += w;
        m1 += w * x;
        m2 += w * x * x;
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

// p(r | v) by the trapezoidal rule on a fine grid of log r over the
// sampler's range [1e-6, 1e8]
law exact(const std::vector<double> &v, double shape, double rate)
{
    double S = 0.0, n = v.size();
    for (double x : v) S += 1.0 / x - 1.0 + std::log(x);
    auto lp = [&](double u) {
        double r = std::exp(u), h = 0.5 * r;
        return shape * u - rate * r + n * (h * std::log(h) - h - std::lgamma(h)) - h * S;
    };
    return quadrature(lp, std::log(1e-6), std::log(1e8), 400000);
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

// the chain x held to the law: mean, variance and quartile fractions
void expect_law(const std::vector<double> &x, const law &want)
{
    std::vector<double> sq(x.size()), below[3];
    for (auto &b : below) b.resize(x.size());
    for (size_t i = 0; i < x.size(); i++) {
        sq[i] = (x[i] - want.mean) * (x[i] - want.mean);
        below[0][i] = x[i] < want.q25;
        below[1][i] = x[i] < want.q50;
        below[2][i] = x[i] < want.q75;
    }
    double m, se;
    batch(x, &m, &se);
    EXPECT_NEAR(m, want.mean, 5.0 * se);
    batch(sq, &m, &se);
    EXPECT_NEAR(m, want.sd * want.sd, 5.0 * se);
    const double p[3] = {0.25, 0.5, 0.75};
    for (int k = 0; k < 3; k++) {
        batch(below[k], &m, &se);
        EXPECT_NEAR(m, p[k], 5.0 * se + 1e-3) << "quantile " << p[k];
    }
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
        std::vector<double> r(draws);
        setallsd(kSeed1, kSeed2);
        double x = c.start;
        for (int i = 0; i < 200; i++) x = rslice_rnd(x, c.n, v.data(), c.shape, c.rate);
        for (int i = 0; i < draws; i++) {
            x = rslice_rnd(x, c.n, v.data(), c.shape, c.rate);
            ASSERT_TRUE(x >= 1e-6 && x <= 1e8) << x;
            r[i] = x;
        }
        expect_law(r, want);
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

// The draw of r with the variance scalars integrated out and the scale
// move of the probit, each repeated on fixed data: their stationary laws
// by quadrature (C library's lgamma and log1p), as above.
namespace {

// t(r) residuals
std::vector<double> squared_t(int n, int r, uint64_t seed)
{
    std::vector<double> v = scalars(n, r, seed), e2(n);
    sim g{seed + 1};
    for (int j = 0; j < n; j++) {
        double e = g.normal();
        e2[j] = e * e * v[j];
    }
    return e2;
}

}  // namespace

// Without a scale the chain's law is p(r | e).  With one, the residuals and
// the coefficients' prior terms move with s(r) = sqrt(1 + 3/r) from the
// start r0, so r's law is that of the coordinates e / s(r) held fixed:
// p(r) prod_j t_r(e_j s(r)/s(r0)) (s(r)/s(r0))^m times the normal prior
// at the scaled coefficients.
TEST(rmarg_rnd, repeated_draws_have_the_law_of_r_given_the_residuals)
{
    const struct {
        int n, r_true;
        double shape, rate, start;
        int scaled;
        double bq, bl;
    } cases[] = {
        {200, 4, 4.0, 1.0, 4.0, 0, 0.0, 0.0},     // the t regression's update
        {30, 3, 2.0, 0.5, 1.0, 0, 0.0, 0.0},      // few residuals: near the prior
        {500, 50, 2.0, 0.05, 1e-6, 0, 0.0, 0.0},  // nearly normal, start at the bound
        {200, 4, 4.0, 1.0, 4.0, 1, 0.0, 0.0},     // with the scale, flat prior
        {100, 2, 2.0, 0.1, 9.0, 1, 40.0, 25.0},   // with the scale and a normal prior
    };
    const int draws = 60000;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " r " << c.r_true << " scaled " << c.scaled);
        std::vector<double> e2 = squared_t(c.n, c.r_true, 31 + c.n), cur(c.n),
            work(rmarg_worksize(c.n));
        const double m = c.n + 3.0;
        auto ls = [](double r) { return 0.5 * std::log1p(3.0 / r); };
        // the scale is that of the start brought into the range
        const double r0 = c.start, ls0 = ls(r0);
        auto lp = [&](double u) {
            double r = std::exp(u), h = 0.5 * r, lrho = c.scaled ? ls(r) - ls0 : 0.0,
                   rho = std::exp(lrho), S = 0.0;
            for (double x : e2) S += std::log1p(rho * rho * x / r);
            double out = c.shape * u - c.rate * r + c.n * (std::lgamma(h + 0.5) - std::lgamma(h) - 0.5 * u) -
                         (h + 0.5) * S;
            if (c.scaled) out += m * lrho - 0.5 * rho * rho * c.bq + rho * c.bl;
            return out;
        };
        law want = quadrature(lp, std::log(1e-6), std::log(1e8));
        setallsd(kSeed1, kSeed2);
        double x = c.start, total = 1.0;
        std::vector<double> r(draws);
        for (int i = -200; i < draws; i++) {
            for (int j = 0; j < c.n; j++) cur[j] = total * total * e2[j];
            struct rscale sc = {m, total * total * c.bq, total * c.bl};
            double rho = 1.0;
            x = rmarg_rnd(x, c.n, cur.data(), c.shape, c.rate, c.scaled ? &sc : nullptr, &rho, nullptr,
                          work.data());
            ASSERT_TRUE(x >= 1e-6 && x <= 1e8) << x;
            if (!c.scaled) {
                ASSERT_EQ(rho, 1.0);
            }
            total *= rho;
            if (i >= 0) r[i] = x;
        }
        expect_law(r, want);
    }
}

// Scaling x by g ~ gscale_rnd(m, a x^2, c x) again and again: x has the
// density x^(m-1) exp(-a x^2/2 + c x), the law the move leaves alone.
TEST(gscale_rnd, repeated_moves_have_the_law_along_the_scale)
{
    const struct {
        double m, a, c;
    } cases[] = {
        {3.0, 1.0, 0.0},       // few latent values, prior centred on zero
        {1000.0, 900.0, 0.0},  // many: a tight scale
        {50.0, 60.0, 30.0},    // prior mean away from zero
        {20.0, 5.0, -8.0},     // and on the other side
    };
    const int draws = 60000;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "m " << c.m << " a " << c.a << " c " << c.c);
        auto lp = [&](double u) { return c.m * u - 0.5 * c.a * std::exp(2.0 * u) + c.c * std::exp(u); };
        law want = quadrature(lp, -30.0, 30.0);
        setallsd(kSeed1, kSeed2);
        double x = 1.0;
        std::vector<double> xs(draws);
        for (int i = -200; i < draws; i++) {
            x = gscale_rnd(c.m, c.a * x * x, c.c * x) * x;
            if (i >= 0) xs[i] = x;
        }
        expect_law(xs, want);
    }
    EXPECT_EQ(gscale_rnd(5.0, 0.0, 1.0), 1.0);  // improper: no move
    EXPECT_EQ(gscale_rnd(5.0, NAN, 0.0), 1.0);
}

// The sums of an evaluation shared among workers give the draw of one
// thread, bit for bit, and leave the stream where it leaves it.
TEST(rmarg_rnd, draws_are_the_same_for_every_thread_count)
{
    const int n = 10007;
    std::vector<double> e2 = squared_t(n, 3, 11), work(rmarg_worksize(n));
    struct rscale sc = {n + 4.0, 12.0, -3.0};
    double want[2][2];
    int seeds[2][2];
    for (int scaled = 0; scaled < 2; scaled++) {
        setallsd(kSeed1, kSeed2);
        want[scaled][0] = rmarg_rnd(5.0, n, e2.data(), 4.0, 1.0, scaled ? &sc : nullptr,
                                    &want[scaled][1], nullptr, work.data());
        getsd(&seeds[scaled][0], &seeds[scaled][1]);
    }
    for (int nthreads : {1, 2, 3, 8}) {
        par_pool *pool = par_start(nthreads);
        for (int scaled = 0; scaled < 2; scaled++) {
            double rho = 0.0;
            setallsd(kSeed1, kSeed2);
            double r = rmarg_rnd(5.0, n, e2.data(), 4.0, 1.0, scaled ? &sc : nullptr, &rho, pool,
                                 work.data());
            int s1, s2;
            getsd(&s1, &s2);
            EXPECT_EQ(r, want[scaled][0]) << nthreads << " threads";
            EXPECT_EQ(rho, want[scaled][1]) << nthreads << " threads";
            EXPECT_EQ(s1, seeds[scaled][0]);
            EXPECT_EQ(s2, seeds[scaled][1]);
        }
        par_stop(pool);
    }
}

// The draw of r given the probit's coefficients alone: the outcomes'
// probabilities are Student t cumulatives, taken here from the incomplete
// beta's continued fraction (modified Lentz), independent of the package.
namespace {

// I_x(a, b) by the continued fraction where it converges fast, else by
// symmetry
double incbeta_cf(double a, double b, double x)
{
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    if (x > (a + 1.0) / (a + b + 2.0)) return 1.0 - incbeta_cf(b, a, 1.0 - x);
    const double tiny = 1e-300;
    double c = 1.0, d = 1.0 - (a + b) * x / (a + 1.0);
    if (std::fabs(d) < tiny) d = tiny;
    d = 1.0 / d;
    double f = d;
    for (int m = 1; m < 10000; m++) {
        double e = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
        d = 1.0 + e * d;
        c = 1.0 + e / c;
        if (std::fabs(d) < tiny) d = tiny;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        f *= d * c;
        e = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1.0 + e * d;
        c = 1.0 + e / c;
        if (std::fabs(d) < tiny) d = tiny;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        const double step = d * c;
        f *= step;
        if (std::fabs(step - 1.0) < 1e-15) break;
    }
    const double lb = std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
    return std::exp(a * std::log(x) + b * std::log1p(-x) - lb) * f / a;
}

// log F_r(t)
double log_tcdf(double t, double r)
{
    const double half = 0.5 * incbeta_cf(0.5 * r, 0.5, r / (r + t * t));
    return t <= 0.0 ? std::log(half) : std::log1p(-half);
}

// q_j x_j beta for outcomes of a t(r) link with linear predictors 0.3 + g_j
std::vector<double> side_fits(int n, int r, uint64_t seed)
{
    std::vector<double> e2 = squared_t(n, r, seed), q(n);
    sim g{seed + 2};
    for (int j = 0; j < n; j++) {
        const double eta = 0.3 + g.normal();
        const double e = std::sqrt(e2[j]) * (g.unif() < 0.5 ? -1.0 : 1.0);
        q[j] = eta + e > 0.0 ? eta : -eta;
    }
    return q;
}

}  // namespace

// Repeated on fixed side fits with the coefficients' scale carried along,
// the draws have the law of r in the coordinates beta / s(r):
// p(r) prod_j F_r(q_j x_j beta s(r)/s(r0)) (s(r)/s(r0))^k times the normal
// prior at the scaled coefficients, s(r)^2 = 1 + 1.6/r + 1.2/r^2.
TEST(rlink_rnd, repeated_draws_have_the_law_of_r_given_the_coefficients)
{
    const struct {
        int n, r_true;
        double shape, rate, start, k, bq, bl;
    } cases[] = {
        {150, 4, 4.0, 1.0, 4.0, 3.0, 0.0, 0.0},    // the robit's update, flat prior
        {40, 3, 2.0, 0.5, 1.0, 2.0, 0.0, 0.0},     // few outcomes: near the prior
        {100, 2, 2.0, 0.1, 30.0, 3.0, 20.0, 6.0},  // a normal prior, a start far out
    };
    const int draws = 20000;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " r " << c.r_true << " start " << c.start);
        std::vector<double> q = side_fits(c.n, c.r_true, 57 + c.n), cur(c.n),
            work(rlink_worksize(c.n));
        auto ls = [](double r) { return 0.5 * std::log1p((1.6 + 1.2 / r) / r); };
        const double ls0 = ls(c.start);
        auto lp = [&](double u) {
            double r = std::exp(u), lrho = ls(r) - ls0, rho = std::exp(lrho), S = 0.0;
            for (double x : q) S += log_tcdf(rho * x, r);
            return c.shape * u - c.rate * r + S + c.k * lrho - 0.5 * rho * rho * c.bq + rho * c.bl;
        };
        law want = quadrature(lp, std::log(1e-6), std::log(1e8), 4000);
        setallsd(kSeed1, kSeed2);
        double x = c.start, total = 1.0;
        std::vector<double> r(draws);
        for (int i = -200; i < draws; i++) {
            for (int j = 0; j < c.n; j++) cur[j] = total * q[j];
            struct rscale sc = {c.k, total * total * c.bq, total * c.bl};
            double rho = 0.0;
            x = rlink_rnd(x, c.n, cur.data(), c.shape, c.rate, &sc, &rho, nullptr, work.data());
            ASSERT_TRUE(x >= 1e-6 && x <= 1e8) << x;
            total *= rho;
            if (i >= 0) r[i] = x;
        }
        expect_law(r, want);
    }
}

TEST(rlink_rnd, draws_are_the_same_for_every_thread_count)
{
    const int n = 10007;
    std::vector<double> q = side_fits(n, 4, 13), work(rlink_worksize(n));
    struct rscale sc = {4.0, 12.0, -3.0};
    setallsd(kSeed1, kSeed2);
    double rho0 = 0.0;
    const double want = rlink_rnd(5.0, n, q.data(), 4.0, 1.0, &sc, &rho0, nullptr, work.data());
    int seeds[2];
    getsd(&seeds[0], &seeds[1]);
    for (int nthreads : {1, 2, 3, 8}) {
        par_pool *pool = par_start(nthreads);
        double rho = 0.0;
        setallsd(kSeed1, kSeed2);
        const double r = rlink_rnd(5.0, n, q.data(), 4.0, 1.0, &sc, &rho, pool, work.data());
        int s1, s2;
        getsd(&s1, &s2);
        EXPECT_EQ(r, want) << nthreads << " threads";
        EXPECT_EQ(rho, rho0) << nthreads << " threads";
        EXPECT_EQ(s1, seeds[0]);
        EXPECT_EQ(s2, seeds[1]);
        par_stop(pool);
    }
}
