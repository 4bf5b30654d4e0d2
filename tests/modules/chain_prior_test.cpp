// The regression chain against theory where the prior and sigma2 matter.
//
// 1. An informative prior, sigma2 far from 1, r fixed and very large (every
//    v_j is 1 to within about 1e-3): the chain samples the semi-conjugate
//    normal linear model
//      beta ~ N(m, P^-1),  sigma2 ~ IG(sig_df/2, sig_ss/2),  y ~ N(X beta, sigma2 I),
//    with prior_pm = P m.  Its posterior is exact by a one-dimensional
//    quadrature over sigma2: given sigma2, beta is normal with precision
//    X'X/sigma2 + P, and sigma2's marginal density follows from
//    y ~ N(X m, sigma2 I + X P^-1 X').  A prior term left unscaled by sigma2
//    moves the posterior by many Monte Carlo standard errors.
// 2. The variance scalars with a small fixed r and sigma2 near 100: given
//    the draw's own beta and sigma2, v_j = (e_j^2/sigma2 + r) / chi2(r+1)
//    has mean m_j = (e_j^2/sigma2 + r) / (r - 1), so v_mean_j must equal the
//    average of m_j over the stored draws within its martingale standard
//    error sqrt(sum m_j^2) / N (the ratio (r-1)/chi2(r+1) has variance 1 at
//    r = 5).
// r_rate is 0 in both, so r stays fixed and no gamma deviate is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mexhost.h"
#include "random.h"
#include "regress_gibbs.h"

namespace {

// Test data from their own generator (splitmix64, Box-Muller).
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

// mean, standard deviation and batch-means standard error of the mean
struct summary {
    double mean, sd, mcse;
};

summary summarise(const double *x, int first, int last)
{
    const int batches = 50, len = (last - first) / batches;
    double sum = 0.0, sq = 0.0, bvar = 0.0;
    for (int i = first; i < last; i++) sum += x[i];
    const double mean = sum / (last - first);
    for (int i = first; i < last; i++) sq += (x[i] - mean) * (x[i] - mean);
    for (int b = 0; b < batches; b++) {
        double bm = 0.0;
        for (int i = 0; i < len; i++) bm += x[first + b * len + i];
        bvar += (bm / len - mean) * (bm / len - mean);
    }
    return {mean, std::sqrt(sq / (last - first - 1)), std::sqrt(bvar / (batches - 1) / batches)};
}

// posterior means and standard deviations of beta (k = 2) and sigma2
struct posterior {
    double beta_mean[2], beta_sd[2], sigma2_mean, sigma2_sd;
};

// The exact posterior of the semi-conjugate model, by the trapezoidal rule
// in u = ln sigma2 on [lo, hi].
posterior semi_conjugate(const std::vector<double> &X, const std::vector<double> &y, int n,
                         const double P[4], const double m[2], double sig_df, double sig_ss,
                         double lo, double hi)
{
    double XtX[4] = {0, 0, 0, 0}, Xty[2] = {0, 0}, yty = 0.0;
    for (int j = 0; j < n; j++) {
        for (int c = 0; c < 2; c++) {
            Xty[c] += X[j + n * c] * y[j];
            for (int d = 0; d < 2; d++) XtX[2 * c + d] += X[j + n * c] * X[j + n * d];
        }
        yty += y[j] * y[j];
    }
    const double Pm[2] = {P[0] * m[0] + P[1] * m[1], P[2] * m[0] + P[3] * m[1]};
    const double mPm = m[0] * Pm[0] + m[1] * Pm[1];

    const int grid = 6000;
    std::vector<double> logw(grid + 1), mu0(grid + 1), mu1(grid + 1), v00(grid + 1),
        v11(grid + 1), s2(grid + 1);
    double top = -INFINITY;
    for (int g = 0; g <= grid; g++) {
        const double s = std::exp(lo + (hi - lo) * g / grid);
        // precision of beta given sigma2, its inverse and mean
        const double a = XtX[0] / s + P[0], b = XtX[1] / s + P[1], c = XtX[2] / s + P[2],
                     d = XtX[3] / s + P[3];
        const double det = a * d - b * c;
        const double V[4] = {d / det, -b / det, -c / det, a / det};
        const double h[2] = {Xty[0] / s + Pm[0], Xty[1] / s + Pm[1]};
        const double mu[2] = {V[0] * h[0] + V[1] * h[1], V[2] * h[0] + V[3] * h[1]};
        const double quad = yty / s + mPm - (mu[0] * h[0] + mu[1] * h[1]);
        // ln of p(sigma2) p(y | sigma2) sigma2, up to a constant
        logw[g] = -(sig_df / 2.0 + 1.0) * std::log(s) - sig_ss / (2.0 * s) - n / 2.0 * std::log(s) -
                  0.5 * std::log(det) - 0.5 * quad + std::log(s);
        mu0[g] = mu[0];
        mu1[g] = mu[1];
        v00[g] = V[0];
        v11[g] = V[3];
        s2[g] = s;
        top = std::fmax(top, logw[g]);
    }
    double w = 0.0, e0 = 0.0, e1 = 0.0, q0 = 0.0, q1 = 0.0, es = 0.0, ess = 0.0;
    for (int g = 0; g <= grid; g++) {
        const double wg = std::exp(logw[g] - top) * (g == 0 || g == grid ? 0.5 : 1.0);
        w += wg;
        e0 += wg * mu0[g];
        e1 += wg * mu1[g];
        q0 += wg * (v00[g] + mu0[g] * mu0[g]);
        q1 += wg * (v11[g] + mu1[g] * mu1[g]);
        es += wg * s2[g];
        ess += wg * s2[g] * s2[g];
    }
    // the density must have died away at both ends of the grid
    EXPECT_LT(std::exp(logw[0] - top), 1e-12);
    EXPECT_LT(std::exp(logw[grid] - top), 1e-12);
    posterior p;
    p.beta_mean[0] = e0 / w;
    p.beta_mean[1] = e1 / w;
    p.beta_sd[0] = std::sqrt(q0 / w - p.beta_mean[0] * p.beta_mean[0]);
    p.beta_sd[1] = std::sqrt(q1 / w - p.beta_mean[1] * p.beta_mean[1]);
    p.sigma2_mean = es / w;
    p.sigma2_sd = std::sqrt(ess / w - p.sigma2_mean * p.sigma2_mean);
    return p;
}

}  // namespace

