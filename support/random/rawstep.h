/* The raw step of the uniform core, inline for the generators of this
 * package: the part of the generator state that every draw reads, and the
 * step itself, exactly as ignraw takes it (flags, current generator, two
 * Schrage steps, antithetic flag), written so that the compiler can keep
 * the state in registers between the draws of one variate.
 *
 * The plain form (built with GIBBS_PLAIN_PATHS defined, as the reference
 * build of the tests is) reaches the same state only through ignraw,
 * unif01 and the flag routines; the tests hold the two equal bit for bit.
 */
#ifndef SUPPORT_RANDOM_RAWSTEP_H
#define SUPPORT_RANDOM_RAWSTEP_H

#include <stdint.h>

#include "random.h"

/* Shared between the package's files, never seen outside the module (a
 * Windows DLL exports only what is marked for export anyway). */
#if defined(_WIN32)
#define RNG_HIDDEN
#else
#define RNG_HIDDEN __attribute__((visibility("hidden")))
#endif

#define RNG_NUMG 32

/* Hidden, so that references from position-independent code are direct
 * and nothing outside the module can interpose on them. */
struct rng_hot_state {
    int cur_seed1[RNG_NUMG + 1], cur_seed2[RNG_NUMG + 1];
    int antithetic[RNG_NUMG + 1];
    int current;     /* current generator number, 1..32 */
    int initialised; /* initialised flag */
    int seeds_set;   /* seeds-set flag */
    int m1, m2, a1, a2;
};
extern struct rng_hot_state rng_hot RNG_HIDDEN;

/* The first draw of a module: initconst, then the default seeding, each
 * only if still needed, in ignraw's order. */
void rng_first_draw(void) RNG_HIDDEN __attribute__((cold, noinline));

static inline int rng_raw(void)
{
    struct rng_hot_state *h = &rng_hot;
    if (__builtin_expect(h->initialised == 0 || h->seeds_set == 0, 0))
        rng_first_draw();
    /* The moduli and multipliers read once, unconditionally: the three
     * corrections below then compile to conditional moves rather than
     * branches taken at random. */
    const int m1 = h->m1, m2 = h->m2, a1 = h->a1, a2 = h->a2;
    const int g = h->current;
    int s1 = h->cur_seed1[g];
    int s2 = h->cur_seed2[g];
    int k;

    k = s1 / 53668;
    s1 = a1 * (s1 - k * 53668) - k * 12211;
    s1 = s1 < 0 ? s1 + m1 : s1;

    k = s2 / 52774;
    s2 = a2 * (s2 - k * 52774) - k * 3791;
    s2 = s2 < 0 ? s2 + m2 : s2;

    h->cur_seed1[g] = s1;
    h->cur_seed2[g] = s2;

    int z = s1 - s2;
    z = z < 1 ? z + (m1 - 1) : z;
    if (h->antithetic[g] != 0) z = m1 - z;
    return z;
}

static inline float rng_unif01(void)
{
    return (float)(rng_raw() * 4.656613057e-10);
}

/* What the generators of the package draw their uniforms and raw values
 * through. */
#ifdef GIBBS_PLAIN_PATHS
#define RNG_UNIF01() unif01()
#define RNG_RAW() ignraw()
#else
#define RNG_UNIF01() rng_unif01()
#define RNG_RAW() rng_raw()
#endif

/* A generator's stream held in locals: the current seeds of one virtual
 * generator, its antithetic flag and the constants of the step, with the
 * number of raw values taken.  A variate drawn from a stream takes the
 * same values as from the generator itself; a routine that opens the
 * current generator's stream writes the seeds back when it is done. */
struct rng_stream {
    int s1, s2, anti;
    int m1, m2, a1, a2;
    long long used;
};

static inline void rng_stream_open(struct rng_stream *st)
{
    struct rng_hot_state *h = &rng_hot;
    if (__builtin_expect(h->initialised == 0 || h->seeds_set == 0, 0))
        rng_first_draw();
    const int g = h->current;
    st->s1 = h->cur_seed1[g];
    st->s2 = h->cur_seed2[g];
    st->anti = h->antithetic[g];
    st->m1 = h->m1;
    st->m2 = h->m2;
    st->a1 = h->a1;
    st->a2 = h->a2;
    st->used = 0;
}

static inline void rng_stream_close(const struct rng_stream *st)
{
    const int g = rng_hot.current;
    rng_hot.cur_seed1[g] = st->s1;
    rng_hot.cur_seed2[g] = st->s2;
}

static inline int rng_stream_raw(struct rng_stream *st)
{
    int s1 = st->s1, s2 = st->s2, k;

    k = s1 / 53668;
    s1 = st->a1 * (s1 - k * 53668) - k * 12211;
    s1 = s1 < 0 ? s1 + st->m1 : s1;

    k = s2 / 52774;
    s2 = st->a2 * (s2 - k * 52774) - k * 3791;
    s2 = s2 < 0 ? s2 + st->m2 : s2;

    st->s1 = s1;
    st->s2 = s2;
    st->used++;

    int z = s1 - s2;
    z = z < 1 ? z + (st->m1 - 1) : z;
    if (st->anti != 0) z = st->m1 - z;
    return z;
}

