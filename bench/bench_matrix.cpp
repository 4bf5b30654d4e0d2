// Cost of the matrix routines a sampler runs once per draw: forming the
// k-by-k weighted normal equations from n observations, and inverting them.
// The normal equations three ways at the same (n, k): the plain sequence
// (scale into a range matrix, mattrans, matprod, matvec), the one-pass
// normeq with one thread and with several, and, where OpenBLAS is found,
// its dsyrk on one thread forming X'X of the already scaled n-by-k matrix
// (less work: no scaling, no X'y).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef GIBBS_HAVE_OPENBLAS
#include <cblas.h>
// Declared with C linkage, so the linker looks for the plain C symbol name.
extern "C" void openblas_set_num_threads(int);
#endif

#include "matrix.h"

// Writes r rows of c values in [-1, 1), row by row; the fixed seed gives the same matrix on every
// run.
static void fill(double **m, int r, int c, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < r; i++)
        for (int j = 0; j < c; j++)
            m[i][j] = u(gen);
}

// Arguments are (k, n), the reverse of the normeq benchmarks below. The transpose is formed once
// before the loop, so only the k-by-k product is timed.
static void BM_matprod_normal_equations(benchmark::State &state)
{
    const int k = (int)state.range(0);
    const int n = (int)state.range(1);
    // Bounds are inclusive first and last indices, rows then columns; each mat_free repeats the
    // row bounds and first column of its mat_alloc.
    double **X = mat_alloc(0, n - 1, 0, k - 1);
    double **Xt = mat_alloc(0, k - 1, 0, n - 1);
    double **M = mat_alloc(0, k - 1, 0, k - 1);
    fill(X, n, k, 1);
    mattrans(X, n, k, Xt);
    for (auto _ : state) {
        matprod(Xt, k, n, X, k, M);
        benchmark::DoNotOptimize(M[0][0]);
    }
    mat_free(M, 0, k - 1, 0);
    mat_free(Xt, 0, k - 1, 0);
    mat_free(X, 0, n - 1, 0);
}
BENCHMARK(BM_matprod_normal_equations)->ArgsProduct({{5, 20, 50}, {1000, 10000}});

static void BM_matinv(benchmark::State &state)
{
    const int k = (int)state.range(0);
    double **A = mat_alloc(0, k - 1, 0, k - 1);
    double **W = mat_alloc(0, k - 1, 0, k - 1);
    fill(A, k, k, 2);
    // Keeps the matrix well away from singular: for k = 5 a diagonal entry is at least 4, while
    // the other four in its row sum to at most 4 in size.
    for (int i = 0; i < k; i++)
        A[i][i] += k;
    for (auto _ : state) {
        // Refilled on every pass, so matinv gets the same input whatever it leaves in W; this copy
        // of k * k values is part of the time.
        for (int i = 0; i < k; i++)
            for (int j = 0; j < k; j++)
                W[i][j] = A[i][j];
        benchmark::DoNotOptimize(matinv(W, k));
    }
    mat_free(W, 0, k - 1, 0);
    mat_free(A, 0, k - 1, 0);
}
BENCHMARK(BM_matinv)->Arg(5)->Arg(20)->Arg(50);

// Row j of column c is X[c * n + j]: with n = 1000, row 3 of column 2 is X[2003].
struct weighted_data {
    std::vector<double> X, y, v;  // X column-major n-by-k
};

// The seed is fixed, so benchmarks run at the same (n, k) work on identical data.
weighted_data make_weighted(int n, int k)
{
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    weighted_data d;
    d.X.resize((size_t)n * k);
    d.y.resize(n);
    d.v.resize(n);
    for (double &x : d.X) x = u(gen);
    for (double &x : d.y) x = u(gen);
    // Variances lie in [0.5, 2.5), so the square roots and divisions by them stay finite.
    for (double &x : d.v) x = 1.5 + u(gen);
    return d;
}

// Begins with a member name because it is pasted after "->". It gives k = 10 at three values of n,
// then (10000, 40) and (1000, 5).
#define NORMEQ_SIZES ArgsProduct({{10000, 100000, 1000000}, {10}})->Args({10000, 40})->Args({1000, 5})

