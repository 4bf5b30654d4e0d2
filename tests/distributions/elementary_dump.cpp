// Reads doubles (8 bytes each, the machine's order) on standard input and
// writes the chosen function's values the same way, for the campaigns of
// scripts/check_exp.py and scripts/check_log.py:
//   elementary_dump exp|expm1|exp_dd|exp_fast|log|log_fast|log1p|pow
//   exp_dd reads pairs (xh, xl) and pow pairs (x, y); exp_fast writes NaN
//   where the fast path's rounding test does not decide, log_fast where
//   neither xlog's inline path nor xlog_plain's fast path decides.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "distributions.h"
#include "elementary.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: elementary_dump exp|expm1|exp_dd|exp_fast|log|log_fast|log1p|pow\n");
        return 2;
    }
    const char *f = argv[1];
    const int is_pow = std::strcmp(f, "pow") == 0, is_log = std::strcmp(f, "log") == 0,
              is_log1p = std::strcmp(f, "log1p") == 0, is_log_fast = std::strcmp(f, "log_fast") == 0;
    const int pairs = std::strcmp(f, "exp_dd") == 0 || is_pow;
    if (!pairs && !is_log && !is_log1p && !is_log_fast && std::strcmp(f, "exp") && std::strcmp(f, "expm1") &&
        std::strcmp(f, "exp_fast")) {
        std::fprintf(stderr, "elementary_dump: unknown function %s\n", f);
        return 2;
    }
    const size_t chunk = 1 << 16;
    std::vector<double> in(2 * chunk), out(chunk);
    for (;;) {
        size_t per = pairs ? 2 : 1;
        size_t got = std::fread(in.data(), sizeof(double) * per, chunk, stdin);
        if (got == 0) break;
        for (size_t i = 0; i < got; i++) {
            double x = in[per * i];
            if (is_pow)
                out[i] = xpow(x, in[2 * i + 1]);
            else if (is_log)
                out[i] = xlog(x);
            else if (is_log1p)
                out[i] = xlog1p(x);
            else if (is_log_fast) {
                double y;
                out[i] = log_fine(x, &y) || xlog_fast(x, &y) ? y : NAN;
            }
            else if (pairs)
                out[i] = exp_dd(x, in[2 * i + 1]);
            else if (f[3] == 'm')
                out[i] = xexpm1(x);
            else if (f[3] == '_') {
                double y;
                out[i] = exp_fast_path(x, &y) ? y : NAN;
            } else
                out[i] = xexp(x);
        }
        std::fwrite(out.data(), sizeof(double), got, stdout);
    }
    return 0;
}
