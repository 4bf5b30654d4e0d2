// Products must reproduce, bit for bit, the plain ascending sum in which
// each product is rounded before it is added: no fused multiply-add, no
// reordering.  The data are chosen so that either slip would show.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "matrix.h"
#include "matrix_fixtures.h"

namespace {

// Compares every entry that matprod, matvec and mattvec produce on random matrices with
// reference_dot, which can form the same sum in three manners. Only the rounded ascending manner
// has to match; in matprod's results, mismatches with the other two are counted, to prove that the
// data tell the manners apart. The remaining tests use small fixed inputs: an inner dimension of
// 0, a transpose, a product with a single row, and dotrange.
enum sum_kind { ROUNDED_ASCENDING, FUSED_ASCENDING, ROUNDED_DESCENDING };

// sum over t of x[t] * y[t], in the given manner
double reference_dot(const std::vector<double> &x, const std::vector<double> &y, sum_kind kind)
{
    double sum = 0.0;
    const int n = (int)x.size();
    for (int s = 0; s < n; s++) {
        // With n = 3 the descending manner visits t = 2, 1, 0; the other two visit 0, 1, 2.
        int t = kind == ROUNDED_DESCENDING ? n - 1 - s : s;
        if (kind == FUSED_ASCENDING) {
            sum = fma(x[t], y[t], sum);
        } else {
            // volatile forces the product to be stored as a rounded double. Without it the
            // compiler could contract the multiplication and the addition into one fused
            // operation, and the reference would lose the property it stands for.
            volatile double product = x[t] * y[t];
            sum = product + sum;
        }
    }
    return sum;
}

bool same_bits(double a, double b)
{
    // Comparing bytes separates 0.0 from -0.0, which == would call equal.
    return memcmp(&a, &b, sizeof a) == 0;
}

std::vector<double> row(double **m, int i, int n)
{
    return std::vector<double>(m[i], m[i] + n);
}

std::vector<double> col(double **m, int j, int n)
{
    std::vector<double> out;
    for (int i = 0; i < n; i++)
        out.push_back(m[i][j]);
    return out;
}

struct shape { int ar, ac, bc; };
const shape shapes[] = {{1, 1, 1}, {3, 7, 2}, {7, 300, 6}, {5, 1000, 5}};

TEST(Products, match_the_rounded_ascending_sum_bit_for_bit)
{
    std::mt19937_64 gen(12345);
    int fused_differs = 0, reordered_differs = 0;
    for (const shape &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.ar << "x" << s.ac << " * " << s.ac << "x" << s.bc);
        double **A = mat_random(s.ar, s.ac, gen);
        double **B = mat_random(s.ac, s.bc, gen);
        double **M = mat_alloc(0, s.ar - 1, 0, s.bc - 1);
        std::vector<double> x = col(B, 0, s.ac), xt = row(A, 0, s.ac);
        std::vector<double> y(s.ar), yt(s.ac);
        std::vector<double> x_r(s.ar);
        // mattvec multiplies by the transpose, so its input needs one element per row of A, not
        // one per column.
        for (int i = 0; i < s.ar; i++)
            x_r[i] = A[i][s.ac - 1] * 3.0 - 0.25;

        matprod(A, s.ar, s.ac, B, s.bc, M);
        matvec(A, s.ar, s.ac, x.data(), y.data());
        mattvec(x_r.data(), A, s.ar, s.ac, yt.data());

        for (int i = 0; i < s.ar; i++) {
            std::vector<double> ai = row(A, i, s.ac);
            for (int j = 0; j < s.bc; j++) {
                std::vector<double> bj = col(B, j, s.ac);
                EXPECT_TRUE(same_bits(M[i][j], reference_dot(ai, bj, ROUNDED_ASCENDING))) << i << "," << j;
                // These two lines count and do not assert: a single entry may well agree in all
                // three manners, so only the totals over all shapes are checked.
                fused_differs += !same_bits(M[i][j], reference_dot(ai, bj, FUSED_ASCENDING));
                reordered_differs += !same_bits(M[i][j], reference_dot(ai, bj, ROUNDED_DESCENDING));
            }
            EXPECT_TRUE(same_bits(y[i], reference_dot(ai, x, ROUNDED_ASCENDING))) << i;
        }
        for (int j = 0; j < s.ac; j++) {
            std::vector<double> aj = col(A, j, s.ar);
            EXPECT_TRUE(same_bits(yt[j], reference_dot(aj, x_r, ROUNDED_ASCENDING))) << j;
        }
        mat_release(M, s.ar);
        mat_release(B, s.ac);
        mat_release(A, s.ar);
    }
    // the check above is only worth something if the data can tell the
    // orders apart
    EXPECT_GT(fused_differs, 0);
    EXPECT_GT(reordered_differs, 0);
}

TEST(Products, empty_inner_dimension_gives_zeros)
{
    // Each matrix has a real inner extent of one, while the calls below pass 0 for it. M and y
    // start at 7, so an entry the products left unwritten would show.
    double **A = mat_alloc(0, 1, 0, 0);
    double **B = mat_alloc(0, 0, 0, 2);
    double **M = mat_alloc(0, 1, 0, 2);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            M[i][j] = 7.0;
    double y[2] = {7.0, 7.0};
    matprod(A, 2, 0, B, 3, M);
    // A null x is passed here because zero columns leave no element of it to read.
    matvec(A, 2, 0, nullptr, y);
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(M[i][j], 0.0);
        EXPECT_EQ(y[i], 0.0);
    }
    mat_release(M, 2);
    mat_release(B, 1);
    mat_release(A, 2);
}

TEST(Products, transpose_and_single_row_transposed_product)
{
    const double rows[] = {1, 2, 3, 4, 5, 6};
    double **A = mat_from_rows(2, 3, rows);
    double **T = mat_alloc(0, 2, 0, 1);
    mattrans(A, 2, 3, T);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(T[j][i], A[i][j]);

    // with one row, A' x is the row times x[0]
    double x = -2.5, y[3];
    // Only the first row of A is used, as the row count is given as 1: y becomes -2.5, -5, -7.5.
    mattvec(&x, A, 1, 3, y);
    for (int j = 0; j < 3; j++)
        EXPECT_EQ(y[j], rows[j] * x);
    mat_release(T, 3);
    mat_release(A, 2);
}

TEST(Products, dotrange_is_one_plus_the_dot_product)
{
    const double a[] = {1, 2, 3}, b[] = {4, 5, 6};
    // The second pointer is the exclusive end of the range. An empty range leaves the starting 1,
    // one element gives 1 + 4 = 5, and three give 1 + 4 + 10 + 18 = 33.
    EXPECT_EQ(dotrange(a, a, b), 1.0);
    EXPECT_EQ(dotrange(a, a + 1, b), 5.0);
    EXPECT_EQ(dotrange(a, a + 3, b), 33.0);
}

}  // namespace
