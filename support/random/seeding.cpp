/* Seeding of the 32 virtual generators: from a seed pair (each generator
 * 2^50 steps beyond the previous one, L'Ecuyer and Cote 1991), from a seed
 * phrase over a fixed 87-character alphabet, or from the calendar time.
 *
 * Phrase sums stay below 2^31: seed1 drops below 2^30 at its first
 * reduction, and 2^30 + 63 * 2^24 < 2^31.  The clock seeds are formed in
 * unsigned 32-bit arithmetic, where wrap-around is defined.
 */
#include "random.h"
#include "generator_state.h"

#include <ctime>

void setallsd(int seed1, int seed2)
{
    int one = 1, value, saved, m1, m2, a1vw, a2vw, prev1, prev2, s;

    seedflag(1, &one);
    curgen(0, &saved);
    initflag(0, &value);
    if (value == 0) initconst();
    rngconst(&m1, &m2, &a1vw, &a2vw);

    putinitsd1(1, seed1);
    putinitsd2(1, seed2);
    curgen(1, &one);
    initgn(-1);

    for (int g = 2; g <= 32; g++) {
        getinitsd(g - 1, &prev1, &prev2);
        /* A zero from multmod means it rejected a seed (the moduli are
         * prime, so a valid product is never 0); the host error has been
         * raised and the seeding goes no further. */
        s = multmod(a1vw, prev1, m1);
        if (s == 0) return;
        putinitsd1(g, s);
        s = multmod(a2vw, prev2, m2);
        if (s == 0) return;
        putinitsd2(g, s);
        curgen(1, &g);
        initgn(-1);
    }
    curgen(1, &saved);
}

int nonblanklen(const char *text)
{
    int n = 0;

    for (int i = 0; text[i] != '\0'; i++)
        if (text[i] != ' ') n = i + 1;
    return n;
}

void phrasesd(const char *phrase, int *seed1, int *seed2)
{
    static const char alphabet[] =
        "abcdefghijklmnopqrstuvwxyz"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        "0123456789"
        "!@#$%^&*()_+[];:'\\\"<>?,./";
    static const int shift[5] = {1, 64, 4096, 262144, 16777216};
    const int twop30 = 1073741824;
    int n, pos, cval, v[5];

    *seed1 = 1234567890;
    *seed2 = 123456789;
    n = nonblanklen(phrase);
    if (n < 1) return;

    for (int i = 0; i < n; i++) {
        unsigned char c = (unsigned char)phrase[i];
        pos = 0;
        for (int j = 0; alphabet[j] != '\0'; j++) {
            if ((unsigned char)alphabet[j] == c) {
                pos = j + 1;
                break;
            }
        }
        cval = pos % 64;
        if (cval == 0) cval = 63;
        for (int j = 0; j < 5; j++) {
            v[j] = cval - (j + 1);
            if (v[j] < 1) v[j] += 63;
        }
        for (int j = 0; j < 5; j++) {
            *seed1 = (*seed1 + shift[j] * v[j]) % twop30;
            *seed2 = (*seed2 + shift[j] * v[4 - j]) % twop30;
        }
    }
}

void timesd(unsigned int t, int *seed1, int *seed2)
{
    unsigned int tt = t * t;

    *seed1 = (int)(tt % 2147483562u) + 1;
    *seed2 = (int)(t % 2147483398u) + 1;
}

void clocksd(void)
{
    int seed1, seed2;

    timesd((unsigned int)(unsigned long long)time(nullptr), &seed1, &seed2);
    setallsd(seed1, seed2);
}

void defaultsd(void) { setallsd(1234567890, 123456789); }
