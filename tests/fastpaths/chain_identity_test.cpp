// The fast chains against the plain reference build of the same sources:
// every output bit for bit, the console text and any error the same, over
// seed phrases, shapes on either side of the size where the workers start,
// r fixed and drawn, and every thread count the workers may be given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "mexhost.h"

namespace {

struct Shape {
    int n, k, ndraws, nburn;
};
// the workers start at 4096 observations
const Shape kShapes[] = {{1, 1, 6, 2}, {7, 3, 25, 5}, {2000, 4, 20, 5}, {4095, 2, 6, 2}, {4096, 2, 6, 2}, {20000, 13, 4, 1},
                         {40000, 10, 5, 2}};
const char *const kPhrases[] = {"fast and plain", "x"};
const char *const kThreads[] = {"1", "2", "3", "8"};

struct Data {
    std::vector<double> X, y_lin, y_bin;
};

// a constant and k - 1 regressors; t(3) errors
Data simulate(int n, int k, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> z(0.0, 1.0);
    std::chi_squared_distribution<double> chi(3.0);
    Data d;
    d.X.assign((size_t)n * k, 1.0);
    for (int c = 1; c < k; c++)
        for (int j = 0; j < n; j++) d.X[(size_t)c * n + j] = z(gen);
    for (int j = 0; j < n; j++) {
        double xb = 0.0;
        for (int c = 0; c < k; c++) xb += d.X[(size_t)c * n + j] * (0.5 - 0.2 * c);
        double e = z(gen) / std::sqrt(chi(gen) / 3.0);
        d.y_lin.push_back(xb + e);
        d.y_bin.push_back(xb + e > 0.0 ? 1.0 : 0.0);
    }
    return d;
}

mxArray *scalar(double x) { return host_create_matrix(1, 1, {x}); }

struct Call {
    std::vector<host_array> in;
    std::vector<const mxArray *> view() const
    {
        std::vector<const mxArray *> v;
        for (auto &a : in) v.push_back(a.get());
        return v;
    }
};

Call regression_call(const Data &d, const Shape &s, double r_rate, const char *phrase, double sig_df = 2.0)
{
    Call c;
    std::vector<double> P((size_t)s.k * s.k, 0.0), pm(s.k, 0.05);
    for (int i = 0; i < s.k; i++) P[(size_t)i * s.k + i] = 0.01;
    c.in.emplace_back(host_create_matrix(s.n, 1, d.y_lin));
    c.in.emplace_back(host_create_matrix(s.n, s.k, d.X));
    c.in.emplace_back(scalar(4.0));
    c.in.emplace_back(scalar(s.ndraws));
    c.in.emplace_back(scalar(s.nburn));
    c.in.emplace_back(scalar(sig_df));
    c.in.emplace_back(scalar(1.5));
    c.in.emplace_back(scalar(r_rate));
    c.in.emplace_back(scalar(3.0));
    c.in.emplace_back(host_create_matrix(s.k, s.k, P));
    c.in.emplace_back(host_create_matrix(s.k, 1, pm));
    c.in.emplace_back(host_create_char(1, strlen(phrase), phrase));
    return c;
}

Call probit_call(const Data &d, const Shape &s, double r_rate, const char *phrase)
{
    Call c;
    std::vector<double> P((size_t)s.k * s.k, 0.0), pm(s.k, 0.05);
    for (int i = 0; i < s.k; i++) P[(size_t)i * s.k + i] = 0.01;
    c.in.emplace_back(host_create_matrix(s.n, 1, d.y_bin));
    c.in.emplace_back(host_create_matrix(s.n, s.k, d.X));
    c.in.emplace_back(scalar(4.0));
    c.in.emplace_back(scalar(s.ndraws));
    c.in.emplace_back(scalar(s.nburn));
    c.in.emplace_back(scalar(r_rate));
    c.in.emplace_back(scalar(3.0));
    c.in.emplace_back(host_create_matrix(s.k, s.k, P));
    c.in.emplace_back(host_create_matrix(s.k, 1, pm));
    c.in.emplace_back(host_create_char(1, strlen(phrase), phrase));
    return c;
}

bool same_bits(const mxArray *a, const mxArray *b)
{
    if (mxGetM(a) != mxGetM(b) || mxGetN(a) != mxGetN(b)) return false;
    return memcmp(mxGetPr(a), mxGetPr(b), sizeof(double) * mxGetM(a) * mxGetN(a)) == 0;
}

// console text with the times of progress lines left out
std::string untimed(const std::string &text)
{
    return std::regex_replace(text, std::regex("[0-9.]+ s (elapsed|left)|done in [0-9.]+ s"), "(time)");
}

class ChainIdentity : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host_set_echo(false);
        std::string why;
        for (int i = 0; i < 2; i++) {
            fast[i] = host_open(kFast[i], &why);
            ASSERT_NE(fast[i], nullptr) << why;
            plain[i] = host_open(kPlain[i], &why);
            ASSERT_NE(plain[i], nullptr) << why;
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; i++) {
            if (fast[i]) host_close(fast[i]);
            if (plain[i]) host_close(plain[i]);
        }
        unsetenv("GIBBS_THREADS");
        unsetenv("GIBBS_PROGRESS");
    }
    // module 0: tembrik (4 outputs), 1: nuvask (5 outputs)
    void expect_same(int module, const Call &c, const std::string &what)
    {
        const int nlhs = module == 0 ? 4 : 5;
        unsetenv("GIBBS_THREADS");
        host_result want = host_call(plain[module], nlhs, c.view());
        for (const char *threads : kThreads) {
            setenv("GIBBS_THREADS", threads, 1);
            host_result got = host_call(fast[module], nlhs, c.view());
            ASSERT_EQ(got.failed, want.failed) << what << ", threads " << threads << ": " << got.error;
            EXPECT_EQ(got.error, want.error) << what << ", threads " << threads;
            EXPECT_EQ(untimed(got.console), untimed(want.console)) << what << ", threads " << threads;
            ASSERT_EQ(got.outputs.size(), want.outputs.size());
            for (size_t o = 0; o < got.outputs.size(); o++)
                EXPECT_TRUE(same_bits(got.outputs[o], want.outputs[o]))
                    << what << ", output " << o + 1 << ", threads " << threads;
        }
    }
    const char *kFast[2] = {FAST_TEMBRIK, FAST_NUVASK};
    const char *kPlain[2] = {PLAIN_TEMBRIK, PLAIN_NUVASK};
    host_module *fast[2] = {nullptr, nullptr}, *plain[2] = {nullptr, nullptr};
};

