// The generators through their public calls only, so that the same program
// links against an older build of the support library too
// (bench/generators_beside.sh builds it against both and runs them in turn).
#include <benchmark/benchmark.h>

#include "random.h"

namespace {

// The two Schrage steps of the raw generator with the state in locals: the
// floor for ignraw, and the same in both programs.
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

void BM_stdgamma(benchmark::State &state)
{
    const float a = (float)state.range(0) / 10.0f;
    setallsd(1234567890, 123456789);
    for (auto _ : state) benchmark::DoNotOptimize(stdgamma(a));
}
BENCHMARK(BM_stdgamma)->Arg(5)->Arg(30);

void BM_genchisq(benchmark::State &state)
{
    const float df = (float)state.range(0);
    setallsd(1234567890, 123456789);
    for (auto _ : state) benchmark::DoNotOptimize(genchisq(df));
}
BENCHMARK(BM_genchisq)->Arg(5)->Arg(6);

}  // namespace

BENCHMARK_MAIN();
