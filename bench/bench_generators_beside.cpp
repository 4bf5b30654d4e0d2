// The generators through their public calls only, so that the same program
// links against an older build of the support library too
// (bench/generators_beside.sh builds it against both and runs them in turn).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

// A run of 10^5 chi-squares on the calling thread, as the chains draw
// their variance scalars (df = r + 1): df 1.5 takes the generator's
// algorithm for shapes below 1, 2 its smallest shape of GD, 5 the usual
// r = 4, 11 and 101 the larger shapes.  Argument: df times 10; time per
// variate.
void BM_genchisq_fill(benchmark::State &state)
{
    const float df = (float)state.range(0) / 10.0f;
    const int n = 100000;
    std::vector<float> out(n);
    setallsd(1234567890, 123456789);
    for (auto _ : state) {
        genchisq_fill(df, n, out.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_genchisq_fill)->Arg(15)->Arg(20)->Arg(50)->Arg(110)->Arg(1010);

// The probit chain's latent transform alone, on the calling thread: 10^5
// observations of either outcome, means spread over a few units as the
// fits of a chain are, variances around 1, the half-line on the
// outcome's side, the uniforms given.  Time per element.
void BM_truncn_given(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::vector<double> mu(n), var(n), lo(n), hi(n), u(n), out(n);
    setallsd(1234567890, 123456789);
    for (int i = 0; i < n; i++) {
        mu[i] = -2.0 + 4.0 * (double)(i % 97) / 96.0;
        var[i] = 0.5 + (double)(i % 13) / 12.0;
        const bool one = (i * 7919) % 3 != 0;
        lo[i] = one ? 0.0 : -HUGE_VAL;
        hi[i] = one ? HUGE_VAL : 0.0;
        u[i] = (double)ignraw() * 4.656613057e-10;
    }
    for (auto _ : state) {
        truncn_given_range(0, n, mu.data(), var.data(), lo.data(), hi.data(), u.data(), out.data());
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_truncn_given)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
