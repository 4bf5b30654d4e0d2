/* Runs of chi-square variates of one degrees-of-freedom value, as the
 * samplers draw them for their variance scalars: out[0..n-1] are the
 * values of n consecutive genchisq(df) calls, bit for bit, and the current
 * generator is left where those calls leave it.
 *
 * The plain form (GIBBS_PLAIN_PATHS) is that loop of calls.  The fast form
 * draws from a stream held in locals and, given worker threads and a run
 * long enough, draws in parallel without changing a value:
 *
 *   How many raw values a variate consumes depends only on the raw values
 *   themselves.  So a thread can start decoding the generator's sequence at
 *   any raw position (reached in one jump of the seeds) and produce some
 *   sequence of variates.  Started at a position where a true variate
 *   starts, it produces exactly the true variates from there on; started
 *   elsewhere, it produces other values until one of its variates happens
 *   to start where a true one starts, and from then on the two agree.  With
 *   variates of one or two raw values that happens within a few variates.
 *
 *   The raw sequence the run is expected to need is cut into one span per
 *   thread; thread w decodes from the start of span w to a little beyond
 *   the start of span w + 1, recording where each of its variates starts.
 *   Thread 0 starts at the true start.  The calling thread then follows the
 *   true sequence: along thread w's variates to the first start they share
 *   with thread w + 1, then along thread w + 1's, and so on; where no shared
 *   start is found, or the spans end before n variates, it goes on decoding
 *   itself from where the last thread stopped.  Following the sequence
 *   only marks which of each span's variates are true ones and where they
 *   go in out; on a long run the threads then copy them there, each the
 *   span it decoded (still in its cache).
 *
 * The workers do pure arithmetic on storage taken by the caller; a
 * degrees-of-freedom value the generator refuses is reported on the calling
 * thread before anything is drawn, as genchisq reports it.
 */
#include "matrix.h"
#include "random.h"
#include "rawstep.h"

#include <stdint.h>
#include <string.h>

#include <chrono>

/* below this many variates per thread the run is drawn serially */
static const int kMinPerThread = 1024;
/* below this many variates the true ones are copied out by the calling
 * thread alone */
static const int kMinSharedCopy = 1 << 15;
/* raw values decoded beyond the start of the next span */
static const int kOverlap = 256;
/* variates drawn to estimate the raw values a variate takes */
static const int kPilot = 256;

#ifdef GIBBS_PLAIN_PATHS

long long genchisq_fill_worksize(int n, int nthreads)
{
    (void)n;
    (void)nthreads;
    return 0;
}

void genchisq_fill(float df, int n, float *out, struct par_pool *pool, void *work)
{
    (void)pool;
    (void)work;
    for (int j = 0; j < n; j++) out[j] = genchisq(df);
}

void genchisq_fill_beside(float df, int n, float *out, struct par_pool *pool, void *work,
                          void (*task)(void *), void *ctx)
{
    task(ctx);
    genchisq_fill(df, n, out, pool, work);
}

void genchisq_fill_beside_parts(float df, int n, float *out, struct par_pool *pool, void *work,
                                void (*task)(void *, int, int), void *ctx, int parts)
{
    for (int part = 0; part < parts; part++) task(ctx, part, parts);
    genchisq_fill(df, n, out, pool, work);
}

#else

static inline float chisq_one(float a, struct gamma_setup *gs, struct rng_stream *st)
{
    /* 2 g, exact in either precision */
    return 2.0f * gamma_stream(a, gs, st);
}

/* The raw values a variate took in the last parallel run and its degrees
 * of freedom: the next run of the same degrees of freedom cuts its spans
 * by it instead of drawing a pilot.  Where the spans are cut changes no
 * value, only how much of them the true sequence uses. */
static float last_df = 0.0f;
static double last_per = 0.0;

/* The task beside the last run, the length of each of its parts in the
 * time of a raw value's decoding, and the run's length: a run beside the
 * same task in as many parts and of the same length gives each part a
 * span of its own after its share of the task, shorter than the workers'
 * by that much, so that all end together. */
static const int kMaxTaskParts = 64;
static struct {
    const void *task;
    int n, parts;
    double raws[kMaxTaskParts];
} beside = {NULL, 0, 0, {0.0}};
/* no span of its own for the calling thread shorter than this many raw
 * values */
static const int kMinCallerSpan = 4 * kOverlap;

