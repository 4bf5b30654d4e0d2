// The vectorised cumulatives: each element is the lower tail of one call of
// its cumulative routine, bit for bit; beta_cdf's work storage for n = 0
// and when memory runs out; symmetry of the beta at one half.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "distributions.h"
#include "matrix.h"
#include "mexhost.h"
#include "random.h"

namespace {

// Shared by the two hooks below and reset by counted(). The first is how many more requests may
// succeed, the second rises and falls with each block, and the third only rises, so a block taken
// and then freed still shows.
int allocations_left, live_blocks, blocks_taken;
void *counting_alloc(size_t size)
{
    // The test comes before the decrement takes effect, so a grant of 1 lets one request through
    // and refuses the next, while a grant of 0 refuses the first. Refused requests leave both
    // block counters alone.
    if (allocations_left-- <= 0) return nullptr;
    live_blocks++;
    blocks_taken++;
    return malloc(size);
}
void counting_release(void *p)
{
    // Releasing null is legal for free, so it must not lower the count of live blocks.
    if (p) live_blocks--;
    free(p);
}

// Runs body with at most grant successful allocations. The counters are zeroed before the hooks go
// in, and the hooks come out before returning, so later tests are not counted; the counters keep
// their values for the caller to check.
host_result counted(int grant, const std::function<void()> &body)
{
    allocations_left = grant;
    live_blocks = blocks_taken = 0;
    mat_set_allocator(counting_alloc, counting_release);
    host_result r = host_run(body);
    mat_set_allocator(nullptr, nullptr);
    return r;
}

}  // namespace

TEST(vectorised_cdf, each_element_is_the_lower_tail_of_its_cumulative)
{
    const std::vector<double> x = {0.0, 1e-8, 0.05, 0.3, 0.5, 0.77, 0.999, 1.0};
    // The discrete cumulatives get these too, so fractional counts such as 0.4 and 2.5 are
    // covered, and 300 is the binomial's number of trials.
    const std::vector<double> pts = {0.0, 0.4, 1.0, 2.5, 7.0, 19.0, 60.0, 300.0};
    const std::vector<double> tpts = {-50.0, -2.0, -0.1, 0.0, 0.3, 1.9, 8.0, 1e4};
    const double a = 2.5, b = 0.7, pr = 0.3, ompr = 1.0 - pr, nc = 3.2;
    // Pairs a vectorised routine with a scalar reference that keeps c, the lower tail, and drops
    // cc. The points are held by pointer and the lambdas capture by reference, so the locals above
    // must outlive the table.
    struct Case {
        const char *name;
        const std::vector<double> *at;
        std::function<void(int, const double *, double *)> vec;
        std::function<double(double)> one;
    };
    const Case cases[] = {
        {"beta_cdf", &x, [&](int n, const double *v, double *o) { beta_cdf(n, a, b, v, o); },
         [&](double v) { double y = 1.0 - v, c, cc; betacum(&v, &y, &a, &b, &c, &cc); return c; }},
        {"binom_cdf", &pts, [&](int n, const double *v, double *o) { binom_cdf(n, 300.0, pr, v, o); },
         [&](double v) { double xn = 300.0, c, cc; bincum(&v, &xn, &pr, &ompr, &c, &cc); return c; }},
        {"chisq_cdf", &pts, [&](int n, const double *v, double *o) { chisq_cdf(n, a, v, o); },
         [&](double v) { double c, cc; chicum(&v, &a, &c, &cc); return c; }},
        {"fdist_cdf", &pts, [&](int n, const double *v, double *o) { fdist_cdf(n, a, b, v, o); },
         [&](double v) { double c, cc; fcum(&v, &a, &b, &c, &cc); return c; }},
        {"gamma_cdf", &pts, [&](int n, const double *v, double *o) { gamma_cdf(n, a, v, o); },
         [&](double v) { double c, cc; gamcum(&v, &a, &c, &cc); return c; }},
        {"negbin_cdf", &pts, [&](int n, const double *v, double *o) { negbin_cdf(n, 4.0, pr, v, o); },
         [&](double v) { double xn = 4.0, c, cc; nbincum(&v, &xn, &pr, &ompr, &c, &cc); return c; }},
        {"nchisq_cdf", &pts, [&](int n, const double *v, double *o) { nchisq_cdf(n, a, nc, v, o); },
         [&](double v) { double c, cc; chincum(&v, &a, &nc, &c, &cc); return c; }},
        {"nfdist_cdf", &pts, [&](int n, const double *v, double *o) { nfdist_cdf(n, a, 9.0, nc, v, o); },
         [&](double v) { double d = 9.0, c, cc; fnccum(&v, &a, &d, &nc, &c, &cc); return c; }},
        {"poisson_cdf", &pts, [&](int n, const double *v, double *o) { poisson_cdf(n, 7.5, v, o); },
         [&](double v) { double l = 7.5, c, cc; poicum(&v, &l, &c, &cc); return c; }},
        {"tdist_cdf", &tpts, [&](int n, const double *v, double *o) { tdist_cdf(n, a, v, o); },
         [&](double v) { double c, cc; tcum(&v, &a, &c, &cc); return c; }},
    };
    for (const Case &c : cases) {
        const int n = (int)c.at->size();
        // One spare element past n holds a marker that shows any write beyond the end.
        std::vector<double> out(n + 1, -99.0);
        c.vec(n, c.at->data(), out.data());
        // Equality is exact on purpose: a tolerance would hide a different order of arithmetic.
        for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], c.one((*c.at)[i])) << c.name << " element " << i;
        EXPECT_EQ(out[n], -99.0) << c.name << " wrote past n";
    }
}

TEST(vectorised_cdf, beta_at_one_half_with_equal_shapes_is_one_half)
{
    const double half[3] = {0.5, 0.5, 0.5};
    // With a = b the density mirrors about 0.5, so half the mass lies below it whatever the shape.
    // A small tolerance allows for rounding.
    for (double ab : {0.3, 1.0, 7.0, 250.0}) {
        double out[3];
        beta_cdf(3, ab, ab, half, out);
        for (double v : out) EXPECT_NEAR(v, 0.5, 1e-15) << "a = b = " << ab;
    }
}

TEST(vectorised_cdf, beta_cdf_takes_and_releases_its_storage_even_for_no_elements)
{
    double sentinel = -99.0, x = 0.5;
    for (int n : {0, -2}) {
        // A grant of 100 is ample, so the count reflects what beta_cdf asks for, not a refusal.
        host_result r = counted(100, [&] { beta_cdf(n, 2.0, 2.0, &x, &sentinel); });
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(blocks_taken, 1) << "n = " << n;
        EXPECT_EQ(live_blocks, 0) << "n = " << n;
        EXPECT_EQ(sentinel, -99.0);
    }
    // With nothing granted the first request fails; the untouched sentinel shows that no result
    // was written before the error.
    host_result r = counted(0, [&] { beta_cdf(1, 2.0, 2.0, &x, &sentinel); });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, "Out of memory in BETA_CDF");
    EXPECT_EQ(live_blocks, 0);
    EXPECT_EQ(sentinel, -99.0);

    // the other cumulatives take nothing
    r = counted(0, [&] { chisq_cdf(1, 2.0, &x, &sentinel); tdist_cdf(1, 2.0, &x, &sentinel); });
    // Both checks matter, since a refused request would not raise blocks_taken.
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(blocks_taken, 0);
}
