// LU factorisation, inverse, determinant and solve: the pivoting rules on
// small hand cases, agreement with 50-digit references, and the identity
// A A^-1 = I with small residuals up to k = 50.
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "matrix.h"
#include "matrix_fixtures.h"

namespace {

// Declared ahead of the include below, whose table is built from this type.
struct lu_reference {
    const char *name;
    int k;
    const double *a;    // row-major
    const double *inv;  // row-major
    double det;
    double cond;        // infinity norm
};
#include "lu_reference.inc"

TEST(LU, inverse_and_determinant_agree_with_high_precision_references)
{
    for (const lu_reference &ref : lu_references) {
        SCOPED_TRACE(ref.name);
        const int k = ref.k;
        double **a = mat_from_rows(k, k, ref.a);
        ASSERT_EQ(matinv(a, k), 1);
        // The tolerance is scaled by the largest entry of the inverse, so small entries are judged
        // against the size of the whole matrix and not against their own.
        double biggest = 0.0;
        for (int t = 0; t < k * k; t++)
            biggest = std::max(biggest, fabs(ref.inv[t]));
        // measured: at most 0.11 cond eps on this table
        const double tol = ref.cond * DBL_EPSILON;
        for (int i = 0; i < k; i++)
            for (int j = 0; j < k; j++)
                EXPECT_NEAR(a[i][j], ref.inv[i * k + j], tol * biggest) << i << "," << j;
        mat_release(a, k);

        // matinv left the inverse in a, so the determinant needs the matrix built afresh.
        a = mat_from_rows(k, k, ref.a);
        EXPECT_NEAR(matdet(a, k), ref.det, tol * fabs(ref.det));
        mat_release(a, k);
    }
}

TEST(LU, exactly_singular_rows_use_the_tiny_pivot)
{
    const double rows[] = {1, 2, 2, 4};
    double **a = mat_from_rows(2, 2, rows);
    int indx[2];
    double d = 0.0;
    ASSERT_EQ(ludcmp(a, 2, indx, &d), 1);
    // both figures of merit are 0.5: the later row wins the tie
    EXPECT_EQ(indx[0], 1);
    EXPECT_EQ(indx[1], 1);
    EXPECT_EQ(d, -1.0);
    // After the exchange the last pivot is 2 - 0.5*4 = 0, which is replaced by this tiny value so
    // that later divisions stay finite.
    EXPECT_EQ(a[1][1], 1.0e-37);
    mat_release(a, 2);

    a = mat_from_rows(2, 2, rows);
    ASSERT_EQ(matinv(a, 2), 1);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            EXPECT_GT(fabs(a[i][j]), 1.0e30);
    mat_release(a, 2);
}

struct pivot_case {
    const char *name;
    int n;
    double rows[9];
    int first_pivot;
    double parity;  // after all exchanges
};

// In the last case 10/1000 = 0.01 loses to 1/1 = 1, so row 1 is chosen although its entry is
// smaller. NaN fails every ordered comparison, so no candidate replaces row 0. In the zero case
// rows 0 and 2 swap, then rows 1 and 2, which brings the parity back to 1.
const pivot_case pivot_cases[] = {
    {"equal figures of merit: the later row", 2, {1, 0, 1, 0}, 1, -1.0},
    {"all figures of merit zero: the last row", 3, {0, 1, 0, 0, 0, 1, 0, 1, 1}, 2, 1.0},  // two exchanges
    {"all figures of merit NaN: row j stays", 2, {NAN, 1, NAN, 2}, 0, 1.0},
    {"largest scaled entry, not largest entry", 2, {10, 1000, 1, 1}, 1, -1.0},
};

TEST(LU, pivot_row_choice_and_parity)
{
    for (const pivot_case &c : pivot_cases) {
        SCOPED_TRACE(c.name);
        double **a = mat_from_rows(c.n, c.n, c.rows);
        // -1 is no row number and 0 is no parity, so a value that ludcmp failed to write cannot
        // match.
        int indx[3] = {-1, -1, -1};
        double d = 0.0;
        ASSERT_EQ(ludcmp(a, c.n, indx, &d), 1);
        EXPECT_EQ(indx[0], c.first_pivot);
        EXPECT_EQ(d, c.parity);
        mat_release(a, c.n);
    }
}

// Rows scaled across decades, where the scale must follow its row through
// the exchanges: the whole pivot record and the parity against exact
// rational elimination (scripts/gen_pivot_reference.py).
struct pivot_reference {
    int n;
    // Room for order 6; a smaller matrix uses only the first n*n entries here and the first n of
    // indx.
    double rows[36];
    int indx[6];
    int parity;
};
#include "pivot_reference.inc"

TEST(LU, full_pivot_record_on_row_scaled_matrices_matches_exact_elimination)
{
    for (size_t m = 0; m < sizeof pivot_references / sizeof pivot_references[0]; m++) {
        const pivot_reference &c = pivot_references[m];
        double **a = mat_from_rows(c.n, c.n, c.rows);
        int indx[6] = {-1, -1, -1, -1, -1, -1};
        double d = 0.0;
        ASSERT_EQ(ludcmp(a, c.n, indx, &d), 1) << "matrix " << m;
        // Compares just the first n entries, as the rest of indx stays at -1.
        EXPECT_EQ(std::vector<int>(indx, indx + c.n), std::vector<int>(c.indx, c.indx + c.n))
            << "matrix " << m << " (order " << c.n << ")";
        EXPECT_EQ(d, (double)c.parity) << "matrix " << m;
        mat_release(a, c.n);
    }
}

TEST(LU, zero_row_is_refused_before_anything_is_touched)
{
    // The zero row is in the middle, so work begun on row 0 before it was found would show in the
    // comparisons with rows.
    const double rows[] = {2, 1, 5, 0, 0, 0, 3, -1, 4};
    const double b0[] = {1, 2, 3};

    double **a = mat_from_rows(3, 3, rows);
    EXPECT_EQ(matinv(a, 3), 0);
    EXPECT_EQ(mat_to_rows(a, 3, 3), std::vector<double>(rows, rows + 9));
    mat_release(a, 3);

    a = mat_from_rows(3, 3, rows);
    // Zero is the true determinant here as well as what matdet returns when it cannot factor the
    // matrix.
    EXPECT_EQ(matdet(a, 3), 0.0);
    EXPECT_EQ(mat_to_rows(a, 3, 3), std::vector<double>(rows, rows + 9));
    mat_release(a, 3);

    a = mat_from_rows(3, 3, rows);
    double b[] = {1, 2, 3};
    EXPECT_EQ(linsolve(a, b, 3), 0);
    // linsolve returns its solution in b, so b must be checked along with the matrix.
    EXPECT_EQ(std::vector<double>(b, b + 3), std::vector<double>(b0, b0 + 3));
    mat_release(a, 3);
}

TEST(LU, one_by_one_inverse_and_determinant)
{
    double four = 4.0, minus_three = -3.0;
    double **a = mat_from_rows(1, 1, &four);
    EXPECT_EQ(matinv(a, 1), 1);
    EXPECT_EQ(a[0][0], 0.25);
    mat_release(a, 1);
    a = mat_from_rows(1, 1, &minus_three);
    EXPECT_EQ(matdet(a, 1), -3.0);
    mat_release(a, 1);
}

// Well-conditioned test matrices: diagonally dominant, or M M' + k I
// (symmetric positive definite, also used for the Cholesky solve).
double **well_conditioned(int k, bool spd, std::mt19937_64 &gen)
{
    double **m = mat_random(k, k, gen);
    if (!spd) {
        for (int i = 0; i < k; i++)
            m[i][i] += (m[i][i] < 0 ? -1.0 : 1.0) * k;
        return m;
    }
    // mat_alloc takes the first and last index of the rows and columns, hence k - 1.
    double **s = mat_alloc(0, k - 1, 0, k - 1);
    for (int i = 0; i < k; i++)
        for (int j = 0; j < k; j++) {
            double sum = 0.0;
            for (int t = 0; t < k; t++)
                sum += m[i][t] * m[j][t];
            // M M' has no negative eigenvalues, so adding k to the diagonal makes every one of
            // them at least k, apart from rounding.
            s[i][j] = sum + (i == j ? k : 0.0);
        }
    mat_release(m, k);
    return s;
}

// The factoring routines overwrite their matrix, so tests work on a copy and keep a for the
// residuals. The caller releases the copy.
double **copy(double **a, int k)
{
    std::vector<double> rows = mat_to_rows(a, k, k);
    return mat_from_rows(k, k, rows.data());
}

const int orders[] = {1, 2, 3, 5, 10, 25, 50};

TEST(LU, inverse_and_solutions_satisfy_the_system_up_to_k_50)
{
    std::mt19937_64 gen(777);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k : orders) {
        for (bool spd : {false, true}) {
            SCOPED_TRACE(testing::Message() << "k=" << k << (spd ? " M M' + kI" : " dominant"));
            double **a = well_conditioned(k, spd, gen);
            // The bound grows with the order: at k = 50 it is about 7.1e-13.
            const double tol = 64.0 * k * DBL_EPSILON;

            double **inv = copy(a, k);
            ASSERT_EQ(matinv(inv, k), 1);
            double **prod = mat_alloc(0, k - 1, 0, k - 1);
            matprod(a, k, k, inv, k, prod);
            double worst = 0.0;
            for (int i = 0; i < k; i++)
                for (int j = 0; j < k; j++)
                    worst = std::max(worst, fabs(prod[i][j] - (i == j ? 1.0 : 0.0)));
            EXPECT_LT(worst, tol);

            std::vector<double> b(k), x(k), r(k);
            for (double &v : b)
                v = u(gen);
            // linsolve replaces its right-hand side by the solution, so b is kept to measure the
            // residual.
            x = b;
            double **lu = copy(a, k);
            ASSERT_EQ(linsolve(lu, x.data(), k), 1);
            matvec(a, k, k, x.data(), r.data());
            double scale = 0.0, resid = 0.0;
            for (int i = 0; i < k; i++) {
                double rowsum = 0.0;
                for (int j = 0; j < k; j++)
                    rowsum += fabs(a[i][j]) * fabs(x[j]);
                // The largest row sum of |a||x| is the size of the terms that make up the product,
                // and the residual is judged relative to it.
                scale = std::max(scale, rowsum);
                resid = std::max(resid, fabs(r[i] - b[i]));
            }
            EXPECT_LT(resid, tol * scale);

            // Cholesky needs positive pivots, which only the symmetric positive definite matrices
            // promise. The scale from the LU solution is used again because both solve the same
            // system.
            if (spd) {
                double **c = copy(a, k);
                std::vector<double> p(k), xc(k);
                ASSERT_EQ(cholfact(c, k, p.data()), 1);
                cholsolve(c, p.data(), k, b.data(), xc.data());
                matvec(a, k, k, xc.data(), r.data());
                resid = 0.0;
                for (int i = 0; i < k; i++)
                    resid = std::max(resid, fabs(r[i] - b[i]));
                EXPECT_LT(resid, tol * scale);
                mat_release(c, k);
            }
            mat_release(lu, k);
            mat_release(prod, k);
            mat_release(inv, k);
            mat_release(a, k);
        }
    }
}

