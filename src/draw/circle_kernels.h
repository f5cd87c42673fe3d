// The circle kernels of the draw modes, one per format and blend for each of the two clips. Each
// makes the plots of the midpoint walk in walk order and with every repeat, exactly as the mode's
// writePixel would. The clipped kernel, used by the bounds-checked modes, works out in closed
// form which passes of the walk can land on the display and walks only those, so a circle
// reaching far off the display costs no more than its on-screen part.
#pragma once

#include <cstdint>

namespace tavrine {

// Instantiated in circle.cpp for Format565 and Format555.
template <class Format, bool Blend>
void WriteCircleDirect(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius, uint8_t r,
                       uint8_t g, uint8_t b);

template <class Format, bool Blend>
void WriteCircleClipped(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius, uint8_t r,
                        uint8_t g, uint8_t b);

}  // namespace tavrine
