// Uniform generator core: stream check values, exact modular products,
// block and state jumps, antithetic values, the ends of the unit interval
// and the package's host errors.
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "mexhost.h"
#include "random.h"
#include "raw_target.h"

namespace {

// Moduli of the two component streams. Raw values run from 1 to m1 - 1 = 2147483562, and jump
// needs the modulus that belongs to each seed.
const int m1 = 2147483563, m2 = 2147483399;
// Index i is the raw value after i + 1 steps from the default pair, which lets the tests check a
// jump or a rewind by position.
const int first_raw[5] = {695163044, 696626468, 1059541850, 620042603, 758075822};

// An independent reference for multmod, initgn, advstate and the generator spacing: it uses plain
// 64-bit products rather than the package's own arithmetic.
int64_t jump(int64_t seed, int64_t a, int k, int64_t m)
{
    // seed * a^(2^k) mod m, by repeated squaring in 64 bits
    int64_t b = a;
    // Each pass squares b, so k = 2 gives a^4 and k = 0 leaves a, a single step. With b below m <
    // 2^31 the square stays under 2^62 and cannot overflow.
    for (int i = 0; i < k; i++) b = b * b % m;
    return b * seed % m;
}

// A first argument of 1 selects the generator and 0 reads the current number back; curgen takes a
// pointer, so the address of the local copy is passed.
void use_generator(int g) { curgen(1, &g); }

} // namespace

TEST(RandomCore, default_pair_gives_published_first_raw_values)
{
    setallsd(1234567890, 123456789);
    int s1, s2;
    getsd(&s1, &s2);
    EXPECT_EQ(s1, 1234567890);
    EXPECT_EQ(s2, 123456789);
    for (int i = 0; i < 5; i++) EXPECT_EQ(ignraw(), first_raw[i]) << "draw " << i;
}

// Deliberately calls no seeding function, so it needs a process in which nothing has seeded or
// drawn yet; the first ignraw must do the seeding and leave the flag at 1.
TEST(RandomCore, first_draw_without_seeding_uses_default_pair)
{
    for (int i = 0; i < 5; i++) EXPECT_EQ(ignraw(), first_raw[i]) << "draw " << i;
    int flag;
    seedflag(0, &flag);
    EXPECT_EQ(flag, 1);
}

TEST(RandomCore, first_uniform_of_default_stream)
{
    setallsd(1234567890, 123456789);
    EXPECT_EQ(unif01(), 0.32371053f);
}

TEST(RandomCore, virtual_generators_start_two_to_fifty_steps_apart)
{
    // These seeds are literals, so they check the spacing without relying on jump, which the loop
    // further down uses.
    struct { int g, seed1, seed2; } cases[] = {
        {1, 1234567890, 123456789},
        {2, 1270879355, 1392541422},
        {32, 1844176911, 1084490152},
    };
    setallsd(1234567890, 123456789);
    for (const auto &c : cases) {
        use_generator(c.g);
        int s1, s2;
        getsd(&s1, &s2);
        EXPECT_EQ(s1, c.seed1) << "generator " << c.g;
        EXPECT_EQ(s2, c.seed2) << "generator " << c.g;
    }
    // each generator starts 2^50 steps beyond the one before
    for (int g = 2; g <= 32; g++) {
        // No draw happens between the two readings, so getsd returns the starting seeds of both
        // generators and the distance between them is exactly one spacing.
        use_generator(g - 1);
        int p1, p2, s1, s2;
        getsd(&p1, &p2);
        use_generator(g);
        getsd(&s1, &s2);
        EXPECT_EQ(s1, jump(p1, 40014, 50, m1)) << "generator " << g;
        EXPECT_EQ(s2, jump(p2, 40692, 50, m2)) << "generator " << g;
    }
}