/* One thread's decoding: values and the raw position after each. */
struct span {
    long long start, stop;  /* decode from start until a variate starts at or past stop */
    int cap, count;
    float *value;
    int32_t *end;           /* raw position after the variate, relative to start */
    struct rng_stream tail; /* the stream after the last variate */
    double seconds;         /* the decoding's time */
    int from, to;           /* variates from..to-1 are on the true path ... */
    int at;                 /* ... and go to out[at..] */
    int part;               /* the part that decodes it */
};

struct fill_job {
    float a;
    struct gamma_setup gs;
    struct rng_stream origin;
    struct span *spans;
    int nspans;
    int worker_spans;          /* spans 0 .. worker_spans-1 go to parts first_part.., any
                                  other to a part of the task after its share */
    int first_part;            /* the part that decodes span 0: the task's parts come first */
    void (*task)(void *, int, int); /* run by parts 0..first_part-1 alongside, or NULL */
    void *task_ctx;
    int own[kMaxTaskParts];    /* the span a part of the task decodes after it, or -1 */
    double task_seconds[kMaxTaskParts];
};

typedef std::chrono::steady_clock fill_clock;

static double seconds_since(fill_clock::time_point t0)
{
    return std::chrono::duration<double>(fill_clock::now() - t0).count();
}

static void decode_one(struct fill_job *job, int w)
{
    const fill_clock::time_point t0 = fill_clock::now();
    struct span *sp = &job->spans[w];
    struct gamma_setup gs = job->gs;
    struct rng_stream st = job->origin;
    rng_stream_jump(&st, sp->start);
    st.used = 0;
    sp->count = chisq_stream_span(job->a, &gs, &st, sp->cap, sp->stop - sp->start, sp->value,
                                  sp->end);
    sp->tail = st;
    sp->seconds = seconds_since(t0);
}

static void decode_span(void *ctx, int part, int nparts)
{
    (void)nparts;
    struct fill_job *job = (struct fill_job *)ctx;
    if (part < job->first_part) {
        const fill_clock::time_point t0 = fill_clock::now();
        job->task(job->task_ctx, part, job->first_part);
        job->task_seconds[part] = seconds_since(t0);
        if (job->own[part] >= 0) decode_one(job, job->own[part]);
        return;
    }
    const int w = part - job->first_part;
    if (w < 0 || w >= job->worker_spans) return;
    decode_one(job, w);
}

static void copy_true(const struct span *sp, float *out)
{
    if (sp->to > sp->from)
        memcpy(out + sp->at, sp->value + sp->from, sizeof(float) * (size_t)(sp->to - sp->from));
}

struct copy_job {
    const struct fill_job *fill;
    float *out;
};

/* the true variates of the spans this part decoded, into place */
static void copy_span(void *ctx, int part, int nparts)
{
    (void)nparts;
    const struct copy_job *cj = (const struct copy_job *)ctx;
    for (int w = 0; w < cj->fill->nspans; w++)
        if (cj->fill->spans[w].part == part) copy_true(&cj->fill->spans[w], cj->out);
}

/* worker storage: per span cap values and cap positions */
static long long span_cap(int n, int nspans)
{
    /* each variate takes at least one raw value; the spans together cover
     * 5 % more than the pilot's estimate, which stays below 3 raw values
     * a variate for every shape */
    return (long long)(3.2 * n / nspans) + kOverlap + 1;
}

long long genchisq_fill_worksize(int n, int nthreads)
{
    if (nthreads < 2) return 0;
    /* room for s <= nthreads spans of 3.15 n + s (kOverlap + 1) entries
     * in all, or one span of n entries */
    long long entries = nthreads * span_cap(n, nthreads) + nthreads;
    if (entries < n) entries = n;
    return (long long)nthreads * sizeof(struct span) +
           entries * (long long)(sizeof(float) + sizeof(int32_t));
}

/* the parts of a task, one after another */
static void task_parts(void (*task)(void *, int, int), void *ctx, int parts)
{
    for (int part = 0; part < parts; part++) task(ctx, part, parts);
}

/* The run, with the parts of task(ctx, part, parts) alongside when given,
 * part 0 on the calling thread; key tells one task from another for the
 * balance of the next run. */
