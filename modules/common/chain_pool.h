/* What both fast chains use around their worker threads: the normal
 * equations as the task the calling thread runs beside the chi-square
 * run, and the guard that stops the workers however the call ends. */
#ifndef MODULES_CHAIN_POOL_H
#define MODULES_CHAIN_POOL_H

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

/* Stops the workers however the call ends (a host error unwinds through
 * here too); errors themselves are raised only after par_stop. */
struct pool_guard {
    par_pool *pool;
    ~pool_guard() { par_stop(pool); }
};

#endif