TEST(RandomCore, multmod_equals_64bit_product_on_every_branch)
{
    // Both factors lie in 1..m - 1 in every row. The expected value comes from a 64-bit product,
    // which has room: (m - 1) squared stays below 2^62, and modulo m it is 1.
    struct { int a, s, m; } cases[] = {
        {12345, 678901, m1},              // a < 2^15: only the low part
        {32767, m1 - 1, m1},              // largest low-only multiplier, s at the top
        {40014, 1234567890, m1},          // ahi != 0, ahi < 2^15
        {163840, 1999999999, m1},         // a0 == 0
        {1033780774, 1234567890, m1},     // ahi just below 2^15
        {1073741824, 2, m1},              // a = 2^30: ahi >= 2^15, ahi becomes 0
        {2082007225, 1234567890, m1},     // a >= 2^30 with ahi and a0 set
        {m1 - 1, m1 - 1, m1},             // both at the top
        {m1 - 1, 1, m1},
        {1, m1 - 1, m1},
        {784306273, 123456789, m2},
        {1494757890, m2 - 1, m2},
        {m2 - 1, m2 - 2, m2},
        {3, 5, 7},                        // small moduli
        {1, 1, 2},
        {40000, 39999, 40001},            // m just above 2^15
        {32768, 99999, 100003},
        {2147483646, 2147483646, 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(multmod(c.a, c.s, c.m), (int)((int64_t)c.a * c.s % c.m))
            << c.a << " * " << c.s << " mod " << c.m;
}

TEST(RandomCore, multmod_equals_64bit_product_for_random_triples)
{
    // A fixed seed, with the remainders taken directly instead of through a library distribution,
    // gives the same triples on every platform.
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 5000; i++) {
        // spread m over all magnitudes, from 2 to 2^31 - 1
        int bits = 2 + (int)(rng() % 30);
        // bits runs from 2 to 31, so lo runs from 2 to 2^30 and m falls in lo..2 lo - 1; the top
        // case ends at 2^31 - 1 and still fits an int.
        int64_t lo = (int64_t)1 << (bits - 1);
        int m = (int)(lo + (int64_t)(rng() % (uint64_t)lo));
        // Every fourth triple uses one of the generator's own moduli, m1 and m2 in turn.
        if (i % 4 == 0) m = (i % 8 == 0) ? m1 : m2;
        // Keeps the factor in 1..m - 1. Since m is at least 2 the remainder is never taken by
        // zero; m = 2 gives a = 1.
        int a = 1 + (int)(rng() % (uint64_t)(m - 1));
        int s = 1 + (int)(rng() % (uint64_t)(m - 1));
        ASSERT_EQ(multmod(a, s, m), (int)((int64_t)a * s % m))
            << a << " * " << s << " mod " << m;
    }
}

TEST(RandomCore, multmod_rejects_factors_outside_the_residues)
{
    // Tries 0 and the modulus itself for each factor, the nearest values outside 1..m - 1, and one
    // negative.
    struct { int a, s, m; const char *detail; } cases[] = {
        {40014, 0, m1, " a =        40014 s =            0 m =   2147483563\n"},
        {40014, m1, m1, " a =        40014 s =   2147483563 m =   2147483563\n"},
        {0, 5, m2, " a =            0 s =            5 m =   2147483399\n"},
        {m2, 5, m2, " a =   2147483399 s =            5 m =   2147483399\n"},
        {3, -1, 7, " a =            3 s =           -1 m =            7\n"},
    };
    for (const auto &c : cases) {
        auto r = host_run([&] { multmod(c.a, c.s, c.m); });
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, "Problem generating multinomial deviate");
        EXPECT_EQ(r.console, c.detail);
    }
}

TEST(RandomCore, block_jumps_move_two_to_thirty_steps_and_reset_returns_to_block_start)
{
    setallsd(1234567890, 123456789);
    int i1, i2, s1, s2;
    getsd(&i1, &i2);
    initgn(-1);
    // Two block jumps of 2^30 steps each make 2^31 in all, which is why the reference uses
    // exponent 31.
    initgn(1);
    initgn(1);
    getsd(&s1, &s2);
    EXPECT_EQ(s1, jump(i1, 40014, 31, m1));
    EXPECT_EQ(s2, jump(i2, 40692, 31, m2));

    int after[3];
    // Moves the position inside the block, so that the initgn(0) below has something to undo.
    for (int &z : after) z = ignraw();
    initgn(0);
    getsd(&s1, &s2);
    EXPECT_EQ(s1, jump(i1, 40014, 31, m1));
    EXPECT_EQ(s2, jump(i2, 40692, 31, m2));
    for (int z : after) EXPECT_EQ(ignraw(), z);

    // Goes back past both block jumps to the initial seed, not just to the start of the current
    // block.
    initgn(-1);
    getsd(&s1, &s2);
    EXPECT_EQ(s1, i1);
    EXPECT_EQ(s2, i2);
}

TEST(RandomCore, advstate_restarts_two_to_k_steps_ahead)
{
    setallsd(1234567890, 123456789);
    for (int k : {0, 1, 5, 30, 31}) {
        // Starts every k from the same pair; otherwise each pass would begin where the last
        // advstate left off.
        setsd(1234567890, 123456789);
        ignraw();                               // advance from the current position
        int c1, c2, s1, s2;
        getsd(&c1, &c2);
        advstate(k);
        getsd(&s1, &s2);
        EXPECT_EQ(s1, jump(c1, 40014, k, m1)) << "k = " << k;
        EXPECT_EQ(s2, jump(c2, 40692, k, m2)) << "k = " << k;
        initgn(-1);                             // the new point is the initial seed
        int r1, r2;
        getsd(&r1, &r2);
        EXPECT_EQ(r1, s1);
        EXPECT_EQ(r2, s2);
    }
    // k = 1 is two single steps
    setsd(1234567890, 123456789);
    advstate(1);
    // Two steps skip first_raw[0] and first_raw[1], so the next draw is the third value.
    EXPECT_EQ(ignraw(), first_raw[2]);
}