// An allocator that refuses every request: routines needing scratch
// storage must fail cleanly and leave their arguments alone.
void *refuse(size_t) { return nullptr; }
// The counterpart that mat_set_allocator takes together with refuse; free does nothing for a null
// pointer.
void release(void *p) { free(p); }

TEST(LU, scratch_allocation_failure_leaves_arguments_unchanged)
{
    const double rows[] = {4, 1, 2, 3};
    // The matrix and its copy are made before the refusing allocator is installed, since they need
    // storage themselves.
    double **a = mat_from_rows(2, 2, rows);
    const std::vector<double> before = mat_to_rows(a, 2, 2);
    double b[] = {1.0, 2.0}, y[] = {-9.0, -9.0};
    int indx[2];
    double d = 5.0;

    // The checks up to the reset are EXPECT and not ASSERT, so a failure cannot leave the function
    // with this allocator still installed for later tests.
    mat_set_allocator(refuse, release);
    EXPECT_EQ(ludcmp(a, 2, indx, &d), 0);
    EXPECT_EQ(matinv(a, 2), 0);
    EXPECT_EQ(matdet(a, 2), 0.0);
    EXPECT_EQ(linsolve(a, b, 2), 0);
    // No status is checked for this call; the -9 entries still in y show that it wrote nothing.
    mattvec(b, a, 2, 2, y);
    // Null pointers bring back the default pair, which must happen before a is released below, as
    // its storage came from there.
    mat_set_allocator(nullptr, nullptr);

    EXPECT_EQ(mat_to_rows(a, 2, 2), before);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 2.0);
    EXPECT_EQ(y[0], -9.0);
    EXPECT_EQ(y[1], -9.0);
    mat_release(a, 2);
}

TEST(LU, determinant_carries_the_parity_of_the_exchanges)
{
    // a permutation matrix of one transposition and a 3-cycle
    struct { int n; double rows[9]; double det; } cases[] = {
        {2, {0, 1, 1, 0}, -1.0},
        {3, {0, 1, 0, 0, 0, 1, 1, 0, 0}, 1.0},
        {3, {0, 2, 0, 3, 0, 0, 0, 0, 5}, -30.0},
    };
    for (const auto &c : cases) {
        double **a = mat_from_rows(c.n, c.n, c.rows);
        // One transposition gives -1, while a 3-cycle takes two exchanges and gives 1. In the last
        // case one exchange leaves 3, 2 and 5 on the diagonal, so the result is -30, exact because
        // the factors are small integers.
        EXPECT_EQ(matdet(a, c.n), c.det);
        mat_release(a, c.n);
    }
}

}  // namespace
