// The chains against theory, on simulated data with known coefficients.
//
// With r fixed and very large every v_j is 1 to within about 1e-3, so the
// regression chain samples the homoscedastic normal linear model and the
// probit chain the standard probit model.  The posterior of the first is
// known exactly for a flat coefficient prior (prior_prec = 0) and no
// variance prior (sig_df = sig_ss = 0):
//   beta | y    ~ t_{n-k}(b_ols, s2 (X'X)^-1),   s2 = SSR / (n - k),
//   sigma2 | y  ~ SSR / chi2(n - k),   E sigma2 = SSR / (n - k - 2),
//   var beta_c  = SSR / (n - k - 2) * [(X'X)^-1]_cc.
// Chain means are compared with these within a multiple of their Monte
// Carlo standard error, estimated by batch means.  For the probit model the
// posterior mean lies within a small fraction of a posterior standard
// deviation of the maximum-likelihood estimate at this sample size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mexhost.h"
#include "probit_gibbs.h"
#include "random.h"
#include "regress_gibbs.h"

namespace {

// Test data come from their own small generator (splitmix64 and
// Box-Muller), independent of the package under test.
struct sim {
  uint64_t s;
  double unif() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return ((double)(z >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() {
    double u1 = unif(), u2 = unif();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }
};

// Inverse of a small symmetric positive definite matrix (Gauss-Jordan).
std::vector<double> inverse(std::vector<double> a, int k) {
  std::vector<double> inv(k * k, 0.0);
  for (int i = 0; i < k; i++) inv[i * k + i] = 1.0;
  for (int c = 0; c < k; c++) {
    double p = a[c * k + c];
    for (int j = 0; j < k; j++) {
      a[c * k + j] /= p;
      inv[c * k + j] /= p;
    }
    for (int r = 0; r < k; r++) {
      if (r == c) continue;
      double f = a[r * k + c];
      for (int j = 0; j < k; j++) {
        a[r * k + j] -= f * a[c * k + j];
        inv[r * k + j] -= f * inv[c * k + j];
      }
    }
  }
  return inv;
}

struct summary {
  double mean, sd, mcse;
};

// Mean, standard deviation and batch-means Monte Carlo standard error of
// draws[first..last).
summary summarise(const double *draws, int first, int last) {
  const int batches = 50;
  int len = (last - first) / batches;
  double sum = 0.0, sq = 0.0;
  for (int i = first; i < last; i++) sum += draws[i];
  double mean = sum / (last - first);
  for (int i = first; i < last; i++) sq += (draws[i] - mean) * (draws[i] - mean);
  double bvar = 0.0;
  for (int b = 0; b < batches; b++) {
    double bm = 0.0;
    for (int i = 0; i < len; i++) bm += draws[first + b * len + i];
    bm /= len;
    bvar += (bm - mean) * (bm - mean);
  }
  bvar /= batches - 1;
  return {mean, std::sqrt(sq / (last - first - 1)), std::sqrt(bvar / batches)};
}


double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Latent error laws: cdf, density and the density's derivative.
struct error_law {
  double (*cdf)(double);
  double (*pdf)(double);
  double (*dpdf)(double);
};

double normal_pdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }
double normal_dpdf(double x) { return -x * normal_pdf(x); }
const error_law normal_law = {normal_cdf, normal_pdf, normal_dpdf};

// Student t with 4 degrees of freedom, in closed form.
double t4_cdf(double t) { return 0.5 + t * (t * t + 6.0) / (2.0 * std::pow(t * t + 4.0, 1.5)); }
double t4_pdf(double t) { return 12.0 / std::pow(t * t + 4.0, 2.5); }
double t4_dpdf(double t) { return -60.0 * t / std::pow(t * t + 4.0, 3.5); }
const error_law t4_law = {t4_cdf, t4_pdf, t4_dpdf};

// Maximum-likelihood estimate of the model the probit chain samples: the
// latent response is x_j beta plus an error of the given law (normal for a
// huge r, Student t with r degrees of freedom for a fixed r), positive for
// the one outcome and negative for the zero outcome, so observation j has
// likelihood F(s_j eta_j) with s_j = +1 or -1 (the laws are symmetric).
// Newton's method.
std::vector<double> probit_mle(const error_law &law, const std::vector<double> &y,
                               const std::vector<double> &X, int n, int k) {
  std::vector<double> b(k, 0.0);
  for (int it = 0; it < 100; it++) {
    std::vector<double> g(k, 0.0), H(k * k, 0.0);
    for (int j = 0; j < n; j++) {
      double eta = 0.0;
      for (int c = 0; c < k; c++) eta += X[j + n * c] * b[c];
      double s = y[j] == 0.0 ? -1.0 : 1.0;
      double L = law.cdf(s * eta);
      double lam = s * law.pdf(s * eta) / L;              // d log L / d eta
      double w = lam * lam - law.dpdf(s * eta) / L;       // -d lam / d eta
      for (int c = 0; c < k; c++) {
        g[c] += lam * X[j + n * c];
        for (int d = 0; d < k; d++) H[c * k + d] += w * X[j + n * c] * X[j + n * d];
      }
    }
    std::vector<double> Hi = inverse(H, k);
    double step = 0.0;
    for (int c = 0; c < k; c++) {
      double s = 0.0;
      for (int d = 0; d < k; d++) s += Hi[c * k + d] * g[d];
      b[c] += s;
      step += std::fabs(s);
    }
    if (step < 1e-12) break;
  }
  return b;
}

}  // namespace

TEST(regression_theory, fixed_large_r_matches_the_exact_normal_posterior) {
  const int n = 300, k = 3, ndraws = 20000, nburn = 1000;
  const double beta_true[k] = {1.0, -2.0, 0.5}, sigma = 0.7;
  sim g{20240611};
  std::vector<double> X(n * k), y(n);
  for (int j = 0; j < n; j++) {
    X[j] = 1.0;
    X[j + n] = g.normal();
    X[j + 2 * n] = 2.0 * g.unif() - 1.0;
    y[j] = sigma * g.normal();
    for (int c = 0; c < k; c++) y[j] += X[j + n * c] * beta_true[c];
  }
  std::vector<double> XtX(k * k, 0.0), Xty(k, 0.0);
  for (int j = 0; j < n; j++)
    for (int c = 0; c < k; c++) {
      Xty[c] += X[j + n * c] * y[j];
      for (int d = 0; d < k; d++) XtX[c * k + d] += X[j + n * c] * X[j + n * d];
    }
  std::vector<double> XtXi = inverse(XtX, k), bols(k, 0.0);
  for (int c = 0; c < k; c++)
    for (int d = 0; d < k; d++) bols[c] += XtXi[c * k + d] * Xty[d];
  double ssr = 0.0;
  for (int j = 0; j < n; j++) {
    double e = y[j];
    for (int c = 0; c < k; c++) e -= X[j + n * c] * bols[c];
    ssr += e * e;
  }
  const double sigma2_mean = ssr / (n - k - 2);
  const double sigma2_sd = sigma2_mean * std::sqrt(2.0 / (n - k - 4));

  std::vector<double> prec(k * k, 0.0), pm(k, 0.0);
  std::vector<double> beta(ndraws * k), s2(ndraws), r(ndraws), vm(n, 0.0);
  setallsd(1234567890, 123456789);
  host_result run = host_run([&] {
    regress_gibbs(y.data(), X.data(), n, k, 1.0e6, ndraws, nburn, 0.0, 0.0, 0.0, 1.0,
                  beta.data(), s2.data(), r.data(), vm.data(), prec.data(), pm.data());
  });
  ASSERT_FALSE(run.failed) << run.error;

  for (int c = 0; c < k; c++) {
    summary s = summarise(&beta[c * ndraws], nburn, ndraws);
    double sd = std::sqrt(sigma2_mean * XtXi[c * k + c]);
    EXPECT_NEAR(s.mean, bols[c], 5.0 * s.mcse) << "beta " << c;
    EXPECT_NEAR(s.sd, sd, 0.05 * sd) << "beta " << c;
    EXPECT_NEAR(s.mean, beta_true[c], 4.0 * sd) << "beta " << c;
  }
  summary s = summarise(s2.data(), nburn, ndraws);
  EXPECT_NEAR(s.mean, sigma2_mean, 5.0 * s.mcse);
  EXPECT_NEAR(s.sd, sigma2_sd, 0.05 * sigma2_sd);
  EXPECT_NEAR(s.mean, sigma * sigma, 4.0 * sigma2_sd);
  for (int j = 0; j < n; j++) EXPECT_NEAR(vm[j], 1.0, 1e-3) << j;
}

TEST(probit_theory, fixed_large_r_recovers_the_probit_coefficients) {
  const int n = 3000, k = 3, ndraws = 6000, nburn = 500;
  const double beta_true[k] = {0.4, -0.8, 0.6};
  sim g{977};
  std::vector<double> X(n * k), y(n);
  for (int j = 0; j < n; j++) {
    X[j] = 1.0;
    X[j + n] = g.normal();
    X[j + 2 * n] = g.unif() < 0.5 ? 0.0 : 1.0;
    double z = g.normal();
    for (int c = 0; c < k; c++) z += X[j + n * c] * beta_true[c];
    y[j] = z > 0.0 ? 1.0 : 0.0;
  }
  std::vector<double> mle = probit_mle(normal_law, y, X, n, k);

  std::vector<double> prec(k * k, 0.0), pm(k, 0.0);
  for (int c = 0; c < k; c++) prec[c * k + c] = 1e-4;
  std::vector<double> beta(ndraws * k), xb(n, 0.0), zm(n, 0.0), r(ndraws), vm(n, 0.0);
  setallsd(1234567890, 123456789);
  host_result run = host_run([&] {
    probit_gibbs(y.data(), X.data(), n, k, 1.0e6, ndraws, nburn, 0.0, 1.0, beta.data(),
                 xb.data(), zm.data(), r.data(), vm.data(), prec.data(), pm.data());
  });
  ASSERT_FALSE(run.failed) << run.error;

  for (int c = 0; c < k; c++) {
    summary s = summarise(&beta[c * ndraws], nburn, ndraws);
    EXPECT_EQ(s.mean > 0.0, beta_true[c] > 0.0) << "beta " << c;
    EXPECT_NEAR(s.mean, beta_true[c], 4.0 * s.sd) << "beta " << c;
    EXPECT_NEAR(s.mean, mle[c], 4.0 * s.mcse + 0.05 * s.sd) << "beta " << c;
  }
  for (int j = 0; j < n; j++) {
    EXPECT_EQ(zm[j] > 0.0, y[j] != 0.0) << j;
    EXPECT_TRUE(std::isfinite(zm[j])) << j;
  }
}

// With a small fixed r the latent errors are Student t with r degrees of
// freedom (a scale mixture of normals), so data simulated from that link
// must give back their coefficients.  This holds only when each latent
// draw is centred on x_j beta itself, whatever v_j.
TEST(probit_theory, fixed_small_r_recovers_the_t_link_coefficients) {
  const int n = 4000, k = 2, ndraws = 6000, nburn = 500;
  const double beta_true[k] = {0.3, 0.9}, dof = 4.0;
  sim g{4242};
  std::vector<double> X(n * k), y(n);
  for (int j = 0; j < n; j++) {
    X[j] = 1.0;
    X[j + n] = g.normal();
    double chi = 0.0;
    for (int t = 0; t < 4; t++) {
      double e = g.normal();
      chi += e * e;
    }
    double z = g.normal() / std::sqrt(chi / dof);
    for (int c = 0; c < k; c++) z += X[j + n * c] * beta_true[c];
    y[j] = z > 0.0 ? 1.0 : 0.0;
  }
  std::vector<double> mle = probit_mle(t4_law, y, X, n, k);
  std::vector<double> prec(k * k, 0.0), pm(k, 0.0);
  for (int c = 0; c < k; c++) prec[c * k + c] = 1e-4;
  std::vector<double> beta(ndraws * k), xb(n, 0.0), zm(n, 0.0), r(ndraws), vm(n, 0.0);
  setallsd(1234567890, 123456789);
  host_result run = host_run([&] {
    probit_gibbs(y.data(), X.data(), n, k, dof, ndraws, nburn, 0.0, 1.0, beta.data(),
                 xb.data(), zm.data(), r.data(), vm.data(), prec.data(), pm.data());
  });
  ASSERT_FALSE(run.failed) << run.error;
  for (int c = 0; c < k; c++) {
    summary s = summarise(&beta[c * ndraws], nburn, ndraws);
    EXPECT_NEAR(s.mean, beta_true[c], 4.0 * s.sd) << "beta " << c;
    EXPECT_NEAR(s.mean, mle[c], 4.0 * s.mcse + 0.05 * s.sd) << "beta " << c;
  }
}
