/* The weighted normal equations of a regression, in one pass over a
 * column-major regressor matrix: A = Xs'Xs and b = Xs'ys, where row j of Xs
 * and ys is row j of X and y scaled by the weight of observation j, either
 * multiplied by w_j = 1 / sqrt(v_j) or divided by s_j = sqrt(v_j).
 *
 * The plain form (GIBBS_PLAIN_PATHS) is the samplers' original sequence:
 * scale into a range matrix, transpose (mattrans), multiply (matprod) and
 * apply the transpose to ys (matvec).  Every entry of A and b there is a sum
 * over observations in ascending order starting from 0.0, each step
 * sum = (product) + sum.
 *
 * The fast form keeps exactly those sums.  Observations are taken in blocks
 * of kBlock rows, scaled once into a row-major buffer whose column k holds
 * ys, so that b is column k of the same product.  The upper triangle of the
 * (k+1)-square product is covered by 4-by-4 tiles; each tile keeps its 16
 * sums in registers while it runs down the rows of a block, so the
 * arithmetic is vectorised across entries while every entry still takes
 * its terms one by one in ascending order.  With AVX2 the tiles run two at
 * a time (eight sums in flight hide the additions' latency; two tiles side
 * by side in a row of tiles share their broadcast entries), and a block is
 * scaled four columns at a time, turned into rows in the registers.
 * With AVX-512 a block is scaled eight rows at a time and neighbours in a
 * row of tiles run as one tile eight entries wide, two such at a time.
 * None of these changes an operation on any entry.  The lower triangle is the
 * mirror image: the terms of A[c][i] are those of A[i][c] with the factors
 * exchanged, and a product does not depend on the order of its factors.
 * Tiles are independent of each other, so they may be shared out among
 * threads without changing any value.
 */
#include "matrix.h"

#include "distributions.h" /* vector_lanes */

#include <math.h>
#include <stdint.h>


#ifdef __SSE2__
#include <emmintrin.h>
#endif
/* GIBBS_NORMEQ_NO_AVX2 builds the kernel without its AVX2 tiles, so the
 * tests can hold that path equal to the plain sums on any processor */
#if (defined(__x86_64__) || defined(__i386__)) && !defined(GIBBS_NORMEQ_NO_AVX2)
#include <immintrin.h>
#define GIBBS_NORMEQ_AVX2 1
/* GIBBS_NORMEQ_NO_AVX512 likewise leaves out the eight-lane kernels, so
 * that the AVX2 ones are held to the plain sums on processors with
 * AVX-512 too */
#ifndef GIBBS_NORMEQ_NO_AVX512
#define GIBBS_NORMEQ_AVX512 1
#endif
#endif
#include <vector>

/* rows scaled at a time; a block of k = 40 stays within 48 KiB */
static const int kBlock = 128;
/* column blocks a thread's list of needed columns covers (k < 4096) */
static const int kMaxColumnBlocks = 1024;

/* columns of the scaled block: k regressors and ys, rounded up to tiles */
static int64_t padded_width(int k)
{
    return ((int64_t)k + 1 + 3) / 4 * 4;
}

/* tiles on and above the diagonal */
static int64_t tile_count(int64_t p)
{
    return (p / 4) * (p / 4 + 1) / 2;
}

/* groups of tiles a pass may be cut into (one per thread of a pool) */
static const int kMaxGroups = 64;

/* The workspace: the (k+1)-square sums (width p), then the list of tiles
 * as ints (the count of groups, the groups' first tiles and the end of
 * the list, then the (i0, c0) pairs), rounded up to whole lines of four
 * doubles, then one block buffer per thread. */
static int64_t list_words(int64_t p)
{
    const int64_t ints = 1 + (kMaxGroups + 1) + 2 * tile_count(p);
    return ((ints + 1) / 2 + 3) / 4 * 4;
}

int normeq_worksize(int k, int nthreads)
{
    if (nthreads < 1) nthreads = 1;
    const int64_t p = padded_width(k);
    const int64_t need = p * p + list_words(p) + (int64_t)nthreads * kBlock * p;
    return need > INT32_MAX ? -1 : (int)need;
}

#ifdef GIBBS_PLAIN_PATHS

void normeq(double *const *Xcol, const double *y, const double *v, int n, int k, int divide,
            double **A, double *b, double *work, par_pool *pool)
{
    (void)work;
    (void)pool;
    double **Xs = mat_alloc(0, n - 1, 0, k - 1);
    double **Xt = mat_alloc(0, k - 1, 0, n - 1);
    double *ys = vec_alloc(0, n - 1);
    if (Xs && Xt && ys) {
        for (int j = 0; j < n; j++) {
            if (divide) {
                double s = sqrt(v[j]);
                ys[j] = y[j] / s;
                for (int c = 0; c < k; c++) Xs[j][c] = Xcol[c][j] / s;
            } else {
                double w = 1.0 / sqrt(v[j]);
                ys[j] = w * y[j];
                for (int c = 0; c < k; c++) Xs[j][c] = w * Xcol[c][j];
            }
        }
        mattrans(Xs, n, k, Xt);
        matprod(Xt, k, n, Xs, k, A);
        matvec(Xt, k, n, ys, b);
    }
    vec_free(ys, 0);
    mat_free(Xt, 0, k - 1, 0);
    mat_free(Xs, 0, n - 1, 0);
}