TEST(RandomCore, antithetic_values_mirror_the_normal_stream)
{
    setallsd(1234567890, 123456789);
    setant(1);
    setallsd(1234567890, 123456789);            // seeding keeps the flag
    // The mirrored value is m1 - z: the first draw becomes 2147483563 - 695163044 = 1452320519,
    // still within 1..m1 - 1.
    for (int i = 0; i < 5; i++) EXPECT_EQ(ignraw(), m1 - first_raw[i]);
    setant(0);
    // Clearing the flag is not enough to compare with first_raw again; the five draws above must
    // also be rewound.
    setsd(1234567890, 123456789);
    for (int i = 0; i < 5; i++) EXPECT_EQ(ignraw(), first_raw[i]);
}

TEST(RandomCore, uniform_is_never_zero_and_top_raw_values_round_to_one)
{
    // 2147483499 and 2147483500 are neighbours on either side of the point where the float result
    // becomes exactly 1.0.
    struct { int z; bool one; } cases[] = {
        {1, false}, {2, false}, {2147483499, false},
        {2147483500, true}, {2147483530, true}, {2147483562, true},
    };
    for (const auto &c : cases) {
        raw_target::set_next_raw(c.z);
        int s1, s2;
        // The seeds are saved and put back so that ignraw can confirm the forced value and unif01
        // then converts the same one.
        getsd(&s1, &s2);
        ASSERT_EQ(ignraw(), c.z);
        setsd(s1, s2);
        float u = unif01();
        EXPECT_GT(u, 0.0f) << c.z;
        EXPECT_LE(u, 1.0f) << c.z;
        EXPECT_EQ(u == 1.0f, c.one) << c.z;
    }
}

// Needs a process in which the generator was never initialised. The flag read at the end shows
// that none of the refused calls initialised it on the way.
TEST(RandomCore, state_operations_before_initialisation_raise_host_errors)
{
    int s1, s2;
    // The messages are matched to the character, including the leading blank in GETSD's and the
    // double blanks before "initialized".
    struct { const char *name; std::function<void()> call; const char *error; } cases[] = {
        {"getsd", [&] { getsd(&s1, &s2); },
         " GETSD called before random number generator  initialized -- abort!"},
        {"initgn", [] { initgn(-1); },
         "INITGN called before random number generator  initialized -- abort!"},
        {"setant", [] { setant(1); },
         "SETANT called before random number generator  initialized -- abort!"},
        {"setsd", [] { setsd(1, 1); },
         "SETSD called before random number generator  initialized -- abort!"},
        {"advstate", [] { advstate(3); },
         "ADVSTATE called before random number generator  initialized -- abort!"},
    };
    for (const auto &c : cases) {
        auto r = host_run(c.call);
        EXPECT_TRUE(r.failed) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.console, "") << c.name;
    }
    int flag;
    initflag(0, &flag);
    EXPECT_EQ(flag, 0);
}

TEST(RandomCore, invalid_reinitialisation_type_is_a_host_error)
{
    setallsd(1234567890, 123456789);
    // The accepted types are -1, 0 and 1, so -2 and 2 are the nearest refused ones. The draw after
    // the loop shows that the refusals left the stream where it was.
    for (int isdtyp : {-2, 2, 7}) {
        auto r = host_run([&] { initgn(isdtyp); });
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, "isdtyp not in range in INITGN");
    }
    EXPECT_EQ(ignraw(), first_raw[0]);
}

TEST(RandomCore, generator_number_outside_range_is_a_host_error_not_an_exit)
{
    for (int g : {0, 33, -1}) {
        auto r = host_run([&] { curgen(1, &g); });
        EXPECT_TRUE(r.failed) << g;
        EXPECT_EQ(r.error, "CURGEN: generator number out of range 1..32");
        // Reads the selection back after each refusal: generator 1 must still be current.
        int now;
        curgen(0, &now);
        EXPECT_EQ(now, 1);
    }
}

TEST(RandomCore, stop_raises_the_same_host_error_with_or_without_message)
{
    // The cast gives both list elements the type const char *, without which the loop's list would
    // have no single element type.
    for (const char *message : {"N < 0 in GENMUL", (const char *)nullptr}) {
        auto r = host_run([&] { rng_stop(message); });
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, "exiting Sorvel with error");
        EXPECT_EQ(r.console, "");
    }
}
