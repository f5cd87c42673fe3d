// The line kernels of the draw modes. Both plot the pixels of the line walk through writePixel,
// in walk order and each once. The clipped kernel, used by the bounds-checked modes, first works
// out in closed form which run of steps lands on the display and walks only that run, so a line
// reaching far off the display costs no more than its on-screen part.
#pragma once

#include <cstdint>

namespace tavrine {

void WriteLineDirect(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                     uint8_t r, uint8_t g, uint8_t b);

void WriteLineClipped(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                      uint8_t r, uint8_t g, uint8_t b);

}  // namespace tavrine