#else

/* pairs of doubles: with the 4-by-4 tile, eight accumulators and the
 * operands fit the sixteen vector registers of the baseline x86-64 */
typedef double v2 __attribute__((vector_size(16), aligned(8)));

#define load2(p) (*(const v2 *)(p))
#define store2(p, x) (*(v2 *)(p) = (x))

/* r[j] = sqrt(v[j]), correctly rounded either way; the vector form
 * because the library sqrt, which may set errno, is not vectorised. */
static void block_roots(const double *v, int rows, double *r)
{
    int j = 0;
#ifdef __SSE2__
    for (; j + 2 <= rows; j += 2) _mm_storeu_pd(r + j, _mm_sqrt_pd(_mm_loadu_pd(v + j)));
#endif
    for (; j < rows; j++) r[j] = sqrt(v[j]);
}

/* Rows j0..j1-1 scaled into S (row-major, width p); columns k..p-1 hold ys
 * and zeros.  The weights are formed exactly as the plain form forms them;
 * X is read down its columns. */
#ifdef GIBBS_NORMEQ_AVX2
/* Four columns (x0..x3, from the block's first row) scaled into columns
 * c..c+3 of rows 0..rows-1 of S: four rows of each
 * column at a time, scaled as the plain form scales them (f[j] times the
 * entry, or the entry over f[j]: the same operations on the same values,
 * in vector form) and turned into four rows of S in the registers. */
__attribute__((target("avx2"))) static void scale_columns4_avx2(const double *x0,
                                                                const double *x1,
                                                                const double *x2,
                                                                const double *x3, int c,
                                                                const double *f, int rows,
                                                                int divide, int p, double *S)
{
    int j = 0;
    for (; j + 4 <= rows; j += 4) {
        const __m256d fj = _mm256_loadu_pd(f + j);
        __m256d a = _mm256_loadu_pd(x0 + j), b = _mm256_loadu_pd(x1 + j);
        __m256d e = _mm256_loadu_pd(x2 + j), g = _mm256_loadu_pd(x3 + j);
        if (divide) {
            a = _mm256_div_pd(a, fj);
            b = _mm256_div_pd(b, fj);
            e = _mm256_div_pd(e, fj);
            g = _mm256_div_pd(g, fj);
        } else {
            a = _mm256_mul_pd(fj, a);
            b = _mm256_mul_pd(fj, b);
            e = _mm256_mul_pd(fj, e);
            g = _mm256_mul_pd(fj, g);
        }
        const __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
        const __m256d t2 = _mm256_unpacklo_pd(e, g), t3 = _mm256_unpackhi_pd(e, g);
        double *row = S + (size_t)j * p + c;
        _mm256_storeu_pd(row, _mm256_permute2f128_pd(t0, t2, 0x20));
        _mm256_storeu_pd(row + p, _mm256_permute2f128_pd(t1, t3, 0x20));
        _mm256_storeu_pd(row + 2 * (size_t)p, _mm256_permute2f128_pd(t0, t2, 0x31));
        _mm256_storeu_pd(row + 3 * (size_t)p, _mm256_permute2f128_pd(t1, t3, 0x31));
    }
    for (; j < rows; j++) {
        double *row = S + (size_t)j * p + c;
        if (divide) {
            row[0] = x0[j] / f[j];
            row[1] = x1[j] / f[j];
            row[2] = x2[j] / f[j];
            row[3] = x3[j] / f[j];
        } else {
            row[0] = f[j] * x0[j];
            row[1] = f[j] * x1[j];
            row[2] = f[j] * x2[j];
            row[3] = f[j] * x3[j];
        }
    }
}
#endif

#ifdef GIBBS_NORMEQ_AVX512
/* scale_columns4_avx2 eight rows at a time, for processors that divide
 * eight lanes in the time of four (the divisions bound this loop): the
 * same quotients and products, each half of the eight rows turned into
 * rows of S as there; the rows left over (fewer than eight) by
 * scale_columns4_avx2.  Columns from real on are zeros (the pads), stored
 * as zeros without a division. */
