// Runs of chi-square variates (genchisq_fill, and genchisq_fill_beside with
// its task) at the sizes where the run has nothing or almost nothing to
// split: the values are those of the serial genchisq calls, the generator
// is left where they leave it, nothing past the run is written, and a
// task given is run exactly once, whatever the length, the pool and the
// work storage.  Built against the support library and its plain form.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix.h"
#include "random.h"

namespace {

const int kSeed1 = 20211, kSeed2 = 7;

struct Expected {
    std::vector<float> values;
    int next_raw;
};

Expected serial(float df, int n)
{
    setallsd(kSeed1, kSeed2);
    Expected e;
    for (int j = 0; j < n; j++) e.values.push_back(genchisq(df));
    e.next_raw = ignraw();
    return e;
}

void count_call(void *ctx) { ++*static_cast<int *>(ctx); }

// a task in parts: each part counts its own calls, the last slot any
// call with another part count
struct part_calls {
    int parts;
    int calls[9];
};

void count_part(void *ctx, int part, int parts)
{
    part_calls *c = static_cast<part_calls *>(ctx);
    ++c->calls[parts == c->parts && part >= 0 && part < parts ? part : 8];
}

// One run of n variates on a pool of `threads` (1: no pool), with or
// without work storage and a task (in parts where parts > 0); checked
// against the serial calls.
void check_run(float df, int n, int threads, bool with_work, bool with_task, int parts = 0)
{
    const std::string what = "n " + std::to_string(n) + ", " + std::to_string(threads) +
                             " threads, " + (with_work ? "work" : "no work") +
                             (with_task ? ", task" : "") +
                             (parts > 0 ? " in " + std::to_string(parts) + " parts" : "");
    const Expected e = serial(df, n);
    par_pool *pool = threads > 1 ? par_start(threads) : nullptr;
    std::vector<char> work;
    if (with_work) work.resize(genchisq_fill_worksize(n, par_count(pool)) + 1);
    const float sentinel = -1.25f;
    std::vector<float> out(n + 1, sentinel);
    int calls = 0;
    part_calls pc = {parts, {0}};
    setallsd(kSeed1, kSeed2);
    if (with_task && parts > 0)
        genchisq_fill_beside_parts(df, n, out.data(), pool, with_work ? work.data() : nullptr,
                                   count_part, &pc, parts);
    else if (with_task)
        genchisq_fill_beside(df, n, out.data(), pool, with_work ? work.data() : nullptr,
                             count_call, &calls);
    else
        genchisq_fill(df, n, out.data(), pool, with_work ? work.data() : nullptr);
    const int next = ignraw();
    par_stop(pool);

    for (int j = 0; j < n; j++) {
        ASSERT_EQ(std::memcmp(&out[j], &e.values[j], sizeof(float)), 0)
            << what << ": variate " << j << " " << out[j] << " against " << e.values[j];
    }
    EXPECT_EQ(out[n], sentinel) << what << ": written past the run";
    EXPECT_EQ(next, e.next_raw) << what << ": generator not left where the calls leave it";
    if (with_task && parts > 0) {
        for (int part = 0; part < parts; part++)
            EXPECT_EQ(pc.calls[part], 1) << what << ": runs of part " << part;
        EXPECT_EQ(pc.calls[8], 0) << what << ": runs with another part or count";
    } else if (with_task) {
        EXPECT_EQ(calls, 1) << what << ": task runs";
    }
}

TEST(ChiSquareRun, lengths_0_1_and_2_give_the_serial_calls_and_run_the_task_once)
{
    for (float df : {6.0f, 1.5f})
        for (int n : {0, 1, 2})
            for (int threads : {1, 2, 4})
                for (bool with_work : {false, true})
                    for (bool with_task : {false, true}) check_run(df, n, threads, with_work, with_task);
}

TEST(ChiSquareRun, long_runs_beside_a_task_run_it_once)
{
    // long enough for every thread to decode a span, run twice so that
    // the second run gives the calling thread a span of its own; the
    // longer run has the threads copy their spans' values into place
    for (int n : {8000, 40000})
        for (int threads : {2, 3})
            for (int round = 0; round < 2; round++) check_run(6.0f, n, threads, true, true);
}

// A task in parts: as many as leave workers to draw, as many as the
// threads (no worker left: drawn serially after the parts), short runs
// and long ones, each twice so that the second gives the parts spans of
// their own after their shares; every part runs exactly once.
TEST(ChiSquareRun, a_task_in_parts_runs_each_part_once)
{
    const int cases[][3] = {{8000, 4, 2}, {8000, 4, 3}, {40000, 8, 2}, {40000, 8, 5},
                            {40000, 3, 3}, {40000, 1, 2}, {2, 4, 2},    {0, 4, 3}};
    for (const auto &c : cases)
        for (int round = 0; round < 2; round++) {
            check_run(6.0f, c[0], c[1], true, true, c[2]);
            check_run(1.5f, c[0], c[1], round == 0, true, c[2]);
        }
}

}  // namespace
