// Raw values drawn ahead in lanes: the values and the end state of the raw
// steps taken one by one, on both lane kernels, with and without the
// antithetic flag, for block lengths around the lane and segment sizes;
// a reader of uniforms through blocks (on both kernels) that hands back
// the stream just past its last value; and the chi-square runs and spans
// read through it, with the gamma generator's steps decided for several
// positions or passes at once, against the variates one by one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "random.h"
#include "rawstep.h"

namespace {

struct Start {
    int s1, s2, anti;
};
// the default pair, the smallest seeds and the largest, each way round
const Start kStarts[] = {{1234567890, 123456789, 0}, {1, 1, 0},
                         {2147483562, 2147483398, 0}, {1234567890, 123456789, 1},
                         {2147483562, 1, 1}};
const int kCounts[] = {0, 1, 15, 127, 128, 129, 255, 256, 1000, 1024, 1040, 4097};

rng_stream stream_at(const Start &s)
{
    setallsd(1234567890, 123456789); // initialises the package
    setant(s.anti);
    setsd(s.s1, s.s2);
    rng_stream st;
    rng_stream_open(&st);
    setant(0);
    return st;
}

void expect_same_place(const rng_stream &a, const rng_stream &b, const char *what)
{
    EXPECT_EQ(a.s1, b.s1) << what;
    EXPECT_EQ(a.s2, b.s2) << what;
    EXPECT_EQ(a.used, b.used) << what;
}

// A run of n chi-squares of shape a from start on both kernels against
// the variates one by one: every value, nothing written past the run, and
// the stream handed back.
void expect_run_of_variates_one_by_one(float a, const rng_stream &start, int n)
{
    gamma_setup gs0 = {};
    gamma_prepare(a, &gs0);
    rng_stream one = start;
    gamma_setup gs1 = gs0;
    std::vector<float> want(n);
    for (int j = 0; j < n; j++) want[j] = 2.0f * gamma_stream(a, &gs1, &one);
    for (int plain = 0; plain < 2; plain++) {
        gd_lanes_force_plain(plain);
        rng_stream st = start;
        gamma_setup gs = gs0;
        std::vector<float> out(n + 1, -7.0f);
        chisq_stream_run(a, &gs, &st, n, out.data());
        for (int j = 0; j < n; j++)
            ASSERT_EQ(out[j], want[j]) << "a " << a << ", seeds " << start.s1 << " " << start.s2
                                       << " after " << start.used << ", variate " << j
                                       << (plain ? ", plain kernel" : "");
        EXPECT_EQ(out[n], -7.0f) << "written past the run";
        expect_same_place(st, one, "stream after the run");
    }
    gd_lanes_force_plain(0);
}

}  // namespace

TEST(RawAhead, blocks_equal_the_steps_one_by_one_on_both_kernels)
{
    for (int plain = 0; plain < 2; plain++) {
        rng_lanes_force_plain(plain);
        for (const Start &s : kStarts)
            for (int count : kCounts) {
                rng_stream one = stream_at(s), block = one;
                std::vector<int> want(count), got(count + 1, -7);
                for (int i = 0; i < count; i++) want[i] = rng_stream_raw(&one);
                rng_stream_block(&block, count, got.data());
                for (int i = 0; i < count; i++)
                    ASSERT_EQ(got[i], want[i]) << "value " << i << " of " << count << ", seeds "
                                               << s.s1 << " " << s.s2 << ", antithetic " << s.anti
                                               << (plain ? ", plain kernel" : "");
                EXPECT_EQ(got[count], -7) << "written past the block";
                expect_same_place(block, one, "stream after the block");
            }
    }
    rng_lanes_force_plain(0);
}

TEST(RawAhead, reader_gives_the_streams_uniforms_and_hands_back_its_place_on_both_kernels)
{
    for (int plain : {0, 1}) {
        rng_lanes_force_plain(plain);
        for (const Start &s : kStarts)
            for (int count : {0, 1, 1023, 1024, 1025, 3000}) {
                rng_stream one = stream_at(s), through = one;
                rng_ahead r;
                rng_ahead_open(&r, &through);
                for (int i = 0; i < count; i++) {
                    const float want = rng_stream_unif01(&one);
                    ASSERT_EQ(rng_ahead_unif01(&r), want) << "uniform " << i << ", plain " << plain;
                    ASSERT_EQ(rng_ahead_used(&r), one.used) << "after uniform " << i;
                }
                rng_ahead_close(&r, &through);
                expect_same_place(through, one, "stream after closing");
            }
    }
    rng_lanes_force_plain(0);
}

