// Element-wise arithmetic with one operand stretched: the four stretch
// rules, the equal-shape rule and the message for shapes that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matrix.h"

namespace {

// The parameters after the output are A, B, count, then the rows of A and B, then the columns of A
// and B.
typedef void (*elem_fn)(double *, const double *, const double *, int, int, int, int, int);

// count matters for equal shapes, where it says how many elements to write; the stretched cases
// pass 0 and take their size from the shapes.
struct elem_case {
    const char *name;
    elem_fn fn;
    int count, ra, rb, ca, cb;
    std::vector<double> A, B, out;  // column-major
};

// With A the stretched row (1,2), the result is B - A: 10-1, 20-1, 30-2, 40-2. Likewise the
// stretched column (2,4) divides B. In the count case only three elements are written and the
// fourth keeps its prefill of -1.
const std::vector<elem_case> cases = {
    {"equal columns subtract", matsubc, 2, 2, 2, 1, 1, {5, 7}, {1, 2}, {4, 5}},
    {"equal shapes write count elements", mataddc, 3, 2, 2, 2, 2, {1, 2, 3, 4}, {10, 20, 30, 40}, {11, 22, 33, -1}},
    {"one by one", matdivc, 1, 1, 1, 1, 1, {3}, {4}, {0.75}},
    {"B a column", mataddc, 0, 2, 2, 2, 1, {1, 2, 3, 4}, {10, 20}, {11, 22, 13, 24}},
    {"A a column, matrix divided by it", matdivc, 0, 2, 2, 1, 2, {2, 4}, {8, 8, 4, 4}, {4, 2, 2, 1}},
    {"B a row", matmulc, 0, 2, 1, 2, 2, {1, 2, 3, 4}, {10, 100}, {10, 20, 300, 400}},
    {"A a row, matrix minus it", matsubc, 0, 1, 2, 2, 2, {1, 2}, {10, 20, 30, 40}, {9, 19, 28, 38}},
    {"B a row of a three-row matrix", matdivc, 0, 3, 1, 2, 2, {2, 4, 6, 9, 12, 15}, {2, 3}, {1, 2, 3, 3, 4, 5}},
};

TEST(Elementwise, stretch_rules_put_the_full_operand_on_the_left)
{
    for (const elem_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out(c.out.size(), -1.0);
        testing::internal::CaptureStdout();
        c.fn(out.data(), c.A.data(), c.B.data(), c.count, c.ra, c.rb, c.ca, c.cb);
        // A call whose shapes fit must print nothing, since the routines report a misfit on
        // standard output.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(out, c.out);
    }
}

struct misfit { elem_fn fn; const char *message; };
const misfit misfits[] = {
    {matmulc, "matmulc: nonconformability of matrices \n"},
    {matdivc, "matdivc: nonconformability of matrices \n"},
    {mataddc, "mataddc: nonconformability of matrices \n"},
    {matsubc, "matsubc: nonconformability of matrices \n"},
};

TEST(Elementwise, nonconformable_shapes_print_and_write_nothing)
{
    const double A[6] = {1, 2, 3, 4, 5, 6}, B[6] = {6, 5, 4, 3, 2, 1};
    for (const misfit &m : misfits) {
        SCOPED_TRACE(m.message);
        std::vector<double> out(6, -1.0);
        testing::internal::CaptureStdout();
        // Both operands hold six elements and count is 6, so equal sizes alone do not make the
        // shapes fit.
        m.fn(out.data(), A, B, 6, 2, 3, 3, 2);  // 2-by-3 against 3-by-2
        EXPECT_EQ(testing::internal::GetCapturedStdout(), m.message);
        // The prefill is intact, so the shapes were checked before the first write.
        EXPECT_EQ(out, std::vector<double>(6, -1.0));
    }
}

}  // namespace
