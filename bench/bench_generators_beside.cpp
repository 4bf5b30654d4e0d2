// The generators through their public calls only, so that the same program
// links against an older build of the support library too
// (bench/generators_beside.sh builds it against both and runs them in turn).
#include <benchmark/benchmark.h>

#include "random.h"

namespace {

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
