// The vectorised draw routines: each equals n calls of its generator, bit
// for bit; the binomial check sequence; tdist_rnd's order of draws; work
// storage for n = 0 and when memory runs out; multinom_rnd's console lines
// and stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "matrix.h"
#include "mexhost.h"
#include "random.h"

namespace {

const int kSeed1 = 1234567890, kSeed2 = 123456789;
const int kFirstRaw = 695163044;  // first raw value after seeding with kSeed1, kSeed2

// Shared by the two allocator hooks below and reset by counted(): the requests still to be
// granted, the blocks handed out and not yet returned, and the total handed out.
int allocations_left, live_blocks, blocks_taken;
void *counting_alloc(size_t size)
{
    // The test reads the value before the decrement, so a grant of 1 lets the first request
    // through and refuses the second. A refused request leaves both block counts alone.
    if (allocations_left-- <= 0) return nullptr;
    live_blocks++;
    blocks_taken++;
    return malloc(size);
}
void counting_release(void *p)
{
    // A null pointer was never counted as live, so it must not lower the balance; free accepts it.
    if (p) live_blocks--;
    free(p);
}

// Runs body as a host call with range storage counted; the first `grant`
// blocks are given, later ones refused.
host_result counted(int grant, const std::function<void()> &body)
{
    // The counters are set before the hooks go in, so blocks from an earlier case cannot leak into
    // this one's counts.
    allocations_left = grant;
    live_blocks = blocks_taken = 0;
    mat_set_allocator(counting_alloc, counting_release);
    host_result r = host_run(body);
    // Reached after a failing body too, because host_run hands the failure back in its result; the
    // counters then stay readable for the caller's checks.
    mat_set_allocator(nullptr, nullptr);
    return r;
}

}  // namespace

TEST(vectorised_rnd, each_routine_equals_successive_generator_calls)
{
    // parameters not representable in single precision: rounded per element
    const double a = 2.3, b = 0.7, df = 3.3, nc = 1.9;
    // vec fills n elements in one call and one makes a single generator call. Both capture the
    // same double parameters, and one casts them to float as the routine is expected to, which is
    // what makes exact equality a fair demand.
    struct Case {
        const char *name;
        std::function<void(int, double *)> vec;
        std::function<double()> one;
    };
    const Case cases[] = {
        {"beta_rnd", [&](int n, double *o) { beta_rnd(n, a, b, o); }, [&] { return (double)genbeta((float)a, (float)b); }},
        {"binom_rnd", [&](int n, double *o) { binom_rnd(n, 17, 0.3, o); }, [&] { return (double)ignbin(17, (float)0.3); }},
        {"chisq_rnd", [&](int n, double *o) { chisq_rnd(n, df, o); }, [&] { return (double)genchisq((float)df); }},
        {"expo_rnd", [&](int n, double *o) { expo_rnd(n, a, o); }, [&] { return (double)genexpo((float)a); }},
        {"fdist_rnd", [&](int n, double *o) { fdist_rnd(n, a, df, o); }, [&] { return (double)genfdist((float)a, (float)df); }},
        {"gamma_rnd", [&](int n, double *o) { gamma_rnd(n, a, b, o); }, [&] { return (double)gengamma((float)a, (float)b); }},
        {"negbin_rnd", [&](int n, double *o) { negbin_rnd(n, 4, 0.3, o); }, [&] { return (double)ignnbn(4, (float)0.3); }},
        {"nchisq_rnd", [&](int n, double *o) { nchisq_rnd(n, df, nc, o); }, [&] { return (double)gennchisq((float)df, (float)nc); }},
        {"nfdist_rnd", [&](int n, double *o) { nfdist_rnd(n, a, df, nc, o); }, [&] { return (double)gennfdist((float)a, (float)df, (float)nc); }},
        {"poisson_rnd", [&](int n, double *o) { poisson_rnd(n, 13.1, o); }, [&] { return (double)ignpoi((float)13.1); }},
    };
    const int n = 40;
    for (const Case &c : cases) {
        // The extra element holds a marker that must survive, so a write at index n shows up.
        std::vector<double> got(n + 1, -99.0);
        setallsd(kSeed1, kSeed2);
        c.vec(n, got.data());
        // The raw value that follows the vector call marks where it left the stream; the scalar
        // loop has to arrive at the same one.
        int next_raw = ignraw();
        setallsd(kSeed1, kSeed2);
        for (int i = 0; i < n; ++i) EXPECT_EQ(got[i], c.one()) << c.name << " element " << i;
        EXPECT_EQ(ignraw(), next_raw) << c.name << ": stream consumed differently";
        EXPECT_EQ(got[n], -99.0) << c.name << " wrote past n";
    }
}

