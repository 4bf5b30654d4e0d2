// Vector utilities: the Shell sort's passes and its treatment of equal
// elements, the in-place permutations, mean and variance, printing.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "matrix.h"
#include "matrix_fixtures.h"

namespace {

// a[0] is a sentinel that must survive; the sort works on a[1..n]
struct sort_case {
    const char *name;
    // Number of elements to sort, which may be fewer than a holds after its sentinel. In the
    // one-element case the trailing 1 lies beyond the range and has to stay behind the 5.
    int n;
    std::vector<double> a, sorted;
};

const double NZ = -0.0;

const std::vector<sort_case> sort_cases = {
    {"n below one makes no pass", 0, {99, 3, 1}, {99, 3, 1}},
    {"one element makes no pass", 1, {99, 5, 1}, {99, 5, 1}},
    {"two elements, one pass", 2, {99, 2, 1}, {99, 1, 2}},
    {"five elements", 5, {99, 3, 1, 2, 5, 4}, {99, 1, 2, 3, 4, 5}},
    // sorted within the chains of increments 4 and 2: only a third pass
    // of increment 1 finishes the job
    {"eight elements need three passes", 8, {99, 2, 1, 4, 3, 6, 5, 8, 7}, {99, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"sixteen elements need four passes", 16,
     {99, 2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15},
     {99, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {"reversed eight", 8, {99, 8, 7, 6, 5, 4, 3, 2, 1}, {99, 1, 2, 3, 4, 5, 6, 7, 8}},
    // signed zeros compare equal: only strictly greater elements move
    {"equal pair keeps its order", 2, {99, 0.0, NZ}, {99, 0.0, NZ}},
    {"equal elements never move", 8, {99, NZ, 0.0, 0.0, NZ, NZ, 0.0, NZ, 0.0}, {99, NZ, 0.0, 0.0, NZ, NZ, 0.0, NZ, 0.0}},
    // ... but an element that moves down a chain passes equal ones in
    // other chains: increments 2 then 1 reorder the zeros this way
    {"equal elements follow the chains of each pass", 5, {99, 1, 0.0, NZ, 0.0, NZ}, {99, NZ, 0.0, NZ, 0.0, 1}},
};

TEST(Vectors, shell_sort_orders_a_one_based_range)
{
    for (const sort_case &c : sort_cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> a = c.a;
        // The pointer to a[0] is passed, not to the first sorted element, since sortvec counts
        // from 1.
        sortvec(c.n, a.data());
        ASSERT_EQ(a.size(), c.sorted.size());
        for (size_t i = 0; i < a.size(); i++) {
            EXPECT_EQ(a[i], c.sorted[i]) << i;
            // The values alone cannot show how zeros moved, because 0.0 == -0.0. In the last case
            // the pass of increment 2 turns 1, 0, -0, 0, -0 into -0, 0, -0, 0, 1, which only the
            // sign bits confirm.
            EXPECT_EQ(signbit(a[i]), signbit(c.sorted[i])) << i;
        }
    }
}

TEST(Vectors, shell_sort_sorts_random_data_of_every_length)
{
    std::mt19937_64 gen(5);
    // Ten possible values make duplicates certain once n exceeds 10.
    std::uniform_int_distribution<int> u(0, 9);
    for (int n = 1; n <= 70; n++) {
        std::vector<double> a(n + 1);
        for (double &v : a)
            v = u(gen);
        std::vector<double> want = a;
        // Sorting skips a[0], so the comparison of whole vectors also checks that sortvec left the
        // sentinel alone, even when it is larger than the elements after it.
        std::sort(want.begin() + 1, want.end());
        sortvec(n, a.data());
        EXPECT_EQ(a, want) << n;
    }
}

// p[j] is the index that position j takes its element from, and p holds each of 0..n-1 once.
struct perm_case { std::vector<int> p; };
// The in-place routines have to handle cycles of different lengths. The last entry splits into two
// 3-cycles, 0 5 2 and 1 9 4, and two swaps, 3 7 and 6 8.
const std::vector<perm_case> perms = {
    {{0}}, {{1, 0}}, {{2, 0, 1}}, {{0, 1, 2, 3}}, {{3, 0, 1, 2}},
    {{1, 0, 2, 4, 5, 3, 6}},        // a transposition, a 3-cycle, fixed points
    {{5, 9, 0, 7, 1, 2, 8, 3, 6, 4}},
};

TEST(Vectors, permutations_apply_and_undo_in_place)
{
    for (const perm_case &c : perms) {
        const int n = (int)c.p.size();
        std::vector<double> x(n);
        // The values 10, 11, 12 and so on are distinct and differ from their indices, so a
        // misplaced element cannot pass unnoticed.
        std::iota(x.begin(), x.end(), 10.0);
        const std::vector<double> orig = x;
        permfwd(n, c.p.data(), x.data());
        for (int j = 0; j < n; j++)
            EXPECT_EQ(x[j], orig[c.p[j]]) << j;
        // Undoing starts from the permuted x and uses the same p, so permfwd must have left p as
        // it was.
        permback(n, c.p.data(), x.data());
        EXPECT_EQ(x, orig);
    }
}

TEST(Vectors, permutation_worked_example)
{
    const int p[] = {2, 0, 1};
    double x[] = {10, 20, 30};
    // Position 0 takes old x[2] = 30, position 1 old x[0] = 10 and position 2 old x[1] = 20.
    permfwd(3, p, x);
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{30, 10, 20}));
    permback(3, p, x);
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{10, 20, 30}));
}

