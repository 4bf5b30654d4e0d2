/* A double's bit pattern and back, for the elementary functions' integer
 * work on their arguments and results. */
#ifndef SUPPORT_DISTRIBUTIONS_BIT_PATTERN_H
#define SUPPORT_DISTRIBUTIONS_BIT_PATTERN_H

#include <stdint.h>
#include <string.h>

static inline uint64_t bits_of(double x)
{
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

static inline double from_bits(uint64_t u)
{
    double x;
    memcpy(&x, &u, sizeof x);
    return x;
}

#endif
