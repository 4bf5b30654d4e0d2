// Parameterised continuous generators: beta check values, moments of every
// family (standard generators included), degenerate parameters, the
// parameter and ratio errors, and the extreme uniform in the beta loops.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mexhost.h"
#include "random.h"
#include "raw_target.h"

namespace {

// The check values in this file hold only for this seed pair; passing both to setallsd puts the
// stream back at a known start, so a case can be replayed draw for draw.
const int default_seed1 = 1234567890, default_seed2 = 123456789;
const int raw_one = 2147483562;  // unif01 of exactly 1.0

// Builds the console text a failing call must print. Every call passes three doubles whatever the
// format holds: printf ignores surplus arguments, so a format with one %16.6E uses x alone and the
// defaults for y and z never show. A value of 0.0 prints as 0.000000E+00, padded on the left to 16
// characters.
std::string detail(const char *fmt, double x, double y = 0.0, double z = 0.0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, x, y, z);
    return buf;
}

TEST(ContinuousGenerators, beta_first_draws_after_default_seeding_match_check_values)
{
    struct Case {
        float aa, bb;
        double expected[3];  // five significant digits
    };
    const Case cases[] = {
        {2.0f, 3.0f, {0.29157, 0.39585, 0.30958}},   // BB
        {0.5f, 0.5f, {0.18640, 0.48678, 0.22940}},   // BC
    };
    for (const Case &c : cases) {
        // Reseeding inside the loop makes each pair's three values independent of how many
        // uniforms the pair before it consumed.
        setallsd(default_seed1, default_seed2);
        // The tolerance is relative: for 0.18640 it is about 9.3e-6, wider than the 5e-6 that
        // rounding to five decimals can hide, yet tight enough to catch a different draw.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(genbeta(c.aa, c.bb), c.expected[k], 5e-5 * c.expected[k])
                << "genbeta(" << c.aa << ", " << c.bb << ") draw " << k + 1;
    }
}

// mean and variance of (chi2(n, lambda) / n) / (chi2(d) / d), for d > 4
void f_moments(double n, double d, double lambda, double *mean, double *var)
{
    // First and second raw moments of the noncentral chi-squared numerator: its variance 2(n + 2
    // lambda) plus its squared mean. The reciprocal of chi2(d) has moments 1/(d - 2) and 1/((d -
    // 2)(d - 4)), hence the need for d > 4. With n = 6, d = 30, lambda = 0, e1 is 6 and e2 is 48,
    // which gives a mean of 1.0714 and a variance of 0.5004.
    const double e1 = n + lambda, e2 = 2.0 * (n + 2.0 * lambda) + e1 * e1;
    *mean = d / n * e1 / (d - 2.0);
    *var = (d / n) * (d / n) * e2 / ((d - 2.0) * (d - 4.0)) - *mean * *mean;
}

double beta_mean(double a, double b) { return a / (a + b); }
// For a = 2, b = 3 this is 6 / (25 * 6) = 0.04, beside a mean of 0.4.
double beta_var(double a, double b) { return a * b / ((a + b) * (a + b) * (a + b + 1.0)); }