TEST(Vectors, mean_and_sample_variance)
{
    const double one = 2.5;
    // Neither result can be -1 in these cases, so an output left unwritten would be caught.
    double mean = -1, var = -1;
    meanvar(&one, 1, &mean, &var);
    EXPECT_EQ(mean, 2.5);
    // The sample variance divides by n - 1, which is 0 for a single value, so NaN is the expected
    // answer and not 0.
    EXPECT_TRUE(isnan(var));

    const double v[] = {1, 2, 3, 4};
    meanvar(v, 4, &mean, &var);
    EXPECT_EQ(mean, 2.5);
    // The squared deviations from 2.5 add up to 2.25 + 0.25 + 0.25 + 2.25 = 5, divided by 3. A few
    // units of rounding are tolerated here, unlike in the exact checks around it.
    EXPECT_DOUBLE_EQ(var, 5.0 / 3.0);
    EXPECT_EQ(vecsum(4, v), 10.0);
}

TEST(Vectors, columns_copy_and_scale)
{
    const double rows[] = {1, 2, 3, 4, 5, 6};
    double **M = mat_from_rows(3, 2, rows);
    double c[3];
    getcol(3, 1, M, c);
    EXPECT_EQ(std::vector<double>(c, c + 3), (std::vector<double>{2, 4, 6}));
    // Source and destination are the same array, so scaling in place has to work: 2, 4, 6 becomes
    // -1, -2, -3.
    vecscale(3, c, -0.5, c);
    putcol(3, 0, c, M);
    EXPECT_EQ(mat_to_rows(M, 3, 2), (std::vector<double>{-1, 2, -2, 4, -3, 6}));
    double d[3];
    veccopy(3, c, d);
    EXPECT_EQ(std::vector<double>(d, d + 3), std::vector<double>(c, c + 3));
    mat_release(M, 3);

    int **IM = imat_alloc(0, 1, 0, 1);
    // Only column 1 is given values, because igetcol reads nothing else here.
    IM[0][1] = 7;
    IM[1][1] = -8;
    int ic[2];
    igetcol(2, 1, IM, ic);
    EXPECT_EQ(ic[0], 7);
    EXPECT_EQ(ic[1], -8);
    imat_free(IM, 0, 1, 0);
}

TEST(Vectors, printing_formats)
{
    const double v[] = {1.5};
    const double w[] = {-2.25, 1234.5678};
    const int iv[] = {42, -7};
    double **M = mat_from_rows(1, 2, w);
    int **IM = imat_alloc(0, 1, 0, 0);
    IM[0][0] = 3;
    IM[1][0] = -12345;

    // The lambdas capture by reference, so both matrices must outlive the loop below. Numbers are
    // right-aligned in nine characters and followed by a space, with three decimals for doubles:
    // 1234.5678 prints as 1234.568. Matrix rows end in one more space. A blank line closes the
    // output, and an empty vector prints that newline alone.
    struct { std::function<void()> call; std::string text; } cases[] = {
        {[&] { vecprint(1, v); }, "    1.500 \n\n"},
        {[&] { vecprint(0, v); }, "\n"},
        {[&] { ivecprint(2, iv); }, "       42 \n       -7 \n\n"},
        {[&] { matprint(1, 2, M); }, "   -2.250  1234.568  \n\n"},
        {[&] { imatprint(2, 1, IM); }, "        3  \n   -12345  \n\n"},
    };
    for (const auto &c : cases) {
        // Each capture has to be ended before the next one starts, so every case reads only its
        // own output.
        testing::internal::CaptureStdout();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    }
    imat_free(IM, 0, 1, 0);
    mat_release(M, 1);
}

}  // namespace
