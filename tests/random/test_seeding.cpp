// Seeding: phrase and clock seeds against generated references, the
// alphabet's values, resetting of all generators and the bad-seed error.
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "mexhost.h"
#include "random.h"

#include "seeding_reference.inc"

namespace {

// Checks how seed pairs are made, from a phrase, a clock value or the default, and how setallsd
// spreads one pair over 32 generators. The pair makers phrasesd and timesd are compared with
// reference rows, then clocksd and defaultsd are compared with what those give. Seeds and the
// current generator number are shared state that outlives a test, so the tests select a generator
// before reading seeds whose number matters. Bad seeds raise inside host_run, after which the
// tests read what the broken-off call left behind.
struct seed_row { const char *text; int seed1, seed2; };
struct clock_row { unsigned int t; int seed1, seed2; };

// The order matters, as a character's value comes from its place here: 26 + 26 + 10 + 25 = 87
// characters, with the escaped backslash and quote counting one each.
const char alphabet[] =
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "0123456789"
    "!@#$%^&*()_+[];:'\\\"<>?,./";

// The first argument 1 sets the current generator from the variable, while 0, used further down,
// reads it back.
void use_generator(int g) { curgen(1, &g); }

} // namespace

TEST(Seeding, phrase_seeds_match_reference)
{
    const seed_row rows[] = {SEEDING_PHRASE_ROWS};
    for (const auto &r : rows) {
        int s1 = -1, s2 = -1;
        phrasesd(r.text, &s1, &s2);
        EXPECT_EQ(s1, r.seed1) << '"' << r.text << '"';
        EXPECT_EQ(s2, r.seed2) << '"' << r.text << '"';
    }
}

TEST(Seeding, alphabet_characters_count_their_position_modulo_64)
{
    // position p counts as p mod 64, and a remainder of 0 counts as 63
    ASSERT_EQ(sizeof alphabet - 1, 87u);
    for (int p = 1; p <= 87; p++) {
        // For example '@' at 64 counts as 63, the same as '!', and '#' at 65 counts as 1, the same
        // as 'a'.
        int q = p % 64 == 0 ? 63 : p % 64;
        char c[2] = {alphabet[p - 1], 0}, e[2] = {alphabet[q - 1], 0};
        int s1, s2, e1, e2;
        phrasesd(c, &s1, &s2);
        phrasesd(e, &e1, &e2);
        EXPECT_EQ(s1, e1) << "position " << p;
        EXPECT_EQ(s2, e2) << "position " << p;
    }
    // the 63 values below 64 are all different
    for (int p = 1; p <= 63; p++)
        for (int q = p + 1; q <= 63; q++) {
            char c[2] = {alphabet[p - 1], 0}, e[2] = {alphabet[q - 1], 0};
            int s1, s2, e1, e2;
            phrasesd(c, &s1, &s2);
            phrasesd(e, &e1, &e2);
            EXPECT_FALSE(s1 == e1 && s2 == e2) << p << " vs " << q;
        }
}

