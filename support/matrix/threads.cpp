/* Worker threads for arithmetic that does not depend on the order of the
 * random stream: a set of workers started for the length of one chain
 * (or one routine) and stopped before it returns.
 *
 * par_run hands part w of nparts to worker w (the calling thread takes
 * part 0) and returns when every part is done; how work is cut into parts
 * is the caller's and must not change any value, so results are the same
 * for every thread count.  Workers do pure arithmetic on storage taken
 * before they start: they never call the host, never allocate through it
 * and never raise errors.  A worker that cannot be started is replaced by
 * the calling thread, which then runs that part itself.
 *
 * The thread count comes from the environment variable GIBBS_THREADS
 * (a whole number from 1 to 64; anything else is ignored), and defaults to
 * the machine's hardware threads, at most 8.
 */
#include "matrix.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PAR_PAUSE() _mm_pause()
#else
#define PAR_PAUSE() ((void)0)
#endif

static const int kMaxThreads = 64;
static const int kDefaultCap = 8;

struct par_pool {
    int nthreads;
    std::thread workers[kMaxThreads];
    bool started[kMaxThreads];
    std::mutex lock;
    std::condition_variable wake, done;
    /* the current job; generation counts jobs so that a worker runs each
     * job once */
    void (*fn)(void *, int, int);
    void *ctx;
    std::atomic<unsigned long> generation;
    std::atomic<int> pending;
    std::atomic<bool> stopping;
};

/* A draw's parallel steps follow each other within tens of microseconds
 * (the serial steps between them), so a waiting thread first spins for up
 * to this long before it sleeps: waking a sleeping worker costs about as
 * much as a short step itself.  The clock is read every kSpinCheck rounds
 * (a pause takes from a few to some tens of nanoseconds by processor). */
static const std::chrono::microseconds kSpinFor(500);
static const int kSpinCheck = 64;

/* Spins until done() holds or kSpinFor has passed; true if done() holds. */
template <class Done>
static bool spin_until(Done done)
{
    const auto until = std::chrono::steady_clock::now() + kSpinFor;
    for (;;) {
        for (int i = 0; i < kSpinCheck; i++) {
            if (done()) return true;
            PAR_PAUSE();
        }
        if (std::chrono::steady_clock::now() >= until) return done();
    }
}

int par_threads(void)
{
    const char *text = getenv("GIBBS_THREADS");
    if (text != NULL && *text != '\0') {
        char *end = NULL;
        long value = strtol(text, &end, 10);
        if (end != text && *end == '\0' && value >= 1 && value <= kMaxThreads) return (int)value;
    }
    unsigned hw = std::thread::hardware_concurrency();
    if (hw < 1) hw = 1;
    return hw > (unsigned)kDefaultCap ? kDefaultCap : (int)hw;
}

static void worker_loop(par_pool *p, int part)
{
    unsigned long seen = 0;
    for (;;) {
        const bool woken = spin_until([&] {
            return p->stopping.load(std::memory_order_acquire) ||
                   p->generation.load(std::memory_order_acquire) != seen;
        });
        if (!woken) {
            std::unique_lock<std::mutex> hold(p->lock);
            p->wake.wait(hold, [&] {
                return p->stopping.load() || p->generation.load() != seen;
            });
        }
        if (p->stopping.load(std::memory_order_acquire)) return;
        seen = p->generation.load(std::memory_order_acquire);
        p->fn(p->ctx, part, p->nthreads);
        if (p->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> hold(p->lock);
            p->done.notify_one();
        }
    }
}

par_pool *par_start(int nthreads)
{
    if (nthreads > kMaxThreads) nthreads = kMaxThreads;
    if (nthreads <= 1) return NULL;
    par_pool *p = NULL;
    try {
        p = new par_pool;
    } catch (...) {
        return NULL;
    }
    p->nthreads = nthreads;
    p->fn = NULL;
    p->ctx = NULL;
    p->generation.store(0);
    p->pending.store(0);
    p->stopping.store(false);
    for (int w = 1; w < nthreads; w++) {
        try {
            p->workers[w] = std::thread(worker_loop, p, w);
            p->started[w] = true;
        } catch (...) {
            p->started[w] = false;
        }
    }
    return p;
}

void par_run(par_pool *p, void (*fn)(void *ctx, int part, int nparts), void *ctx)
{
    if (p == NULL) {
        fn(ctx, 0, 1);
        return;
    }
    int running = 0;
    for (int w = 1; w < p->nthreads; w++) running += p->started[w] ? 1 : 0;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        p->fn = fn;
        p->ctx = ctx;
        p->pending.store(running, std::memory_order_relaxed);
        p->generation.fetch_add(1, std::memory_order_release);
    }
    p->wake.notify_all();
    fn(ctx, 0, p->nthreads);
    for (int w = 1; w < p->nthreads; w++)
        if (!p->started[w]) fn(ctx, w, p->nthreads);
    if (!spin_until([&] { return p->pending.load(std::memory_order_acquire) == 0; })) {
        std::unique_lock<std::mutex> hold(p->lock);
        p->done.wait(hold, [&] { return p->pending.load() == 0; });
    }
}

int par_count(const par_pool *p)
{
    return p == NULL ? 1 : p->nthreads;
}

void par_stop(par_pool *p)
{
    if (p == NULL) return;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        p->stopping.store(true);
    }
    p->wake.notify_all();
    for (int w = 1; w < p->nthreads; w++)
        if (p->started[w]) p->workers[w].join();
    delete p;
}