TEST(regression_prior_theory, informative_prior_matches_the_exact_semi_conjugate_posterior)
{
    const int n = 40, k = 2, ndraws = 40000, nburn = 1000;
    const double beta_true[k] = {2.0, -1.0}, sigma = 4.0;
    // prior mean far from the truth, correlated prior precision (not
    // symmetric in storage order: P is read column-major, P[i + k c])
    const double m[k] = {5.0, 1.0};
    const double P[k * k] = {0.8, 0.2, 0.2, 0.5};
    const double sig_df = 3.0, sig_ss = 30.0;
    sim g{31337};
    std::vector<double> X(n * k), y(n);
    for (int j = 0; j < n; j++) {
        X[j] = 1.0;
        X[j + n] = g.normal();
        y[j] = X[j] * beta_true[0] + X[j + n] * beta_true[1] + sigma * g.normal();
    }
    std::vector<double> pm = {P[0] * m[0] + P[2] * m[1], P[1] * m[0] + P[3] * m[1]};
    const posterior exact = semi_conjugate(X, y, n, P, m, sig_df, sig_ss, std::log(0.5),
                                           std::log(400.0));
    // the prior must pull the posterior well away from where the data alone
    // would put it, and sigma2 must be far from 1, for the check to see a
    // prior term scaled wrongly
    ASSERT_GT(exact.sigma2_mean, 9.0);

    std::vector<double> beta(ndraws * k), s2(ndraws), r(ndraws), vm(n, 0.0);
    setallsd(1234567890, 123456789);
    host_result run = host_run([&] {
        regress_gibbs(y.data(), X.data(), n, k, 1.0e6, ndraws, nburn, sig_df, sig_ss, 0.0, 1.0,
                      beta.data(), s2.data(), r.data(), vm.data(), P, pm.data());
    });
    ASSERT_FALSE(run.failed) << run.error;

    for (int c = 0; c < k; c++) {
        summary s = summarise(&beta[c * ndraws], nburn, ndraws);
        EXPECT_NEAR(s.mean, exact.beta_mean[c], 5.0 * s.mcse) << "beta " << c;
        EXPECT_NEAR(s.sd, exact.beta_sd[c], 0.04 * exact.beta_sd[c]) << "beta " << c;
    }
    summary s = summarise(s2.data(), nburn, ndraws);
    EXPECT_NEAR(s.mean, exact.sigma2_mean, 5.0 * s.mcse) << "sigma2";
    EXPECT_NEAR(s.sd, exact.sigma2_sd, 0.05 * exact.sigma2_sd) << "sigma2";
}

TEST(regression_prior_theory, variance_scalars_standardise_the_residual_by_sigma2)
{
    const int n = 30, k = 1, ndraws = 20000, nburn = 500;
    const double r = 5.0, scale = 10.0;  // sigma2 near 100
    sim g{8080};
    std::vector<double> X(n, 1.0), y(n);
    for (int j = 0; j < n; j++) {
        double chi = 0.0;
        for (int t = 0; t < 5; t++) {
            double e = g.normal();
            chi += e * e;
        }
        y[j] = 3.0 + scale * g.normal() / std::sqrt(chi / r);
    }
    const double P[1] = {1e-4}, pm[1] = {0.0};
    std::vector<double> beta(ndraws), s2(ndraws), rd(ndraws), vm(n, 0.0);
    setallsd(1234567890, 123456789);
    host_result run = host_run([&] {
        regress_gibbs(y.data(), X.data(), n, k, r, ndraws, nburn, 0.0, 0.0, 0.0, 1.0,
                      beta.data(), s2.data(), rd.data(), vm.data(), P, pm);
    });
    ASSERT_FALSE(run.failed) << run.error;
    ASSERT_GT(summarise(s2.data(), nburn, ndraws).mean, 25.0);

    const int N = ndraws - nburn;
    double zsq = 0.0;
    for (int j = 0; j < n; j++) {
        double sum = 0.0, sq = 0.0;
        for (int i = nburn; i < ndraws; i++) {
            const double e = y[j] - beta[i];
            const double mj = (e * e / s2[i] + r) / (r - 1.0);
            sum += mj;
            sq += mj * mj;
        }
        const double z = (vm[j] - sum / N) / (std::sqrt(sq) / N);
        EXPECT_LT(std::fabs(z), 5.0) << "observation " << j << ": v_mean " << vm[j]
                                     << ", expected " << sum / N;
        zsq += z * z;
    }
    // sum of n squared z-scores, chi-square with n degrees of freedom if the
    // draws are as stated; 2n is beyond its 99.99th percentile
    EXPECT_LT(zsq, 2.0 * n);
}