static inline float rng_stream_unif01(struct rng_stream *st)
{
    return (float)(rng_stream_raw(st) * 4.656613057e-10);
}

/* The stream moved on by count raw values in one jump: each seed times
 * the multiplier to that power, modulo its modulus (exact in 64 bits). */
void rng_stream_jump(struct rng_stream *st, long long count) RNG_HIDDEN;

/* The next count raw values of the stream into out[0..count-1], the stream
 * moved on past them: the values of count calls of rng_stream_raw, drawn
 * in lanes (see core.cpp). */
void rng_stream_block(struct rng_stream *st, int count, int *out)
    RNG_HIDDEN;
/* for the tests: on, rng_stream_block keeps to its kernel without AVX2 */
void rng_lanes_force_plain(int on) RNG_HIDDEN;

/* A stream read through blocks of raw values drawn ahead: for runs of
 * variates long enough to use most of a block.  Drawing ahead takes
 * nothing from the sequence; closing gives back the stream just past the
 * last raw value read, as if each had been drawn by rng_stream_raw. */
#define RNG_AHEAD 1024
struct rng_ahead {
    struct rng_stream at;   /* the stream at raw[0] */
    struct rng_stream next; /* the stream past the block */
    int pos, len;           /* u[pos] is the next value read; len are drawn */
    float u[RNG_AHEAD];     /* the uniforms of unif01 of the block's raw values */
};

void rng_ahead_refill(struct rng_ahead *r) RNG_HIDDEN __attribute__((noinline));

static inline void rng_ahead_open(struct rng_ahead *r, const struct rng_stream *st)
{
    r->at = *st;
    r->next = *st;
    r->pos = 0;
    r->len = 0;
}

static inline float rng_ahead_unif01(struct rng_ahead *r)
{
    if (__builtin_expect(r->pos == r->len, 0))
        rng_ahead_refill(r);
    return r->u[r->pos++];
}

/* raw values read since the stream was opened, plus its count then */
static inline long long rng_ahead_used(const struct rng_ahead *r)
{
    return r->at.used + r->pos;
}

static inline void rng_ahead_close(const struct rng_ahead *r, struct rng_stream *st)
{
    *st = r->at;
    rng_stream_jump(st, r->pos);
}

/* The remembered set-ups of the gamma generator (shapes of at least 1),
 * each keyed on the shape it was made for. */
struct gamma_setup {
    float shape1, s2, s, d;
    float shape2, r, q0, b, si, c;
};

/* stdgamma(a) drawn from a stream with the given set-ups; both set-ups
 * are made for a (gamma_prepare) before draws from several streams. */
float gamma_stream(float a, struct gamma_setup *gs, struct rng_stream *st)
    RNG_HIDDEN;
void gamma_prepare(float a, struct gamma_setup *gs) RNG_HIDDEN;
/* out[0..n-1] = 2 gamma_stream(a, gs, st), n times in turn */
void chisq_stream_run(float a, struct gamma_setup *gs, struct rng_stream *st, int n, float *out)
    RNG_HIDDEN;
/* value[i] = 2 gamma_stream(a, gs, st) and end[i] = st->used after it, in
 * turn, while i < cap and st->used < limit; returns the count drawn */
int chisq_stream_span(float a, struct gamma_setup *gs, struct rng_stream *st, int cap,
                      long long limit, float *value, int32_t *end)
    RNG_HIDDEN;
/* for the tests: on, the runs' first attempts of GD and their passes of
 * the rejection keep to their kernels without AVX2 */
void gd_lanes_force_plain(int on) RNG_HIDDEN;
/* One pass of GD's double-exponential rejection on its exponential deviate
 * e and uniform u, for shapes whose set-ups gs holds: true, with the
 * candidate t, where it accepts.  gd_passes_decide decides kGdPasses of
 * them side by side (not in the plain form): status[k] = 1 where pass k
 * accepts (t[k] its candidate), 0 where it rejects, 2 where it is left to
 * gd_pass_accepts. */
enum { kGdPasses = 4 };
bool gd_pass_accepts(const struct gamma_setup *gs, float e, float u, float *t) RNG_HIDDEN;
void gd_passes_decide(const struct gamma_setup *gs, const float *e, const float *u,
                      int32_t *status, float *t) RNG_HIDDEN;
/* for the tests (not in the plain form): the standard exponential deviate
 * of the uniforms u[0..8] and the count it takes, read as stdexpo reads a
 * block drawn ahead, and by the form without branches the rejection's
 * passes take */
float expo_read_ahead(const float *u, int *taken) RNG_HIDDEN;
float expo_read_at(const float *u, int *taken) RNG_HIDDEN;
/* the set-ups stdgamma itself keeps */
extern struct gamma_setup gamma_remembered RNG_HIDDEN;

#endif