// Draws 100000 values per generator and compares their mean and variance with the exact ones,
// allowing five standard errors on each. The seed is fixed, so a run gives the same verdict every
// time for unchanged generators.
TEST(ContinuousGenerators, sample_mean_and_variance_match_exact_moments)
{
    struct Case {
        const char *name;
        std::function<float()> draw;
        double mean, var;
    };
    // These arrays must be filled before the table below is built, because each Case copies its
    // mean and variance at that point.
    double fm[3], fv[3];
    f_moments(6.0, 30.0, 0.0, &fm[0], &fv[0]);
    f_moments(1.0, 30.0, 2.0, &fm[1], &fv[1]);
    f_moments(4.0, 30.0, 2.0, &fm[2], &fv[2]);
    // The moments show how the parameters are read: gengamma(2, 6) has mean 6/2 and variance 6/4,
    // so its first argument is a rate; gennormal(-1.5, 2) has variance 4, so its second is a
    // standard deviation. In the alternating cases the first draw is thrown away and only the
    // returned one is measured.
    const std::vector<Case> cases = {
        {"stdnormal", [] { return stdnormal(); }, 0.0, 1.0},
        {"stdexpo", [] { return stdexpo(); }, 1.0, 1.0},
        {"stdgamma(0.3)", [] { return stdgamma(0.3f); }, 0.3, 0.3},
        {"stdgamma(1)", [] { return stdgamma(1.0f); }, 1.0, 1.0},
        {"stdgamma(1.7)", [] { return stdgamma(1.7f); }, 1.7, 1.7},
        {"stdgamma(6)", [] { return stdgamma(6.0f); }, 6.0, 6.0},
        {"stdgamma(30)", [] { return stdgamma(30.0f); }, 30.0, 30.0},
        // every call switches shape, so both set-ups are remade each time
        {"stdgamma(2) alternating with stdgamma(7)",
         [] { stdgamma(7.0f); return stdgamma(2.0f); }, 2.0, 2.0},
        {"stdgamma(7) alternating with stdgamma(2)",
         [] { stdgamma(2.0f); return stdgamma(7.0f); }, 7.0, 7.0},
        {"stdgamma(3) alternating with stdgamma(0.4)",
         [] { stdgamma(0.4f); return stdgamma(3.0f); }, 3.0, 3.0},
        {"genbeta(2, 3)", [] { return genbeta(2.0f, 3.0f); }, beta_mean(2, 3), beta_var(2, 3)},
        {"genbeta(2.5, 2.5)", [] { return genbeta(2.5f, 2.5f); }, 0.5, beta_var(2.5, 2.5)},
        {"genbeta(0.5, 0.5)", [] { return genbeta(0.5f, 0.5f); }, 0.5, beta_var(0.5, 0.5)},
        {"genbeta(0.3, 4)", [] { return genbeta(0.3f, 4.0f); }, beta_mean(0.3, 4), beta_var(0.3, 4)},
        {"genbeta(4, 0.3)", [] { return genbeta(4.0f, 0.3f); }, beta_mean(4, 0.3), beta_var(4, 0.3)},
        {"genbeta(1, 1)", [] { return genbeta(1.0f, 1.0f); }, 0.5, 1.0 / 12.0},
        {"genbeta(3, 1.5) alternating with genbeta(0.7, 0.2)",
         [] { genbeta(0.7f, 0.2f); return genbeta(3.0f, 1.5f); }, beta_mean(3, 1.5), beta_var(3, 1.5)},
        {"genchisq(3)", [] { return genchisq(3.0f); }, 3.0, 6.0},
        {"genchisq(0.6)", [] { return genchisq(0.6f); }, 0.6, 1.2},
        {"genexpo(2.5)", [] { return genexpo(2.5f); }, 2.5, 6.25},
        {"genfdist(6, 30)", [] { return genfdist(6.0f, 30.0f); }, fm[0], fv[0]},
        {"gengamma(2, 6)", [] { return gengamma(2.0f, 6.0f); }, 3.0, 1.5},
        {"gengamma(0.5, 0.7)", [] { return gengamma(0.5f, 0.7f); }, 1.4, 2.8},
        {"gennchisq(1, 2)", [] { return gennchisq(1.0f, 2.0f); }, 3.0, 10.0},
        {"gennchisq(4, 1.5)", [] { return gennchisq(4.0f, 1.5f); }, 5.5, 14.0},
        {"gennfdist(1, 30, 2)", [] { return gennfdist(1.0f, 30.0f, 2.0f); }, fm[1], fv[1]},
        {"gennfdist(4, 30, 2)", [] { return gennfdist(4.0f, 30.0f, 2.0f); }, fm[2], fv[2]},
        {"gennormal(-1.5, 2)", [] { return gennormal(-1.5f, 2.0f); }, -1.5, 4.0},
        {"genunf(-2, 5)", [] { return genunf(-2.0f, 5.0f); }, 1.5, 49.0 / 12.0},
    };
    const int n = 100000;
    // Seeded once for the whole table: the cases share one running stream, so adding, removing or
    // reordering a case changes the samples of those after it.
    setallsd(default_seed1, default_seed2);
    std::vector<double> x(n);
    for (const Case &c : cases) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            // The draws are kept because the central moments need the final mean, which is known
            // only after the first pass. Storing them as double also keeps the sum from losing
            // digits over 100000 terms.
            x[i] = c.draw();
            sum += x[i];
        }
        const double mean = sum / n;
        double m2 = 0.0, m4 = 0.0;
        for (int i = 0; i < n; ++i) {
            const double dev2 = (x[i] - mean) * (x[i] - mean);
            m2 += dev2;
            m4 += dev2 * dev2;
        }
        // Dividing by n - 1 gives the unbiased variance to set against c.var; m4 only feeds the
        // tolerance, so plain n is enough there.
        m2 /= n - 1;
        m4 /= n;
        // Uses the exact variance, so a generator with too wide a spread cannot loosen its own
        // check on the mean. For stdnormal this is sqrt(1/100000) = 0.00316, a tolerance of
        // 0.0158.
        const double se_mean = std::sqrt(c.var / n);
        // Large-sample standard error of a variance, (fourth central moment - variance squared) /
        // n under the root. Heavy-tailed families thus get a wider margin; for a normal it is
        // about sqrt(2/100000) = 0.0045.
        const double se_var = std::sqrt((m4 - m2 * m2) / n);
        EXPECT_NEAR(mean, c.mean, 5.0 * se_mean) << c.name << " mean";
        EXPECT_NEAR(m2, c.var, 5.0 * se_var) << c.name << " variance";
    }
}

