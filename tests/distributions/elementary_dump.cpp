// Reads doubles (8 bytes each, the machine's order) on standard input and
// writes the chosen function's values the same way, for the campaigns of
// scripts/check_exp.py:  elementary_dump exp|expm1|exp_dd|exp_fast
//   exp_dd reads pairs (xh, xl); exp_fast writes NaN where the fast
//   path's rounding test does not decide.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "distributions.h"
#include "elementary.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: elementary_dump exp|expm1|exp_dd|exp_fast\n");
        return 2;
    }
    const char *f = argv[1];
    const int pairs = std::strcmp(f, "exp_dd") == 0;
    if (!pairs && std::strcmp(f, "exp") && std::strcmp(f, "expm1") && std::strcmp(f, "exp_fast")) {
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
            if (pairs)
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