// Scaling row j and y_j by 1/sqrt(v_j) makes A = X' diag(1/v) X and b = X' diag(1/v) y: a row with
// v_j = 2 enters with weight 0.5.
static void BM_normeq_plain_sequence(benchmark::State &state)
{
    const int n = (int)state.range(0), k = (int)state.range(1);
    weighted_data d = make_weighted(n, k);
    double **Xc = mat_alloc(0, n - 1, 0, k - 1);
    double **Xs = mat_alloc(0, n - 1, 0, k - 1);
    double **Xt = mat_alloc(0, k - 1, 0, n - 1);
    double **A = mat_alloc(0, k - 1, 0, k - 1);
    std::vector<double> ys(n), b(k);
    // The change from column-major to row pointers happens once, outside the timing.
    for (int j = 0; j < n; j++)
        for (int c = 0; c < k; c++) Xc[j][c] = d.X[(size_t)c * n + j];
    for (auto _ : state) {
        for (int j = 0; j < n; j++) {
            double w = 1.0 / sqrt(d.v[j]);
            ys[j] = w * d.y[j];
            for (int c = 0; c < k; c++) Xs[j][c] = w * Xc[j][c];
        }
        mattrans(Xs, n, k, Xt);
        matprod(Xt, k, n, Xs, k, A);
        matvec(Xt, k, n, ys.data(), b.data());
        benchmark::DoNotOptimize(A[0][0]);
    }
    mat_free(A, 0, k - 1, 0);
    mat_free(Xt, 0, k - 1, 0);
    mat_free(Xs, 0, n - 1, 0);
    mat_free(Xc, 0, n - 1, 0);
}
BENCHMARK(BM_normeq_plain_sequence)->NORMEQ_SIZES->Unit(benchmark::kMicrosecond);

// third argument: threads
static void BM_normeq(benchmark::State &state)
{
    const int n = (int)state.range(0), k = (int)state.range(1), threads = (int)state.range(2);
    weighted_data d = make_weighted(n, k);
    double **A = mat_alloc(0, k - 1, 0, k - 1);
    par_pool *pool = par_start(threads);
    // The workspace is sized from the pool's own count, so the pool has to be started first.
    std::vector<double> b(k), work(normeq_worksize(k, par_count(pool)));
    std::vector<double *> cols(k);
    // Pointers into d.X, not copies: d must stay alive and unresized while cols is used.
    for (int c = 0; c < k; c++) cols[c] = d.X.data() + (size_t)n * c;
    for (auto _ : state) {
        normeq(cols.data(), d.y.data(), d.v.data(), n, k, 0, A, b.data(), work.data(), pool);
        benchmark::DoNotOptimize(A[0][0]);
    }
    par_stop(pool);
    mat_free(A, 0, k - 1, 0);
}
// Wall-clock time is used because the default processor time covers the main thread only and would
// miss work done by the pool's threads.
BENCHMARK(BM_normeq)
    ->ArgsProduct({{10000, 100000, 1000000}, {10}, {1, 4}})
    ->Args({10000, 40, 1})->Args({10000, 40, 4})->Args({1000, 5, 1})
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

// one thread, rows divided by sqrt(v_j) as the probit chain scales them
static void BM_normeq_divided(benchmark::State &state)
{
    const int n = (int)state.range(0), k = (int)state.range(1);
    weighted_data d = make_weighted(n, k);
    double **A = mat_alloc(0, k - 1, 0, k - 1);
    std::vector<double> b(k), work(normeq_worksize(k, 1));
    std::vector<double *> cols(k);
    for (int c = 0; c < k; c++) cols[c] = d.X.data() + (size_t)n * c;
    for (auto _ : state) {
        // Differs from BM_normeq in the sixth argument, 1 instead of 0, and in passing no pool,
        // which matches the workspace sized for one thread.
        normeq(cols.data(), d.y.data(), d.v.data(), n, k, 1, A, b.data(), work.data(), NULL);
        benchmark::DoNotOptimize(A[0][0]);
    }
    mat_free(A, 0, k - 1, 0);
}
BENCHMARK(BM_normeq_divided)->Args({100000, 10})->Args({100000, 40})->Unit(benchmark::kMicrosecond);

#ifdef GIBBS_HAVE_OPENBLAS
static void BM_dsyrk_one_thread(benchmark::State &state)
{
    const int n = (int)state.range(0), k = (int)state.range(1);
    weighted_data d = make_weighted(n, k);
    std::vector<double> Xs((size_t)n * k), C((size_t)k * k);
    // Scaled before the loop, so the timing covers the product alone.
    for (int c = 0; c < k; c++)
        for (int j = 0; j < n; j++) Xs[(size_t)c * n + j] = d.X[(size_t)c * n + j] / sqrt(d.v[j]);
    openblas_set_num_threads(1);
    for (auto _ : state) {
        // Computes Xs'Xs into the upper triangle of C only; the 0.0 factor makes each pass
        // overwrite C instead of adding to it.
        cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, k, n, 1.0, Xs.data(), n, 0.0, C.data(), k);
        benchmark::DoNotOptimize(C[0]);
    }
}
BENCHMARK(BM_dsyrk_one_thread)->NORMEQ_SIZES->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_MAIN();