// the noncentral generators' one-degree-of-freedom threshold and the float
// just below it; ncx2 and ncf compose the two paths from the standard draws
const float df_one = 1.000001f, below_df_one = std::nextafter(1.000001f, 0.0f);

// Squares one shifted normal and draws no gamma, so it consumes less of the stream than ncx2 does.
// The arithmetic stays in double until the return, since the results are compared for exact
// equality.
float ncx2_normal_only(float xnonc)
{
    const double z = (double)stdnormal() + std::sqrt((double)xnonc);
    return (float)(z * z);
}

// the gamma part first, then the normal; in double, not yet rounded
double ncx2(float df, float xnonc)
{
    // Twice a gamma of shape (df - 1)/2 is a chi-squared with df - 1 degrees of freedom. At df_one
    // the shape is only about 4.8e-7, but the draw must still be made, and before the normal, or
    // the stream would no longer line up.
    const float chi = stdgamma((float)(((double)df - 1.0) / 2.0));
    const double z = (double)stdnormal() + std::sqrt((double)xnonc);
    return 2.0 * (double)chi + z * z;
}

// The numerator arrives already drawn, since arguments are evaluated before the body runs; the
// denominator gamma therefore comes second in the stream. The quotient chi2(dfd)/dfd is rounded to
// float before the division, and that rounding can show in the last bit of the result.
float ncf(float xnum, float dfd)
{
    const float xden = (float)(2.0 * (double)stdgamma((float)((double)dfd / 2.0)) / (double)dfd);
    return (float)((double)xnum / (double)xden);
}

// Replays each generator against a reference built from the standard draws, demanding equal floats
// and an equal stream position afterwards. Zero scale or width still costs its draw: genexpo(0)
// consumes what stdexpo does and then returns 0.
TEST(ContinuousGenerators, boundary_parameters_take_their_stated_path_and_consumption)
{
    // draw: the generator at its boundary; reference: the standard draws it
    // rests on and the value the generator must return for them
    struct Case {
        const char *name;
        std::function<float()> draw, reference;
    };
    const Case cases[] = {
        {"gennchisq(just below 1.000001, 2)", [] { return gennchisq(below_df_one, 2.0f); },
         [] { return ncx2_normal_only(2.0f); }},
        {"gennchisq(1.000001, 2)", [] { return gennchisq(df_one, 2.0f); },
         [] { return (float)ncx2(df_one, 2.0f); }},
        {"gennfdist(just below 1.000001, 5, 2)", [] { return gennfdist(below_df_one, 5.0f, 2.0f); },
         [] { return ncf(ncx2_normal_only(2.0f), 5.0f); }},
        {"gennfdist(1.000001, 5, 2)", [] { return gennfdist(df_one, 5.0f, 2.0f); },
         [] { return ncf((float)(ncx2(df_one, 2.0f) / (double)df_one), 5.0f); }},
        {"genexpo(0)", [] { return genexpo(0.0f); }, [] { stdexpo(); return 0.0f; }},
        {"gennormal(5, 0)", [] { return gennormal(5.0f, 0.0f); }, [] { stdnormal(); return 5.0f; }},
        {"genunf(3, 3)", [] { return genunf(3.0f, 3.0f); }, [] { unif01(); return 3.0f; }},
        {"gennchisq(1, 0)", [] { return gennchisq(1.0f, 0.0f); },
         [] { const float z = stdnormal(); return (float)((double)z * (double)z); }},
    };
    const int reps = 50;  // long enough to pass through the rarer paths too
    for (const Case &c : cases) {
        std::vector<float> want(reps);
        setallsd(default_seed1, default_seed2);
        for (int k = 0; k < reps; ++k) want[k] = c.reference();
        // The raw value that follows the last reference draw marks the stream position; the
        // generator must leave the stream at the same place.
        const int next = ignraw();
        setallsd(default_seed1, default_seed2);
        // ASSERT rather than EXPECT: after one mismatch the two streams may be out of step, and
        // later differences would tell nothing.
        for (int k = 0; k < reps; ++k) ASSERT_EQ(c.draw(), want[k]) << c.name << " draw " << k + 1;
        EXPECT_EQ(ignraw(), next) << c.name << " consumed a different number of uniforms";
    }
}