TEST_F(ChainIdentity, fast_chains_equal_the_plain_build_bit_for_bit)
{
    for (const Shape &s : kShapes) {
        Data d = simulate(s.n, s.k, 11u + (unsigned)s.n);
        for (const char *phrase : kPhrases)
            for (double r_rate : {0.0, 0.5}) {
                std::string what = "n " + std::to_string(s.n) + " k " + std::to_string(s.k) +
                                   " '" + phrase + "' r_rate " + std::to_string(r_rate);
                expect_same(0, regression_call(d, s, r_rate, phrase), "tembrik " + what);
                expect_same(1, probit_call(d, s, r_rate, phrase), "nuvask " + what);
            }
    }
}

// Progress lines come from the calling thread at the end of each draw
// while the workers run the draws' passes; the draws stay the same.
TEST_F(ChainIdentity, progress_lines_leave_the_threaded_draws_alone)
{
    const Shape s = {20000, 4, 5, 1};
    Data d = simulate(s.n, s.k, 3u);
    setenv("GIBBS_PROGRESS", "1e-12", 1); /* a line after every draw */
    expect_same(0, regression_call(d, s, 0.5, "progress"), "tembrik with progress lines");
    expect_same(1, probit_call(d, s, 0.5, "progress"), "nuvask with progress lines");
    host_result r = host_call(fast[0], 4, regression_call(d, s, 0.5, "progress").view());
    EXPECT_EQ(std::count(r.console.begin(), r.console.end(), '\n'), s.ndraws) << r.console;
}

// The failures on the way: the inversion notice and the Cholesky error of
// a precision with a zero row (a zero column of X, no prior on it), and the
// chi-square generator's refusal of n + sig_df <= 0, with threads too.
TEST_F(ChainIdentity, failures_are_reported_as_the_plain_build_reports_them)
{
    for (int n : {50, 20000}) {
        Shape s = {n, 3, 4, 1};
        Data d = simulate(n, 3, 5u);
        for (int j = 0; j < n; j++) d.X[(size_t)2 * n + j] = 0.0;
        Call c = regression_call(d, s, 0.0, "zero column");
        std::vector<double> P(9, 0.0);
        P[0] = P[4] = 0.01;
        c.in[9].reset(host_create_matrix(3, 3, P));
        expect_same(0, c, "tembrik, zero column, n " + std::to_string(n));
        Call p = probit_call(d, s, 0.0, "zero column");
        p.in[7].reset(host_create_matrix(3, 3, P));
        expect_same(1, p, "nuvask, zero column, n " + std::to_string(n));

        Data ok = simulate(n, 3, 6u);
        expect_same(0, regression_call(ok, s, 0.0, "bad df", -(double)n - 5.0), "tembrik, sig_df");
    }
}

}  // namespace
