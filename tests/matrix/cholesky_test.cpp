// Cholesky factor: results and partial overwrites on hand cases, and the
// strict upper triangle neither read nor written.
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <vector>

#include "matrix.h"
#include "matrix_fixtures.h"

namespace {

// Pivots stored in p are square roots and so not negative; an entry that still holds this value
// was never written.
const double U = -77.0;  // untouched p entry

// Matrices are row-major and only the first n*n entries count. The factor's diagonal goes to p, so
// the diagonal in after is that of the input.
struct chol_case {
    const char *name;
    int n;
    double rows[4];
    int result;
    double p[2];
    double after[4];  // the matrix afterwards
};

// Two by two: p[0] = sqrt(4) = 2, the entry below becomes 2/2 = 1, and p[1] = sqrt(3 - 1*1). In
// the case that fails at pivot 1, 1 - 2*2 = -3 has no real root, so the result is 0 with p[0]
// already stored and p[1] untouched.
const chol_case cases[] = {
    {"one by one", 1, {4}, 1, {2, U}, {4}},
    {"zero pivot", 1, {0}, 0, {U, U}, {0}},
    {"negative pivot", 1, {-1}, 0, {U, U}, {-1}},
    {"nan pivot", 1, {NAN}, 0, {U, U}, {NAN}},
    {"fails at pivot 1", 2, {1, 2, 2, 1}, 0, {1, U}, {1, 2, 2, 1}},
    {"two by two", 2, {4, 2, 2, 3}, 1, {2, sqrt(2.0)}, {4, 2, 1, 3}},
    {"upper triangle ignored", 2, {4, NAN, 2, 3}, 1, {2, sqrt(2.0)}, {4, NAN, 1, 3}},
};

// NaN is unequal to itself, so an expected NaN needs its own test; other values must match
// exactly.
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
        // Refilled for each case, so that entries left over from the case before cannot pass for
        // results.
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
            // M M' plus the identity is symmetric positive definite, so both factorisations below
            // are expected to succeed.
            sym[i * k + j] = sum + (i == j ? 1.0 : 0.0);
            // Above the diagonal the values are 1e300 and more, so a single read of one would
            // throw the factor far off. The diagonal and the lower triangle are those of sym.
            junk[i * k + j] = j > i ? 1.0e300 * (j - i) : sym[i * k + j];
        }
    double **a = mat_from_rows(k, k, sym.data());
    double **b = mat_from_rows(k, k, junk.data());
    std::vector<double> pa(k), pb(k);
    ASSERT_EQ(cholfact(a, k, pa.data()), 1);
    ASSERT_EQ(cholfact(b, k, pb.data()), 1);
    // Exact equality is fair here: both runs do the same arithmetic on the same lower triangle.
    EXPECT_EQ(pa, pb);
    for (int i = 0; i < k; i++)
        for (int j = 0; j < k; j++) {
            // Above the diagonal the junk must survive unchanged; elsewhere the two results must
            // agree.
            EXPECT_EQ(b[i][j], j > i ? junk[i * k + j] : a[i][j]);
            if (i == j) {
                EXPECT_EQ(a[i][i], sym[i * k + i]);
            }
        }
    // the factor reproduces the matrix: sum over t of L[i][t] L[j][t]
    for (int i = 0; i < k; i++)
        for (int j = 0; j <= i; j++) {
            double sum = 0.0;
            // The factor is lower triangular, so terms beyond t = j are zero. Its diagonal is read
            // from p, because a still holds the input's diagonal.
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

// The factor and both triangle passes against plain loops in their stated
// orders (ascending in the factor and the back pass, descending in the
// forward pass), bit for bit; the reversed orders must differ somewhere,
// or the check could not tell them apart.
enum pass_order { STATED, REVERSED };

// forward: x[i] = (b[i] - sum_t a[i][t] x[t]) / p[i], t from i-1 down to 0
// (STATED) or up from 0; back: t from i+1 up (STATED) or down from n-1
void reference_solve(double **a, const std::vector<double> &p, int n, const std::vector<double> &b,
                     std::vector<double> &x, pass_order forward, pass_order back)
{
    x.assign(n, 0.0);
    for (int i = 0; i < n; i++) {
        double s = b[i];
        for (int k = 0; k < i; k++) {
            // For i = 3 the stated order takes t = 2, 1, 0 and the reversed one 0, 1, 2. The terms
            // are the same, but the rounding of the partial sums can differ.
            int t = forward == STATED ? i - 1 - k : k;
            s = s - a[i][t] * x[t];
        }
        x[i] = s / p[i];
    }
    // The back pass works in x itself: x[i] still holds the forward result, while the entries
    // above i are already final. Reading a[t][i] with t > i uses the lower triangle as its own
    // transpose.
    for (int i = n - 1; i >= 0; i--) {
        double s = x[i];
        for (int k = 0; k < n - 1 - i; k++) {
            // For n = 5 and i = 1 the stated order takes t = 2, 3, 4 and the reversed one 4, 3, 2.
            int t = back == STATED ? i + 1 + k : n - 1 - k;
            s = s - a[t][i] * x[t];
        }
        x[i] = s / p[i];
    }
}

TEST(Cholesky, factor_and_solve_sums_run_in_their_stated_orders_bit_for_bit)
{
    std::mt19937_64 gen(4711);
    int forward_differs = 0, back_differs = 0, factor_checked = 0;
    // At order 2 each sum has one term, so the two orders cannot differ there; the larger orders
    // supply the differences counted below.
    for (int n : {2, 3, 5, 5, 5, 8, 20}) {
        SCOPED_TRACE(testing::Message() << "order " << n);
        double **m = mat_random(n, n, gen);
        std::vector<double> sym(n * n);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                double sum = 0.0;
                for (int t = 0; t < n; t++)
                    sum += m[i][t] * m[j][t];
                sym[i * n + j] = sum + (i == j ? 0.1 : 0.0);
            }
        double **a = mat_from_rows(n, n, sym.data());
        std::vector<double> p(n), b(n), x(n), want;
        ASSERT_EQ(cholfact(a, n, p.data()), 1);

        // the factor: column by column, every sum ascending
        std::vector<double> L(n * n, 0.0), d(n);
        for (int i = 0; i < n; i++) {
            double s = sym[i * n + i];
            for (int t = 0; t < i; t++)
                s = s - L[i * n + t] * L[i * n + t];
            d[i] = sqrt(s);
            // The direction of j does not affect the values: an entry of column i depends only on
            // earlier columns and on d[i].
            for (int j = n - 1; j > i; j--) {
                s = sym[j * n + i];
                for (int t = 0; t < i; t++)
                    s = s - L[j * n + t] * L[i * n + t];
                L[j * n + i] = s / d[i];
            }
        }
        EXPECT_EQ(p, d);
        for (int i = 0; i < n; i++)
            for (int t = 0; t < i; t++, factor_checked++)
                EXPECT_EQ(a[i][t], L[i * n + t]) << i << "," << t;

        for (int rhs = 0; rhs < 20; rhs++) {
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            for (double &v : b) v = u(gen);
            // x must already have n entries, since cholsolve gets only a bare pointer;
            // reference_solve sizes its own result.
            cholsolve(a, p.data(), n, b.data(), x.data());
            reference_solve(a, p, n, b, want, STATED, STATED);
            EXPECT_EQ(x, want) << "right-hand side " << rhs;
            reference_solve(a, p, n, b, want, REVERSED, STATED);
            // Adds one for each right-hand side on which the reversed order gives other bits; one
            // such case is enough.
            forward_differs += x != want;
            reference_solve(a, p, n, b, want, STATED, REVERSED);
            back_differs += x != want;
        }
        mat_release(a, n);
        mat_release(m, n);
    }
    EXPECT_GT(factor_checked, 0);
    // Were this zero, the equality checks above would pass for either order and prove nothing
    // about it.
    EXPECT_GT(forward_differs, 0);
    EXPECT_GT(back_differs, 0);
}

TEST(Cholesky, solve_may_overwrite_its_right_hand_side)
{
    const double rows[] = {4, 2, 2, 3};
    double **a = mat_from_rows(2, 2, rows);
    double p[2];
    ASSERT_EQ(cholfact(a, 2, p), 1);
    // The solution is (1.25, 1.5): 4*1.25 + 2*1.5 = 8 and 2*1.25 + 3*1.5 = 7.
    double b[] = {8, 7}, x[2];
    cholsolve(a, p, 2, b, x);
    // This call has to come second because it replaces b, which the call before still needs as its
    // right-hand side.
    cholsolve(a, p, 2, b, b);
    EXPECT_NEAR(x[0], 1.25, 1e-15);
    EXPECT_NEAR(x[1], 1.5, 1e-15);
    EXPECT_EQ(b[0], x[0]);
    EXPECT_EQ(b[1], x[1]);
    mat_release(a, 2);
}

}  // namespace