TEST(vectorised_rnd, binom_rnd_reproduces_the_binomial_check_sequence)
{
    setallsd(kSeed1, kSeed2);
    double out[8];
    binom_rnd(8, 10, 0.3, out);
    // Exact counts, tied to the two seeds and to drawing in order; their mean is 20 / 8 = 2.5,
    // near the expected 10 * 0.3 = 3.
    const double want[8] = {2, 2, 3, 2, 2, 2, 3, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], want[i]) << "draw " << i + 1;
}

TEST(vectorised_rnd, tdist_rnd_draws_all_normals_before_the_chi_squares)
{
    const int n = 25;
    const double df = 4.6;
    std::vector<double> got(n);
    setallsd(kSeed1, kSeed2);
    tdist_rnd(n, df, got.data());

    std::vector<double> z(n);
    setallsd(kSeed1, kSeed2);
    // All 25 normals come off the stream before the first chi-square. Drawing them in pairs would
    // give each deviate other uniforms and break the equality below.
    stdn_vec(n, z.data());
    for (int i = 0; i < n; ++i) {
        double c = genchisq((float)df);
        // The comparison is bit for bit, so the grouping matters: the product comes first, then
        // the division. The root uses df in double precision, while the chi-square above takes it
        // rounded to float.
        EXPECT_EQ(got[i], (std::sqrt(df) * z[i]) / std::sqrt(c)) << "element " << i;
    }
}

TEST(vectorised_rnd, no_elements_write_nothing_but_take_and_release_work_storage)
{
    const float p[3] = {0.2f, 0.3f, 0.5f};
    double sentinel = -99.0, *rows[1] = {&sentinel};
    const struct {
        const char *name;
        std::function<void(int)> call;
        // Blocks the routine must request even when there is nothing to draw: two for tdist_rnd,
        // one for multinom_rnd, none for the plain loops.
        int blocks;
    } cases[] = {
        {"tdist_rnd", [&](int n) { tdist_rnd(n, 3.0, &sentinel); }, 2},
        {"multinom_rnd", [&](int n) { multinom_rnd(n, 10, 3, p, rows); }, 1},
        {"chisq_rnd", [&](int n) { chisq_rnd(n, 3.0, &sentinel); }, 0},
        {"binom_rnd", [&](int n) { binom_rnd(n, 10, 0.3, &sentinel); }, 0},
    };
    for (const auto &c : cases) {
        for (int n : {0, -3}) {
            setallsd(kSeed1, kSeed2);
            // A grant of 100 is far above the largest expected count of 2, so no request is
            // refused here.
            host_result r = counted(100, [&] { c.call(n); });
            EXPECT_FALSE(r.failed) << c.name;
            EXPECT_EQ(r.console, "") << c.name;
            EXPECT_EQ(blocks_taken, c.blocks) << c.name << " n = " << n;
            EXPECT_EQ(live_blocks, 0) << c.name << " n = " << n;
            EXPECT_EQ(sentinel, -99.0) << c.name;
            // The first raw value after seeding is still unread, so nothing was drawn.
            EXPECT_EQ(ignraw(), kFirstRaw) << c.name << " drew for n = " << n;
        }
    }
}

