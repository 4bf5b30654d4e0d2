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
 * draw's normal equations, which read only what the rows' work writes.
 * A thread takes a block, does its rows and scales its regressors once
 * into its own buffer; the groups of the normal equations' tiles
 * (normeq_share) are then carried down the scaled blocks, each group's
 * sums from block to block in ascending order (each entry's sum over the
 * rows in the order normeq takes it).  Any thread may carry any group
 * down any scaled block whose turn it is, from whichever buffer holds it,
 * so that the groups run side by side on different blocks and a thread
 * the system holds up delays the others only for the step in its hands.
 * A thread takes a new block once every group has passed its last one,
 * and leaves once every group has passed the last block.  A worker that
 * never started takes none; its part then finds all done. */
struct fused_pass {
    /* blocks of fuse rows, the next block to take */
    int n, fuse, nblocks, next;
    /* the rows first..last-1 of a block */
    void (*rows)(void *ctx, int first, int last);
    void *ctx;
    /* the normal equations: their groups (normeq_share); each group's
     * turn (twice the next block it is to be carried down, plus one while
     * a thread carries it), apart on separate cache lines; for each block
     * the part whose buffer holds it scaled (-1: not yet); their
     * arguments, and a block buffer of fuse rows of normeq_row_width(k)
     * doubles for each part */
    int groups;
    int turn[64 * 16];
    int *holder;
    double *const *Xc;
    const double *y, *v, *f;
    int k, divide;
    double *work, *scaled;
};

/* rows in a block of the fused pass: whole blocks of normeq_rows, at most
 * eight, some four blocks a thread, and a scaled block of at most 256 KiB
 * where the rows allow */
static inline int fused_block_rows(int n, int k, int nthreads)
{
    const int unit = normeq_row_block();
    int most = 32768 / normeq_row_width(k) / unit * unit;
    most = most < unit ? unit : (most > 8 * unit ? 8 * unit : most);
    const int fuse = (int)(((long long)n / (4 * nthreads) + unit - 1) / unit) * unit;
    return fuse < unit ? unit : (fuse > most ? most : fuse);
}

static inline int *fused_turn(struct fused_pass *fp, int g) { return &fp->turn[16 * g]; }

/* whether every group has been carried past block blk */
static inline int fused_passed(struct fused_pass *fp, int blk)
{
    for (int g = 0; g < fp->groups; g++)
        if (__atomic_load_n(fused_turn(fp, g), __ATOMIC_ACQUIRE) < 2 * (blk + 1)) return 0;
    return 1;
}

/* One step of some group whose turn it is on a scaled block, if there is
 * one (trying the groups from start on); 1 if one was taken. */
static inline int fused_step(struct fused_pass *fp, int start)
{
    const size_t width = (size_t)normeq_row_width(fp->k);
    for (int q = 0; q < fp->groups; q++) {
        const int g = (start + q) % fp->groups;
        int *turn = fused_turn(fp, g);
        int t = __atomic_load_n(turn, __ATOMIC_ACQUIRE);
        if ((t & 1) || t / 2 >= fp->nblocks) continue;
        const int blk = t / 2;
        const int part = __atomic_load_n(&fp->holder[blk], __ATOMIC_ACQUIRE);
        if (part < 0) continue;
        if (!__atomic_compare_exchange_n(turn, &t, t + 1, 0, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
            continue;
        const int first = blk * fp->fuse;
        const int last = first + fp->fuse < fp->n ? first + fp->fuse : fp->n;
        normeq_group_scaled(fp->k, g, fp->scaled + (size_t)part * fp->fuse * width, last - first,
                            fp->work);
        __atomic_store_n(turn, t + 2, __ATOMIC_RELEASE);
        return 1;
    }
    return 0;
}

static inline void fused_part(void *ctx, int part, int nparts)
{
    (void)nparts;
    struct fused_pass *fp = (struct fused_pass *)ctx;
    double *S = fp->scaled + (size_t)part * fp->fuse * normeq_row_width(fp->k);
    int mine = -1; /* the block in this thread's buffer */
    int spins = 0;
    for (;;) {
        if (mine < 0 || fused_passed(fp, mine)) {
            mine = -1;
            if (__atomic_load_n(&fp->next, __ATOMIC_RELAXED) < fp->nblocks) {
                const int blk = __atomic_fetch_add(&fp->next, 1, __ATOMIC_RELAXED);
                if (blk < fp->nblocks) {
                    const int first = blk * fp->fuse;
                    const int last = first + fp->fuse < fp->n ? first + fp->fuse : fp->n;
                    fp->rows(fp->ctx, first, last);
                    normeq_scale_rows(fp->Xc, fp->y, fp->v, fp->f, fp->n, fp->k, fp->divide,
                                      first, last, S);
                    __atomic_store_n(&fp->holder[blk], part, __ATOMIC_RELEASE);
                    mine = blk;
                    continue;
                }
            }
            if (fused_passed(fp, fp->nblocks - 1)) return;
        }
        if (fused_step(fp, part))
            spins = 0;
        else if (++spins % 256 == 0)
            std::this_thread::yield();
    }
}

/* The fused pass on the pool, A and b the normal equations at its end;
 * holder has a place for each block. */
static inline void fused_run(struct fused_pass *fp, par_pool *pool, double **A, double *b)
{
    /* twice as many groups as threads: a group's sums pass down the
     * blocks one after another, so its share of the arithmetic bounds the
     * pass */
    fp->groups = normeq_share_scaled(fp->k, 2 * par_count(pool), fp->work);
    for (int g = 0; g < fp->groups; g++) *fused_turn(fp, g) = 0;
    for (int blk = 0; blk < fp->nblocks; blk++) fp->holder[blk] = -1;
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
