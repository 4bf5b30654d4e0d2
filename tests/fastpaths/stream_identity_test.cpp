// The lean generator path against the plain form: the same values, bit for
// bit, over long runs of each generator on the draw loop's road.  Both are
// reached through the stream probe, built once against the support library
// and once against its plain reference build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mexhost.h"

namespace {

struct Case {
    const char *name;
    double count;
    double param;
};

// 10^7 draws of each generator the chains call per observation and of the
// raw and uniform steps beneath them; 10^6 of the rarer shapes and paths.
const Case kCases[] = {
    {"ignraw", 1e7, 0.0},      {"unif01", 1e7, 0.0},    {"stdnormal", 1e7, 0.0},
    {"stdexpo", 1e7, 0.0},     {"stdgamma", 1e7, 3.0},  {"stdgamma", 1e6, 0.5},
    {"stdgamma", 1e6, 30.0},   {"stdgamma", 1e6, 1.0},  {"genchisq", 1e7, 6.0},
    {"genchisq", 1e6, 1.5},    {"genchisq", 1e6, 1e5},  {"gengamma", 1e6, 2.5},
    {"truncn", 1e6, 1.0},      {"truncn", 1e6, 30.0},
};

struct Seeds {
    double s1, s2;
};
const Seeds kSeeds[] = {{1234567890, 123456789}, {1, 1}, {2147483562, 2147483398}};

host_module *load(const char *path)
{
    std::string why;
    host_module *m = host_open(path, &why);
    EXPECT_NE(m, nullptr) << path << ": " << why;
    return m;
}

std::vector<double> values(const mxArray *a)
{
    const double *p = mxGetPr(a);
    return std::vector<double>(p, p + mxGetM(a) * mxGetN(a));
}

TEST(FastPaths, generators_draw_the_plain_forms_values_bit_for_bit)
{
    host_set_echo(false);
    host_module *fast = load(FAST_PROBE);
    host_module *plain = load(PLAIN_PROBE);
    ASSERT_TRUE(fast && plain);
    for (const Case &c : kCases) {
        for (const Seeds &s : kSeeds) {
            // the long runs from the first seed pair only
            const double count = &s == kSeeds ? c.count : 1e5;
            host_array name(host_create_char(1, std::string(c.name).size(), c.name));
            host_array n(host_create_matrix(1, 1, {count}));
            host_array s1(host_create_matrix(1, 1, {s.s1}));
            host_array s2(host_create_matrix(1, 1, {s.s2}));
            host_array p(host_create_matrix(1, 1, {c.param}));
            std::vector<const mxArray *> in = {name.get(), n.get(), s1.get(), s2.get(), p.get()};
            host_result a = host_call(fast, 2, in);
            host_result b = host_call(plain, 2, in);
            ASSERT_FALSE(a.failed) << c.name << ": " << a.error;
            ASSERT_FALSE(b.failed) << c.name << ": " << b.error;
            EXPECT_EQ(values(a.outputs[1]), values(b.outputs[1]))
                << c.name << "(" << c.param << "), first values, seeds " << s.s1 << " " << s.s2;
            EXPECT_EQ(values(a.outputs[0]), values(b.outputs[0]))
                << c.name << "(" << c.param << "), digest of " << count << " draws, seeds " << s.s1
                << " " << s.s2;
        }
    }
    host_close(fast);
    host_close(plain);
}

// The truncated draws with their element-wise work on several threads.
TEST(FastPaths, truncated_draws_on_threads_equal_the_plain_routine)
{
    host_set_echo(false);
    host_module *fast = load(FAST_PROBE);
    host_module *plain = load(PLAIN_PROBE);
    ASSERT_TRUE(fast && plain);
    for (double var : {1.0, 0.01, 400.0}) {
        host_array name(host_create_char(1, 6, "truncn"));
        host_array n(host_create_matrix(1, 1, {2e5}));
        host_array s1(host_create_matrix(1, 1, {987654321}));
        host_array s2(host_create_matrix(1, 1, {55555}));
        host_array p(host_create_matrix(1, 1, {var}));
        host_array one(host_create_matrix(1, 1, {1}));
        std::vector<const mxArray *> in = {name.get(), n.get(), s1.get(), s2.get(), p.get(), one.get()};
        host_result b = host_call(plain, 2, in);
        ASSERT_FALSE(b.failed) << b.error;
        for (double threads : {1, 3, 8}) {
            host_array t(host_create_matrix(1, 1, {threads}));
            in[5] = t.get();
            host_result a = host_call(fast, 2, in);
            ASSERT_FALSE(a.failed) << a.error;
            EXPECT_EQ(values(a.outputs[0]), values(b.outputs[0])) << "variance " << var << ", " << threads << " threads";
        }
    }
    host_close(fast);
    host_close(plain);
}

// Runs of chi-squares drawn in parallel: the values of the serial calls and
// the generator left where they leave it, for every thread count, for runs
// around the lengths where blocks drawn ahead and threads start, and for
// the degrees of freedom r + 1 the chains draw with, small to large and
// fractional: shapes below 1 (GS), exactly 1 and just above (GD with many
// quotient tests and rejections), and each of GD's three hat regimes.
TEST(FastPaths, chi_square_runs_equal_the_serial_calls_for_every_thread_count)
{
    host_set_echo(false);
    host_module *fast = load(FAST_PROBE);
    host_module *plain = load(PLAIN_PROBE);
    ASSERT_TRUE(fast && plain);
    const double counts[] = {1, 511, 512, 1000, 2047, 2048, 16385, 100003, 1000000};
    const double dfs[] = {6.0, 1.2, 1.5, 1.97, 2.0, 2.3, 3.0, 5.0, 11.7, 30.0, 200.0, 1e5};
    for (double count : counts)
        for (double df : dfs) {
            if (count == 1000000 && df != 6.0 && df != 1.5 && df != 2.3) continue;
            host_array name(host_create_char(1, 9, "chisqfill"));
            host_array n(host_create_matrix(1, 1, {count}));
            host_array s1(host_create_matrix(1, 1, {1234567890}));
            host_array s2(host_create_matrix(1, 1, {123456789}));
            host_array p(host_create_matrix(1, 1, {df}));
            host_array one(host_create_matrix(1, 1, {1}));
            std::vector<const mxArray *> in = {name.get(), n.get(), s1.get(), s2.get(), p.get(), one.get()};
            host_result b = host_call(plain, 2, in);
            ASSERT_FALSE(b.failed) << b.error;
            for (double threads : {1, 2, 3, 4, 8, 13}) {
                host_array t(host_create_matrix(1, 1, {threads}));
                in[5] = t.get();
                host_result a = host_call(fast, 2, in);
                ASSERT_FALSE(a.failed) << a.error;
                EXPECT_EQ(values(a.outputs[0]), values(b.outputs[0]))
                    << count << " chi-squares of df " << df << " on " << threads << " threads";
            }
        }
    host_close(fast);
    host_close(plain);
}

}  // namespace