static void chisq_run(float df, int n, float *out, struct par_pool *pool, void *work,
                      void (*task)(void *, int, int), void *ctx, int parts, const void *key)
{
    if (task == NULL) parts = 0;
    if (n < 1) {
        task_parts(task, ctx, parts);
        return;
    }
    if (df <= 0.0f) {
        genchisq(df); /* reports the error as the first call would */
        return;
    }
    const float a = (float)((double)df / 2.0);
    struct rng_stream st;
    rng_stream_open(&st);
    gamma_prepare(a, &gamma_remembered);

    const int nthreads = par_count(pool);
    int nspans = nthreads - parts;
    if (nspans > 1 && n / nspans < kMinPerThread) nspans = 1;
    /* serially where no worker is left to decode beside the task's parts */
    if (nthreads < 2 || work == NULL || (task == NULL && nspans < 2) || nspans < 1 ||
        parts > kMaxTaskParts) {
        task_parts(task, ctx, parts);
        chisq_stream_run(a, &gamma_remembered, &st, n, out);
        rng_stream_close(&st);
        return;
    }

    struct fill_job job;
    job.a = a;
    job.gs = gamma_remembered;
    job.origin = st;
    job.first_part = parts;
    job.task = task;
    job.task_ctx = ctx;
    for (int t = 0; t < parts; t++) {
        job.task_seconds[t] = 0.0;
        job.own[t] = -1;
    }
    job.worker_spans = nspans;
    {
        /* caller[t]: the span of the task's part t after its share, or 0 */
        long long length = 0, cap = n, caller[kMaxTaskParts];
        for (int t = 0; t < parts; t++) caller[t] = 0;
        int extra = 0;
        /* beside the task of the last run, in as many parts and of its
         * length, the task's parts may take spans of their own */
        const int balance = task != NULL && beside.task == key && beside.n == n &&
                            beside.parts == parts && n / (nspans + parts) >= kMinPerThread &&
                            (nspans > 1 || (df == last_df && last_per > 0.0));
        if (nspans > 1 || balance) {
            double per;
            if (df == last_df && last_per > 0.0) {
                per = last_per;
            } else {
                /* the pilot: how many raw values the first variates take */
                struct rng_stream probe = st;
                struct gamma_setup gs = gamma_remembered;
                for (int j = 0; j < kPilot; j++) chisq_one(a, &gs, &probe);
                per = (double)probe.used / kPilot;
            }
            if (per > 3.0) per = 3.0;
            const double total = 1.05 * per * n;
            length = (long long)(total / nspans) + 1;
            if (balance) {
                /* nspans spans of l and, for each part t of the task
                 * that takes one, one of l - raws[t] after its share;
                 * the parts whose share leaves less than the least span
                 * take none */
                int takes[kMaxTaskParts];
                for (int t = 0; t < parts; t++) takes[t] = 1;
                for (;;) {
                    double l = total;
                    int count = nspans, dropped = 0;
                    for (int t = 0; t < parts; t++)
                        if (takes[t]) {
                            l += beside.raws[t];
                            count++;
                        }
                    l /= count;
                    for (int t = 0; t < parts; t++)
                        if (takes[t] && l - beside.raws[t] < kMinCallerSpan) {
                            takes[t] = 0;
                            dropped = 1;
                        }
                    if (dropped) continue;
                    if (count > nspans) {
                        length = (long long)l + 1;
                        for (int t = 0; t < parts; t++)
                            if (takes[t]) caller[t] = (long long)(l - beside.raws[t]) + 1;
                    }
                    break;
                }
            }
            for (int t = 0; t < parts; t++) extra += caller[t] > 0;
            /* each variate takes at least one raw value: a span's count
             * stays below the raw values it decodes (in all at most
             * 3.15 n + nspans (kOverlap + 1), within the worksize) */
            cap = length + kOverlap;
            if (nspans == 1 && extra == 0) {
                /* one span after all */
                length = 0;
                cap = n;
            }
        }
        nspans += extra;
        job.nspans = nspans;
        char *p = (char *)work;
        job.spans = (struct span *)p;
        p += sizeof(struct span) * nspans;
        /* the task's parts' spans follow the workers', in the parts' order */
        long long start = (long long)job.worker_spans * length;
        int t = 0;
        for (int w = 0; w < nspans; w++) {
            struct span *sp = &job.spans[w];
            sp->start = (long long)w * length;
            /* one span: exactly the n variates from the true start */
            sp->stop = nspans == 1 ? (1LL << 62) : (long long)(w + 1) * length + kOverlap;
            sp->cap = (int)cap;
            sp->part = job.first_part + w;
            if (w >= job.worker_spans) {
                while (caller[t] == 0) t++;
                sp->start = start;
                sp->stop = start + caller[t] + kOverlap;
                sp->cap = (int)(caller[t] + kOverlap);
                sp->part = t;
                job.own[t] = w;
                start += caller[t];
                t++;
            }
            sp->count = 0;
            sp->seconds = 0.0;
            sp->from = sp->to = sp->at = 0;
            sp->value = (float *)p;
            p += sizeof(float) * sp->cap;
            sp->end = (int32_t *)p;
            p += sizeof(int32_t) * sp->cap;
        }
    }
    par_run(pool, decode_span, &job);
    if (task != NULL) {
        /* the parts' times in raw values decoded, for the next run */
        double seconds = 0.0, raws = 0.0;
        for (int w = 0; w < nspans; w++) {
            seconds += job.spans[w].seconds;
            raws += (double)job.spans[w].tail.used;
        }
        if (seconds > 0.0 && raws > 0.0) {
            const int same = beside.task == key && beside.n == n && beside.parts == parts;
            for (int t = 0; t < parts; t++) {
                const double now = job.task_seconds[t] / (seconds / raws);
                beside.raws[t] = same ? 0.5 * (beside.raws[t] + now) : now;
            }
            beside.task = key;
            beside.n = n;
            beside.parts = parts;
        }
    }

    /* follow the true sequence through the spans */
    int done = 0;
    long long used = 0; /* raw values the run takes */
    int w = 0, i = 0; /* the true sequence is at variate i of span w */
    for (;;) {
        struct span *sp = &job.spans[w];
        int stop_at = sp->count; /* span w's variates on the true path end here */
        int next_i = -1;
        if (w + 1 < nspans) {
            /* the first variate start shared with span w + 1 */
            const struct span *nx = &job.spans[w + 1];
            /* span w + 1 starts no variate before its own start: the
             * search begins at the first variate of span w starting at or
             * past it (the starts ascend) */
            int lo = i, hi = sp->count;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (sp->start + (mid == 0 ? 0 : sp->end[mid - 1]) < nx->start)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            int b = 0;
            for (int t = lo; t < sp->count; t++) {
                const long long pa = sp->start + (t == 0 ? 0 : sp->end[t - 1]);
                while (b < nx->count && nx->start + (b == 0 ? 0 : nx->end[b - 1]) < pa) b++;
                if (b < nx->count && nx->start + (b == 0 ? 0 : nx->end[b - 1]) == pa) {
                    stop_at = t;
                    next_i = b;
                    break;
                }
            }
        }
        sp->from = i;
        sp->at = done;
        if (stop_at - i >= n - done) {
            /* variate n lies in span w: the stream after it is the origin
             * moved on to its end */
            const int t_last = i + (n - done) - 1;
            sp->to = t_last + 1;
            done = n;
            st = job.origin;
            rng_stream_jump(&st, sp->start + sp->end[t_last]);
            used = sp->start + sp->end[t_last];
            break;
        }
        sp->to = stop_at;
        done += stop_at - i;
        if (next_i >= 0) {
            w = w + 1;
            i = next_i;
            continue;
        }
        /* no shared start, or the last span: go on from this span's end */
        st = sp->tail;
        break;
    }
    if (n >= kMinSharedCopy) {
        struct copy_job cj = {&job, out};
        par_run(pool, copy_span, &cj);
    } else {
        for (int t = 0; t <= w; t++) copy_true(&job.spans[t], out);
    }
    if (done < n) {
        for (; done < n; done++) out[done] = chisq_one(a, &job.gs, &st);
        used = job.spans[w].start + st.used;
    }
    last_df = df;
    last_per = (double)used / n;
    rng_stream_close(&st);
    /* the set-ups the serial calls would have left */
    gamma_remembered = job.gs;
}

void genchisq_fill(float df, int n, float *out, struct par_pool *pool, void *work)
{
    chisq_run(df, n, out, pool, work, NULL, NULL, 0, NULL);
}

/* a task of one part */
struct whole_task {
    void (*task)(void *);
    void *ctx;
};

static void whole_task_part(void *ctx, int part, int parts)
{
    (void)part;
    (void)parts;
    const struct whole_task *w = (const struct whole_task *)ctx;
    w->task(w->ctx);
}

void genchisq_fill_beside(float df, int n, float *out, struct par_pool *pool, void *work,
                          void (*task)(void *), void *ctx)
{
    struct whole_task w = {task, ctx};
    chisq_run(df, n, out, pool, work, whole_task_part, &w, 1, (const void *)task);
}

void genchisq_fill_beside_parts(float df, int n, float *out, struct par_pool *pool, void *work,
                                void (*task)(void *, int, int), void *ctx, int parts)
{
    chisq_run(df, n, out, pool, work, task, ctx, parts < 1 ? 1 : parts, (const void *)task);
}

#endif
