// errf and normq bit for bit against the exact results of their formulas
// (scripts/gen_erf_exact.py evaluates the same operations in the same order
// with the same coefficients, exp and log correctly rounded).  Accuracy
// against the true function is test_erf.cpp's business; this one sees a
// coefficient changed in its last digit, a reordered evaluation or a lost
// parenthesis, which stay far inside any accuracy tolerance.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "distributions.h"
#include "../crc32.h"

namespace {

struct exact_grid {
    const char *function;  // "errf" or "normq"
    double lo, hi;
    int n;
    int alternate;         // odd points negated
    const double *head;    // first results, in full
    const uint32_t *crc;   // per block of results
    const int *excluded;   // ascending indices left out
    int nexcluded;
};

#include "../data/erf_exact.inc"

uint64_t bits(double x)
{
    uint64_t w;
    std::memcpy(&w, &x, sizeof w);
    return w;
}

}  // namespace

TEST(errf_normq, results_equal_the_exact_evaluation_of_their_formulas)
{
    for (const exact_grid &g : exact_grids) {
        SCOPED_TRACE(testing::Message() << g.function << " on (" << g.lo << ", " << g.hi << "), "
                                        << g.n << " points");
        const bool is_errf = std::string(g.function) == "errf";
        std::vector<uint64_t> kept;
        int e = 0;
        for (int i = 0; i < g.n; i++) {
            if (e < g.nexcluded && g.excluded[e] == i) {
                e++;
                continue;
            }
            double x = g.lo + (g.hi - g.lo) * ((i + 0.5) / g.n);
            if (g.alternate && i % 2) x = -x;
            kept.push_back(bits(is_errf ? errf(&x) : normq(x)));
        }
        for (int i = 0; i < EXACT_HEAD && i < (int)kept.size(); i++)
            EXPECT_EQ(kept[i], bits(g.head[i])) << "result " << i;
        for (size_t s = 0, b = 0; s < kept.size(); s += EXACT_BLOCK, b++) {
            int len = (int)std::min<size_t>(EXACT_BLOCK, kept.size() - s);
            EXPECT_EQ(crc32::of_words(&kept[s], len), g.crc[b])
                << "results " << s << " to " << s + len - 1 << " (after exclusions) differ";
        }
    }
}
