// The run kernels. The loops are written so that the compiler vectorises them (16-bit lanes: the
// blend's sums fit, see BlendColour); on x86-64 each is also compiled for AVX2 and the loader picks
// the version the processor runs.
#include "core/pixel_runs.h"

namespace tavrine {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVRINE_RUN_KERNEL [[gnu::target_clones("avx2", "default")]]
#else
#define TAVRINE_RUN_KERNEL
#endif

namespace {

template <class Format>
[[gnu::always_inline]] inline void BlendRun(uint16_t *first, size_t count, BlendColour colour) {
    for (size_t i = 0; i < count; ++i)
        first[i] = BlendPixel<Format, uint16_t>(first[i], colour);
}

// The components are read as 16-bit values: the same bytes, in the lanes the blend works in.
template <class Format>
[[gnu::always_inline]] inline void PackBgr(uint16_t *first, const uint8_t *bgr, size_t count) {
    for (size_t i = 0; i < count; ++i, bgr += 3) {
        first[i] = Format::Pack(uint16_t(bgr[2]), uint16_t(bgr[1]), uint16_t(bgr[0]));
    }
}

template <class Format>
[[gnu::always_inline]] inline void BlendBgr(uint16_t *first, const uint8_t *bgr, size_t count,
                                            uint8_t alpha, uint8_t inverseAlpha) {
    for (size_t i = 0; i < count; ++i, bgr += 3) {
        first[i] = BlendPixel<Format, uint16_t>(
            first[i], MakeBlendColour(bgr[2], bgr[1], bgr[0], alpha, inverseAlpha));
    }
}

}  // namespace

// Blocks of 64 pixels (128 bytes, two cache lines): the inner loop becomes a few wide stores with
// no loop test between them, so the fill keeps up with memset whatever the loop's alignment.
TAVRINE_RUN_KERNEL void FillPixels(uint16_t *first, size_t count, uint16_t value) {
    constexpr size_t kBlock = 64;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (size_t j = 0; j < kBlock; ++j)
            first[i + j] = value;
    }
    for (; i < count; ++i)
        first[i] = value;
}

TAVRINE_RUN_KERNEL void BlendPixels565(uint16_t *first, size_t count, BlendColour colour) {
    BlendRun<Format565>(first, count, colour);
}

TAVRINE_RUN_KERNEL void BlendPixels555(uint16_t *first, size_t count, BlendColour colour) {
    BlendRun<Format555>(first, count, colour);
}

TAVRINE_RUN_KERNEL void PackRow565(uint16_t *first, const uint8_t *bgr, size_t count) {
    PackBgr<Format565>(first, bgr, count);
}

TAVRINE_RUN_KERNEL void PackRow555(uint16_t *first, const uint8_t *bgr, size_t count) {
    PackBgr<Format555>(first, bgr, count);
}

TAVRINE_RUN_KERNEL void BlendRow565(uint16_t *first, const uint8_t *bgr, size_t count,
                                    uint8_t alpha, uint8_t inverseAlpha) {
    BlendBgr<Format565>(first, bgr, count, alpha, inverseAlpha);
}

TAVRINE_RUN_KERNEL void BlendRow555(uint16_t *first, const uint8_t *bgr, size_t count,
                                    uint8_t alpha, uint8_t inverseAlpha) {
    BlendBgr<Format555>(first, bgr, count, alpha, inverseAlpha);
}

}  // namespace tavrine
