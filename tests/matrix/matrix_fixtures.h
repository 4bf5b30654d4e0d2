// Small helpers shared by the matrix tests: zero-based range matrices built
// from row-major tables, and seeded random fills.
#ifndef TESTS_MATRIX_FIXTURES_H
#define TESTS_MATRIX_FIXTURES_H

#include <random>
#include <vector>

#include "matrix.h"

// Builds r by c matrices whose row and column indices both start at 0, from a row-major table or
// from a caller's generator, and flattens them back to row-major vectors. mat_release rebuilds the
// row range from r, so it needs the row count the matrix was built with.
inline double **mat_from_rows(int r, int c, const double *rows)
{
    double **m = mat_alloc(0, r - 1, 0, c - 1);
    // In a 2 by 3 matrix, m[1][0] comes from rows[3].
    for (int i = 0; i < r; i++)
        for (int j = 0; j < c; j++)
            m[i][j] = rows[i * c + j];
    return m;
}

inline std::vector<double> mat_to_rows(double **m, int r, int c)
{
    std::vector<double> out;
    for (int i = 0; i < r; i++)
        for (int j = 0; j < c; j++)
            out.push_back(m[i][j]);
    return out;
}

inline double **mat_random(int r, int c, std::mt19937_64 &gen, double lo = -1.0, double hi = 1.0)
{
    std::uniform_real_distribution<double> u(lo, hi);
    double **m = mat_alloc(0, r - 1, 0, c - 1);
    for (int i = 0; i < r; i++)
        for (int j = 0; j < c; j++)
            m[i][j] = u(gen);
    return m;
}

inline void mat_release(double **m, int r)
{
    mat_free(m, 0, r - 1, 0);
}

#endif