TEST(vectorised_rnd, exhausted_memory_is_a_host_error_with_storage_released)
{
    const float p[3] = {0.2f, 0.3f, 0.5f};
    double out[4] = {0, 0, 0, 0};
    double *rows[4] = {out, out, out, out};
    const struct {
        // With 0 the first request fails; with 1 tdist_rnd gets its first block and is refused the
        // second, so it has to give the first one back before raising the error.
        int grant;
        const char *error;
        std::function<void()> call;
    } cases[] = {
        {0, "Out of memory in TDIST_RND", [&] { tdist_rnd(4, 3.0, out); }},
        {1, "Out of memory in TDIST_RND", [&] { tdist_rnd(4, 3.0, out); }},
        {0, "Out of memory in MULTINOM_RND", [&] { multinom_rnd(1, 10, 3, p, rows); }},
    };
    for (const auto &c : cases) {
        host_result r = counted(c.grant, c.call);
        EXPECT_TRUE(r.failed) << c.error;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(live_blocks, 0) << c.error << " after " << c.grant;
    }
}

TEST(vectorised_rnd, multinom_rnd_prints_each_first_count_and_copies_the_rows)
{
    const int n = 5, ncat = 4;
    const float p[ncat] = {0.1f, 0.4f, 0.3f, 0.2f};
    // The bounds are inclusive: rows 0 to 4 and columns 0 to 3.
    double **out = mat_alloc(0, n - 1, 0, ncat - 1);
    setallsd(kSeed1, kSeed2);
    host_result r = host_run([&] { multinom_rnd(n, 30, ncat, p, out); });
    ASSERT_FALSE(r.failed);

    std::string want;
    int counts[ncat];
    // Replaying the same stream through genmul gives both the expected rows and the expected
    // console text, one line per draw with the count of category 0.
    setallsd(kSeed1, kSeed2);
    for (int i = 0; i < n; ++i) {
        genmul(30, p, ncat, counts);
        want += " a = " + std::to_string(counts[0]) + " \n";
        double total = 0.0;
        for (int j = 0; j < ncat; ++j) {
            EXPECT_EQ(out[i][j], counts[j]) << "draw " << i << " category " << j;
            total += out[i][j];
        }
        // The counts are small whole numbers, exact in double, so their sum can be compared
        // without a tolerance.
        EXPECT_EQ(total, 30.0);
    }
    EXPECT_EQ(r.console, want);
    mat_free(out, 0, n - 1, 0);
}

TEST(vectorised_rnd, refused_parameters_stop_at_the_first_element_with_the_generators_message)
{
    const float p1[1] = {1.0f};
    double out[3] = {-99.0, -99.0, -99.0};
    double *rows[3] = {out, out + 1, out + 2};
    const struct {
        const char *name;
        std::function<void()> call;
        const char *console, *error;
    } cases[] = {
        {"multinom_rnd ncat 1", [&] { multinom_rnd(3, 10, 1, p1, rows); }, "NCAT <= 1 in GENMUL\n",
         "exiting Sorvel with error"},
        {"chisq_rnd df -1", [&] { chisq_rnd(3, -1.0, out); }, " Value of DF:    -1.000000E+00\n",
         "Problem generating chi-squared deviate"},
        {"tdist_rnd df 0", [&] { tdist_rnd(3, 0.0, out); }, " Value of DF:     0.000000E+00\n",
         "Problem generating chi-squared deviate"},
    };
    for (const auto &c : cases) {
        setallsd(kSeed1, kSeed2);
        // as in a module call: range storage is host memory, which the host
        // reclaims when the call is abandoned
        host_result r = host_run([&] {
            // Set inside the body so that mxMalloc and mxFree are used within the host call.
            mat_set_allocator(mxMalloc, mxFree);
            c.call();
        });
        // Placed outside the body because the error abandons it at c.call(), and a reset written
        // after that call would be skipped.
        mat_set_allocator(nullptr, nullptr);
        EXPECT_TRUE(r.failed) << c.name;
        EXPECT_EQ(r.console, c.console) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // For tdist_rnd this also means that the normals, drawn before the refused chi-square,
        // have not been put in the output.
        EXPECT_EQ(out[0], -99.0) << c.name;
    }
}