__attribute__((target(GIBBS_AVX512))) static void scale_columns4_avx512(
    const double *x0, const double *x1, const double *x2, const double *x3, int c, int real,
    const double *f, int rows, int divide, int p, double *S)
{
    int j = 0;
    const __m512d zero = _mm512_setzero_pd();
    for (; j + 8 <= rows; j += 8) {
        const __m512d fj = _mm512_loadu_pd(f + j);
        __m512d a = _mm512_loadu_pd(x0 + j);
        __m512d b = real > 1 ? _mm512_loadu_pd(x1 + j) : zero;
        __m512d e = real > 2 ? _mm512_loadu_pd(x2 + j) : zero;
        __m512d g = real > 3 ? _mm512_loadu_pd(x3 + j) : zero;
        if (divide) {
            a = _mm512_div_pd(a, fj);
            if (real > 1) b = _mm512_div_pd(b, fj);
            if (real > 2) e = _mm512_div_pd(e, fj);
            if (real > 3) g = _mm512_div_pd(g, fj);
        } else {
            a = _mm512_mul_pd(fj, a);
            if (real > 1) b = _mm512_mul_pd(fj, b);
            if (real > 2) e = _mm512_mul_pd(fj, e);
            if (real > 3) g = _mm512_mul_pd(fj, g);
        }
        /* the columns' eight values, then each half of them */
        double q[4][8];
        _mm512_storeu_pd(q[0], a);
        _mm512_storeu_pd(q[1], b);
        _mm512_storeu_pd(q[2], e);
        _mm512_storeu_pd(q[3], g);
        for (int h = 0; h < 2; h++) {
            const __m256d ah = _mm256_loadu_pd(q[0] + 4 * h), bh = _mm256_loadu_pd(q[1] + 4 * h);
            const __m256d eh = _mm256_loadu_pd(q[2] + 4 * h), gh = _mm256_loadu_pd(q[3] + 4 * h);
            const __m256d t0 = _mm256_unpacklo_pd(ah, bh), t1 = _mm256_unpackhi_pd(ah, bh);
            const __m256d t2 = _mm256_unpacklo_pd(eh, gh), t3 = _mm256_unpackhi_pd(eh, gh);
            double *row = S + (size_t)(j + 4 * h) * p + c;
            _mm256_storeu_pd(row, _mm256_permute2f128_pd(t0, t2, 0x20));
            _mm256_storeu_pd(row + p, _mm256_permute2f128_pd(t1, t3, 0x20));
            _mm256_storeu_pd(row + 2 * (size_t)p, _mm256_permute2f128_pd(t0, t2, 0x31));
            _mm256_storeu_pd(row + 3 * (size_t)p, _mm256_permute2f128_pd(t1, t3, 0x31));
        }
    }
    if (j < rows)
        scale_columns4_avx2(x0 + j, x1 + j, x2 + j, x3 + j, c, f + j, rows - j, divide, p,
                            S + (size_t)j * p);
}
#endif

#ifdef GIBBS_NORMEQ_AVX512
/* block_roots eight at a time (a square root is correctly rounded in any
 * width) */
__attribute__((target(GIBBS_AVX512))) static void block_roots_avx512(const double *v, int rows,
                                                                     double *r)
{
    const __m512d zero = _mm512_setzero_pd();
    int j = 0;
    for (; j + 8 <= rows; j += 8)
        _mm512_storeu_pd(r + j, _mm512_mask_sqrt_pd(zero, 255, _mm512_loadu_pd(v + j)));
    block_roots(v + j, rows - j, r + j);
}
#endif

static void scale_block(double *const *Xcol, const double *y, const double *v,
                        const double *given, int n, int k, int divide, int j0, int j1, int p,
                        const unsigned char *need, int avx2, double *S)
{
    double roots[kBlock];
    const int rows = j1 - j0;
    /* the columns are kBlock-row pieces of k separate streams: ask for
     * the next block's pieces ahead, which the hardware does not */
    if (j1 + kBlock <= n)
        for (int c = 0; c < k; c++) {
            if (need && !need[c / 4]) continue;
            const double *next = Xcol[c] + j1;
            for (int t = 0; t < kBlock; t += 8) __builtin_prefetch(next + t);
        }
    /* the factors given (formed as below, by the caller's pass over the
     * rows), or formed here from v */
    const double *f = given != NULL ? given + j0 : roots;
    if (given == NULL) {
#ifdef GIBBS_NORMEQ_AVX512
        if (avx2 == 2)
            block_roots_avx512(v + j0, rows, roots);
        else
#endif
            block_roots(v + j0, rows, roots);
        if (!divide)
            for (int j = 0; j < rows; j++) roots[j] = 1.0 / roots[j];
    }
    const int with_y = need == NULL || need[k / 4];
    /* groups of four columns in vector form where the processor has it,
     * else one column at a time */
#ifdef GIBBS_NORMEQ_AVX2
    if (avx2) {
        /* the last group holds ys and the pads: zeros, whose scaled values
         * are replaced by zeros below (0 / 0 and 0 * inf would not be) */
        static const double zeros[kBlock] = {0.0};
        for (int c = 0; c < p; c += 4) {
            if (need && !need[c / 4]) continue;
            const double *x[4];
            for (int i = 0; i < 4; i++)
                x[i] = c + i < k ? Xcol[c + i] + j0 : c + i == k ? y + j0 : zeros;
#ifdef GIBBS_NORMEQ_AVX512
            if (avx2 == 2) {
                const int real = k + 1 - c < 4 ? k + 1 - c : 4;
                scale_columns4_avx512(x[0], x[1], x[2], x[3], c, real, f, rows, divide, p, S);
                continue;
            }
#endif
            scale_columns4_avx2(x[0], x[1], x[2], x[3], c, f, rows, divide, p, S);
        }
    }
#endif
    if (!avx2) {
        if (divide) {
            if (with_y)
                for (int j = 0; j < rows; j++) S[(size_t)j * p + k] = y[j0 + j] / f[j];
            for (int c = 0; c < k; c++) {
                if (need && !need[c / 4]) continue;
                const double *col = Xcol[c] + j0;
                for (int j = 0; j < rows; j++) S[(size_t)j * p + c] = col[j] / f[j];
            }
        } else {
            if (with_y)
                for (int j = 0; j < rows; j++) S[(size_t)j * p + k] = f[j] * y[j0 + j];
            for (int c = 0; c < k; c++) {
                if (need && !need[c / 4]) continue;
                const double *col = Xcol[c] + j0;
                for (int j = 0; j < rows; j++) S[(size_t)j * p + c] = f[j] * col[j];
            }
        }
    }
    /* at most three pad columns, stored one by one (a loop here becomes a
     * library call per row) */
    const int pads = p - k - 1;
    if (pads > 0 && with_y)
        for (int j = 0; j < rows; j++) {
            double *pad = S + (size_t)j * p + k + 1;
            pad[0] = 0.0;
            if (pads > 1) pad[1] = 0.0;
            if (pads > 2) pad[2] = 0.0;
        }
}

