// Drives a routine over a reference table and reports the worst error.
#ifndef TESTS_DISTRIBUTIONS_CHECK_TABLE_H
#define TESTS_DISTRIBUTIONS_CHECK_TABLE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "accuracy.h"

struct Worst {
    double eps_units = 0.0;  // worst |got - want| / scale, in double epsilon
    double where = 0.0;      // the argument (the last one) where it lies
    double eps_plain = 0.0;  // the same over the rows with lexp <= 1
    int rows = 0;
};

inline std::string describe(const Worst &w)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d rows, worst %.2f eps at %.17g (%.2f eps where lexp <= 1)",
                  w.rows, w.eps_units, w.where, w.eps_plain);
    return buf;
}

inline void account(Worst &w, double got, double want, double scale, double lexp, double arg)
{
    double e = rel_error(got, want, scale);
    EXPECT_LE(e, tolerance(lexp)) << "argument " << arg << ": got " << got << ", want " << want;
    double u = e / DBL_EPSILON;
    if (!(u <= w.eps_units)) {
        w.eps_units = u;
        w.where = arg;
    }
    if (lexp <= 1.0 && !(u <= w.eps_plain)) w.eps_plain = u;
    w.rows++;
}

template <class F, size_t N>
Worst check_table(const Row1 (&rows)[N], F f)
{
    Worst w;
    for (const Row1 &r : rows) account(w, f(r.x), r.want, r.scale, r.lexp, r.x);
    return w;
}

template <class F, size_t N>
Worst check_table(const Row2 (&rows)[N], F f)
{
    Worst w;
    for (const Row2 &r : rows) {
        SCOPED_TRACE("a = " + std::to_string(r.a));
        account(w, f(r.a, r.x), r.want, r.scale, r.lexp, r.x);
    }
    return w;
}

template <class F, size_t N>
Worst check_table(const RowI (&rows)[N], F f)
{
    Worst w;
    for (const RowI &r : rows) {
        SCOPED_TRACE("i = " + std::to_string(r.i));
        account(w, f(r.i, r.x), r.want, r.scale, r.lexp, r.x);
    }
    return w;
}

#endif
