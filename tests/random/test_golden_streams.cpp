// Every generator's stream against golden streams from an independent model
// of the algorithms (scripts/golden_streams.py), bit for bit: the first
// values in full, then a CRC-32 of each block over millions of values, so
// that a changed table entry, a missed rounding or a moved comparison shows
// even where it touches one draw in a million.
//
// Built twice: the default run compares the first GOLDEN_BLOCKS blocks of
// every stream, the run labelled "golden" (GOLDEN_BLOCKS 0) whole streams.
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "random.h"
#include "../crc32.h"

namespace {

struct golden_stream {
    const char *name;
    const char *phrase;  // null: the default pair, or the clock time below
    unsigned clock;      // nonzero: seeds of this calendar time
    int gen;             // generator number drawn from
    int count;
    uint32_t param[3];   // single-precision parameters, as bit patterns
    const uint32_t *head;
    const uint32_t *crc;
};

#include "../data/golden_streams.inc"

float as_float(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

uint32_t as_word(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

using draw_fn = std::function<uint32_t(const float *)>;

const std::map<std::string, draw_fn> &draws()
{
    static const std::map<std::string, draw_fn> table = {
        {"ignraw", [](const float *) { return (uint32_t)ignraw(); }},
        {"unif01", [](const float *) { return as_word(unif01()); }},
        {"stdexpo", [](const float *) { return as_word(stdexpo()); }},
        {"stdnormal", [](const float *) { return as_word(stdnormal()); }},
        {"stdgamma", [](const float *p) { return as_word(stdgamma(p[0])); }},
        {"stdgamma alternating",
         [](const float *p) {
             static int flip = 0;
             flip ^= 1;
             return as_word(stdgamma(flip ? p[0] : p[1]));
         }},
        {"genbeta", [](const float *p) { return as_word(genbeta(p[0], p[1])); }},
        {"genchisq", [](const float *p) { return as_word(genchisq(p[0])); }},
        {"genexpo", [](const float *p) { return as_word(genexpo(p[0])); }},
        {"genfdist", [](const float *p) { return as_word(genfdist(p[0], p[1])); }},
        {"gengamma", [](const float *p) { return as_word(gengamma(p[0], p[1])); }},
        {"gennchisq", [](const float *p) { return as_word(gennchisq(p[0], p[1])); }},
        {"gennfdist", [](const float *p) { return as_word(gennfdist(p[0], p[1], p[2])); }},
        {"gennormal", [](const float *p) { return as_word(gennormal(p[0], p[1])); }},
        {"genunf", [](const float *p) { return as_word(genunf(p[0], p[1])); }},
    };
    return table;
}

void seed(const golden_stream &g)
{
    int s1 = 1234567890, s2 = 123456789;
    if (g.phrase != nullptr)
        phrasesd(g.phrase, &s1, &s2);
    else if (g.clock != 0)
        timesd(g.clock, &s1, &s2);
    setallsd(s1, s2);
    int gen = g.gen;
    curgen(1, &gen);
}

// blocks compared per stream; 0 for all of them
#ifndef GOLDEN_BLOCKS
#define GOLDEN_BLOCKS 0
#endif

}  // namespace

TEST(GoldenStreams, every_generator_matches_the_independent_model_bit_for_bit)
{
    uint32_t block[GOLDEN_BLOCK];
    for (const golden_stream &g : golden_streams) {
        const float p[3] = {as_float(g.param[0]), as_float(g.param[1]), as_float(g.param[2])};
        SCOPED_TRACE(testing::Message() << g.name << "(" << p[0] << ", " << p[1] << ", " << p[2]
                                        << ") seeded " << (g.phrase ? g.phrase : "by default pair")
                                        << " clock " << g.clock << " generator " << g.gen);
        auto it = draws().find(g.name);
        ASSERT_NE(it, draws().end());
        seed(g);
        int blocks = g.count / GOLDEN_BLOCK;
        if (GOLDEN_BLOCKS > 0 && blocks > GOLDEN_BLOCKS) blocks = GOLDEN_BLOCKS;
        for (int b = 0; b < blocks; b++) {
            for (int i = 0; i < GOLDEN_BLOCK; i++) block[i] = it->second(p);
            if (b == 0) {
                int first = -1;
                for (int i = 0; i < GOLDEN_HEAD && first < 0; i++)
                    if (block[i] != g.head[i]) first = i;
                EXPECT_EQ(first, -1) << "first difference at value " << first << ": got 0x"
                                     << std::hex << block[first] << ", model 0x" << g.head[first];
            }
            if (crc32::of_words(block, GOLDEN_BLOCK) != g.crc[b]) {
                ADD_FAILURE() << "values " << b * GOLDEN_BLOCK << " to " << (b + 1) * GOLDEN_BLOCK - 1
                              << " differ from the model";
                break;
            }
        }
        int one = 1;
        curgen(1, &one);
    }
}