/* One 4-by-4 tile (rows i0.., columns c0..) of the sums in G (width p),
 * carried down rows 0..rows-1 of the block S. */
static void tile_rows(const double *S, int rows, int p, int i0, int c0, double *G)
{
    double *G0 = G + (size_t)(i0 + 0) * p + c0, *G1 = G + (size_t)(i0 + 1) * p + c0;
    double *G2 = G + (size_t)(i0 + 2) * p + c0, *G3 = G + (size_t)(i0 + 3) * p + c0;
    v2 g00 = load2(G0), g01 = load2(G0 + 2), g10 = load2(G1), g11 = load2(G1 + 2);
    v2 g20 = load2(G2), g21 = load2(G2 + 2), g30 = load2(G3), g31 = load2(G3 + 2);
    for (int j = 0; j < rows; j++) {
        const double *row = S + (size_t)j * p;
        const v2 x0 = load2(row + c0), x1 = load2(row + c0 + 2);
        v2 a;
        /* sum = (product) + sum, entry by entry */
        a = (v2){row[i0 + 0], row[i0 + 0]};
        g00 = a * x0 + g00;
        g01 = a * x1 + g01;
        a = (v2){row[i0 + 1], row[i0 + 1]};
        g10 = a * x0 + g10;
        g11 = a * x1 + g11;
        a = (v2){row[i0 + 2], row[i0 + 2]};
        g20 = a * x0 + g20;
        g21 = a * x1 + g21;
        a = (v2){row[i0 + 3], row[i0 + 3]};
        g30 = a * x0 + g30;
        g31 = a * x1 + g31;
    }
    store2(G0, g00);
    store2(G0 + 2, g01);
    store2(G1, g10);
    store2(G1 + 2, g11);
    store2(G2, g20);
    store2(G2 + 2, g21);
    store2(G3, g30);
    store2(G3 + 2, g31);
}

#ifdef GIBBS_NORMEQ_AVX2
/* The same tile four entries wide, for processors with AVX2: half the
 * instructions, the same operations on every entry. */
typedef double v4 __attribute__((vector_size(32), aligned(8)));

__attribute__((target("avx2"))) static void tile_rows_avx2(const double *S, int rows, int p,
                                                           int i0, int c0, double *G)
{
    double *G0 = G + (size_t)(i0 + 0) * p + c0, *G1 = G + (size_t)(i0 + 1) * p + c0;
    double *G2 = G + (size_t)(i0 + 2) * p + c0, *G3 = G + (size_t)(i0 + 3) * p + c0;
    v4 g0 = *(const v4 *)G0, g1 = *(const v4 *)G1, g2 = *(const v4 *)G2, g3 = *(const v4 *)G3;
    for (int j = 0; j < rows; j++) {
        const double *row = S + (size_t)j * p;
        const v4 x = *(const v4 *)(row + c0);
        g0 = row[i0 + 0] * x + g0;
        g1 = row[i0 + 1] * x + g1;
        g2 = row[i0 + 2] * x + g2;
        g3 = row[i0 + 3] * x + g3;
    }
    *(v4 *)G0 = g0;
    *(v4 *)G1 = g1;
    *(v4 *)G2 = g2;
    *(v4 *)G3 = g3;
}

/* Two tiles at once (any two: (i0, c0) and (i1, c1)): eight independent
 * sums in flight instead of four, so that the additions' latency is
 * hidden; each entry's sum is the one the single tile forms. */
