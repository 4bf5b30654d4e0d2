// The library's exponential beside the C library's, in one run: time per
// element over an array of arguments (independent calls, as the draw
// loops make them), for xexp, the vector form xexp_vec and exp.  The
// arguments are spread over [-20, 20] (the chains' range) or over the
// whole finite range [-745, 709]; xexpm1 (and its plain form) beside
// expm1 on [-1, 1].  xexp's
// fast path is inline in the caller (exp_inline.h), as in the library's
// own loops; BM_xexp_called takes it through a function that is not
// inlined, as a caller pays where the compiler keeps the call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "distributions.h"
#include "elementary.h"

namespace {

std::vector<double> arguments(double lo, double hi)
{
    std::vector<double> x(4096);
    unsigned long long s = 88172645463325252ULL;
    for (double &v : x) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        v = lo + (hi - lo) * (double)(s >> 11) * 0x1p-53;
    }
    return x;
}

template <double (*F)(double)>
void per_element(benchmark::State &state, double lo, double hi)
{
    std::vector<double> x = arguments(lo, hi), y(x.size());
    for (auto _ : state) {
        for (size_t i = 0; i < x.size(); i++) y[i] = F(x[i]);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (long long)x.size());
}

double c_exp(double x) { return std::exp(x); }
__attribute__((noinline)) double xexp_called(double x) { return xexp(x); }
double c_expm1(double x) { return std::expm1(x); }

void vector_form(benchmark::State &state, double lo, double hi, int plain)
{
    std::vector<double> x = arguments(lo, hi), y(x.size());
    exp_vec_force_plain(plain);
    for (auto _ : state) {
        xexp_vec((int)x.size(), x.data(), y.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    exp_vec_force_plain(0);
    state.SetItemsProcessed(state.iterations() * (long long)x.size());
}

void BM_exp_libc(benchmark::State &s) { per_element<c_exp>(s, -20.0, 20.0); }
void BM_xexp(benchmark::State &s) { per_element<xexp>(s, -20.0, 20.0); }
void BM_xexp_called(benchmark::State &s) { per_element<xexp_called>(s, -20.0, 20.0); }
void BM_xexp_vec(benchmark::State &s) { vector_form(s, -20.0, 20.0, 0); }
void BM_xexp_vec_plain(benchmark::State &s) { vector_form(s, -20.0, 20.0, 1); }
void BM_exp_libc_wide(benchmark::State &s) { per_element<c_exp>(s, -745.0, 709.0); }
void BM_xexp_wide(benchmark::State &s) { per_element<xexp>(s, -745.0, 709.0); }
void BM_xexp_vec_wide(benchmark::State &s) { vector_form(s, -745.0, 709.0, 0); }
void BM_expm1_libc(benchmark::State &s) { per_element<c_expm1>(s, -1.0, 1.0); }
void BM_xexpm1(benchmark::State &s) { per_element<xexpm1>(s, -1.0, 1.0); }
void BM_xexpm1_plain(benchmark::State &s) { per_element<xexpm1_plain>(s, -1.0, 1.0); }

// xexpm1 (its fast path inline), xexpm1_plain (the previous xexpm1) and
// expm1 block by block in turn on [-1, 1], each called directly: the
// counters are the ratios of the summed times to expm1's
template <class F> double block_seconds(F f, const std::vector<double> &x, std::vector<double> &y)
{
    const auto a = std::chrono::steady_clock::now();
    for (size_t i = 0; i < x.size(); i++) y[i] = f(x[i]);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void BM_xexpm1_over_expm1(benchmark::State &state)
{
    std::vector<double> x = arguments(-1.0, 1.0), y(x.size());
    double tx = 0, tp = 0, tc = 0;
    for (auto _ : state) {
        tc += block_seconds([](double v) { return std::expm1(v); }, x, y);
        tx += block_seconds([](double v) { return xexpm1(v); }, x, y);
        tp += block_seconds([](double v) { return xexpm1_plain(v); }, x, y);
    }
    const double per = 1e9 / (double)state.iterations() / (double)x.size();
    state.counters["xexpm1/expm1"] = tx / tc;
    state.counters["plain/expm1"] = tp / tc;
    state.counters["ns_expm1"] = tc * per;
    state.counters["ns_xexpm1"] = tx * per;
    state.counters["ns_plain"] = tp * per;
    state.SetItemsProcessed(state.iterations() * (long long)x.size());
}

BENCHMARK(BM_exp_libc);
BENCHMARK(BM_xexp);
BENCHMARK(BM_xexp_called);
BENCHMARK(BM_xexp_vec);
BENCHMARK(BM_xexp_vec_plain);
BENCHMARK(BM_exp_libc_wide);
BENCHMARK(BM_xexp_wide);
BENCHMARK(BM_xexp_vec_wide);
BENCHMARK(BM_expm1_libc);
BENCHMARK(BM_xexpm1);
BENCHMARK(BM_xexpm1_plain);
BENCHMARK(BM_xexpm1_over_expm1);

}  // namespace

BENCHMARK_MAIN();
