// Cholesky factor: results and partial overwrites on hand cases, and the
// strict upper triangle neither read nor written.
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <vector>

#include "matrix.h"
#include "matrix_fixtures.h"

namespace {

const double U = -77.0;  // untouched p entry

struct chol_case {
    const char *name;
    int n;
    double rows[4];
    int result;
    double p[2];
    double after[4];  // the matrix afterwards
};

const chol_case cases[] = {
    {"one by one", 1, {4}, 1, {2, U}, {4}},
    {"zero pivot", 1, {0}, 0, {U, U}, {0}},
    {"negative pivot", 1, {-1}, 0, {U, U}, {-1}},
    {"nan pivot", 1, {NAN}, 0, {U, U}, {NAN}},
    {"fails at pivot 1", 2, {1, 2, 2, 1}, 0, {1, U}, {1, 2, 2, 1}},
    {"two by two", 2, {4, 2, 2, 3}, 1, {2, sqrt(2.0)}, {4, 2, 1, 3}},
    {"upper triangle ignored", 2, {4, NAN, 2, 3}, 1, {2, sqrt(2.0)}, {4, NAN, 1, 3}},
};

void expect_same(double got, double want)
{
    if (isnan(want))
        EXPECT_TRUE(isnan(got));
    else
        EXPECT_EQ(got, want);
}

TEST(Cholesky, hand_cases_give_factor_result_and_overwrites)
{
    for (const chol_case &c : cases) {
        SCOPED_TRACE(c.name);
        double **a = mat_from_rows(c.n, c.n, c.rows);
        double p[2] = {U, U};
        EXPECT_EQ(cholfact(a, c.n, p), c.result);
        for (int i = 0; i < c.n; i++) {
            expect_same(p[i], c.p[i]);
            for (int j = 0; j < c.n; j++)
                expect_same(a[i][j], c.after[i * c.n + j]);
        }
        mat_release(a, c.n);
    }
}

TEST(Cholesky, arbitrary_upper_triangle_changes_nothing)
{
    std::mt19937_64 gen(99);
    const int k = 12;
    double **m = mat_random(k, k, gen);
    std::vector<double> sym(k * k), junk(k * k);
    for (int i = 0; i < k; i++)
        for (int j = 0; j < k; j++) {
            double sum = 0.0;
            for (int t = 0; t < k; t++)
                sum += m[i][t] * m[j][t];
            sym[i * k + j] = sum + (i == j ? 1.0 : 0.0);
            junk[i * k + j] = j > i ? 1.0e300 * (j - i) : sym[i * k + j];
        }
    double **a = mat_from_rows(k, k, sym.data());
    double **b = mat_from_rows(k, k, junk.data());
    std::vector<double> pa(k), pb(k);
    ASSERT_EQ(cholfact(a, k, pa.data()), 1);
    ASSERT_EQ(cholfact(b, k, pb.data()), 1);
    EXPECT_EQ(pa, pb);
    for (int i = 0; i < k; i++)
        for (int j = 0; j < k; j++) {
            EXPECT_EQ(b[i][j], j > i ? junk[i * k + j] : a[i][j]);
            if (i == j) {
                EXPECT_EQ(a[i][i], sym[i * k + i]);
            }
        }
    // the factor reproduces the matrix: sum over t of L[i][t] L[j][t]
    for (int i = 0; i < k; i++)
        for (int j = 0; j <= i; j++) {
            double sum = 0.0;
            for (int t = 0; t <= j; t++) {
                double li = t == i ? pa[i] : a[i][t];
                double lj = t == j ? pa[j] : a[j][t];
                sum += li * lj;
            }
            EXPECT_NEAR(sum, sym[i * k + j], 1e-13 * k);
        }
    mat_release(b, k);
    mat_release(a, k);
    mat_release(m, k);
}

TEST(Cholesky, solve_may_overwrite_its_right_hand_side)
{
    const double rows[] = {4, 2, 2, 3};
    double **a = mat_from_rows(2, 2, rows);
    double p[2];
    ASSERT_EQ(cholfact(a, 2, p), 1);
    double b[] = {8, 7}, x[2];
    cholsolve(a, p, 2, b, x);
    cholsolve(a, p, 2, b, b);
    EXPECT_NEAR(x[0], 1.25, 1e-15);
    EXPECT_NEAR(x[1], 1.5, 1e-15);
    EXPECT_EQ(b[0], x[0]);
    EXPECT_EQ(b[1], x[1]);
    mat_release(a, 2);
}

}  // namespace
