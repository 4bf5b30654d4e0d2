/* Uniform generator core: L'Ecuyer's combined multiplicative congruential
 * generator (moduli 2147483563 and 2147483399, multipliers 40014 and 40692;
 * L'Ecuyer, CACM 31, 1988) with the splitting scheme of L'Ecuyer and Cote
 * (ACM TOMS 17, 1991): 32 virtual generators 2^50 steps apart, each split
 * into blocks of 2^30 steps.
 *
 * All generator arithmetic is 32-bit signed and overflow-free: the step uses
 * Schrage's decomposition with literal constants, and multmod reduces every
 * partial product the same way.  The state is module-wide and lives as long
 * as the module stays loaded.
 *
 * A plug-in must not end its host's process, so the conditions that would
 * otherwise stop the program (bad generator number, advancing before
 * initialisation, a stop without a message) raise host errors instead.
 */
#include "random.h"
#include "generator_state.h"
#include "rawstep.h"

#include "distributions.h"
#include "mex.h"

struct rng_hot_state rng_hot = {{0}, {0}, {0}, 1, 0, 0, 0, 0, 0, 0};

namespace {

const int numg = 32;

/* Not meaningful before the first initconst (m1, m2, a1 and a2 live with
 * the state every draw reads, in rng_hot). */
int a1w, a2w, a1vw, a2vw;

/* Generator table, addressed 1..numg (slot 0 unused); the current seeds
 * and the antithetic flags are in rng_hot. */
int init_seed1[numg + 1], init_seed2[numg + 1];
int block_seed1[numg + 1], block_seed2[numg + 1];

int is_initialised(void)
{
    int value;
    initflag(0, &value);
    return value;
}

int current(void)
{
    int g;
    curgen(0, &g);
    return g;
}

} // namespace

/* The plain form of the raw step: the flags and the current generator read
 * through their routines, one step at a time. */
[[maybe_unused]] static int ignraw_plain(void)
{
    int value, g, s1, s2, k, z;

    initflag(0, &value);
    if (value == 0) initconst();
    seedflag(0, &value);
    if (value == 0) setallsd(1234567890, 123456789);

    g = current();
    s1 = rng_hot.cur_seed1[g];
    s2 = rng_hot.cur_seed2[g];

    k = s1 / 53668;
    s1 = rng_hot.a1 * (s1 - k * 53668) - k * 12211;
    if (s1 < 0) s1 += rng_hot.m1;

    k = s2 / 52774;
    s2 = rng_hot.a2 * (s2 - k * 52774) - k * 3791;
    if (s2 < 0) s2 += rng_hot.m2;

    rng_hot.cur_seed1[g] = s1;
    rng_hot.cur_seed2[g] = s2;

    z = s1 - s2;
    if (z < 1) z += rng_hot.m1 - 1;
    if (rng_hot.antithetic[g] != 0) z = rng_hot.m1 - z;
    return z;
}

void rng_first_draw(void)
{
    int value;

    initflag(0, &value);
    if (value == 0) initconst();
    seedflag(0, &value);
    if (value == 0) setallsd(1234567890, 123456789);
}

int ignraw(void)
{
#ifdef GIBBS_PLAIN_PATHS
    return ignraw_plain();
#else
    return rng_raw();
#endif
}

float unif01(void)
{
    /* The product is formed in double and only then rounded to single
     * precision; raw values from 2147483500 up round to exactly 1.0f. */
#ifdef GIBBS_PLAIN_PATHS
    return (float)(ignraw() * 4.656613057e-10);
#else
    return rng_unif01();
#endif
}

void initconst(void)
{
    int one = 1;

    rng_hot.m1 = 2147483563;
    rng_hot.m2 = 2147483399;
    rng_hot.a1 = 40014;
    rng_hot.a2 = 40692;
    a1w = 1033780774;
    a2w = 1494757890;
    a1vw = 2082007225;
    a2vw = 784306273;
    for (int g = 1; g <= numg; g++) rng_hot.antithetic[g] = 0;
    initflag(1, &one);
}

void curgen(int set, int *number)
{
    if (set == 0) {
        *number = rng_hot.current;
        return;
    }
    if (*number < 1 || *number > numg) {
        host_error("CURGEN: generator number out of range 1..32");
        return;
    }
    rng_hot.current = *number;
}

void initflag(int set, int *value)
{
    if (set != 0)
        rng_hot.initialised = *value;
    else
        *value = rng_hot.initialised;
}

void seedflag(int set, int *value)
{
    if (set != 0)
        rng_hot.seeds_set = 1;
    else
        *value = rng_hot.seeds_set;
}

void initgn(int isdtyp)
{
    int g;

    if (!is_initialised()) {
        host_error("INITGN called before random number generator  initialized -- abort!");
        return;
    }
    g = current();
    if (isdtyp == -1) {
        block_seed1[g] = init_seed1[g];
        block_seed2[g] = init_seed2[g];
    } else if (isdtyp == 0) {
        /* the block start stays */
    } else if (isdtyp == 1) {
        block_seed1[g] = multmod(a1w, block_seed1[g], rng_hot.m1);
        block_seed2[g] = multmod(a2w, block_seed2[g], rng_hot.m2);
    } else {
        host_error("isdtyp not in range in INITGN");
        return;
    }
    rng_hot.cur_seed1[g] = block_seed1[g];
    rng_hot.cur_seed2[g] = block_seed2[g];
}

