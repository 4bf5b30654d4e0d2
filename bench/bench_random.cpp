// Cost of the generators on the draw loop's road: the raw step against a
// bare loop of the same two Schrage steps, raw values drawn ahead in blocks, the uniform, the standard normal
// and gamma, the chi-square at the degrees of freedom a chain with r = 5
// uses, and the truncated normal draw of the probit chain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "matrix.h"
#include "random.h"
#include "rawstep.h"

namespace {

// The two Schrage steps of the raw generator with the state in locals:
// the floor that the raw step is measured against.
void BM_bare_schrage(benchmark::State &state)
{
    int s1 = 1234567890, s2 = 123456789;
    for (auto _ : state) {
        int k = s1 / 53668;
        s1 = 40014 * (s1 - k * 53668) - k * 12211;
        if (s1 < 0) s1 += 2147483563;
        k = s2 / 52774;
        s2 = 40692 * (s2 - k * 52774) - k * 3791;
        if (s2 < 0) s2 += 2147483399;
        int z = s1 - s2;
        if (z < 1) z += 2147483562;
        benchmark::DoNotOptimize(z);
    }
}
BENCHMARK(BM_bare_schrage);

// Raw values drawn ahead in blocks of the length a run reads at a time
// (the lanes of rng_stream_block); time per raw value.
void BM_raw_block(benchmark::State &state)
{
    setallsd(1234567890, 123456789);
    rng_stream st;
    rng_stream_open(&st);
    std::vector<int> out(RNG_AHEAD);
    for (auto _ : state) {
        rng_stream_block(&st, RNG_AHEAD, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * RNG_AHEAD);
}
BENCHMARK(BM_raw_block);

void BM_ignraw(benchmark::State &state)
{
    setallsd(1234567890, 123456789);
    for (auto _ : state) benchmark::DoNotOptimize(ignraw());
}
BENCHMARK(BM_ignraw);

void BM_unif01(benchmark::State &state)
{
    setallsd(1234567890, 123456789);
    for (auto _ : state) benchmark::DoNotOptimize(unif01());
}
BENCHMARK(BM_unif01);

void BM_stdnormal(benchmark::State &state)
{
    setallsd(1234567890, 123456789);
    for (auto _ : state) benchmark::DoNotOptimize(stdnormal());
}
BENCHMARK(BM_stdnormal);

void BM_stdexpo(benchmark::State &state)
{
    setallsd(1234567890, 123456789);
    for (auto _ : state) benchmark::DoNotOptimize(stdexpo());
}
BENCHMARK(BM_stdexpo);

// Shape as a tenth of the argument: 30 is the chi-square half of df = 6.
void BM_stdgamma(benchmark::State &state)
{
    const float a = (float)state.range(0) / 10.0f;
    setallsd(1234567890, 123456789);
    for (auto _ : state) benchmark::DoNotOptimize(stdgamma(a));
}
BENCHMARK(BM_stdgamma)->Arg(5)->Arg(30)->Arg(100);

void BM_genchisq(benchmark::State &state)
{
    const float df = (float)state.range(0);
    setallsd(1234567890, 123456789);
    for (auto _ : state) benchmark::DoNotOptimize(genchisq(df));
}
BENCHMARK(BM_genchisq)->Arg(6)->Arg(100000);

// n chi-squares of df 6 in one run, serially and on a pool of threads
// (the second argument).  Time per variate.
void BM_genchisq_fill(benchmark::State &state)
{
    const int n = (int)state.range(0), threads = (int)state.range(1);
    std::vector<float> out(n);
    par_pool *pool = par_start(threads);
    std::vector<char> work(genchisq_fill_worksize(n, par_count(pool)));
    setallsd(1234567890, 123456789);
    for (auto _ : state) {
        genchisq_fill(6.0f, n, out.data(), pool, work.empty() ? nullptr : work.data());
        benchmark::DoNotOptimize(out[0]);
    }
    par_stop(pool);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_genchisq_fill)->ArgsProduct({{10000, 100000}, {1, 2, 3, 4, 8}})->UseRealTime();

// The probit chain's latent draw: n observations of either outcome, means
// spread over a few units, unit variances, the half-line on the outcome's
// side.  Time per observation.
void BM_truncn_rnd(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::vector<double> mu(n), var(n, 1.0), lo(n), hi(n), out(n);
    for (int i = 0; i < n; i++) {
        mu[i] = -2.0 + 4.0 * (double)(i % 97) / 96.0;
        const bool one = (i * 7919) % 3 != 0;
        lo[i] = one ? 0.0 : -HUGE_VAL;
        hi[i] = one ? HUGE_VAL : 0.0;
    }
    setallsd(1234567890, 123456789);
    for (auto _ : state) {
        truncn_rnd(n, mu.data(), var.data(), lo.data(), hi.data(), out.data());
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_truncn_rnd)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
