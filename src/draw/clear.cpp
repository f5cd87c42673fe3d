// Screen clear: one pack, then a bulk fill that ignores the draw mode.
#include <cstddef>

#include "core/pixel_access.h"
#include "core/pixel_runs.h"
#include "core/state.h"
#include "tavrine.h"

using tavrine::g_state;

extern "C" void Tavrine_ClearScreen(uint16_t *surface, uint32_t r, uint32_t g, uint32_t b) {
    uint16_t value;
    g_state.packPixel(&value, uint8_t(r), uint8_t(g), uint8_t(b));
    const tavrine::DisplayInfo &d = g_state.display;
    // Rows back to back: the whole display is one run of memory.
    if (d.xPitch == 2 && int64_t(d.yPitch) == 2 * int64_t(d.width)) {
        tavrine::FillPixels(surface, size_t(d.width) * d.height, value);
        return;
    }
    // Any other layout (mirrored, rotated, padded rows) is filled through the pitches, so only
    // the display's own pixels are written.
    const uint32_t xStep = uint32_t(d.xPitch >> 1);
    for (uint32_t y = 0; y < d.height; ++y) {
        uint32_t index = tavrine::PixelIndex(0, y);
        if (xStep == 1) {
            tavrine::FillPixels(tavrine::PixelAt(surface, index), d.width, value);
            continue;
        }
        for (uint32_t x = 0; x < d.width; ++x, index += xStep) {
            *tavrine::PixelAt(surface, index) = value;
        }
    }
}
