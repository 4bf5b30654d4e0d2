// Error measure for routines that return a tail pair (lower, upper): the
// relative error of each tail against its reference, with the smaller
// tail the one that must keep full relative accuracy.
#ifndef TESTS_DISTRIBUTIONS_TAIL_PAIR_H
#define TESTS_DISTRIBUTIONS_TAIL_PAIR_H

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

inline double rel_err(double got, double want)
{
    if (got == want) return 0.0;
    if (want == 0.0) return HUGE_VAL;
    return std::fabs(got - want) / std::fabs(want);
}

// Worst relative error over a table, and the row it came from.
struct TailWorst {
    double err = 0.0;
    std::string where;
    int rows = 0;

    void account(double e, const std::string &row)
    {
        rows++;
        if (!(e <= err)) {
            err = e;
            where = row;
        }
    }
    std::string report() const
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d rows, worst relative error %.3g at ", rows, err);
        return buf + where;
    }
};

// Both tails against the reference: the error of each relative to itself.
inline double pair_error(double lo, double hi, double want_lo, double want_hi)
{
    return std::fmax(rel_err(lo, want_lo), rel_err(hi, want_hi));
}

inline std::string args(std::initializer_list<double> v)
{
    std::string s = "(";
    char buf[32];
    bool first = true;
    for (double d : v) {
        std::snprintf(buf, sizeof buf, "%s%.17g", first ? "" : ", ", d);
        s += buf;
        first = false;
    }
    return s + ")";
}

#endif
