// Drives a routine over a reference table and reports the worst error.
#ifndef TESTS_DISTRIBUTIONS_CHECK_TABLE_H
#define TESTS_DISTRIBUTIONS_CHECK_TABLE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "accuracy.h"

// Runs a routine over every row of a reference table, failing the running test at each row outside
// its tolerance and collecting the largest errors for a report. The overload of check_table is
// chosen by the row type; it passes the row's arguments to the callable and hands the result to
// account, which updates one Worst. That record starts at zero for each table, and describe turns
// it into a line of text.
struct Worst {
    double eps_units = 0.0;  // worst |got - want| / scale, in double epsilon
    double where = 0.0;      // the argument (the last one) where it lies
    double eps_plain = 0.0;  // the same over the rows with lexp <= 1
    double per_lexp = 0.0;   // worst error / (epsilon max(1, lexp))
    int rows = 0;
};

inline std::string describe(const Worst &w)
{
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "%d rows, worst %.2f eps at %.17g; %.2f eps where lexp <= 1; "
                  "%.2f eps per unit of max(1, lexp)",
                  w.rows, w.eps_units, w.where, w.eps_plain, w.per_lexp);
    return buf;
}

inline void account(Worst &w, double got, double want, double scale, double lexp, double arg)
{
    double e = rel_error(got, want, scale);
    // Non-fatal, so later rows are still measured after a failure; a NaN error fails too. For lexp
    // = 100 the limit is 1e-14 + 4.44e-14, about 5.4e-14.
    EXPECT_LE(e, tolerance(lexp)) << "argument " << arg << ": got " << got << ", want " << want;
    double u = e / DBL_EPSILON;
    // Negated so that a NaN error enters the branch; a tie keeps the earlier argument.
    if (!(u <= w.eps_units)) {
        w.eps_units = u;
        w.where = arg;
    }
    if (lexp <= 1.0 && !(u <= w.eps_plain)) w.eps_plain = u;
    // An error of 100 eps counts as 2 at lexp = 50, but stays 100 at lexp = 0.2.
    double v = u / (lexp > 1.0 ? lexp : 1.0);
    if (!(v <= w.per_lexp)) w.per_lexp = v;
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
        // The trace lasts until the end of this iteration, so a failure inside account also shows
        // the parameter that arg omits.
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

template <class F, size_t N>
Worst check_table(const Row4 (&rows)[N], F f)
{
    Worst w;
    for (const Row4 &r : rows) {
        SCOPED_TRACE("a, b, x = " + std::to_string(r.a) + ", " + std::to_string(r.b) + ", " +
                     std::to_string(r.x));
        account(w, f(r.a, r.b, r.x, r.y), r.want, r.scale, r.lexp, r.x);
    }
    return w;
}

template <class F, size_t N>
Worst check_table(const RowI4 (&rows)[N], F f)
{
    Worst w;
    for (const RowI4 &r : rows) {
        SCOPED_TRACE("mu, a, b, x = " + std::to_string(r.mu) + ", " + std::to_string(r.a) + ", " +
                     std::to_string(r.b) + ", " + std::to_string(r.x));
        account(w, f(r.mu, r.a, r.b, r.x, r.y), r.want, r.scale, r.lexp, r.x);
    }
    return w;
}

template <class F, size_t N>
Worst check_table(const RowQ (&rows)[N], F f)
{
    Worst w;
    for (const RowQ &r : rows) {
        SCOPED_TRACE("q = " + std::to_string(r.q));
        // Here p is the reported argument, and q appears only in the trace.
        account(w, f(r.p, r.q), r.want, r.scale, r.lexp, r.p);
    }
    return w;
}

#endif
