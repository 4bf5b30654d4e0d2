/* Element-wise multiply, divide, add and subtract of column-major arrays,
 * stretching a single column or a single row of one operand across the
 * other.  The full operand always stands on the left of the operator, the
 * stretched one on the right, whichever of A and B is full; output is
 * written in column-major order, rows fastest.
 */
#include "matrix.h"

#include <stddef.h>
#include <stdio.h>

enum elem_op { OP_MUL, OP_DIV, OP_ADD, OP_SUB };

static double apply(enum elem_op op, double x, double y)
{
    switch (op) {
    case OP_MUL: return x * y;
    case OP_DIV: return x / y;
    case OP_ADD: return x + y;
    case OP_SUB: return x - y;
    }
    return 0.0;
}

static void elementwise(enum elem_op op, const char *name, double *out, const double *A,
                        const double *B, int count, int ra, int rb, int ca, int cb)
{
    if (ra == rb && ca == cb) {
        for (int t = 0; t < count; t++)
            out[t] = apply(op, A[t], B[t]);
    } else if (ra == rb && cb == 1) {           /* B a column */
        for (int j = 0; j < ca; j++)
            for (int i = 0; i < ra; i++)
                out[i + (ptrdiff_t)ra * j] = apply(op, A[i + (ptrdiff_t)ra * j], B[i]);
    } else if (ra == rb && ca == 1) {           /* A a column */
        for (int j = 0; j < cb; j++)
            for (int i = 0; i < ra; i++)
                out[i + (ptrdiff_t)ra * j] = apply(op, B[i + (ptrdiff_t)ra * j], A[i]);
    } else if (ca == cb && rb == 1) {           /* B a row */
        for (int j = 0; j < ca; j++)
            for (int i = 0; i < ra; i++)
                out[i + (ptrdiff_t)ra * j] = apply(op, A[i + (ptrdiff_t)ra * j], B[j]);
    } else if (ca == cb && ra == 1) {           /* A a row */
        for (int j = 0; j < ca; j++)
            for (int i = 0; i < rb; i++)
                out[i + (ptrdiff_t)rb * j] = apply(op, B[i + (ptrdiff_t)rb * j], A[j]);
    } else {
        printf("%s: nonconformability of matrices \n", name);
    }
}

void matmulc(double *out, const double *A, const double *B, int count, int ra, int rb, int ca, int cb)
{
    elementwise(OP_MUL, "matmulc", out, A, B, count, ra, rb, ca, cb);
}

void matdivc(double *out, const double *A, const double *B, int count, int ra, int rb, int ca, int cb)
{
    elementwise(OP_DIV, "matdivc", out, A, B, count, ra, rb, ca, cb);
}

void mataddc(double *out, const double *A, const double *B, int count, int ra, int rb, int ca, int cb)
{
    elementwise(OP_ADD, "mataddc", out, A, B, count, ra, rb, ca, cb);
}

void matsubc(double *out, const double *A, const double *B, int count, int ra, int rb, int ca, int cb)
{
    elementwise(OP_SUB, "matsubc", out, A, B, count, ra, rb, ca, cb);
}
