// Pixel addressing and the per-pixel write and blend that every kernel is built from.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace tavrine {

// Index of pixel (x, y) in 16-bit units. The pitches are halved with an arithmetic shift so that
// negative pitches keep their sign, and the sum wraps in 32 bits like the coordinates do.
inline uint32_t PixelIndex(uint32_t x, uint32_t y) {
    const uint32_t xStep = uint32_t(g_state.display.xPitch >> 1);
    const uint32_t yStep = uint32_t(g_state.display.yPitch >> 1);
    return x * xStep + y * yStep;
}

inline uint16_t *PixelAt(uint16_t *surface, uint32_t index) {
    return surface + int32_t(index);
}

inline bool OnDisplay(uint32_t x, uint32_t y) {
    return x < g_state.display.width && y < g_state.display.height;
}

// The blend divides by 256 while the two weights add up to 255: with alpha 255 every nonzero
// component comes out one lower than it went in. That is how the library has always blended.
template <class Format>
inline uint16_t BlendPixel(uint16_t old, uint8_t r, uint8_t g, uint8_t b, uint32_t alpha,
                      uint32_t inverseAlpha) {
    uint8_t oldR, oldG, oldB;
    Format::Unpack(old, oldR, oldG, oldB);
    return Format::Pack(uint8_t((r * alpha + oldR * inverseAlpha) >> 8),
                        uint8_t((g * alpha + oldG * inverseAlpha) >> 8),
                        uint8_t((b * alpha + oldB * inverseAlpha) >> 8));
}

}  // namespace tavrine
