/* The tables of enclose.h, made once when the module is loaded, before any
 * thread draws: the reciprocals of the logarithm's interval centres with
 * their correctly rounded logarithms, and 2^(j/64). */
#include "enclose.h"

#include "distributions.h"

struct enclose_tables enclose_tab;

namespace {
struct enclose_maker {
    enclose_maker()
    {
        for (int i = 0; i < 128; i++) {
            enclose_tab.recip[i] = 1.0 / (1.0 + (i + 0.5) / 128.0);
            enclose_tab.neglog[i] = -xlog(enclose_tab.recip[i]);
        }
        for (int j = 0; j < 64; j++) enclose_tab.pow2[j] = xpow(2.0, j / 64.0);
    }
} enclose_made;
}  // namespace