TEST(ContinuousGenerators, beta_first_uniform_of_one_does_not_trap)
{
    struct Case {
        float aa, bb;
    };
    // Covers both parameters above 1, both below, and one on each side, with the unequal pairs in
    // both orders.
    const Case cases[] = {{2.0f, 3.0f}, {3.0f, 2.0f}, {0.5f, 0.5f}, {0.3f, 4.0f}, {4.0f, 0.3f}};
    for (const Case &c : cases) {
        // Set again for every pair, because the forced value holds only for the next raw draw.
        raw_target::set_next_raw(raw_one);
        const float x = genbeta(c.aa, c.bb);
        // Both ends are allowed, as rounding to float may reach them; a NaN fails because its
        // comparisons are false.
        EXPECT_TRUE(x >= 0.0f && x <= 1.0f) << "genbeta(" << c.aa << ", " << c.bb << ") = " << x;
    }
}

TEST(ContinuousGenerators, parameter_errors_print_detail_line_and_raise)
{
    struct Case {
        std::function<void()> call;
        // Both texts are compared in full, so spacing matters, including the line break that
        // gennfdist's message has before its last number.
        std::string console, error;
    };
    const std::vector<Case> cases = {
        {[] { genbeta(0.0f, 1.0f); }, detail(" AA: %16.6E BB %16.6E\n", 0.0, 1.0),
         "problem generating beta variate"},
        {[] { genbeta(1.0f, -2.0f); }, detail(" AA: %16.6E BB %16.6E\n", 1.0, -2.0),
         "problem generating beta variate"},
        {[] { genchisq(0.0f); }, detail(" Value of DF: %16.6E\n", 0.0),
         "Problem generating chi-squared deviate"},
        {[] { genexpo(-1.0f); }, detail(" Value of AV: %16.6E\n", -1.0),
         "Problem generating exponential deviate"},
        {[] { genfdist(0.0f, 3.0f); }, detail(" DFN value: %16.6E DFD value: %16.6E\n", 0.0, 3.0),
         "Problem generating F deviate"},
        {[] { genfdist(2.0f, -1.0f); }, detail(" DFN value: %16.6E DFD value: %16.6E\n", 2.0, -1.0),
         "Problem generating F deviate"},
        {[] { gengamma(1.0f, 0.0f); }, detail(" A value: %16.6E R value: %16.6E\n", 1.0, 0.0),
         "Problem generating gamma deviate"},
        {[] { gengamma(0.0f, 2.0f); }, detail(" A value: %16.6E R value: %16.6E\n", 0.0, 2.0),
         "Problem generating gamma deviate"},
        {[] { gennchisq(0.5f, 1.0f); },
         detail("Value of DF: %16.6E Value of XNONC: %16.6E\n", 0.5, 1.0),
         "Problem generating non-central chi-squared deviate"},
        {[] { gennchisq(2.0f, -0.5f); },
         detail("Value of DF: %16.6E Value of XNONC: %16.6E\n", 2.0, -0.5),
         "Problem generating non-central chi-squared deviate"},
        {[] { gennfdist(0.5f, 3.0f, 1.0f); },
         detail("DFN value: %16.6E DFD value: %16.6E XNONC value: \n%16.6E\n", 0.5, 3.0, 1.0),
         "Problem generating non-central F-deviate"},
        {[] { gennfdist(2.0f, 0.0f, 1.0f); },
         detail("DFN value: %16.6E DFD value: %16.6E XNONC value: \n%16.6E\n", 2.0, 0.0, 1.0),
         "Problem generating non-central F-deviate"},
        {[] { gennfdist(2.0f, 3.0f, -1.0f); },
         detail("DFN value: %16.6E DFD value: %16.6E XNONC value: \n%16.6E\n", 2.0, 3.0, -1.0),
         "Problem generating non-central F-deviate"},
        {[] { gennormal(0.0f, -1.0f); }, detail(" Value of SD: %16.6E\n", -1.0),
         "Problem generating normal deviate"},
        {[] { genunf(3.0f, 2.0f); },
         detail("LOW > HIGH in GENUNF: LOW %16.6E HIGH: %16.6E\n", 3.0, 2.0),
         "Problem generating uniform deviate"},
    };
    for (const Case &c : cases) {
        // Reseeding per case is what makes the raw value expected after the failure a known one,
        // the first of the default stream.
        setallsd(default_seed1, default_seed2);
        const host_result r = host_run(c.call);
        EXPECT_TRUE(r.failed) << c.error;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.console, c.console);
        // nothing is drawn before a parameter check
        EXPECT_EQ(ignraw(), 695163044) << c.error;
    }
}

