// PNG files of what a display shows, for the tools and the demo.
#pragma once

#include <cstdint>
#include <string>

#include "tavrine_host.h"

namespace tavrine_tools {

struct Rgb8 {
    uint8_t r, g, b;
    bool operator==(const Rgb8 &) const = default;
};

// The colour a display pixel shows, each field widened to 8 bits by repeating its top bits below
// it, so that a full field is 255 (white stays white) and an empty one 0. `formatFlags` chooses
// the layout as the library does: 0x40 is 5-5-5 (bit 15 ignored), every other word 5-6-5.
Rgb8 WidenPixel(uint16_t pixel, uint32_t formatFlags);

// Writes the display's pixels, read from `surface` through the display's pitches, as an 8-bit RGB
// PNG. Returns "" on success, otherwise why not, in one line.
std::string WriteDisplayPng(const std::string &path, const uint16_t *surface,
                            const TavrineDisplayProperties &display);

}  // namespace tavrine_tools
