// The library's logarithm and power beside the C library's, in one run:
// xlog and log on the same arguments (uniform in (0, 1) as the draws take
// them, and spread over many binades), xlog_plain (the out-of-line form
// beside xlog's inlined fast path, the previous xlog) on the same
// arguments, xlog_vec per element, xpow and pow
// (y = 2 as the special functions take it, a general y as the incomplete
// beta's x^a).  Time per element over a block of 4096 arguments.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "distributions.h"
#include "elementary.h"

namespace {

const int kBlock = 4096;

std::vector<double> arguments(int spread)
{
    std::vector<double> x(kBlock);
    uint64_t s = 88172645463325252ULL;
    for (int e = 0; e < kBlock; e++) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        double u = ((double)(s >> 11) + 0.5) * 0x1p-53;
        x[e] = spread ? std::ldexp(1.0 + u, (int)(s % 200) - 100) : u;
    }
    return x;
}

void BM_xlog(benchmark::State &state)
{
    std::vector<double> x = arguments((int)state.range(0));
    for (auto _ : state) {
        double s = 0;
        for (int e = 0; e < kBlock; e++) s += xlog(x[e]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_xlog)->Arg(0)->Arg(1);

void BM_xlog_plain(benchmark::State &state)
{
    std::vector<double> x = arguments((int)state.range(0));
    for (auto _ : state) {
        double s = 0;
        for (int e = 0; e < kBlock; e++) s += xlog_plain(x[e]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_xlog_plain)->Arg(0)->Arg(1);

void BM_clib_log(benchmark::State &state)
{
    std::vector<double> x = arguments((int)state.range(0));
    for (auto _ : state) {
        double s = 0;
        for (int e = 0; e < kBlock; e++) s += std::log(x[e]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_clib_log)->Arg(0)->Arg(1);

// xlog, xlog_plain and log block by block in turn, so that a change of
// the machine's load falls on all three alike: the counters are the ratios
// of the summed times (xlog over log, xlog_plain over log)
template <class F> double block_seconds(F f, const std::vector<double> &x)
{
    const auto a = std::chrono::steady_clock::now();
    double s = 0;
    for (int e = 0; e < kBlock; e++) s += f(x[e]);
    benchmark::DoNotOptimize(s);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

double clib_log(double x) { return std::log(x); }

void BM_xlog_over_log(benchmark::State &state)
{
    std::vector<double> x = arguments((int)state.range(0));
    double tx = 0, tp = 0, tc = 0;
    for (auto _ : state) {
        tc += block_seconds(clib_log, x);
        tx += block_seconds(xlog, x);
        tp += block_seconds(xlog_plain, x);
    }
    state.counters["xlog/log"] = tx / tc;
    state.counters["plain/log"] = tp / tc;
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_xlog_over_log)->Arg(0)->Arg(1);

void BM_xlog_vec(benchmark::State &state)
{
    std::vector<double> x = arguments((int)state.range(0)), y(kBlock);
    for (auto _ : state) {
        xlog_vec(kBlock, x.data(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_xlog_vec)->Arg(0)->Arg(1);

void BM_clib_log_loop(benchmark::State &state)
{
    std::vector<double> x = arguments((int)state.range(0)), y(kBlock);
    for (auto _ : state) {
        for (int e = 0; e < kBlock; e++) y[e] = std::log(x[e]);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_clib_log_loop)->Arg(0)->Arg(1);

// range(0): 0 for y = 2, 1 for y = 0.75 + x
void BM_xpow(benchmark::State &state)
{
    std::vector<double> x = arguments(0);
    const int general = (int)state.range(0);
    for (auto _ : state) {
        double s = 0;
        for (int e = 0; e < kBlock; e++) s += xpow(x[e], general ? 0.75 + x[e] : 2.0);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_xpow)->Arg(0)->Arg(1);

void BM_clib_pow(benchmark::State &state)
{
    std::vector<double> x = arguments(0);
    const int general = (int)state.range(0);
    for (auto _ : state) {
        double s = 0;
        for (int e = 0; e < kBlock; e++) s += std::pow(x[e], general ? 0.75 + x[e] : 2.0);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_clib_pow)->Arg(0)->Arg(1);

// xpow (its fast path inline), xpow_plain (the double-double path alone,
// the previous xpow) and pow block by block in turn on y = 0.75 + x, x in (0, 1) (range(0) = 0)
// or spread over many binades with y in [-4, 4] (range(0) = 1), each
// called directly: the counters are the ratios of the summed times to
// pow's
template <class F> double pow_block_seconds(F f, const std::vector<double> &x, const std::vector<double> &y)
{
    const auto a = std::chrono::steady_clock::now();
    double s = 0;
    for (int e = 0; e < kBlock; e++) s += f(x[e], y[e]);
    benchmark::DoNotOptimize(s);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void BM_xpow_over_pow(benchmark::State &state)
{
    const int spread = (int)state.range(0);
    std::vector<double> x = arguments(spread), y(kBlock);
    for (int e = 0; e < kBlock; e++)
        y[e] = spread ? 8.0 * std::fmod(x[e] * 0x1p40, 1.0) - 4.0 : 0.75 + x[e];
    double tx = 0, tp = 0, tc = 0;
    for (auto _ : state) {
        tc += pow_block_seconds([](double a, double b) { return std::pow(a, b); }, x, y);
        tx += pow_block_seconds([](double a, double b) { return xpow(a, b); }, x, y);
        tp += pow_block_seconds([](double a, double b) { return xpow_plain(a, b); }, x, y);
    }
    state.counters["xpow/pow"] = tx / tc;
    state.counters["plain/pow"] = tp / tc;
    const double per = 1e9 / (double)state.iterations() / kBlock;
    state.counters["ns_pow"] = tc * per;
    state.counters["ns_xpow"] = tx * per;
    state.counters["ns_plain"] = tp * per;
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_xpow_over_pow)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
