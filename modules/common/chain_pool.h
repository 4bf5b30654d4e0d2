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
 * Every thread takes blocks in turn: it does a block's rows, scales the
 * block's regressors once into its own buffer, and then carries each
 * group of the normal equations' tiles (normeq_share) down the block.  A
 * group's sums pass from block to block in ascending order (each entry's
 * sum over the rows in the order normeq takes it): a thread takes a group
 * once the block before has been carried by it, any group that is ready
 * first.  So X is read once, the groups run side by side on different
 * blocks, and no thread waits for long.  Blocks are taken in ascending
 * order and a taken block is always carried through by its thread, so a
 * thread waits only for blocks running threads hold; a worker that never
 * started takes none. */
struct fused_pass {
    /* blocks of fuse rows, the next block to take */
    int n, fuse, nblocks, next;
    /* the rows first..last-1 of a block */
    void (*rows)(void *ctx, int first, int last);
    void *ctx;
    /* the normal equations: their groups (normeq_share), the next block
     * each group takes, their arguments, and a block buffer of fuse rows
     * of normeq_row_width(k) doubles for each part */
    int groups;
    int baton[64];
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

static inline void fused_part(void *ctx, int part, int nparts)
{
    (void)nparts;
    struct fused_pass *fp = (struct fused_pass *)ctx;
    double *S = fp->scaled + (size_t)part * fp->fuse * normeq_row_width(fp->k);
    for (;;) {
        const int blk = __atomic_fetch_add(&fp->next, 1, __ATOMIC_RELAXED);
        if (blk >= fp->nblocks) return;
        const int first = blk * fp->fuse;
        const int last = first + fp->fuse < fp->n ? first + fp->fuse : fp->n;
        fp->rows(fp->ctx, first, last);
        normeq_scale_rows(fp->Xc, fp->y, fp->v, fp->f, fp->n, fp->k, fp->divide, first, last, S);
        /* the groups in any order, each once the block before is through */
        unsigned long long left = fp->groups >= 64 ? ~0ULL : (1ULL << fp->groups) - 1;
        int spins = 0;
        while (left != 0) {
            int moved = 0;
            for (int g = 0; g < fp->groups; g++) {
                if (!(left >> g & 1)) continue;
                if (__atomic_load_n(&fp->baton[g], __ATOMIC_ACQUIRE) != blk) continue;
                normeq_group_scaled(fp->k, g, S, last - first, fp->work);
                __atomic_store_n(&fp->baton[g], blk + 1, __ATOMIC_RELEASE);
                left &= ~(1ULL << g);
                moved = 1;
            }
            if (!moved && ++spins % 256 == 0) std::this_thread::yield();
        }
    }
}

/* The fused pass on the pool, A and b the normal equations at its end. */
static inline void fused_run(struct fused_pass *fp, par_pool *pool, double **A, double *b)
{
    fp->groups = normeq_share(fp->k, par_count(pool), fp->divide, fp->work);
    for (int g = 0; g < fp->groups; g++) fp->baton[g] = 0;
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
