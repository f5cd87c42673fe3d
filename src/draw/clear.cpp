// Screen clear: one pack, then a bulk fill that ignores the draw mode.
#include <cstddef>
#include <cstdlib>

#include "core/pixel_access.h"
#include "core/pixel_runs.h"
#include "core/state.h"
#include "core/write_policy.h"
#include "tavrine.h"

using tavrine::g_state;

namespace {

// The pixels of `run` set to `value`: in bulk when they are consecutive in memory, else one by
// one where a per-pixel loop would put them.
void FillRun(uint16_t *surface, const tavrine::PixelRun &run, uint16_t value) {
    if (run.consecutive()) {
        tavrine::FillPixels(surface + run.lowest(), run.count, value);
        return;
    }
    if (run.fits()) {
        tavrine::FillStrided(surface + run.first, run.stride, run.count, value);
        return;
    }
    tavrine::ForEachPixelOfRun<true>(surface, run, tavrine::StorePixel{value});
}

}  // namespace

extern "C" void Tavrine_ClearScreen(uint16_t *surface, uint32_t r, uint32_t g, uint32_t b) {
    uint16_t value;
    g_state.packPixel(&value, uint8_t(r), uint8_t(g), uint8_t(b));
    const tavrine::DisplayInfo &d = g_state.display;
    if (d.width == 0 || d.height == 0) return;
    const int64_t xStep = d.xPitch >> 1, yStep = d.yPitch >> 1;
    const int64_t w = d.width, h = d.height;
    // Rows back to back, mirrored either way, or rotated (columns back to back, as displays held
    // sideways report themselves): the display's pixels are one block of memory, filled at once.
    if ((std::llabs(xStep) == 1 && std::llabs(yStep) == w) ||
        (std::llabs(yStep) == 1 && std::llabs(xStep) == h)) {
        const int64_t low = (xStep < 0 ? (w - 1) * xStep : 0) + (yStep < 0 ? (h - 1) * yStep : 0);
        if (tavrine::FitsIndex(low) && tavrine::FitsIndex(low + (w * h - 1))) {
            tavrine::FillPixels(surface + low, size_t(w * h), value);
            return;
        }
    }
    // Any other layout (padded rows or columns) is filled through the pitches, along whichever
    // axis has the nearer neighbours, so only the display's own pixels are written.
    if (std::llabs(yStep) < std::llabs(xStep)) {
        for (uint32_t x = 0; x < d.width; ++x) {
            FillRun(surface,
                    tavrine::PixelRun(tavrine::PixelIndex(x, 0), uint32_t(yStep), d.height), value);
        }
        return;
    }
    for (uint32_t y = 0; y < d.height; ++y) {
        FillRun(surface, tavrine::PixelRun(tavrine::PixelIndex(0, y), uint32_t(xStep), d.width),
                value);
    }
}
