// Range storage: every index of the range is usable, blocks go back to the
// allocator they came from, and failed requests leave nothing behind.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <map>

#include "matrix.h"

namespace {

// Counting allocator that can refuse its n-th request.
std::map<void *, size_t> live;
// Refused requests count too, so this is the ordinal of the latest request since track().
int calls = 0;
// The counter is raised before it is compared, so the first request is number 1 and a value of 0
// never refuses anything.
int fail_at = 0;
bool bad_release = false;

// A refused request returns before live is touched; live therefore holds just the blocks still
// owed a release.
void *tracked_alloc(size_t bytes)
{
    calls++;
    if (calls == fail_at)
        return nullptr;
    void *p = malloc(bytes);
    live[p] = bytes;
    return p;
}

void tracked_release(void *p)
{
    // erase returns 0 for a pointer that was not handed out by tracked_alloc or has already been
    // released. The flag stays set until the next track(), so one check after several releases is
    // enough.
    if (live.erase(p) != 1)
        bad_release = true;
    free(p);
}

// Starts a test from a clean count and installs the tracking pair. The allocator setting outlives
// the test, so callers end by passing null pointers to mat_set_allocator.
void track(int fail_on_call)
{
    live.clear();
    calls = 0;
    fail_at = fail_on_call;
    bad_release = false;
    mat_set_allocator(tracked_alloc, tracked_release);
}

struct range { int low, high; };
// In the last three ranges high is low - 1. They hold no elements, yet the allocation must still
// give a non-null handle that can be released.
const range vector_ranges[] = {
    {0, 9}, {1, 5}, {7, 7}, {-3, 4}, {-7, -2}, {-1, -1}, {0, -1}, {5, 4}, {-4, -5},
};

TEST(RangeStorage, vectors_cover_their_range_and_return_their_block)
{
    for (const range &r : vector_ranges) {
        SCOPED_TRACE(testing::Message() << r.low << ".." << r.high);
        track(0);
        double *v = vec_alloc(r.low, r.high);
        int *iv = ivec_alloc(r.low, r.high);
        ASSERT_NE(v, nullptr);
        ASSERT_NE(iv, nullptr);
        for (int i = r.low; i <= r.high; i++) {
            v[i] = i + 0.5;
            iv[i] = -i;
        }
        for (int i = r.low; i <= r.high; i++) {
            EXPECT_EQ(v[i], i + 0.5);
            EXPECT_EQ(iv[i], -i);
        }
        // The low bound is given again on release. Were its offset not undone correctly,
        // tracked_release would get an address missing from live and set bad_release.
        vec_free(v, r.low);
        ivec_free(iv, r.low);
        EXPECT_TRUE(live.empty());
        EXPECT_FALSE(bad_release);
    }
    mat_set_allocator(nullptr, nullptr);
}

struct mrange { int rlow, rhigh, clow, chigh; };
const mrange matrix_ranges[] = {
    {0, 2, 0, 3}, {1, 3, -2, 2}, {-2, 0, 4, 6}, {-5, -3, -3, -1},
    {0, -1, 0, 3},   // no rows
    {0, 2, 0, -1},   // rows of no elements
    {3, 2, 5, 4},
};

TEST(RangeStorage, matrices_cover_their_ranges_and_release_every_block)
{
    for (const mrange &r : matrix_ranges) {
        SCOPED_TRACE(testing::Message() << r.rlow << ".." << r.rhigh << " x " << r.clow << ".." << r.chigh);
        track(0);
        double **m = mat_alloc(r.rlow, r.rhigh, r.clow, r.chigh);
        int **im = imat_alloc(r.rlow, r.rhigh, r.clow, r.chigh);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(im, nullptr);
        int rows = r.rhigh - r.rlow + 1;
        // Each matrix takes one block per row and one for the row handles. Three rows give 2 * (3
        // + 1) = 8 blocks for the pair, even when the rows have no elements; no rows give 2.
        EXPECT_EQ(live.size(), 2u * (rows + 1));
        for (int i = r.rlow; i <= r.rhigh; i++)
            for (int j = r.clow; j <= r.chigh; j++) {
                m[i][j] = 100.0 * i + j;
                im[i][j] = 100 * i + j;
            }
        // Reading back only after all writes are done lets an overlap between rows, or between the
        // two matrices, show as a changed value.
        for (int i = r.rlow; i <= r.rhigh; i++)
            for (int j = r.clow; j <= r.chigh; j++) {
                EXPECT_EQ(m[i][j], 100.0 * i + j);
                EXPECT_EQ(im[i][j], 100 * i + j);
            }
        // rows are separate blocks and may be exchanged by their handles
        if (rows >= 2) {
            double *t = m[r.rlow];
            m[r.rlow] = m[r.rlow + 1];
            m[r.rlow + 1] = t;
        }
        mat_free(m, r.rlow, r.rhigh, r.clow);
        imat_free(im, r.rlow, r.rhigh, r.clow);
        EXPECT_TRUE(live.empty());
        EXPECT_FALSE(bad_release);
    }
    mat_set_allocator(nullptr, nullptr);
}

TEST(RangeStorage, negative_sizes_give_null_and_take_nothing)
{
    track(0);
    // The size is high - low + 1, here -1. A size of 0 is a valid empty range, so -1 is the
    // nearest size that must be refused.
    EXPECT_EQ(vec_alloc(0, -2), nullptr);
    EXPECT_EQ(ivec_alloc(3, 0), nullptr);
    EXPECT_EQ(mat_alloc(0, -2, 0, 2), nullptr);
    EXPECT_EQ(mat_alloc(0, 2, 0, -2), nullptr);
    EXPECT_EQ(imat_alloc(0, 2, 4, 1), nullptr);
    // Computed in 32 bits, this size would wrap round to 2 and look like a small valid request.
    EXPECT_EQ(vec_alloc(INT32_MAX, INT32_MIN), nullptr);
    EXPECT_TRUE(live.empty());
    mat_set_allocator(nullptr, nullptr);
}

TEST(RangeStorage, failed_row_releases_earlier_rows_and_handle_array)
{
    // request 1 is the handle array, requests 2 and 3 the first two rows:
    // request 4, the third of five rows, fails
    for (int low : {0, -2, 3}) {
        SCOPED_TRACE(low);
        track(4);
        EXPECT_EQ(mat_alloc(low, low + 4, 0, 9), nullptr);
        // Exactly four calls show that allocation stops at the first failure and does not go on to
        // the fifth row.
        EXPECT_EQ(calls, 4);
        EXPECT_TRUE(live.empty());
        EXPECT_FALSE(bad_release);
        // Calling track again restarts the count; otherwise the int matrix would begin at request
        // 5 and never meet the failure.
        track(4);
        EXPECT_EQ(imat_alloc(low, low + 4, -1, 9), nullptr);
        EXPECT_TRUE(live.empty());
        EXPECT_FALSE(bad_release);
    }
    // Now the very first request fails: the handle array of the matrix, then the only block of the
    // vector.
    track(1);
    EXPECT_EQ(mat_alloc(0, 4, 0, 9), nullptr);
    track(1);
    EXPECT_EQ(vec_alloc(0, 4), nullptr);
    EXPECT_TRUE(live.empty());
    mat_set_allocator(nullptr, nullptr);
}

TEST(RangeStorage, null_allocator_restores_the_standard_one)
{
    track(0);
    mat_set_allocator(nullptr, nullptr);
    double *v = vec_alloc(0, 9);
    ASSERT_NE(v, nullptr);
    vec_free(v, 0);
    // The tracking pair was installed and then replaced, so a count of 0 shows that the vector's
    // block came from elsewhere.
    EXPECT_EQ(calls, 0);
}

}  // namespace