// Long runs of shapes from 1, whose variates end mostly at GD's first
// attempt, decided for a whole block at once, on both kernels: the
// values and the stream handed back equal the variates one by one, for
// runs over several blocks, starting and ending at different places in
// them, for the shapes of the chains' degrees of freedom (1.5 to 101).
TEST(RawAhead, long_chi_square_runs_equal_the_variates_one_by_one_on_both_kernels)
{
    for (float a : {1.0f, 1.25f, 1.5f, 2.5f, 3.5f, 5.5f, 15.0f, 50.5f, 50000.5f})
        for (const Start &s : {kStarts[0], kStarts[2], kStarts[3]})
            for (int skip : {0, 1, 1023}) {
                rng_stream start = stream_at(s);
                for (int i = 0; i < skip; i++) rng_stream_raw(&start);
                expect_run_of_variates_one_by_one(a, start, 5000);
            }
}

// Long runs where GD's rarer steps come often enough to be met many times
// (the quotient test, the rejection with its passes decided side by side,
// q >= 15, passes left to the single pass): 3 * 10^5 variates of the
// shapes whose hat accepts fewest passes, on both kernels, against the
// variates one by one, values and the stream handed back.
TEST(RawAhead, long_runs_through_the_rejection_equal_the_variates_one_by_one_on_both_kernels)
{
    for (float a : {1.5f, 2.5f, 3.0f, 3.686f})
        for (const Start &s : {kStarts[1], kStarts[4]})
            expect_run_of_variates_one_by_one(a, stream_at(s), 300000);
}

// Runs of chi-squares read ahead against the variates drawn one by one from
// a stream (gamma_stream): the values, the positions after each and the
// stream handed back, for runs and spans stopped by their count or by
// their raw limit at every place around the first blocks' ends, where the
// reader goes back over a block boundary, and for shapes below 1 (passes
// decided several at a time) and above (one variate after another).
TEST(RawAhead, chi_square_runs_and_spans_equal_the_variates_one_by_one_wherever_they_stop)
{
    for (float a : {0.3f, 0.75f, 0.999f, 1.0f, 2.5f, 5.5f}) {
        gamma_setup gs0 = {};
        gamma_prepare(a, &gs0);
        const rng_stream start = stream_at(kStarts[0]);
        std::vector<float> want;
        std::vector<long long> after;
        rng_stream one = start;
        gamma_setup gs1 = gs0;
        while (one.used < 2200) {
            want.push_back(2.0f * gamma_stream(a, &gs1, &one));
            after.push_back(one.used);
        }
        // a run of n variates
        for (int n = 512; n < 1000; n += 7) {
            if (n >= (int)want.size()) break;
            rng_stream st = start;
            gamma_setup gs = gs0;
            std::vector<float> out(n);
            chisq_stream_run(a, &gs, &st, n, out.data());
            for (int j = 0; j < n; j++) ASSERT_EQ(out[j], want[j]) << "a " << a << ", variate " << j;
            ASSERT_EQ(st.used, after[n - 1]) << "a " << a << ", run of " << n;
        }
        // spans stopped by the limit, then by the count
        for (long long limit = 990; limit < 1100; limit++)
            for (int cap : {100000, (int)(limit / 3)}) {
                rng_stream st = start;
                gamma_setup gs = gs0;
                std::vector<float> value(limit);
                std::vector<int32_t> end(limit);
                const int count = chisq_stream_span(a, &gs, &st, cap, limit, value.data(), end.data());
                int expect = 0;
                while (expect < cap && (expect == 0 ? 0 : after[expect - 1]) < limit) expect++;
                ASSERT_EQ(count, expect) << "a " << a << ", limit " << limit << ", cap " << cap;
                for (int j = 0; j < count; j++) {
                    ASSERT_EQ(value[j], want[j]) << "a " << a << ", variate " << j;
                    ASSERT_EQ(end[j], after[j]) << "a " << a << ", variate " << j;
                }
                rng_stream check = start;
                rng_stream_jump(&check, after[count - 1]);
                ASSERT_EQ(st.s1, check.s1) << "a " << a << ", limit " << limit;
                ASSERT_EQ(st.s2, check.s2) << "a " << a << ", limit " << limit;
                ASSERT_EQ(st.used, after[count - 1]) << "a " << a << ", limit " << limit;
            }
    }
}

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// GD's passes of the double-exponential rejection decided four side by
// side, on both kernels, against one pass at a time: the same decision
// wherever the side-by-side form decides, the same candidate where it
// accepts, and at most 0.5 % of the drawn passes left to the single pass.
// Deviates and uniforms at their edges (e = 0, deviates whose exponentials
// leave the enclosures' range, u = 1/2 where 2u - 1 = 0, u = 1) and drawn
// ones, for shapes in each of the hat's three regimes, at their borders,
// and the large shape of the variance scalar's single draw.
TEST(RawAhead, rejection_passes_side_by_side_decide_as_one_pass_does_on_both_kernels)
{
    const float shapes[] = {1.0f, 1.25f, 1.5f, 2.5f, 3.686f, 3.7f,
                            5.5f, 13.022f, 13.5f, 50.5f, 50000.5f};
    const float edge_e[] = {0.0f, 1e-30f, 1e-7f, 0.01f, 0.3f, 0.6931472f, 1.0f, 2.0f,
                            5.0f, 10.0f, 20.0f, 40.0f, 90.0f, 400.0f, 1000.0f};
    const float edge_u[] = {4.656613057e-10f, 1e-4f, 0.1f, 0.25f, 0.4999999f, 0.5f,
                            0.5000001f, 0.75f, 0.9f, 0.9999f, 1.0f};
    std::vector<float> es, us;
    for (float e : edge_e)
        for (float u : edge_u) {
            es.push_back(e);
            us.push_back(u);
        }
    const size_t edges = es.size();
    setallsd(1234567890, 123456789);
    for (int i = 0; i < 40000; i++) {
        es.push_back(stdexpo());
        us.push_back(unif01());
    }
    while (es.size() % kGdPasses != 0) {
        es.push_back(1.0f);
        us.push_back(0.5f);
    }
    for (float a : shapes) {
        gamma_setup gs = {};
        gamma_prepare(a, &gs);
        for (int plain = 0; plain < 2; plain++) {
            gd_lanes_force_plain(plain);
            size_t open = 0, accepted = 0;
            for (size_t i = 0; i < es.size(); i += kGdPasses) {
                int32_t status[kGdPasses];
                float t[kGdPasses];
                gd_passes_decide(&gs, &es[i], &us[i], status, t);
                for (int k = 0; k < kGdPasses; k++) {
                    float want;
                    const bool yes = gd_pass_accepts(&gs, es[i + k], us[i + k], &want);
                    ASSERT_TRUE(status[k] >= 0 && status[k] <= 2);
                    if (status[k] == 2) {
                        open += i + k >= edges;
                        continue;
                    }
                    ASSERT_EQ(status[k] == 1, yes)
                        << "a " << a << ", e " << es[i + k] << ", u " << us[i + k]
                        << (plain ? ", plain kernel" : "");
                    if (yes) {
                        accepted++;
                        ASSERT_TRUE(same_bits(t[k], want))
                            << "a " << a << ", e " << es[i + k] << ", u " << us[i + k] << ": "
                            << t[k] << " for " << want << (plain ? ", plain kernel" : "");
                    }
                }
            }
            EXPECT_LE(open, (es.size() - edges) / 200) << "a " << a;
            EXPECT_GT(accepted, 0u) << "a " << a;
        }
    }
    gd_lanes_force_plain(0);
}

