// The loops of the run kernels, written once. Each kernel set's file (pixel_runs*.cpp) wraps them
// in functions built for its instruction set, so every set runs the same code and the vectoriser
// makes of it what that instruction set allows (16-bit lanes: the blend's sums fit, see
// BlendColour). They are always inlined into those functions: a copy of their own, built for no
// instruction set in particular, would leave the loops unvectorised.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pixel_access.h"
#include "core/pixel_format.h"

namespace tavrine::run_loops {

// Blocks of 64 pixels (128 bytes, two cache lines): the inner loop becomes a few wide stores with
// no loop test between them, so the fill keeps up with memset whatever the loop's alignment.
[[gnu::always_inline]] inline void Fill(uint16_t *first, size_t count, uint16_t value) {
    constexpr size_t kBlock = 64;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (size_t j = 0; j < kBlock; ++j)
            first[i + j] = value;
    }
    for (; i < count; ++i)
        first[i] = value;
}

template <class Format>
[[gnu::always_inline]] inline void Blend(uint16_t *first, size_t count, BlendColour colour) {
    for (size_t i = 0; i < count; ++i)
        first[i] = BlendPixel<Format, uint16_t>(first[i], colour);
}

// The components are read as 16-bit values: the same bytes, in the lanes the blend works in.
template <class Format>
[[gnu::always_inline]] inline void PackRow(uint16_t *first, const uint8_t *bgr, size_t count) {
    for (size_t i = 0; i < count; ++i, bgr += 3) {
        first[i] = Format::Pack(uint16_t(bgr[2]), uint16_t(bgr[1]), uint16_t(bgr[0]));
    }
}

template <class Format>
[[gnu::always_inline]] inline void BlendRow(uint16_t *first, const uint8_t *bgr, size_t count,
                                            uint8_t alpha, uint8_t inverseAlpha) {
    for (size_t i = 0; i < count; ++i, bgr += 3) {
        first[i] = BlendPixel<Format, uint16_t>(
            first[i], MakeBlendColour(bgr[2], bgr[1], bgr[0], alpha, inverseAlpha));
    }
}

}  // namespace tavrine::run_loops