void setsd(int seed1, int seed2)
{
    int g;

    if (!is_initialised()) {
        host_error("SETSD called before random number generator  initialized -- abort!");
        return;
    }
    g = current();
    init_seed1[g] = seed1;
    init_seed2[g] = seed2;
    initgn(-1);
}

void getsd(int *seed1, int *seed2)
{
    int g;

    if (!is_initialised()) {
        host_error(" GETSD called before random number generator  initialized -- abort!");
        return;
    }
    g = current();
    *seed1 = rng_hot.cur_seed1[g];
    *seed2 = rng_hot.cur_seed2[g];
}

void setant(int flag)
{
    if (!is_initialised()) {
        host_error("SETANT called before random number generator  initialized -- abort!");
        return;
    }
    rng_hot.antithetic[current()] = flag;
}

void advstate(int k)
{
    int b1, b2, g;

    if (!is_initialised()) {
        host_error("ADVSTATE called before random number generator  initialized -- abort!");
        return;
    }
    b1 = rng_hot.a1;
    b2 = rng_hot.a2;
    for (int i = 1; i <= k; i++) {
        b1 = multmod(b1, b1, rng_hot.m1);
        b2 = multmod(b2, b2, rng_hot.m2);
    }
    g = current();
    setsd(multmod(b1, rng_hot.cur_seed1[g], rng_hot.m1), multmod(b2, rng_hot.cur_seed2[g], rng_hot.m2));
}

/* p + (x * s) mod m for 0 <= p < m and 0 < x < m, by Schrage's
 * decomposition m = q x + (m mod x): every intermediate stays in 32 bits. */
static int plus_product_mod(int p, int x, int s, int m)
{
    int q = m / x;
    int k = s / q;
    p = p - k * (m - x * q);
    if (p > 0) p -= m;
    p = p + x * (s - k * q);
    while (p < 0) p += m;
    return p;
}

int multmod(int a, int s, int m)
{
    const int h = 32768;
    int a0, ahi, k, p, qh, rh;

    if (a <= 0 || a >= m || s <= 0 || s >= m) {
        mexPrintf(" a = %12ld s = %12ld m = %12ld\n", (long)a, (long)s, (long)m);
        host_error("Problem generating multinomial deviate");
        return 0;
    }

    if (a < h) {
        a0 = a;
        p = 0;
    } else {
        ahi = a / h;
        a0 = a - h * ahi;
        qh = m / h;
        rh = m - h * qh;

        /* (h * s) mod m, needed when a >= h^2 */
        if (ahi >= h) {
            ahi = ahi - h;
            k = s / qh;
            p = h * (s - k * qh) - k * rh;
            while (p < 0) p += m;
        } else {
            p = 0;
        }

        /* plus (ahi * s) mod m */
        if (ahi != 0) p = plus_product_mod(p, ahi, s, m);

        /* times h, mod m */
        k = p / qh;
        p = h * (p - k * qh) - k * rh;
        while (p < 0) p += m;
    }

    /* plus (a0 * s) mod m */
    if (a0 != 0) p = plus_product_mod(p, a0, s, m);
    return p;
}

void rng_stop(const char *message)
{
    /* The message names the failed check for the developer; the host is
     * only told that the package stopped.  Without a message the same
     * error is raised rather than ending the process. */
    (void)message;
    host_error("exiting Sorvel with error");
}

/* Access to the generator table for the seeding routines. */

void rngconst(int *m1_out, int *m2_out, int *a1vw_out, int *a2vw_out)
{
    *m1_out = rng_hot.m1;
    *m2_out = rng_hot.m2;
    *a1vw_out = a1vw;
    *a2vw_out = a2vw;
}

void getinitsd(int g, int *seed1, int *seed2)
{
    *seed1 = init_seed1[g];
    *seed2 = init_seed2[g];
}

void putinitsd1(int g, int seed1) { init_seed1[g] = seed1; }

void putinitsd2(int g, int seed2) { init_seed2[g] = seed2; }

/* base^e mod m in 64-bit arithmetic: every product of two residues below
 * 2^31 fits. */
static long long powmod(long long base, long long e, long long m)
{
    long long result = 1;
    base %= m;
    while (e > 0) {
        if (e & 1) result = result * base % m;
        base = base * base % m;
        e >>= 1;
    }
    return result;
}

void rng_stream_jump(struct rng_stream *st, long long count)
{
    if (count <= 0) return;
    st->s1 = (int)((long long)st->s1 * powmod(st->a1, count, st->m1) % st->m1);
    st->s2 = (int)((long long)st->s2 * powmod(st->a2, count, st->m2) % st->m2);
    st->used += count;
}