// The exponential deviate read without branches (the rejection's passes
// read theirs so) against stdexpo's own reading of the same uniforms: the
// same value and the same count taken.  First uniforms at every power of
// two the generator reaches and beside them (the doublings), at 1 (above
// every Q(i), the search stopped at the last), at the smallest uniform,
// where u - 1 falls on each Q(i) and beside it; the uniforms after them
// rising, falling and drawn.
TEST(RawAhead, exponential_deviates_read_without_branches_equal_stdexpos_reading)
{
    static const float q[8] = {0.6931472f, 0.9333737f, 0.9888778f, 0.9984959f,
                               0.9998293f, 0.9999833f, 0.9999986f, 0.9999999f};
    std::vector<float> firsts = {1.0f, 4.656613057e-10f, 0.99999994f};
    for (int k = 0; k <= 31; k++) {
        const float p = std::ldexp(1.0f, -k);
        firsts.push_back(p);
        firsts.push_back(std::nextafter(p, 0.0f));
        if (k > 0) firsts.push_back(std::nextafter(p, 1.0f));
    }
    for (float qi : q)
        for (int k = 1; k <= 20; k += 19) {
            /* after k doublings u - 1 is about Q(i) */
            const float f = std::ldexp(1.0f + qi, -k);
            firsts.push_back(f);
            firsts.push_back(std::nextafter(f, 0.0f));
            firsts.push_back(std::nextafter(f, 1.0f));
        }
    std::vector<std::vector<float>> tails = {
        {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f},
        {0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f},
        {0.5f, 0.5f, 1.0f, 4.656613057e-10f, 0.5f, 0.25f, 1.0f, 0.125f}};
    setallsd(1234567890, 123456789);
    for (int j = 0; j < 200; j++) {
        std::vector<float> t(8);
        for (float &x : t) x = unif01();
        tails.push_back(t);
        firsts.push_back(unif01());
    }
    for (float f : firsts) {
        ASSERT_GT(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        for (const auto &tail : tails) {
            float u[9] = {f};
            std::copy(tail.begin(), tail.end(), u + 1);
            int want_taken = -1, taken = -2;
            const float want = expo_read_ahead(u, &want_taken);
            const float got = expo_read_at(u, &taken);
            ASSERT_TRUE(same_bits(got, want)) << "first uniform " << f << ": " << got << " for " << want;
            ASSERT_EQ(taken, want_taken) << "first uniform " << f;
        }
    }
}