__attribute__((target("avx2"))) static void tile_pair_avx2(const double *S, int rows, int p,
                                                           int i0, int c0, int i1, int c1,
                                                           double *G)
{
    double *G0 = G + (size_t)(i0 + 0) * p + c0, *G1 = G + (size_t)(i0 + 1) * p + c0;
    double *G2 = G + (size_t)(i0 + 2) * p + c0, *G3 = G + (size_t)(i0 + 3) * p + c0;
    double *H0 = G + (size_t)(i1 + 0) * p + c1, *H1 = G + (size_t)(i1 + 1) * p + c1;
    double *H2 = G + (size_t)(i1 + 2) * p + c1, *H3 = G + (size_t)(i1 + 3) * p + c1;
    v4 g0 = *(const v4 *)G0, g1 = *(const v4 *)G1, g2 = *(const v4 *)G2, g3 = *(const v4 *)G3;
    v4 h0 = *(const v4 *)H0, h1 = *(const v4 *)H1, h2 = *(const v4 *)H2, h3 = *(const v4 *)H3;
    for (int j = 0; j < rows; j++) {
        const double *row = S + (size_t)j * p;
        const v4 x = *(const v4 *)(row + c0);
        const v4 z = *(const v4 *)(row + c1);
        g0 = row[i0 + 0] * x + g0;
        g1 = row[i0 + 1] * x + g1;
        g2 = row[i0 + 2] * x + g2;
        g3 = row[i0 + 3] * x + g3;
        h0 = row[i1 + 0] * z + h0;
        h1 = row[i1 + 1] * z + h1;
        h2 = row[i1 + 2] * z + h2;
        h3 = row[i1 + 3] * z + h3;
    }
    *(v4 *)G0 = g0;
    *(v4 *)G1 = g1;
    *(v4 *)G2 = g2;
    *(v4 *)G3 = g3;
    *(v4 *)H0 = h0;
    *(v4 *)H1 = h1;
    *(v4 *)H2 = h2;
    *(v4 *)H3 = h3;
}

/* Two tiles side by side in one row of tiles, (i0, c0) and (i0, c0 + 4):
 * the four broadcast entries of a row serve both. */
__attribute__((target("avx2"))) static void tile_wide_avx2(const double *S, int rows, int p,
                                                           int i0, int c0, double *G)
{
    double *G0 = G + (size_t)(i0 + 0) * p + c0, *G1 = G + (size_t)(i0 + 1) * p + c0;
    double *G2 = G + (size_t)(i0 + 2) * p + c0, *G3 = G + (size_t)(i0 + 3) * p + c0;
    v4 g0 = *(const v4 *)G0, g1 = *(const v4 *)G1, g2 = *(const v4 *)G2, g3 = *(const v4 *)G3;
    v4 h0 = *(const v4 *)(G0 + 4), h1 = *(const v4 *)(G1 + 4);
    v4 h2 = *(const v4 *)(G2 + 4), h3 = *(const v4 *)(G3 + 4);
    for (int j = 0; j < rows; j++) {
        const double *row = S + (size_t)j * p;
        const v4 x = *(const v4 *)(row + c0);
        const v4 z = *(const v4 *)(row + c0 + 4);
        double a;
        a = row[i0 + 0];
        g0 = a * x + g0;
        h0 = a * z + h0;
        a = row[i0 + 1];
        g1 = a * x + g1;
        h1 = a * z + h1;
        a = row[i0 + 2];
        g2 = a * x + g2;
        h2 = a * z + h2;
        a = row[i0 + 3];
        g3 = a * x + g3;
        h3 = a * z + h3;
    }
    *(v4 *)G0 = g0;
    *(v4 *)G1 = g1;
    *(v4 *)G2 = g2;
    *(v4 *)G3 = g3;
    *(v4 *)(G0 + 4) = h0;
    *(v4 *)(G1 + 4) = h1;
    *(v4 *)(G2 + 4) = h2;
    *(v4 *)(G3 + 4) = h3;
}

/* Tiles first..last-1 of the list over one block: neighbours in a row of
 * tiles together, the others two at a time, any last one alone. */
__attribute__((target("avx2"))) static void block_tiles_avx2(const double *S, int rows, int p,
                                                             const int *tl, int first, int last,
                                                             double *G)
{
    int single = -1; /* a tile waiting for a partner */
    for (int t = first; t < last; t++) {
        const int i0 = tl[2 * t], c0 = tl[2 * t + 1];
        if (t + 1 < last && tl[2 * t + 2] == i0 && tl[2 * t + 3] == c0 + 4) {
            tile_wide_avx2(S, rows, p, i0, c0, G);
            t++;
        } else if (single < 0) {
            single = t;
        } else {
            tile_pair_avx2(S, rows, p, tl[2 * single], tl[2 * single + 1], i0, c0, G);
            single = -1;
        }
    }
    if (single >= 0)
        tile_rows_avx2(S, rows, p, tl[2 * single], tl[2 * single + 1], G);
}

#ifdef GIBBS_NORMEQ_AVX512
/* Two tiles side by side as one tile eight entries wide, rows i0.. and
 * columns c0..c0+7, and a second such (i1, c1): eight sums of eight
 * entries in flight, each entry's sum the one the single tile forms. */
typedef double v8 __attribute__((vector_size(64), aligned(8)));

