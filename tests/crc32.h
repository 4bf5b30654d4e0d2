// CRC-32 (the zlib polynomial) of 32- or 64-bit words taken as little-endian
// bytes, as the reference scripts (zlib.crc32 over array bytes) compute it.
#ifndef TESTS_CRC32_H
#define TESTS_CRC32_H

#include <cstdint>

namespace crc32 {

inline const uint32_t *table()
{
    static uint32_t t[256];
    static bool made = false;
    if (!made) {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        made = true;
    }
    return t;
}

template <typename Word>
uint32_t of_words(const Word *w, int n)
{
    const uint32_t *t = table();
    uint32_t c = 0xFFFFFFFFu;
    for (int i = 0; i < n; i++)
        for (unsigned b = 0; b < 8 * sizeof(Word); b += 8)
            c = t[(c ^ (uint32_t)(w[i] >> b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace crc32

#endif
