// Cost of the progress lines: one tembrik call of many short draws (n = 20,
// k = 2, 20000 draws, where a draw takes a few microseconds and a fixed
// cost per draw shows most) with GIBBS_PROGRESS unset, and set to a long
// interval, so that the clock is read after every draw but no line is
// printed.  Compare the two times of one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mexhost.h"

#ifndef GIBBS_MEX_DIR
#define GIBBS_MEX_DIR "mex"
#endif

namespace {

void run(benchmark::State &state, const char *progress)
{
    std::string why;
    host_module *m = host_open(std::string(GIBBS_MEX_DIR) + "/tembrik.so", &why);
    if (!m) {
        state.SkipWithError(("cannot load tembrik: " + why).c_str());
        return;
    }
    const int n = 20, ndraws = 20000;
    std::vector<double> X(2 * n, 1.0), y(n);
    for (int j = 0; j < n; j++) {
        X[n + j] = (j - n / 2) / 5.0;
        y[j] = 1.0 + X[n + j] + ((j * 7) % 5 - 2) * 0.3;
    }
    std::vector<host_array> in;
    in.emplace_back(host_create_matrix(n, 1, y));
    in.emplace_back(host_create_matrix(n, 2, X));
    for (double v : {5.0, (double)ndraws, 0.0, 0.0, 0.0, 0.0, 0.0})
        in.emplace_back(host_create_matrix(1, 1, {v}));
    in.emplace_back(host_create_matrix(2, 2, {0.0, 0.0, 0.0, 0.0}));
    in.emplace_back(host_create_matrix(2, 1, {0.0, 0.0}));
    in.emplace_back(host_create_char(1, 5, "bench"));
    std::vector<const mxArray *> raw;
    for (auto &a : in)
        raw.push_back(a.get());
    if (progress)
        setenv("GIBBS_PROGRESS", progress, 1);
    else
        unsetenv("GIBBS_PROGRESS");
    host_set_echo(false);
    for (auto _ : state) {
        host_result r = host_call(m, 4, raw);
        if (r.failed) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(mxGetPr(r.outputs[0])[0]);
    }
    unsetenv("GIBBS_PROGRESS");
    host_close(m);
    state.counters["per_draw"] = benchmark::Counter(
        ndraws, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_progress_off(benchmark::State &state) { run(state, nullptr); }
void BM_progress_on(benchmark::State &state) { run(state, "100000"); }

}  // namespace

BENCHMARK(BM_progress_off)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_progress_on)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_progress_off)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_progress_on)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
