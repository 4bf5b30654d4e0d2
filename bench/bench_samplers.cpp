// Cost of whole sampler calls: tembrik and nuvask loaded by our own host and
// called as a user would, on simulated data with t-distributed errors, at
// (n, k) = (10^3, 5), (10^4, 10), (10^5, 10), (10^6, 10) and (10^4, 40).
// The third argument is the number of draws; 10^5 and 10^6 take the same
// number, so that their ratio shows how a whole call (set-up included)
// grows with n.  The per_draw counter is the time of a call over its draws.
// The thread count is the modules' own default unless GIBBS_THREADS is set.
// GIBBS_BENCH_BEFORE_MEX_DIR=<dir> also times the modules built there (an
// older tree's), each size beside this build's, in the same run;
// GIBBS_BENCH_CPU_TIME=1 times the process's processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mexhost.h"

#ifndef GIBBS_MEX_DIR
#define GIBBS_MEX_DIR "mex"
#endif
#ifndef GIBBS_MODULE_SUFFIX
#define GIBBS_MODULE_SUFFIX ".so"
#endif

namespace {

const double r0 = 4.0;

struct sim_data {
    std::vector<double> X;       // n-by-k column-major, first column ones
    std::vector<double> y_lin;   // X beta + t(4) errors
    std::vector<double> y_bin;   // sign of X beta + t(4) errors, as 0/1
};

sim_data simulate(int n, int k)
{
    std::mt19937_64 gen(20240601u + (unsigned)n);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::chi_squared_distribution<double> chi2(r0);
    std::vector<double> beta(k);
    for (int c = 0; c < k; c++)
        beta[c] = 1.0 - 2.0 * c / (k > 1 ? k - 1 : 1);
    sim_data d;
    d.X.assign((size_t)n * k, 1.0);
    for (int c = 1; c < k; c++)
        for (int j = 0; j < n; j++)
            d.X[(size_t)c * n + j] = 0.5 * normal(gen);
    d.y_lin.resize(n);
    d.y_bin.resize(n);
    for (int j = 0; j < n; j++) {
        double xb = 0.0;
        for (int c = 0; c < k; c++)
            xb += d.X[(size_t)c * n + j] * beta[c];
        double e = normal(gen) / std::sqrt(chi2(gen) / r0);
        d.y_lin[j] = xb + 0.7 * e;
        d.y_bin[j] = xb + e > 0.0 ? 1.0 : 0.0;
    }
    return d;
}

host_module *open_module(const char *name, benchmark::State &state, bool before)
{
    std::string why;
    // GIBBS_BENCH_MEX_DIR points at other builds of the modules (an older
    // tree's, to compare with)
    const char *dir = getenv(before ? "GIBBS_BENCH_BEFORE_MEX_DIR" : "GIBBS_BENCH_MEX_DIR");
    std::string path = std::string(dir && *dir ? dir : GIBBS_MEX_DIR) + "/" + name + GIBBS_MODULE_SUFFIX;
    host_module *m = host_open(path, &why);
    if (!m)
        state.SkipWithError(("cannot load " + path + ": " + why).c_str());
    return m;
}

// Runs the module once per iteration with the inputs given; the inputs stay
// ours and are released here.
void run_calls(benchmark::State &state, const char *name, int nlhs, int ndraws,
               std::vector<host_array> &owned, bool before)
{
    host_module *m = open_module(name, state, before);
    if (!m)
        return;
    std::vector<const mxArray *> inputs;
    for (auto &a : owned)
        inputs.push_back(a.get());
    host_set_echo(false);
    for (auto _ : state) {
        host_result r = host_call(m, nlhs, inputs);
        if (r.failed) {
            state.SkipWithError((std::string(name) + " failed: " + r.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(mxGetPr(r.outputs[0])[0]);
    }
    host_close(m);
    state.counters["per_draw"] = benchmark::Counter(
        ndraws, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

host_array scalar(double v) { return host_array(host_create_matrix(1, 1, {v})); }

std::vector<double> prior_precision(int k)
{
    std::vector<double> P((size_t)k * k, 0.0);
    for (int i = 0; i < k; i++)
        P[(size_t)i * k + i] = 1e-4;
    return P;
}

const std::string seed = "bench seed phrase";

void BM_tembrik(benchmark::State &state, bool before)
{
    const int n = (int)state.range(0);
    const int k = (int)state.range(1);
    const int ndraws = (int)state.range(2);
    const int nburn = ndraws / 5;
    sim_data d = simulate(n, k);
    std::vector<host_array> in;
    in.emplace_back(host_create_matrix(n, 1, d.y_lin));
    in.emplace_back(host_create_matrix(n, k, d.X));
    in.push_back(scalar(r0));
    in.push_back(scalar(ndraws));
    in.push_back(scalar(nburn));
    in.push_back(scalar(0.0));   // sig_df
    in.push_back(scalar(0.0));   // sig_ss
    in.push_back(scalar(0.0));   // r_rate: r fixed
    in.push_back(scalar(0.0));   // r_shape
    in.emplace_back(host_create_matrix(k, k, prior_precision(k)));
    in.emplace_back(host_create_matrix(k, 1, {}));
    in.emplace_back(host_create_char(1, seed.size(), seed));
    run_calls(state, "tembrik", 4, ndraws, in, before);
}

void BM_nuvask(benchmark::State &state, bool before)
{
    const int n = (int)state.range(0);
    const int k = (int)state.range(1);
    const int ndraws = (int)state.range(2);
    const int nburn = ndraws / 5;
    sim_data d = simulate(n, k);
    std::vector<host_array> in;
    in.emplace_back(host_create_matrix(n, 1, d.y_bin));
    in.emplace_back(host_create_matrix(n, k, d.X));
    in.push_back(scalar(r0));
    in.push_back(scalar(ndraws));
    in.push_back(scalar(nburn));
    in.push_back(scalar(0.0));   // r_rate: r fixed
    in.push_back(scalar(0.0));   // r_shape
    in.emplace_back(host_create_matrix(k, k, prior_precision(k)));
    in.emplace_back(host_create_matrix(k, 1, {}));
    in.emplace_back(host_create_char(1, seed.size(), seed));
    run_calls(state, "nuvask", 5, ndraws, in, before);
}

// {n, k, draws}
const int kChainSizes[][3] = {
    {1000, 5, 200}, {10000, 10, 100}, {100000, 10, 10}, {1000000, 10, 10}, {10000, 40, 50},
    {100000, 40, 10}};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const char *before = getenv("GIBBS_BENCH_BEFORE_MEX_DIR");
    const bool beside = before && *before;
    // GIBBS_BENCH_CPU_TIME=1: the process's processor time instead of the
    // wall clock, which time shared with other work on a busy machine
    // inflates less
    const char *cpu = getenv("GIBBS_BENCH_CPU_TIME");
    const bool cpu_time = cpu && *cpu == '1';
    struct {
        const char *name;
        void (*fn)(benchmark::State &, bool);
    } chains[] = {{"BM_tembrik", BM_tembrik}, {"BM_nuvask", BM_nuvask}};
    for (const auto &c : chains)
        for (const auto &z : kChainSizes)
            for (int b = beside ? 1 : 0; b >= 0; b--) {
                benchmark::internal::Benchmark *bm =
                    benchmark::RegisterBenchmark(
                        b ? (std::string(c.name) + "_before").c_str() : c.name, c.fn, b != 0)
                        ->Args({z[0], z[1], z[2]})
                        ->Unit(benchmark::kMillisecond)
                        ->MeasureProcessCPUTime();
                if (!cpu_time)
                    bm->UseRealTime();
            }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
