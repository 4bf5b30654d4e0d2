// The one-pass weighted normal equations against the plain sequence they
// replace (scale into a range matrix, mattrans, matprod, matvec): the same
// bits in every entry of A and b, for both kinds of scaling, for shapes
// around the tile and block sizes and for every thread count.
#include <gtest/gtest.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "matrix.h"
#include "matrix_fixtures.h"

namespace {

struct Shape {
    int n, k;
};
// k around the 4-wide tiles (k + 1 columns with ys), n around the
// 128-row blocks, k large enough for several threads to share the tiles,
// and the chains' sizes
const Shape kShapes[] = {{1, 1}, {3, 2}, {7, 3}, {128, 4}, {129, 5}, {300, 7},
                         {1000, 10}, {257, 11}, {500, 40}, {64, 63}, {25000, 10}, {3000, 47}};

void plain(const std::vector<double> &X, const std::vector<double> &y, const std::vector<double> &v,
           int n, int k, int divide, double **A, double *b)
{
    double **Xs = mat_alloc(0, n - 1, 0, k - 1);
    double **Xt = mat_alloc(0, k - 1, 0, n - 1);
    std::vector<double> ys(n);
    for (int j = 0; j < n; j++) {
        if (divide) {
            double s = sqrt(v[j]);
            ys[j] = y[j] / s;
            for (int c = 0; c < k; c++) Xs[j][c] = X[j + (size_t)n * c] / s;
        } else {
            double w = 1.0 / sqrt(v[j]);
            ys[j] = w * y[j];
            for (int c = 0; c < k; c++) Xs[j][c] = w * X[j + (size_t)n * c];
        }
    }
    mattrans(Xs, n, k, Xt);
    matprod(Xt, k, n, Xs, k, A);
    matvec(Xt, k, n, ys.data(), b);
    mat_free(Xt, 0, k - 1, 0);
    mat_free(Xs, 0, n - 1, 0);
}

bool same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

void expect_same(double **A, const std::vector<double> &b, double **Ap,
                 const std::vector<double> &bp, int k, const std::string &what)
{
    for (int i = 0; i < k; i++) {
        EXPECT_TRUE(same_bits(b[i], bp[i])) << "b[" << i << "], " << what;
        for (int c = 0; c < k; c++)
            ASSERT_TRUE(same_bits(A[i][c], Ap[i][c]))
                << "A[" << i << "][" << c << "] = " << A[i][c] << " against " << Ap[i][c] << ", "
                << what;
    }
}

TEST(NormalEquations, one_pass_equals_scale_transpose_and_products_bit_for_bit)
{
    std::mt19937_64 gen(17);
    // regressors over many binades, so that any change of order shows
    std::uniform_real_distribution<double> u(-1.0, 1.0), e(-8.0, 8.0), lv(-6.0, 6.0);
    for (const Shape &s : kShapes) {
        const int n = s.n, k = s.k;
        std::vector<double> X((size_t)n * k), y(n), v(n);
        for (double &x : X) x = u(gen) * exp2(e(gen));
        for (double &x : y) x = u(gen) * exp2(e(gen));
        for (double &x : v) x = exp(lv(gen));
        X[0] = -0.0;  // a signed zero as the first term of a sum
        for (int divide = 0; divide <= 1; divide++) {
            double **Ap = mat_alloc(0, k - 1, 0, k - 1);
            std::vector<double> bp(k);
            plain(X, y, v, n, k, divide, Ap, bp.data());
            std::vector<double *> cols(k);
            for (int c = 0; c < k; c++) cols[c] = X.data() + (size_t)n * c;
            const std::string shape = "n " + std::to_string(n) + " k " + std::to_string(k) +
                                      " divide " + std::to_string(divide);
            for (int threads : {1, 2, 3, 4, 7, 16}) {
                double **A = mat_alloc(0, k - 1, 0, k - 1);
                par_pool *pool = par_start(threads);
                std::vector<double> b(k), work(normeq_worksize(k, par_count(pool)));
                normeq(cols.data(), y.data(), v.data(), n, k, divide, A, b.data(), work.data(), pool);
                par_stop(pool);
                expect_same(A, b, Ap, bp, k, shape + " threads " + std::to_string(threads));
                mat_free(A, 0, k - 1, 0);
            }
            // the same sums taken range by range, ranges of one or more
            // blocks
            for (int blocks : {1, 3, 8}) {
                const int step = blocks * normeq_row_block();
                double **A = mat_alloc(0, k - 1, 0, k - 1);
                std::vector<double> b(k), work(normeq_worksize(k, 1));
                normeq_clear(k, work.data());
                for (int first = 0; first < n; first += step)
                    normeq_rows(cols.data(), y.data(), v.data(), n, k, divide, first,
                                first + step < n ? first + step : n, work.data());
                normeq_store(k, work.data(), A, b.data());
                expect_same(A, b, Ap, bp, k, shape + " ranges of " + std::to_string(step) + " rows");
                mat_free(A, 0, k - 1, 0);
            }
            // shared among threads: the groups of tiles in turn over
            // ranges of rows, the last group first (any group may run ahead
            // of any other), with the factors formed here or given
            std::vector<double> f(n);
            for (int j = 0; j < n; j++) f[j] = divide ? sqrt(v[j]) : 1.0 / sqrt(v[j]);
            for (int threads : {2, 3, 6, 8, 64}) {
                for (int given = 0; given <= 1; given++) {
                    double **A = mat_alloc(0, k - 1, 0, k - 1);
                    std::vector<double> b(k), work(normeq_worksize(k, threads));
                    const int groups = normeq_share(k, threads, divide, work.data());
                    ASSERT_GE(groups, 1);
                    ASSERT_LE(groups, threads);
                    const int step = 2 * normeq_row_block();
                    for (int first = 0; first < n; first += step)
                        for (int g = groups - 1; g >= 0; g--)
                            normeq_group_rows(cols.data(), y.data(), v.data(),
                                              given ? f.data() : NULL, n, k, divide, g, first,
                                              first + step < n ? first + step : n, work.data());
                    normeq_store(k, work.data(), A, b.data());
                    expect_same(A, b, Ap, bp, k,
                                shape + " in " + std::to_string(groups) + " groups" +
                                    (given ? ", factors given" : ""));
                    mat_free(A, 0, k - 1, 0);
                }
                // each block scaled once, the groups carried down it in
                // turn, the last first, blocks of any length
                double **A = mat_alloc(0, k - 1, 0, k - 1);
                std::vector<double> b(k), work(normeq_worksize(k, threads));
                const int groups = normeq_share_scaled(k, threads, work.data());
                const int step = 3 * normeq_row_block() / 2;
                std::vector<double> S((size_t)step * normeq_row_width(k));
                for (int first = 0; first < n; first += step) {
                    const int last = first + step < n ? first + step : n;
                    normeq_scale_rows(cols.data(), y.data(), v.data(),
                                      threads % 2 ? f.data() : NULL, n, k, divide, first, last,
                                      S.data());
                    for (int g = groups - 1; g >= 0; g--)
                        normeq_group_scaled(k, g, S.data(), last - first, work.data());
                }
                normeq_store(k, work.data(), A, b.data());
                expect_same(A, b, Ap, bp, k,
                            shape + " scaled blocks, " + std::to_string(groups) + " groups");
                mat_free(A, 0, k - 1, 0);
            }
            mat_free(Ap, 0, k - 1, 0);
        }
    }
}

TEST(NormalEquations, tiles_are_cut_into_as_many_groups_as_threads_where_there_are_enough)
{
    // (k, threads, least groups, most groups): one group per tile where
    // there are fewer tiles than threads (k = 10: six tiles of four
    // columns, ys among them); groups of about equal cost otherwise, which
    // with many small tiles may leave a thread or two of many without
    const int kCases[][4] = {{1, 8, 1, 1}, {3, 8, 1, 1}, {4, 8, 3, 3}, {10, 8, 6, 6},
                             {10, 4, 4, 4}, {40, 8, 8, 8}, {40, 1, 1, 1}, {200, 64, 56, 64}};
    for (const auto &c : kCases) {
        std::vector<double> work(normeq_worksize(c[0], c[1]));
        for (int divide = 0; divide <= 1; divide++) {
            const int groups = normeq_share(c[0], c[1], divide, work.data());
            EXPECT_GE(groups, c[2]) << "k " << c[0] << " threads " << c[1] << " divide " << divide;
            EXPECT_LE(groups, c[3]) << "k " << c[0] << " threads " << c[1] << " divide " << divide;
        }
    }
}

TEST(Threads, every_part_runs_once_for_every_thread_count)
{
    for (int threads : {1, 2, 5, 64, 100}) {
        par_pool *pool = par_start(threads);
        const int nparts = par_count(pool);
        EXPECT_EQ(nparts, threads > 64 ? 64 : threads);
        std::vector<int> hits(nparts, 0);
        for (int round = 0; round < 50; round++)
            par_run(pool, [](void *ctx, int part, int) { (*(std::vector<int> *)ctx)[part]++; }, &hits);
        par_stop(pool);
        for (int h : hits) EXPECT_EQ(h, 50) << threads << " threads";
    }
}

TEST(Threads, count_comes_from_the_environment_within_bounds)
{
    setenv("GIBBS_THREADS", "3", 1);
    EXPECT_EQ(par_threads(), 3);
    const int fallback = (unsetenv("GIBBS_THREADS"), par_threads());
    EXPECT_GE(fallback, 1);
    EXPECT_LE(fallback, 8);
    for (const char *bad : {"0", "65", "two", "3x", ""}) {
        setenv("GIBBS_THREADS", bad, 1);
        EXPECT_EQ(par_threads(), fallback) << "'" << bad << "'";
    }
    unsetenv("GIBBS_THREADS");
}

#if defined(__linux__)
TEST(Threads, default_count_keeps_to_the_processors_the_process_is_bound_to)
{
    // bound to one processor (as under taskset -c 0), the default is one
    // thread, whatever the machine has; GIBBS_THREADS still rules
    cpu_set_t saved, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) first++;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    unsetenv("GIBBS_THREADS");
    const int bound = par_threads();
    setenv("GIBBS_THREADS", "4", 1);
    const int asked = par_threads();
    unsetenv("GIBBS_THREADS");
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(asked, 4);
    const int all = CPU_COUNT(&saved);
    EXPECT_EQ(par_threads() <= (all < 8 ? all : 8), true);
}
#endif

TEST(NormalEquations, workspace_size_is_refused_when_it_would_overflow)
{
    EXPECT_GT(normeq_worksize(10, 1), 0);
    EXPECT_EQ(normeq_worksize(2000000000, 1), -1);
}

}  // namespace
