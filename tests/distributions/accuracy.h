// Rows of the generated reference tables (scripts/gen_distribution_tables.py)
// and the error measure the accuracy tests apply to them.
#ifndef TESTS_DISTRIBUTIONS_ACCURACY_H
#define TESTS_DISTRIBUTIONS_ACCURACY_H

#include <cfloat>
#include <cmath>

struct Row1 {
    double x, want, scale, lexp;
};
struct Row2 {
    double a, x, want, scale, lexp;
};
struct RowI {
    int i;
    double x, want, scale, lexp;
};
struct Row4 {
    double a, b, x, y, want, scale, lexp;
};
struct RowI4 {
    int mu;
    double a, b, x, y, want, scale, lexp;
};
struct RowQ {
    double p, q, want, scale, lexp;
};

// |got - want| / scale, where scale is |want| or, where the value crosses
// zero, the size of the terms it is the difference of
inline double rel_error(double got, double want, double scale)
{
    if (got == want) return 0.0;
    return std::fabs(got - want) / scale;
}

// 1e-14, plus the error that rounding an exponent of size lexp brings
// before it is exponentiated (about lexp epsilon; twice that allowed)
inline double tolerance(double lexp)
{
    return 1e-14 + 2.0 * DBL_EPSILON * lexp;
}

#endif
