/* What both fast chains use around their worker threads: the normal
 * equations formed beside the chi-square run, the pass over a draw's rows
 * with the next draw's normal equations behind it, and the guard that
 * stops the workers however the call ends. */
#ifndef MODULES_CHAIN_POOL_H
#define MODULES_CHAIN_POOL_H

#include <string.h>

#include <thread>

#include "matrix.h"
#include "random.h"

/* The arrays the workers would write first, zeroed once at set-up by all
 * the threads, each a contiguous share of every array.  Pages a call
 * takes are mapped when first written; written first inside a draw's
 * passes, where neighbouring blocks go to different threads, the faults
 * queue on the kernel's locks with every other thread waiting behind
 * them.  All threads together map them several times faster than one
 * (the host's outputs are zero already). */
struct first_touch {
    int count;
    void *p[8];
    size_t bytes[8];
};

static inline void first_touch_add(struct first_touch *ft, void *p, size_t bytes)
{
    if (p != NULL && ft->count < 8) {
        ft->p[ft->count] = p;
        ft->bytes[ft->count] = bytes;
        ft->count++;
    }
}

static inline void first_touch_part(void *ctx, int part, int nparts)
{
    const struct first_touch *ft = (const struct first_touch *)ctx;
    for (int a = 0; a < ft->count; a++) {
        const size_t first = ft->bytes[a] / (size_t)nparts * (size_t)part;
        const size_t last = part + 1 == nparts ? ft->bytes[a]
                                               : ft->bytes[a] / (size_t)nparts * (size_t)(part + 1);
        memset((char *)ft->p[a] + first, 0, last - first);
    }
}

/* The parts the normal equations take beside a chi-square run of n on
 * nthreads threads (the others draw): the tiles' groups, one a part, each
 * over all the rows.  A chi-square costs about what kChiTiles tiles cost
 * on a row, so the equations' share of the work beside the run is
 * tiles / (tiles + kChiTiles); as many parts as that share of the
 * threads, rounded up, and at least one thread left to draw.  Measured at
 * k = 10 (six tiles): one part on 2 to 4 threads, two on 8. */
static const int kChiTiles = 20;

static inline int normeq_beside_parts(int k, int nthreads)
{
    const long long q = normeq_row_width(k) / 4, tiles = q * (q + 1) / 2;
    long long parts = (nthreads * tiles + tiles + kChiTiles - 1) / (tiles + kChiTiles);
    if (parts > nthreads - 1) parts = nthreads - 1;
    if (parts > tiles) parts = tiles;
    return parts < 1 ? 1 : (int)parts;
}

/* A pass over the rows of a draw in blocks and, behind it, the next
 * draw's normal equations, which read only what the rows' work writes.
 * A thread takes a block, does its rows and scales its regressors once
 * into one of its two buffers; the groups of the normal equations' tiles
 * (normeq_share_scaled) are then carried down the scaled blocks, each
 * group's sums from block to block in ascending order (each entry's sum
 * over the rows in the order normeq takes it).  A thread carries the
 * groups down its own blocks, whose rows are in its cache, and takes a
 * new block while a buffer is free; one with nothing else to do carries a
 * group down another's block whose turn it is, at once where that
 * thread is busy with rows, otherwise after a while (the other thread
 * held up by the system).  So a group's turn never waits long, and a
 * thread the system holds up delays the others only for the step in its
 * hands.  A buffer is free again once every group has passed its block;
 * a thread leaves once every group has passed the last block.  A worker
 * that never started takes none; its part then finds all done. */