TEST(ContinuousGenerators, rejected_beta_pair_is_not_remembered)
{
    // an accepted pair is remembered and skips the check; a rejected one
    // must be rejected again
    for (int k = 0; k < 2; ++k) {
        // The second pass is the real test: had the first call stored the pair before checking it,
        // this call would skip the check and not fail.
        const host_result r = host_run([] { genbeta(0.0f, 1.0f); });
        EXPECT_TRUE(r.failed) << "call " << k + 1;
        EXPECT_EQ(r.error, "problem generating beta variate");
    }
    // The repeated valid pair takes the remembered path, which must neither fail nor print.
    const host_result ok = host_run([] { genbeta(2.0f, 3.0f); genbeta(2.0f, 3.0f); });
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(ok.console, "");
}

TEST(ContinuousGenerators, no_pair_counts_as_remembered_before_one_is_accepted)
{
    // each case runs in a fresh process: the first pair is checked even
    // when it equals the value the remembered pair starts from
    const host_result r = host_run([] { genbeta(-1.0e37f, -1.0e37f); });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, "problem generating beta variate");
}

TEST(ContinuousGenerators, vanishing_denominator_raises_ratio_error_after_both_draws)
{
    // dfd = 1e-30 makes the denominator gamma underflow to 0
    struct Case {
        // The error line prints the numerator, so each case carries a replay that computes it from
        // the same draws and with the same rounding to float.
        std::function<void()> call;
        std::function<float()> numerator;  // the same draws, replayed
        const char *error;
    };
    const Case cases[] = {
        {[] { genfdist(3.0f, 1e-30f); },
         [] { return (float)(2.0 * (double)stdgamma(1.5f) / 3.0); }, "Problem generating F-deviate"},
        {[] { gennfdist(1.0f, 1e-30f, 2.0f); },
         [] {
             const double z = (double)stdnormal() + std::sqrt(2.0);
             return (float)(z * z);
         },
         "Problem generating non-central F-deviate"},
    };
    for (const Case &c : cases) {
        setallsd(default_seed1, default_seed2);
        const float xnum = c.numerator();
        // Confirms the premise at the very stream position where the generator draws its
        // denominator. If this gamma were not 0, the failure expected below would have no cause.
        ASSERT_EQ(stdgamma(0.5e-30f), 0.0f);
        // Rewinds the stream, since the replay above has used up the draws that the generator
        // itself must now make.
        setallsd(default_seed1, default_seed2);
        const host_result r = host_run(c.call);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.console, detail(" Numerator %16.6E Denominator %16.6E\n", xnum, 0.0));
    }
}

}  // namespace
