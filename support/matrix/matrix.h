/* Dense double-precision linear algebra over index-range storage.
 *
 * Range vectors and matrices are addressed over caller-chosen bounds:
 * v[i] for low <= i <= high, m[r][c] for rlow <= r <= rhigh and
 * clow <= c <= chigh.  A matrix is an array of separately allocated rows.
 * Every sum in this library starts at 0.0 and adds its terms in ascending
 * index order (unless a routine says otherwise); the samplers' draws for a
 * given seed depend on that order.
 */
#ifndef SUPPORT_MATRIX_H
#define SUPPORT_MATRIX_H

#include <stddef.h>

/* storage.cpp: range storage */
double *vec_alloc(int low, int high);
void vec_free(double *v, int low);
int *ivec_alloc(int low, int high);
void ivec_free(int *v, int low);
double **mat_alloc(int rlow, int rhigh, int clow, int chigh);
void mat_free(double **m, int rlow, int rhigh, int clow);
int **imat_alloc(int rlow, int rhigh, int clow, int chigh);
void imat_free(int **m, int rlow, int rhigh, int clow);

/* All range storage is taken from and returned to this pair (the standard
 * allocator by default).  A module routes it to host-owned memory for the
 * length of a host call, so that storage held when the call is abandoned
 * is reclaimed by the host.  Passing null pointers restores the default. */
void mat_set_allocator(void *(*alloc)(size_t), void (*release)(void *));

/* A routine the factorisations call once per column (LU, inverse,
 * Cholesky), so that a module can end a long call when the user
 * interrupts it; null (the default) calls nothing.  mat_poll() calls it.
 * The routine may end the host call, so it is called on the calling
 * thread only, never from a worker thread. */
void mat_set_poll(void (*poll)(void));
void mat_poll(void);

/* products.cpp: zero-based products; outputs must not share storage with inputs */
void matprod(double **A, int ar, int ac, double **B, int bc, double **M);
void matvec(double **A, int r, int c, const double *x, double *y);
void mattrans(double **A, int r, int c, double **B);
void mattvec(const double *x, double **A, int r, int c, double *y);
double dotrange(const double *first, const double *last, const double *p);

/* threads.cpp: worker threads for work that does not depend on the
 * random stream.  par_start starts nthreads - 1 workers (NULL, and no
 * threads, for nthreads <= 1 or when none can be had); par_run runs
 * fn(ctx, part, nparts) for part = 0..nparts-1, part 0 on the calling
 * thread, and returns when all are done; par_stop joins the workers.
 * Workers must not call the host.  par_threads is the count to use: the
 * environment variable GIBBS_THREADS (1 to 64), else the processors the
 * process may run on (its affinity mask, a cgroup CPU quota), at most 8. */
struct par_pool;
int par_threads(void);
/* par_threads's rule on what it reads, given here: the text of
 * GIBBS_THREADS (NULL: unset), the hardware threads, the processors of the
 * affinity mask (0: not known) and the text of the cgroup's cpu.max
 * (NULL: none) */
int par_threads_given(const char *setting, unsigned hardware, int bound, const char *cpu_max);
struct par_pool *par_start(int nthreads);
void par_run(struct par_pool *pool, void (*fn)(void *ctx, int part, int nparts), void *ctx);
int par_count(const struct par_pool *pool);
void par_stop(struct par_pool *pool);

/* normeq.cpp: the weighted normal equations A = Xs'Xs, b = Xs'ys of an
 * n-by-k X given by its columns (Xcol[c][j] = element (j, c)) and y, row j scaled by 1 / sqrt(v[j])
 * (multiplied by the reciprocal when divide is 0, divided by the root
 * otherwise); A is a k-by-k range matrix, b has k elements.  The sums are
 * those of scaling into a range matrix, mattrans, matprod and matvec, bit
 * for bit, for every thread count.  work holds normeq_worksize(k, nthreads)
 * doubles (-1: too many), nthreads being the pool's count (par_count);
 * the pool's workers share the arithmetic (NULL: the calling thread). */
int normeq_worksize(int k, int nthreads);
void normeq(double *const *Xcol, const double *y, const double *v, int n, int k, int divide,
            double **A, double *b, double *work, struct par_pool *pool);