#ifndef GIBBS_PLAIN_PATHS
/* Raw values drawn ahead.  The step of one seed waits on the step before
 * it, so the raw values of one stream come one at a time, each the length
 * of a division and two products after the last.  A block is instead cut
 * into kLanes segments of equal length, each started at its own position
 * by a jump (the seeds times the multiplier to the segment's length) and
 * stepped beside the others: the lanes are independent, and with AVX2 the
 * compiler takes eight of them in one instruction.  Every step is integer
 * arithmetic, exact on either path, so the values are those of the steps
 * one by one.  The moduli, multipliers and Schrage constants are those
 * initconst sets and the raw step uses (m1 = 2147483563 = 40014 * 53668 +
 * 12211, m2 = 2147483399 = 40692 * 52774 + 3791); here they are literals,
 * so that the divisions become products. */
static const int kLanes = 16;

static inline __attribute__((always_inline)) void lanes_body(int s1, int s2, int anti, int seg,
                                                             long long j1, long long j2, int *out,
                                                             int *end1, int *end2)
{
    int x1[kLanes], x2[kLanes];
    x1[0] = s1;
    x2[0] = s2;
    for (int l = 1; l < kLanes; l++) {
        x1[l] = (int)((long long)x1[l - 1] * j1 % 2147483563LL);
        x2[l] = (int)((long long)x2[l - 1] * j2 % 2147483399LL);
    }
    const int flip = anti != 0 ? 1 : 0;
    for (int t = 0; t < seg; t++)
        for (int l = 0; l < kLanes; l++) {
            int a = x1[l], b = x2[l], k;
            k = a / 53668;
            a = 40014 * (a - k * 53668) - k * 12211;
            a = a < 0 ? a + 2147483563 : a;
            k = b / 52774;
            b = 40692 * (b - k * 52774) - k * 3791;
            b = b < 0 ? b + 2147483399 : b;
            x1[l] = a;
            x2[l] = b;
            int z = a - b;
            z = z < 1 ? z + 2147483562 : z;
            out[l * seg + t] = flip ? 2147483563 - z : z;
        }
    *end1 = x1[kLanes - 1];
    *end2 = x2[kLanes - 1];
}

static void lanes_plain(int s1, int s2, int anti, int seg, long long j1, long long j2, int *out,
                        int *end1, int *end2)
{
    lanes_body(s1, s2, anti, seg, j1, j2, out, end1, end2);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) static void lanes_avx2(int s1, int s2, int anti, int seg,
                                                       long long j1, long long j2, int *out,
                                                       int *end1, int *end2)
{
    lanes_body(s1, s2, anti, seg, j1, j2, out, end1, end2);
}

static int lanes_have_avx2(void)
{
    static const int yes = __builtin_cpu_supports("avx2") ? 1 : 0;
    return yes;
}
#endif

/* which lane kernel rng_stream_block takes: 0 the processor's best, 1 the
 * plain one (for the tests) */
static int lanes_forced_plain = 0;

void rng_lanes_force_plain(int on) { lanes_forced_plain = on != 0; }

void rng_stream_block(struct rng_stream *st, int count, int *out)
{
    int done = 0;
    /* short blocks are not worth the jumps */
    if (count >= 8 * kLanes) {
        const int seg = count / kLanes;
        const long long j1 = powmod(st->a1, seg, st->m1);
        const long long j2 = powmod(st->a2, seg, st->m2);
        int e1, e2;
#if defined(__x86_64__) || defined(__i386__)
        if (!lanes_forced_plain && lanes_have_avx2())
            lanes_avx2(st->s1, st->s2, st->anti, seg, j1, j2, out, &e1, &e2);
        else
#endif
            lanes_plain(st->s1, st->s2, st->anti, seg, j1, j2, out, &e1, &e2);
        st->s1 = e1;
        st->s2 = e2;
        st->used += (long long)seg * kLanes;
        done = seg * kLanes;
    }
    for (; done < count; done++) out[done] = rng_stream_raw(st);
}

/* unif01 of each raw value: one product and one rounding, the same on
 * either kernel (AVX2 takes four at a time, in the same rounding) */
static inline __attribute__((always_inline)) void block_unif01(const int *raw, float *u)
{
    for (int t = 0; t < RNG_AHEAD; t++) u[t] = (float)(raw[t] * 4.656613057e-10);
}

static void block_unif01_plain(const int *raw, float *u) { block_unif01(raw, u); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) static void block_unif01_avx2(const int *raw, float *u)
{
    block_unif01(raw, u);
}
#endif

void rng_ahead_refill(struct rng_ahead *r)
{
    int raw[RNG_AHEAD];
    r->at = r->next;
    rng_stream_block(&r->next, RNG_AHEAD, raw);
#if defined(__x86_64__) || defined(__i386__)
    if (!lanes_forced_plain && lanes_have_avx2())
        block_unif01_avx2(raw, r->u);
    else
#endif
        block_unif01_plain(raw, r->u);
    r->pos = 0;
    r->len = RNG_AHEAD;
}
#endif
