// The text kernels of the draw modes, one per format, clip and blend. Each draws the set cells of
// every character's glyph, row by row and left to right, exactly as the mode's writePixel would.
#pragma once

#include <cstdint>

namespace tavrine {

// Instantiated in text.cpp for Format565 and Format555.
template <class Format, bool Clip, bool Blend>
void WriteText(uint16_t *surface, const char *text, uint32_t x, uint32_t y, uint8_t r, uint8_t g,
               uint8_t b);

}  // namespace tavrine
