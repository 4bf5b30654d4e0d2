/* Two doubles to a vector, for passes that form several rows' sums at once:
 * each lane does one row's operations, in that row's order (the vector type
 * only groups them, so the sums are those of the scalar loop). */
#ifndef MODULES_LANES_H
#define MODULES_LANES_H

#include <string.h>

typedef double v2d __attribute__((vector_size(16)));

static inline v2d load2(const double *p)
{
    v2d v;
    memcpy(&v, p, sizeof v);
    return v;
}

static inline void store2(double *p, v2d v)
{
    memcpy(p, &v, sizeof v);
}

/* A pass that reads a few rows of each of k columns a step reads k
 * streams at once, more than the processor's own prefetching follows: it
 * asks for each column's line some 1 KiB ahead (a hint only; past the
 * column's end it does nothing). */
static inline void column_ahead(const double *col)
{
#if defined(__GNUC__)
    __builtin_prefetch(col + 128);
#else
    (void)col;
#endif
}

#endif