__attribute__((target(GIBBS_AVX512))) static void tile_wide2_avx512(const double *S, int rows,
                                                                    int p, int i0, int c0,
                                                                    int i1, int c1, double *G)
{
    double *G0 = G + (size_t)(i0 + 0) * p + c0, *G1 = G + (size_t)(i0 + 1) * p + c0;
    double *G2 = G + (size_t)(i0 + 2) * p + c0, *G3 = G + (size_t)(i0 + 3) * p + c0;
    double *H0 = G + (size_t)(i1 + 0) * p + c1, *H1 = G + (size_t)(i1 + 1) * p + c1;
    double *H2 = G + (size_t)(i1 + 2) * p + c1, *H3 = G + (size_t)(i1 + 3) * p + c1;
    v8 g0 = *(const v8 *)G0, g1 = *(const v8 *)G1, g2 = *(const v8 *)G2, g3 = *(const v8 *)G3;
    v8 h0 = *(const v8 *)H0, h1 = *(const v8 *)H1, h2 = *(const v8 *)H2, h3 = *(const v8 *)H3;
    for (int j = 0; j < rows; j++) {
        const double *row = S + (size_t)j * p;
        const v8 x = *(const v8 *)(row + c0);
        const v8 z = *(const v8 *)(row + c1);
        g0 = row[i0 + 0] * x + g0;
        g1 = row[i0 + 1] * x + g1;
        g2 = row[i0 + 2] * x + g2;
        g3 = row[i0 + 3] * x + g3;
        h0 = row[i1 + 0] * z + h0;
        h1 = row[i1 + 1] * z + h1;
        h2 = row[i1 + 2] * z + h2;
        h3 = row[i1 + 3] * z + h3;
    }
    *(v8 *)G0 = g0;
    *(v8 *)G1 = g1;
    *(v8 *)G2 = g2;
    *(v8 *)G3 = g3;
    *(v8 *)H0 = h0;
    *(v8 *)H1 = h1;
    *(v8 *)H2 = h2;
    *(v8 *)H3 = h3;
}

/* block_tiles_avx2 with neighbours in a row of tiles taken as tiles
 * eight wide, two such at a time; the rest as there. */
__attribute__((target(GIBBS_AVX512))) static void block_tiles_avx512(const double *S, int rows,
                                                                     int p, const int *tl,
                                                                     int first, int last,
                                                                     double *G)
{
    int single = -1, wide = -1; /* tiles waiting for a partner */
    for (int t = first; t < last; t++) {
        const int i0 = tl[2 * t], c0 = tl[2 * t + 1];
        if (t + 1 < last && tl[2 * t + 2] == i0 && tl[2 * t + 3] == c0 + 4) {
            if (wide < 0) {
                wide = t;
            } else {
                tile_wide2_avx512(S, rows, p, tl[2 * wide], tl[2 * wide + 1], i0, c0, G);
                wide = -1;
            }
            t++;
        } else if (single < 0) {
            single = t;
        } else {
            tile_pair_avx2(S, rows, p, tl[2 * single], tl[2 * single + 1], i0, c0, G);
            single = -1;
        }
    }
    if (wide >= 0) tile_wide_avx2(S, rows, p, tl[2 * wide], tl[2 * wide + 1], G);
    if (single >= 0)
        tile_rows_avx2(S, rows, p, tl[2 * single], tl[2 * single + 1], G);
}
#endif

/* the widest kernels the processor has: 2 AVX-512, 1 AVX2, 0 none */
static int normeq_lanes(void)
{
    const int level = vector_lanes();
#ifdef GIBBS_NORMEQ_AVX512
    return level;
#else
    return level > 1 ? 1 : level;
#endif
}

/* the tiles first..last-1 over one block, on the widest kernels */
static void block_tiles_vector(int level, const double *S, int rows, int p, const int *tl,
                               int first, int last, double *G)
{
#ifdef GIBBS_NORMEQ_AVX512
    if (level == 2) {
        block_tiles_avx512(S, rows, p, tl, first, last, G);
        return;
    }
#endif
    (void)level;
    block_tiles_avx2(S, rows, p, tl, first, last, G);
}
#else
static int normeq_lanes(void) { return 0; }
#endif

struct normeq_job {
    double *const *Xcol;
    const double *y, *v, *f;
    int n, k, divide, p;
    double *G;
    const int *tiles; /* pairs (i0, c0) */
    int avx2; /* the kernels: 0 plain, 1 AVX2, 2 AVX-512 */
};

/* the widest sums a group keeps in a copy of its own over many blocks */
static const int kOwnWidth = 64;

/* the 16 sums of each of tiles first..last-1 from G into H (same layout) */
static void copy_tiles(const int *tiles, int first, int last, int p, const double *G, double *H)
{
    for (int t = first; t < last; t++)
        for (int i = tiles[2 * t]; i < tiles[2 * t] + 4; i++)
            for (int c = tiles[2 * t + 1]; c < tiles[2 * t + 1] + 4; c++)
                H[(size_t)i * p + c] = G[(size_t)i * p + c];
}

static void normeq_tile_rows_in(const normeq_job *job, int first, int last, int row0, int row1,
                                double *S);

/* Tiles first..last-1 over observations row0..row1-1, with S as the block
 * buffer.  Over more than one block the tiles' sums are carried in a copy
 * of the group's own, on its thread's stack: the groups' tiles share
 * cache lines of the sums, and each block's loads and stores of them
 * would pass those lines from thread to thread.  The same operations on
 * the same values, elsewhere. */