/* The same sums taken in row ranges on the calling thread (the fast build
 * only): normeq_clear, then normeq_rows for consecutive ranges first..last-1
 * from 0 to n in ascending order, each starting at a multiple of
 * normeq_row_block(), then normeq_store give normeq's A and b bit for bit.
 * work holds normeq_worksize(k, 1) doubles or more. */
int normeq_row_block(void);
void normeq_clear(int k, double *work);
void normeq_rows(double *const *Xcol, const double *y, const double *v, int n, int k, int divide,
                 int first, int last, double *work);
void normeq_store(int k, const double *work, double **A, double *b);
/* The same sums shared among threads: normeq_share clears the sums and
 * cuts the tiles of A into at most nthreads groups of about equal cost
 * (with divide as normeq takes it), returning their count; then each
 * group's thread calls normeq_group_rows for consecutive ranges from 0 to
 * n in ascending order (as normeq_rows), any group beside any other, and
 * normeq_store gives normeq's A and b bit for bit.  f, if not NULL, holds
 * the factors of the rows (f[j] = 1 / sqrt(v[j]) to multiply by, or
 * sqrt(v[j]) to divide by), formed as normeq forms them; NULL: formed
 * from v.  work holds normeq_worksize(k, nthreads) doubles; group g uses
 * its own block buffer g. */
int normeq_share(int k, int nthreads, int divide, double *work);
/* Or with the rows scaled once for all groups: normeq_scale_rows scales
 * rows first..last-1 into S, row-major, normeq_row_width(k) doubles a
 * row (factors as for normeq_group_rows), and normeq_group_scaled carries
 * group's sums down the rows of such a block; the blocks of each group
 * in ascending order from row 0, any group beside any other, give
 * normeq's sums as above. */
int normeq_row_width(int k);
/* normeq_share for scaled blocks only: the tiles cut into at most groups
 * (up to 64, more than the threads where that helps) of about equal
 * arithmetic */
int normeq_share_scaled(int k, int groups, double *work);
void normeq_scale_rows(double *const *Xcol, const double *y, const double *v, const double *f,
                       int n, int k, int divide, int first, int last, double *S);
void normeq_group_scaled(int k, int group, const double *S, int rows, double *work);
void normeq_group_rows(double *const *Xcol, const double *y, const double *v, const double *f,
                       int n, int k, int divide, int group, int first, int last, double *work);

/* lu.cpp: LU with scaled partial pivoting */
int ludcmp(double **a, int n, int *indx, double *d);
void lusubst(double **a, int n, const int *indx, double *b);
int matinv(double **a, int n);
/* matinv with its scratch supplied (y n-by-n, col and vv n doubles, indx n
 * ints): no storage taken, the same arithmetic */
int matinv_with(double **a, int n, double **y, double *col, int *indx, double *vv);
double matdet(double **a, int n);
int linsolve(double **a, double *b, int n);
void mat_error(const char *msg);

/* cholesky.cpp */
int cholfact(double **a, int n, double *p);
void cholsolve(double **a, const double *p, int n, const double *b, double *x);

/* elementwise.cpp: column-major arrays, one operand may be stretched */
void matmulc(double *out, const double *A, const double *B, int count, int ra, int rb, int ca, int cb);
void matdivc(double *out, const double *A, const double *B, int count, int ra, int rb, int ca, int cb);
void mataddc(double *out, const double *A, const double *B, int count, int ra, int rb, int ca, int cb);
void matsubc(double *out, const double *A, const double *B, int count, int ra, int rb, int ca, int cb);

/* vectors.cpp: sort, columns, permutations, statistics, printing */
void sortvec(int n, double *a);
void getcol(int n, int col, double **M, double *out);
void putcol(int n, int col, const double *v, double **M);
void igetcol(int n, int col, int **IM, int *out);
void veccopy(int n, const double *src, double *dst);
void vecscale(int n, const double *v, double c, double *out);
double vecsum(int n, const double *v);
void permfwd(int n, const int *p, double *x);
void permback(int n, const int *p, double *x);
void meanvar(const double *v, int n, double *mean, double *var);
void vecprint(int n, const double *v);
void ivecprint(int n, const int *iv);
void matprint(int r, int c, double **M);
void imatprint(int r, int c, int **IM);

#endif