TEST(Seeding, nonblanklen_counts_up_to_last_nonblank)
{
    // Only the space is blank here: a tab or newline counts as a character, so "a" and a tab give
    // 2, and blanks before or between other characters are counted too.
    const struct { const char *text; int n; } cases[] = {
        {"", 0}, {" ", 0}, {"    ", 0}, {"abc", 3}, {"abc   ", 3}, {"  a", 3},
        {"a b ", 3}, {"a\t", 2}, {"\t  ", 1}, {"\n", 1}, {" x  y ", 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nonblanklen(c.text), c.n) << '"' << c.text << '"';
}

TEST(Seeding, clock_seeds_match_reference_and_stay_in_range)
{
    const clock_row rows[] = {SEEDING_CLOCK_ROWS};
    for (const auto &r : rows) {
        int s1, s2;
        timesd(r.t, &s1, &s2);
        EXPECT_EQ(s1, r.seed1) << "t = " << r.t;
        EXPECT_EQ(s2, r.seed2) << "t = " << r.t;
        // The upper limits are one below the two moduli, 2147483563 and 2147483399, that the
        // bad-seed messages print; 0 and the modulus itself are refused as seeds.
        EXPECT_GE(s1, 1);
        EXPECT_LE(s1, 2147483562);
        EXPECT_GE(s2, 1);
        EXPECT_LE(s2, 2147483398);
    }
}

TEST(Seeding, clock_seeding_uses_the_current_second)
{
    for (int attempt = 0; attempt < 5; attempt++) {
        time_t before = time(nullptr);
        clocksd();
        time_t after = time(nullptr);
        // If the second changed around the call, it is unknown which one clocksd read, so the
        // attempt is dropped and tried again.
        if (before != after) continue;
        int s1, s2, e1, e2;
        getsd(&s1, &s2);
        timesd((unsigned int)(unsigned long long)before, &e1, &e2);
        EXPECT_EQ(s1, e1);
        EXPECT_EQ(s2, e2);
        return;
    }
    FAIL() << "clock second changed during every attempt";
}

TEST(Seeding, seeding_resets_every_generator_and_keeps_the_current_number)
{
    setallsd(1234567890, 123456789);
    int first[32][2];
    for (int g = 1; g <= 32; g++) {
        use_generator(g);
        getsd(&first[g - 1][0], &first[g - 1][1]);
        ignraw();                       // move every generator off its start
    }
    // A number other than 1 shows that setallsd puts the caller's generator back after going
    // through all 32.
    use_generator(7);
    setallsd(1234567890, 123456789);
    int now;
    curgen(0, &now);
    EXPECT_EQ(now, 7);
    for (int g = 1; g <= 32; g++) {
        use_generator(g);
        int s1, s2;
        getsd(&s1, &s2);
        EXPECT_EQ(s1, first[g - 1][0]) << "generator " << g;
        EXPECT_EQ(s2, first[g - 1][1]) << "generator " << g;
    }
}

TEST(Seeding, default_seeding_equals_the_default_pair)
{
    defaultsd();
    int a[5];
    for (int &z : a) z = ignraw();
    int s1, s2;
    // Taking the pair from a phrase of blanks also ties defaultsd to what phrasesd gives when
    // there is nothing to encode.
    phrasesd("   ", &s1, &s2);
    setallsd(s1, s2);
    for (int z : a) EXPECT_EQ(ignraw(), z);
}

TEST(Seeding, bad_seed_reports_multmod_error_and_marks_seeds_set)
{
    auto r = host_run([] { setallsd(0, 123456789); });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, "Problem generating multinomial deviate");
    EXPECT_EQ(r.console, " a =   2082007225 s =            0 m =   2147483563\n");
    int flag, now;
    seedflag(0, &flag);
    // The flag reads 1 although the call failed, so the seeds count as set from then on.
    EXPECT_EQ(flag, 1);
    curgen(0, &now);
    EXPECT_EQ(now, 1);
}

TEST(Seeding, bad_seed_leaves_later_generators_at_their_earlier_seeds)
{
    const struct { int seed1, seed2; const char *detail; } cases[] = {
        {0, 123456789, " a =   2082007225 s =            0 m =   2147483563\n"},
        {1234567890, 0, " a =    784306273 s =            0 m =   2147483399\n"},
        {2147483563, 5, " a =   2082007225 s =   2147483563 m =   2147483563\n"},
        {7, -3, " a =    784306273 s =           -3 m =   2147483399\n"},
    };
    // Good seeds first give every generator a known state. The bad pair is stored in generator 1
    // before deriving the next one's seeds fails, so generator 1 shows the bad pair and generator
    // 32 still has its seeds from the good one. The message names the first factor refused: a bad
    // first seed shows modulus 2147483563, a bad second seed 2147483399.
    for (const auto &c : cases) {
        setallsd(1234567890, 123456789);
        auto r = host_run([&] { setallsd(c.seed1, c.seed2); });
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, "Problem generating multinomial deviate");
        EXPECT_EQ(r.console, c.detail);
        int s1, s2;
        use_generator(1);
        getsd(&s1, &s2);
        EXPECT_EQ(s1, c.seed1);
        EXPECT_EQ(s2, c.seed2);
        use_generator(32);
        getsd(&s1, &s2);
        EXPECT_EQ(s1, 1844176911);
        EXPECT_EQ(s2, 1084490152);
        use_generator(1);
    }
}