static void normeq_tile_rows(const normeq_job *job, int first, int last, int row0, int row1,
                             double *S)
{
    if (job->p > kOwnWidth || row1 - row0 <= kBlock) {
        normeq_tile_rows_in(job, first, last, row0, row1, S);
        return;
    }
    double own[kOwnWidth * kOwnWidth];
    normeq_job mine = *job;
    mine.G = own;
    copy_tiles(job->tiles, first, last, job->p, job->G, own);
    normeq_tile_rows_in(&mine, first, last, row0, row1, S);
    copy_tiles(job->tiles, first, last, job->p, own, job->G);
}

static void normeq_tile_rows_in(const normeq_job *job, int first, int last, int row0, int row1,
                                double *S)
{
    /* only the columns these tiles read are scaled (blocks of 4, the last
     * holding ys); the other columns of S are never read */
    unsigned char need[kMaxColumnBlocks];
    const int tp = job->p / 4;
    const unsigned char *use = NULL; /* NULL: every column */
    if (tp <= kMaxColumnBlocks) {
        for (int q = 0; q < tp; q++) need[q] = 0;
        for (int t = first; t < last; t++) {
            need[job->tiles[2 * t] / 4] = 1;
            need[job->tiles[2 * t + 1] / 4] = 1;
        }
        use = need;
    }
    for (int j0 = row0; j0 < row1; j0 += kBlock) {
        int j1 = j0 + kBlock < row1 ? j0 + kBlock : row1;
        scale_block(job->Xcol, job->y, job->v, job->f, job->n, job->k, job->divide, j0, j1,
                    job->p, use, job->avx2, S);
#ifdef GIBBS_NORMEQ_AVX2
        if (job->avx2) {
            block_tiles_vector(job->avx2, S, j1 - j0, job->p, job->tiles, first, last, job->G);
            continue;
        }
#endif
        for (int t = first; t < last; t++)
            tile_rows(S, j1 - j0, job->p, job->tiles[2 * t], job->tiles[2 * t + 1], job->G);
    }
}

/* the tiles on and above the diagonal, row of tiles by row of tiles, as
 * (i0, c0) pairs; returns their count */
static int tile_list(int p, int *tiles)
{
    const int tp = p / 4;
    int t = 0;
    for (int ib = 0; ib < tp; ib++)
        for (int cb = ib; cb < tp; cb++) {
            tiles[t++] = 4 * ib;
            tiles[t++] = 4 * cb;
        }
    return t / 2;
}

/* The cost of a row for a group of tiles, in rough units of processor
 * time: the tiles' arithmetic and the scaling of each block of four
 * columns the group reads (a division per entry costs more than a
 * product). */
static const int kTileCost = 4;
static int scale_cost(int divide) { return divide == 2 ? 0 : divide ? 5 : 2; }

/* (divide 2: blocks scaled once for all groups, tiles alone count) */

/* The groups with cap as the most a group may cost: consecutive tiles,
 * as many to a group as the cap allows; returns the count (cuts, if not
 * NULL, gets each group's first tile and then ntiles). */
static int pack_groups(const int *tiles, int ntiles, int tp, int divide, long long cap, int *cuts)
{
    int stamp[kMaxColumnBlocks];
    for (int q = 0; q < tp; q++) stamp[q] = -1;
    int groups = 0;
    long long cost = 0;
    for (int t = 0; t < ntiles; t++) {
        long long add = kTileCost;
        const int qi = tiles[2 * t] / 4, qc = tiles[2 * t + 1] / 4;
        add += stamp[qi] != groups ? scale_cost(divide) : 0;
        add += qc != qi && stamp[qc] != groups ? scale_cost(divide) : 0;
        if (t == 0 || cost + add > cap) {
            /* a new group, from this tile */
            if (cuts) cuts[groups] = t;
            groups++;
            add = kTileCost + scale_cost(divide) * (qc != qi ? 2 : 1);
            cost = 0;
        }
        stamp[qi] = groups;
        stamp[qc] = groups;
        cost += add;
    }
    if (cuts) cuts[groups] = ntiles;
    return groups;
}

/* The list of tiles cut into at most wanted groups of about equal cost
 * (consecutive tiles: neighbours in a row of tiles share their first
 * block of columns and run side by side); the count into list[0], the
 * cuts after it. */
static int cut_groups(int p, int divide, int wanted, int *list)
{
    int *tiles = list + 1 + kMaxGroups + 1;
    const int ntiles = tile_list(p, tiles);
    const int tp = p / 4;
    if (wanted > ntiles) wanted = ntiles;
    if (wanted > kMaxGroups) wanted = kMaxGroups;
    int groups = 1;
    if (wanted > 1 && tp <= kMaxColumnBlocks) {
        /* the least cap that gives no more than wanted groups */
        long long lo = kTileCost + 2 * scale_cost(divide);
        long long hi = (long long)ntiles * (kTileCost + 2 * scale_cost(divide));
        while (lo < hi) {
            const long long mid = lo + (hi - lo) / 2;
            if (pack_groups(tiles, ntiles, tp, divide, mid, NULL) <= wanted)
                hi = mid;
            else
                lo = mid + 1;
        }
        groups = pack_groups(tiles, ntiles, tp, divide, lo, list + 1);
    } else if (wanted > 1) {
        /* beyond the blocks a group's marks cover: equal counts */
        groups = wanted;
        for (int g = 0; g <= groups; g++) list[1 + g] = (int)((int64_t)g * ntiles / groups);
    } else {
        list[1] = 0;
        list[2] = ntiles;
    }
    list[0] = groups;
    return groups;
}

