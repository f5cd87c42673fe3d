// The packing loops, written for the vectoriser and built at -O3 (see CMakeLists.txt). Three
// bytes a pixel do not vectorise with SSE2 alone, and a picture is a fifth of a millisecond of
// scalar packing in 640 x 480, about what zlib's checksums cost: on x86-64 each loop is also built
// for AVX2, whose byte shuffles take the triples apart, and the processor's own version is picked
// when the library is loaded (target_clones).
#include "pack_rows.h"

namespace tavrine_assets {
namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVRINE_ASSETS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVRINE_ASSETS_CLONES
#endif

template <bool Is555, unsigned Channels>
[[gnu::always_inline]] inline void PackLoop(const uint8_t *__restrict s, uint32_t count,
                                            uint16_t *__restrict row) {
    for (uint32_t x = 0; x < count; ++x) {
        const uint32_t r = s[size_t(x) * Channels], g = s[size_t(x) * Channels + 1],
                       b = s[size_t(x) * Channels + 2];
        if constexpr (Is555) {
            row[x] = uint16_t((r & 0xF8u) << 7 | (g & 0xF8u) << 2 | b >> 3);
        } else {
            row[x] = uint16_t((r & 0xF8u) << 8 | (g & 0xFCu) << 3 | b >> 3);
        }
    }
}

TAVRINE_ASSETS_CLONES void PackRgb565(const uint8_t *s, uint32_t count, uint16_t *row) {
    PackLoop<false, 3>(s, count, row);
}
TAVRINE_ASSETS_CLONES void PackRgb555(const uint8_t *s, uint32_t count, uint16_t *row) {
    PackLoop<true, 3>(s, count, row);
}
TAVRINE_ASSETS_CLONES void PackRgba565(const uint8_t *s, uint32_t count, uint16_t *row) {
    PackLoop<false, 4>(s, count, row);
}
TAVRINE_ASSETS_CLONES void PackRgba555(const uint8_t *s, uint32_t count, uint16_t *row) {
    PackLoop<true, 4>(s, count, row);
}

TAVRINE_ASSETS_CLONES void AlphaOf(const uint8_t *__restrict s, uint32_t count,
                                   uint8_t *__restrict alpha) {
    for (uint32_t x = 0; x < count; ++x)
        alpha[x] = s[size_t(x) * 4 + 3];
}

}  // namespace

void PackRow(bool is555, unsigned channels, const uint8_t *rgba, uint32_t count, uint16_t *row,
             uint8_t *alpha) {
    if (channels == 3) {
        (is555 ? PackRgb555 : PackRgb565)(rgba, count, row);
    } else {
        (is555 ? PackRgba555 : PackRgba565)(rgba, count, row);
    }
    if (alpha == nullptr) return;
    if (channels == 3) {
        for (uint32_t x = 0; x < count; ++x)
            alpha[x] = 255;
    } else {
        AlphaOf(rgba, count, alpha);
    }
}

}  // namespace tavrine_assets
