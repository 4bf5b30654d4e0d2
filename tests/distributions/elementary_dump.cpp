// Arguments and results of the library's logarithm and power for the
// accuracy campaign (scripts/check_log.py): writes records of 64-bit
// patterns (x, result) or (x, y, result), little-endian, to stdout.
//
//   elementary_dump log|log1p|pow SEED COUNT
//
// The arguments come from a splitmix64 stream of the seed; each record
// draws its own class, so any range of seeds covers every class:
//   log:   random bit patterns over all positive doubles (subnormals too),
//          1 +- 2^-k u (k = 1..60), 2^j (1 +- 2^-k u), uniform in (0, 1)
//   log1p: +-2^-k u (k = 0..70), random bit patterns above -1, (-1, 0)
//   pow:   x as for log but mostly within [2^-30, 2^30], y uniform with a
//          random size, kept where |y log x| < 700; integer y too
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "distributions.h"

namespace {

uint64_t state;

uint64_t next()
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double as_double(uint64_t u)
{
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

uint64_t as_bits(double x)
{
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// uniform in [0, 1)
double unit() { return (double)(next() >> 11) * 0x1p-53; }

double log_argument()
{
    switch (next() % 4) {
    case 0: {
        uint64_t b = next() & 0x7FFFFFFFFFFFFFFFULL;
        while (b == 0 || b >= 0x7FF0000000000000ULL) b = next() & 0x7FFFFFFFFFFFFFFFULL;
        return as_double(b);
    }
    case 1: {
        int k = 1 + (int)(next() % 60);
        double d = std::ldexp(unit(), -k);
        return next() & 1 ? 1.0 + d : 1.0 - d;
    }
    case 2: {
        int j = (int)(next() % 2046) - 1022;
        int k = 1 + (int)(next() % 52);
        double d = std::ldexp(unit(), -k);
        return std::ldexp(next() & 1 ? 1.0 + d : 1.0 - d * 0.5, j);
    }
    default: {
        double u = unit();
        return u > 0 ? u : 0.5;
    }
    }
}

double log1p_argument()
{
    switch (next() % 3) {
    case 0: {
        int k = (int)(next() % 71);
        double d = std::ldexp(unit(), -k);
        return next() & 1 ? d : -d * 0.999;
    }
    case 1: {
        for (;;) {
            double x = as_double(next());
            if (std::isfinite(x) && x > -1.0) return x;
        }
    }
    default: return -unit();
    }
}

void pow_arguments(double *x, double *y)
{
    for (;;) {
        double a;
        if (next() % 4 == 0) a = log_argument();
        else a = std::ldexp(1.0 + unit(), (int)(next() % 61) - 30);
        double b;
        switch (next() % 4) {
        case 0: b = (double)((int64_t)(next() % 2001) - 1000); break;
        case 1: b = (2.0 * unit() - 1.0) * 4.0; break;
        default: b = std::ldexp(2.0 * unit() - 1.0, (int)(next() % 40) - 20); break;
        }
        if (std::fabs(b * std::log2(a)) < 1000.0) {
            *x = a;
            *y = b;
            return;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: elementary_dump log|log1p|pow SEED COUNT\n");
        return 2;
    }
    const char *kind = argv[1];
    state = std::strtoull(argv[2], nullptr, 10);
    long long count = std::atoll(argv[3]);
    const int is_log = std::strcmp(kind, "log") == 0, is_log1p = std::strcmp(kind, "log1p") == 0,
              is_pow = std::strcmp(kind, "pow") == 0;
    if (!is_log && !is_log1p && !is_pow) {
        std::fprintf(stderr, "elementary_dump: unknown function %s\n", kind);
        return 2;
    }
    std::vector<uint64_t> buf;
    buf.reserve(3 * 4096);
    for (long long n = 0; n < count; n++) {
        if (is_log) {
            double x = log_argument();
            buf.push_back(as_bits(x));
            buf.push_back(as_bits(xlog(x)));
        } else if (is_log1p) {
            double x = log1p_argument();
            buf.push_back(as_bits(x));
            buf.push_back(as_bits(xlog1p(x)));
        } else {
            double x, y;
            pow_arguments(&x, &y);
            buf.push_back(as_bits(x));
            buf.push_back(as_bits(y));
            buf.push_back(as_bits(xpow(x, y)));
        }
        if (buf.size() >= 3 * 4096 || n + 1 == count) {
            std::fwrite(buf.data(), sizeof(uint64_t), buf.size(), stdout);
            buf.clear();
        }
    }
    return 0;
}
