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
 * the processors this process may run on, at most 8: the hardware threads,
 * fewer where the process is bound to some of them (taskset, a container's
 * cpuset) or given a share of their time (a cgroup CPU quota).  Every
 * part of a step must run before the step ends, so threads beyond the
 * processors there are would only queue for them.
 */
#include "matrix.h"

#include <stdio.h>
#include <stdlib.h>
#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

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

/* Spins until done() holds or kSpinFor has passed; true if done() holds.
 * Between its rounds it offers its processor to any other runnable thread,
 * so that a spinning thread never holds up a working one where there are
 * more threads than processors (the machine busy with other work). */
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
        std::this_thread::yield();
    }
}

/* The processors this process may use: the hardware threads (0: not
 * known, taken as one), fewer where its affinity mask holds fewer (bound,
 * 0: not known) or where a cgroup (v2) CPU quota gives it a smaller share
 * of their time, rounded up (cpu_max, the text of cpu.max; NULL: none). */
static int usable_processors(unsigned hw, int bound, const char *cpu_max)
{
    int count = hw < 1 ? 1 : (int)hw;
    if (bound >= 1 && bound < count) count = bound;
    /* "max 100000" is no quota; "200000 100000" is two processors' time */
    if (cpu_max != NULL) {
        char quota[32];
        long period = 0;
        if (sscanf(cpu_max, "%31s %ld", quota, &period) == 2 && period > 0) {
            char *end = NULL;
            long q = strtol(quota, &end, 10);
            if (end != quota && *end == '\0' && q > 0) {
                long share = (q + period - 1) / period;
                if (share >= 1 && share < count) count = (int)share;
            }
        }
    }
    return count;
}

/* GIBBS_THREADS's count, or 0 where it is unset or not a whole number
 * from 1 to kMaxThreads. */
static int asked_threads(const char *text)
{
    if (text != NULL && *text != '\0') {
        char *end = NULL;
        long value = strtol(text, &end, 10);
        if (end != text && *end == '\0' && value >= 1 && value <= kMaxThreads) return (int)value;
    }
    return 0;
}

int par_threads_given(const char *setting, unsigned hardware, int bound, const char *cpu_max)
{
    const int asked = asked_threads(setting);
    if (asked > 0) return asked;
    const int usable = usable_processors(hardware, bound, cpu_max);
    return usable > kDefaultCap ? kDefaultCap : usable;
}

int par_threads(void)
{
    const char *text = getenv("GIBBS_THREADS");
    const int asked = asked_threads(text);
    if (asked > 0) return asked;
    int bound = 0;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) bound = CPU_COUNT(&set);
    char cpu_max[64];
    const char *quota = NULL;
    FILE *f = fopen("/sys/fs/cgroup/cpu.max", "r");
    if (f != NULL) {
        const size_t got = fread(cpu_max, 1, sizeof cpu_max - 1, f);
        cpu_max[got] = '\0';
        quota = cpu_max;
        fclose(f);
    }
    return par_threads_given(NULL, std::thread::hardware_concurrency(), bound, quota);
#elif defined(_WIN32)
    /* a process is bound to some processors of its group by its affinity mask */
    DWORD_PTR mask = 0, system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &mask, &system_mask) && mask != 0)
        for (; mask != 0; mask &= mask - 1) bound++;
    return par_threads_given(NULL, std::thread::hardware_concurrency(), bound, NULL);
#else
    return par_threads_given(NULL, std::thread::hardware_concurrency(), bound, NULL);
#endif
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
            /* A lambda, whose type has no linkage, rather than the
             * function and its arguments: the standard library's thread
             * state for it is then private to the module, not one more
             * symbol the module exports (std:: types are never hidden). */
            p->workers[w] = std::thread([p, w] { worker_loop(p, w); });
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