static int *list_at(double *work, int p) { return (int *)(work + (size_t)p * p); }

static double *buffer_at(double *work, int p, int group)
{
    return work + (size_t)p * p + list_words(p) + (size_t)group * kBlock * p;
}

/* A and b from the sums */
static void store_sums(const double *G, int p, int k, double **A, double *b)
{
    for (int i = 0; i < k; i++) {
        for (int c = i; c < k; c++) A[i][c] = G[(size_t)i * p + c];
        for (int c = 0; c < i; c++) A[i][c] = G[(size_t)c * p + i];
        b[i] = G[(size_t)i * p + k];
    }
}

int normeq_share(int k, int nthreads, int divide, double *work)
{
    const int p = (int)padded_width(k);
    for (int i = 0; i < p * p; i++) work[i] = 0.0;
    return cut_groups(p, divide != 0, nthreads < 1 ? 1 : nthreads, list_at(work, p));
}

int normeq_share_scaled(int k, int groups, double *work)
{
    const int p = (int)padded_width(k);
    for (int i = 0; i < p * p; i++) work[i] = 0.0;
    return cut_groups(p, 2, groups < 1 ? 1 : groups, list_at(work, p));
}

void normeq_group_rows(double *const *Xcol, const double *y, const double *v, const double *f,
                       int n, int k, int divide, int group, int first, int last, double *work)
{
    const int p = (int)padded_width(k);
    const int *list = list_at(work, p);
    if (group >= list[0]) return;
    normeq_job job = {Xcol, y, v, f, n, k, divide, p, work, list + 1 + kMaxGroups + 1,
                      normeq_lanes()};
    normeq_tile_rows(&job, list[1 + group], list[2 + group], first, last,
                     buffer_at(work, p, group));
}

int normeq_row_width(int k) { return (int)padded_width(k); }

void normeq_scale_rows(double *const *Xcol, const double *y, const double *v, const double *f,
                       int n, int k, int divide, int first, int last, double *S)
{
    const int p = (int)padded_width(k);
    const int avx2 = normeq_lanes();
    for (int j0 = first; j0 < last; j0 += kBlock) {
        const int j1 = j0 + kBlock < last ? j0 + kBlock : last;
        scale_block(Xcol, y, v, f, n, k, divide, j0, j1, p, NULL, avx2, S + (size_t)(j0 - first) * p);
    }
}

void normeq_group_scaled(int k, int group, const double *S, int rows, double *work)
{
    const int p = (int)padded_width(k);
    const int *list = list_at(work, p);
    if (group >= list[0]) return;
    const int *tiles = list + 1 + kMaxGroups + 1;
    const int first = list[1 + group], last = list[2 + group];
#ifdef GIBBS_NORMEQ_AVX2
    if (normeq_lanes()) {
        block_tiles_vector(normeq_lanes(), S, rows, p, tiles, first, last, work);
        return;
    }
#endif
    for (int t = first; t < last; t++) tile_rows(S, rows, p, tiles[2 * t], tiles[2 * t + 1], work);
}

struct normeq_call {
    double *const *Xcol;
    const double *y, *v;
    int n, k, divide;
    double *work;
};

/* part w: the tiles of group w over all observations */
static void normeq_part(void *ctx, int part, int nparts)
{
    (void)nparts;
    const normeq_call *c = (const normeq_call *)ctx;
    normeq_group_rows(c->Xcol, c->y, c->v, NULL, c->n, c->k, c->divide, part, 0, c->n, c->work);
}

void normeq(double *const *Xcol, const double *y, const double *v, int n, int k, int divide,
            double **A, double *b, double *work, par_pool *pool)
{
    /* every thread scales, block by block, the columns its own tiles
     * read and keeps its blocks in its own cache */
    normeq_share(k, par_count(pool), divide, work);
    normeq_call call = {Xcol, y, v, n, k, divide, work};
    par_run(pool, normeq_part, &call);
    store_sums(work, (int)padded_width(k), k, A, b);
}

/* In row ranges: each entry's sum takes the rows of the ranges in the
 * order given, so consecutive ranges from 0 to n give normeq's sums
 * exactly. */
int normeq_row_block(void) { return kBlock; }

void normeq_clear(int k, double *work)
{
    normeq_share(k, 1, 0, work);
}

void normeq_rows(double *const *Xcol, const double *y, const double *v, int n, int k, int divide,
                 int first, int last, double *work)
{
    normeq_group_rows(Xcol, y, v, NULL, n, k, divide, 0, first, last, work);
}

void normeq_store(int k, const double *work, double **A, double *b)
{
    store_sums(work, (int)padded_width(k), k, A, b);
}

#endif