struct fused_pass {
    /* blocks of fuse rows, the next block to take */
    int n, fuse, nblocks, next;
    /* the rows first..last-1 of a block (NULL: none, normeq_beside_run) */
    void (*rows)(void *ctx, int first, int last);
    void *ctx;
    /* the normal equations: their groups; each group's turn (twice the
     * next block it is to be carried down, plus one while a thread
     * carries it) and each part's flag of rows in hand, apart on separate
     * cache lines; for each block the buffer that holds it scaled (-1:
     * not yet); their arguments, and two block buffers of fuse rows of
     * normeq_row_width(k) doubles for each part (fused_buffers) */
    int groups;
    int turn[64 * 16];
    int busy[64 * 16];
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

/* Whether the normal equations are best shared among the threads behind
 * the rows of the draw before (the fused pass below) or formed by a few
 * of them beside the next chi-square run while the others draw
 * (normeq_beside_run): the few's time grows with the tiles, the others'
 * share of a draw's work falls with their count, and a pass of their own
 * costs the threads' hand-overs.  Measured at 8 threads: beside the run
 * at k = 10 (six tiles), shared at k = 40 (66). */
static inline int fused_shared(int k, int nthreads)
{
    const long long q = normeq_row_width(k) / 4;
    return nthreads > 1 && q * (q + 1) / 2 * (nthreads - 1) > 64;
}

/* the doubles of the block buffers */
static inline long long fused_buffers(int n, int k, int nthreads)
{
    return 2LL * nthreads * fused_block_rows(n, k, nthreads) * normeq_row_width(k);
}

/* rounds a thread with nothing else to do waits before it takes a step
 * on the block of a thread not busy with rows */
static const int kStealAfter = 64;

static inline int *fused_turn(struct fused_pass *fp, int g) { return &fp->turn[16 * g]; }

/* the end of block blk's rows (one past its last) */
static inline int fused_block_end(const struct fused_pass *fp, int blk)
{
    const int first = blk * fp->fuse;
    return first + fp->fuse < fp->n ? first + fp->fuse : fp->n;
}

/* whether every group has been carried past block blk */
static inline int fused_passed(struct fused_pass *fp, int blk)
{
    for (int g = 0; g < fp->groups; g++)
        if (__atomic_load_n(fused_turn(fp, g), __ATOMIC_ACQUIRE) < 2 * (blk + 1)) return 0;
    return 1;
}

/* One step of some group whose turn it is on a scaled block, if there is
 * one, trying the groups from part on: on part's own blocks (steal 0), on
 * those of threads busy with rows (1) or on any (2); 1 if one was
 * taken. */
static inline int fused_step(struct fused_pass *fp, int part, int steal)
{
    const size_t width = (size_t)normeq_row_width(fp->k);
    for (int q = 0; q < fp->groups; q++) {
        const int g = (part + q) % fp->groups;
        int *turn = fused_turn(fp, g);
        int t = __atomic_load_n(turn, __ATOMIC_ACQUIRE);
        if ((t & 1) || t / 2 >= fp->nblocks) continue;
        const int blk = t / 2;
        const int buf = __atomic_load_n(&fp->holder[blk], __ATOMIC_ACQUIRE);
        if (buf < 0) continue;
        const int owner = buf / 2;
        if (steal == 0 ? owner != part
                       : steal == 1 && !__atomic_load_n(&fp->busy[16 * owner], __ATOMIC_RELAXED))
            continue;
        if (!__atomic_compare_exchange_n(turn, &t, t + 1, 0, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
            continue;
        normeq_group_scaled(fp->k, g, fp->scaled + (size_t)buf * fp->fuse * width,
                            fused_block_end(fp, blk) - blk * fp->fuse, fp->work);
        __atomic_store_n(turn, t + 2, __ATOMIC_RELEASE);
        return 1;
    }
    return 0;
}

static inline void fused_part(void *ctx, int part, int nparts)
{
    (void)nparts;
    struct fused_pass *fp = (struct fused_pass *)ctx;
    const size_t width = (size_t)normeq_row_width(fp->k);
    int mine[2] = {-1, -1}; /* the blocks in this thread's buffers */
    int spins = 0, idle = 0;
    for (;;) {
        if (fused_step(fp, part, 0)) {
            spins = idle = 0;
            continue;
        }
        int slot = -1;
        for (int s = 0; s < 2; s++) {
            if (mine[s] >= 0 && fused_passed(fp, mine[s])) mine[s] = -1;
            if (mine[s] < 0) slot = s;
        }
        if (slot >= 0 && __atomic_load_n(&fp->next, __ATOMIC_RELAXED) < fp->nblocks) {
            const int blk = __atomic_fetch_add(&fp->next, 1, __ATOMIC_RELAXED);
            if (blk < fp->nblocks) {
                const int first = blk * fp->fuse, last = fused_block_end(fp, blk);
                const int buf = 2 * part + slot;
                __atomic_store_n(&fp->busy[16 * part], 1, __ATOMIC_RELAXED);
                if (fp->rows != NULL) fp->rows(fp->ctx, first, last);
                normeq_scale_rows(fp->Xc, fp->y, fp->v, fp->f, fp->n, fp->k, fp->divide, first,
                                  last, fp->scaled + (size_t)buf * fp->fuse * width);
                __atomic_store_n(&fp->busy[16 * part], 0, __ATOMIC_RELAXED);
                __atomic_store_n(&fp->holder[blk], buf, __ATOMIC_RELEASE);
                mine[slot] = blk;
                spins = idle = 0;
                continue;
            }
        }
        if (mine[0] < 0 && mine[1] < 0 && fused_passed(fp, fp->nblocks - 1)) return;
        if (fused_step(fp, part, ++idle > kStealAfter ? 2 : 1)) {
            spins = idle = 0;
        } else if (++spins % 256 == 0) {
            std::this_thread::yield();
        }
    }
}

/* A fused pass set for its start on parts threads: twice as many groups
 * as threads (a group's sums pass down the blocks one after another, so
 * its share of the arithmetic bounds the pass), every group at the first
 * block, no block taken or scaled. */
static inline void fused_reset(struct fused_pass *fp, int parts)
{
    fp->groups = normeq_share_scaled(fp->k, 2 * parts, fp->work);
    for (int g = 0; g < fp->groups; g++) *fused_turn(fp, g) = 0;
    for (int w = 0; w < parts; w++) fp->busy[16 * w] = 0;
    for (int blk = 0; blk < fp->nblocks; blk++) fp->holder[blk] = -1;
    fp->next = 0;
}

/* The chi-square run of n into chi while the normal equations are formed
 * beside it, in parts (normeq_beside_parts): the fused pass with no rows
 * of its own, each block scaled once (by the factors f, or from v where
 * NULL) and every group carried down the scaled blocks, so that X is read
 * once however many parts share the tiles; A and b at the end. */
static inline void normeq_beside_run(float df, int n, float *chi, par_pool *pool, void *fwork,
                                     struct fused_pass *fp, const double *f, double **A,
                                     double *b)
{
    const int parts = normeq_beside_parts(fp->k, par_count(pool));
    struct fused_pass np = *fp;
    np.rows = NULL;
    np.f = f;
    fused_reset(&np, parts);
    genchisq_fill_beside_parts(df, n, chi, pool, fwork, fused_part, &np, parts);
    normeq_store(np.k, np.work, A, b);
}

/* The fused pass on the pool, A and b the normal equations at its end;
 * holder has a place for each block. */
static inline void fused_run(struct fused_pass *fp, par_pool *pool, double **A, double *b)
{
    fused_reset(fp, par_count(pool));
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
