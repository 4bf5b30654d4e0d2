// Seeds that make the next raw value of the current generator a chosen z.
//
// One step of the combined generator maps (s1, s2) to (a1*s1 mod m1,
// a2*s2 mod m2) and returns z = s1' - s2' (plus m1 - 1 when that is < 1).
// For a target z we fix s2', pick s1' to give z, and undo the step with the
// modular inverses of a1 and a2, all in 64-bit arithmetic independent of
// the package.  Tests use it to reach rare raw values (the ends of the unit
// interval) directly.
#ifndef TESTS_RANDOM_RAW_TARGET_H
#define TESTS_RANDOM_RAW_TARGET_H

#include <cstdint>

#include "random.h"

namespace raw_target {

const int64_t m1 = 2147483563, m2 = 2147483399, a1 = 40014, a2 = 40692;

inline int64_t powmod(int64_t b, int64_t e, int64_t m)
{
    int64_t r = 1;
    b %= m;
    for (; e > 0; e >>= 1) {
        if (e & 1) r = r * b % m;
        b = b * b % m;
    }
    return r;
}

// Seeds (seed1, seed2) for which the first raw value is z (1 <= z < m1),
// with no antithetic flag.  next2 is the second component after the step;
// any value in 1..m2-1 serves.
inline void seeds_for_raw(int z, int *seed1, int *seed2, int next2 = 987654321)
{
    int64_t s2n = next2;
    int64_t s1n = z + s2n;
    if (s1n > m1 - 1) s1n -= m1 - 1;
    *seed1 = (int)(s1n * powmod(a1, m1 - 2, m1) % m1);
    *seed2 = (int)(s2n * powmod(a2, m2 - 2, m2) % m2);
}

// Seed generator 1 (seeding the package first if need be) so that the
// next ignraw() returns z.
inline void set_next_raw(int z)
{
    int flag;
    seedflag(0, &flag);
    if (flag == 0) setallsd(1234567890, 123456789);
    int s1, s2;
    seeds_for_raw(z, &s1, &s2);
    setsd(s1, s2);
}

} // namespace raw_target

#endif
