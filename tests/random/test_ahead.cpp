// Raw values drawn ahead in lanes: the values and the end state of the raw
// steps taken one by one, on both lane kernels, with and without the
// antithetic flag, for block lengths around the lane and segment sizes;
// and a reader of uniforms through blocks (on both kernels) that hands back
// the stream just past its last value.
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
    for (float a : {1.0f, 1.25f, 2.5f, 5.5f, 50.5f})
        for (const Start &s : {kStarts[0], kStarts[2], kStarts[3]})
            for (int skip : {0, 1, 1023}) {
                rng_stream start = stream_at(s);
                for (int i = 0; i < skip; i++) rng_stream_raw(&start);
                gamma_setup gs0 = {};
                gamma_prepare(a, &gs0);
                const int n = 5000;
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
                        ASSERT_EQ(out[j], want[j]) << "a " << a << ", skip " << skip
                                                   << ", variate " << j
                                                   << (plain ? ", plain kernel" : "");
                    EXPECT_EQ(out[n], -7.0f) << "written past the run";
                    expect_same_place(st, one, "stream after the run");
                }
            }
    gd_lanes_force_plain(0);
}

// Runs of chi-squares read ahead against the variates drawn one by one from
// a stream (gamma_stream): the values, the positions after each and the
// stream handed back, for runs and spans stopped by their count or by
// their raw limit at every place around the first blocks' ends, where the
// reader goes back over a block boundary, and for shapes below 1 (passes
// decided several at a time) and above (one variate after another).
TEST(RawAhead, chi_square_runs_and_spans_equal_the_variates_one_by_one_wherever_they_stop)
{
    for (float a : {0.3f, 0.75f, 0.999f, 2.5f}) {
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
