/* What both fast chains use around their worker threads: the normal
 * equations as the task the calling thread runs beside the chi-square
 * run, the pass over a draw's rows with the next draw's normal equations
 * behind it, and the guard that stops the workers however the call ends. */
#ifndef MODULES_CHAIN_POOL_H
#define MODULES_CHAIN_POOL_H

#include <thread>

#include "matrix.h"

/* The normal equations as the task beside the chi-square run. */
struct normeq_task_args {
    double *const *Xc;
    const double *y, *v;
    int n, k, divide;
    double **A;
    double *b, *work;
};

static inline void normeq_task(void *ctx)
{
    const struct normeq_task_args *t = (const struct normeq_task_args *)ctx;
    normeq(t->Xc, t->y, t->v, t->n, t->k, t->divide, t->A, t->b, t->work, NULL);
}

/* A pass over the rows of a draw in blocks and, behind it, the next
 * draw's normal equations, which read only what the rows' work writes:
 * the tiles of the normal equations are cut into groups, one to each of
 * the first parts, and each of those threads forms its group block by
 * block in ascending order (each entry's sum over the rows in the order
 * normeq takes it) while the blocks' rows are still in cache; every
 * thread takes the blocks' rows in turn (a group's thread whenever the
 * block it waits for is not yet done).  A worker that never started
 * leaves its blocks to the others, and its group to the calling thread
 * after its own: no thread waits for a block nobody has taken. */
struct fused_pass {
    /* blocks of fuse rows, the next block to take, each block's last
     * round done, this round */
    int n, fuse, nblocks, next, round;
    int *done;
    /* the rows first..last-1 of a block */
    void (*rows)(void *ctx, int first, int last);
    void *ctx;
    /* the normal equations' groups (normeq_share) and their arguments */
    int groups;
    double *const *Xc;
    const double *y, *v, *f;
    int k, divide;
    double *work;
};

/* rows in a block of the fused pass: whole blocks of normeq_rows, at most
 * eight, and some four blocks a thread */
static inline int fused_block_rows(int n, int nthreads)
{
    const int unit = normeq_row_block();
    const int fuse = (int)(((long long)n / (4 * nthreads) + unit - 1) / unit) * unit;
    return fuse < unit ? unit : (fuse > 8 * unit ? 8 * unit : fuse);
}

static inline void fused_block_range(const struct fused_pass *fp, int blk, int *first, int *last)
{
    *first = blk * fp->fuse;
    *last = *first + fp->fuse < fp->n ? *first + fp->fuse : fp->n;
}

/* One block's rows, then the block marked done for this round. */
static inline void fused_block(struct fused_pass *fp, int blk)
{
    int first, last;
    fused_block_range(fp, blk, &first, &last);
    fp->rows(fp->ctx, first, last);
    __atomic_store_n(&fp->done[blk], fp->round, __ATOMIC_RELEASE);
}

static inline void fused_part(void *ctx, int part, int nparts)
{
    (void)nparts;
    struct fused_pass *fp = (struct fused_pass *)ctx;
    if (part >= fp->groups) {
        for (;;) {
            const int blk = __atomic_fetch_add(&fp->next, 1, __ATOMIC_RELAXED);
            if (blk >= fp->nblocks) return;
            fused_block(fp, blk);
        }
    }
    for (int blk = 0; blk < fp->nblocks; blk++) {
        int spins = 0;
        while (__atomic_load_n(&fp->done[blk], __ATOMIC_ACQUIRE) != fp->round) {
            const int other = __atomic_fetch_add(&fp->next, 1, __ATOMIC_RELAXED);
            if (other < fp->nblocks) {
                fused_block(fp, other);
            } else if (++spins % 256 == 0) {
                std::this_thread::yield();
            }
        }
        int first, last;
        fused_block_range(fp, blk, &first, &last);
        normeq_group_rows(fp->Xc, fp->y, fp->v, fp->f, fp->n, fp->k, fp->divide, part, first,
                          last, fp->work);
    }
}

/* The fused pass of round round (the draw's number, from 1: done[] starts
 * at 0) on the pool, A and b the normal equations at its end. */
static inline void fused_run(struct fused_pass *fp, int round, par_pool *pool, double **A,
                             double *b)
{
    fp->groups = normeq_share(fp->k, par_count(pool), fp->divide, fp->work);
    fp->round = round;
    fp->next = 0;
    par_run(pool, fused_part, fp);
    normeq_store(fp->k, fp->work, A, b);
}

/* Stops the workers however the call ends (a host error unwinds through
 * here too); errors themselves are raised only after par_stop. */
struct pool_guard {
    par_pool *pool;
    ~pool_guard() { par_stop(pool); }
};

#endif
