// Cost of the two matrix routines a sampler runs once per draw: forming the
// k-by-k normal equations X'X from n observations, and inverting them.
#include <benchmark/benchmark.h>

#include <random>

#include "matrix.h"

static void fill(double **m, int r, int c, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < r; i++)
        for (int j = 0; j < c; j++)
            m[i][j] = u(gen);
}

static void BM_matprod_normal_equations(benchmark::State &state)
{
    const int k = (int)state.range(0);
    const int n = (int)state.range(1);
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
    for (int i = 0; i < k; i++)
        A[i][i] += k;
    for (auto _ : state) {
        for (int i = 0; i < k; i++)
            for (int j = 0; j < k; j++)
                W[i][j] = A[i][j];
        benchmark::DoNotOptimize(matinv(W, k));
    }
    mat_free(W, 0, k - 1, 0);
    mat_free(A, 0, k - 1, 0);
}
BENCHMARK(BM_matinv)->Arg(5)->Arg(20)->Arg(50);

BENCHMARK_MAIN();
