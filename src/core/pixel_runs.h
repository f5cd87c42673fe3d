// Runs of pixels that lie next to each other in memory: a fill with one value, a blend of one
// colour over each pixel, and rows of blue, green, red byte triples packed or blended in. They
// carry the clear, the spans and the rows of images, so they are built for the widest vector unit
// the processor has; the choice is made once, when the library is loaded. Each pixel of a run
// comes out exactly as the per-pixel writer makes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pixel_access.h"
#include "core/pixel_format.h"

namespace tavrine {

void FillPixels(uint16_t *first, size_t count, uint16_t value);

void BlendPixels565(uint16_t *first, size_t count, BlendColour colour);
void BlendPixels555(uint16_t *first, size_t count, BlendColour colour);

void PackRow565(uint16_t *first, const uint8_t *bgr, size_t count);
void PackRow555(uint16_t *first, const uint8_t *bgr, size_t count);
void BlendRow565(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                 uint8_t inverseAlpha);
void BlendRow555(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                 uint8_t inverseAlpha);

template <class Format>
void BlendPixels(uint16_t *first, size_t count, BlendColour colour);
template <class Format>
void PackRow(uint16_t *first, const uint8_t *bgr, size_t count);
template <class Format>
void BlendRow(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
              uint8_t inverseAlpha);
template <>
inline void BlendPixels<Format565>(uint16_t *first, size_t count, BlendColour colour) {
    BlendPixels565(first, count, colour);
}
template <>
inline void BlendPixels<Format555>(uint16_t *first, size_t count, BlendColour colour) {
    BlendPixels555(first, count, colour);
}

template <>
inline void PackRow<Format565>(uint16_t *first, const uint8_t *bgr, size_t count) {
    PackRow565(first, bgr, count);
}
template <>
inline void PackRow<Format555>(uint16_t *first, const uint8_t *bgr, size_t count) {
    PackRow555(first, bgr, count);
}
template <>
inline void BlendRow<Format565>(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                                uint8_t inverseAlpha) {
    BlendRow565(first, bgr, count, alpha, inverseAlpha);
}
template <>
inline void BlendRow<Format555>(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                                uint8_t inverseAlpha) {
    BlendRow555(first, bgr, count, alpha, inverseAlpha);
}

}  // namespace tavrine
