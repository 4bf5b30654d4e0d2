// peak_memory: one module call on simulated data, for whole-process figures
// of time and peak memory (run under /usr/bin/time -v or a like tool).
//
//   peak_memory MODULE_FILE n k ndraws [nocall]
//
// Builds y, X (n-by-k) and the other inputs, then calls the module once
// (r fixed) unless "nocall" is given; the difference between the two runs'
// peak resident sizes is the peak extra memory of the call.  Also prints
// the process's own peak resident size before and after the call, and the
// size of X, in MiB.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mexhost.h"

static double peak_mib()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: peak_memory MODULE_FILE n k ndraws [nocall]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int n = atoi(argv[2]), k = atoi(argv[3]), ndraws = atoi(argv[4]);
    const bool call = !(argc > 5 && strcmp(argv[5], "nocall") == 0);
    const bool probit = path.find("nuvask") != std::string::npos;

    // filled in place, so that no temporary copy of X raises the peak
    std::vector<host_array> in;
    {
        std::mt19937_64 gen(99);
        std::normal_distribution<double> z(0.0, 1.0);
        mxArray *Xa = host_create_matrix(n, k, {});
        mxArray *ya = host_create_matrix(n, 1, {});
        double *X = mxGetPr(Xa), *y = mxGetPr(ya);
        for (size_t i = 0; i < (size_t)n * k; i++) X[i] = i < (size_t)n ? 1.0 : z(gen);
        for (int j = 0; j < n; j++) {
            double e = z(gen) + (k > 1 ? 0.5 * X[(size_t)n + j] : 0.0);
            y[j] = probit ? (e > 0.0 ? 1.0 : 0.0) : e;
        }
        std::vector<double> P((size_t)k * k, 0.0);
        for (int i = 0; i < k; i++) P[(size_t)i * k + i] = 1e-4;
        in.emplace_back(ya);
        in.emplace_back(Xa);
        in.emplace_back(host_create_matrix(1, 1, {4.0}));
        in.emplace_back(host_create_matrix(1, 1, {(double)ndraws}));
        in.emplace_back(host_create_matrix(1, 1, {0.0}));
        if (!probit) {
            in.emplace_back(host_create_matrix(1, 1, {0.0}));
            in.emplace_back(host_create_matrix(1, 1, {0.0}));
        }
        in.emplace_back(host_create_matrix(1, 1, {0.0}));
        in.emplace_back(host_create_matrix(1, 1, {0.0}));
        in.emplace_back(host_create_matrix(k, k, P));
        in.emplace_back(host_create_matrix(k, 1, {}));
        in.emplace_back(host_create_char(1, 11, "peak memory"));
    }
    std::vector<const mxArray *> view;
    for (auto &a : in) view.push_back(a.get());

    const double before = peak_mib();
    double seconds = 0.0;
    if (call) {
        std::string why;
        host_module *m = host_open(path, &why);
        if (!m) {
            fprintf(stderr, "peak_memory: %s\n", why.c_str());
            return 2;
        }
        host_set_echo(false);
        auto t0 = std::chrono::steady_clock::now();
        host_result r = host_call(m, probit ? 5 : 4, view);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (r.failed) {
            fprintf(stderr, "peak_memory: %s\n", r.error.c_str());
            return 1;
        }
        host_close(m);
    }
    printf("X %.1f MiB; peak before the call %.1f MiB, after %.1f MiB; call %.3f s\n",
           8.0 * n * k / 1048576.0, before, peak_mib(), seconds);
    return 0;
}
