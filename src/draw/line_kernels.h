// The line kernels of the draw modes, one per format, clip and blend. Each plots the pixels of
// the line walk, in walk order and each once, exactly as the mode's writePixel would. The clipped
// kernel, used by the bounds-checked modes, first works out in closed form which run of steps
// lands on the display and walks only that run, so a line reaching far off the display costs no
// more than its on-screen part, and needs no test per pixel.
#pragma once

#include <cstdint>

namespace tavrine {

// Instantiated in line.cpp for Format565 and Format555.
template <class Format, bool Blend>
void WriteLineDirect(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                     uint8_t r, uint8_t g, uint8_t b);

template <class Format, bool Blend>
void WriteLineClipped(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                      uint8_t r, uint8_t g, uint8_t b);

}  // namespace tavrine
