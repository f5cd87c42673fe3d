// Horizontal and vertical span kernels. A span is clipped once to the display (in the checked
// modes) and then walked without further checks, so a span with one end at 2^32 - 1 costs one
// display row, not four billion rejected pixels. The pixels written, and their order, are those
// of a writePixel loop from the smaller end to the larger.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/pixel_access.h"
#include "core/pixel_pen.h"
#include "core/state.h"

namespace tavrine {

// Writes `count` pixels from `index`, stepping `step` units, with 32-bit wrap-around of the index
// as a per-pixel loop would compute it. Every pixel is written once and none depends on another
// (unless the step is 0), so:
// - a run over consecutive memory, forwards or backwards, goes to the run kernels whole;
// - any other run whose index does not wrap is walked by its offset;
// - a run whose index wraps (an unchecked mode lets the caller ask for one) is walked as the
//   per-pixel loop walks it.
template <class Format, bool Blend>
void WriteRun(uint16_t *surface, uint32_t index, uint32_t step, uint64_t count, uint8_t r,
              uint8_t g, uint8_t b) {
    if (count == 0) return;
    // |count - 1| < 2^32 and |stride| <= 2^31: the product fits.
    const int64_t stride = int32_t(step), first = int32_t(index);
    const int64_t last = first + int64_t(count - 1) * stride;
    if (FitsIndex(last) && (stride == 1 || stride == -1)) {
        PixelPen<Format, Blend>::Run(surface + std::min(first, last), count, r, g, b);
        return;
    }
    PixelPen<Format, Blend>::With(r, g, b, count, [&](auto put) {
        if (!FitsIndex(last)) {
            for (uint64_t i = 0; i < count; ++i, index += step)
                put(PixelAt(surface, index));
            return;
        }
        // Unrolled where a pixel costs little more than its store (solid, or a tabulated blend);
        // a blend worked out in full is bound by its arithmetic, which unrolling only crowds.
        if (!Blend || count >= kTabulatedBlendRun) {
            ForEachStrided(surface, first, stride, count, put);
            return;
        }
        int64_t offset = first;
        for (uint64_t i = 0; i < count; ++i, offset += stride)
            put(surface + offset);
    });
}

template <class Format, bool Clip, bool Blend>
void WriteHSpan(uint16_t *surface, uint32_t x0, uint32_t x1, uint32_t y, uint8_t r, uint8_t g,
                uint8_t b) {
    if (x0 > x1) std::swap(x0, x1);
    if constexpr (Clip) {
        if (y >= g_state.display.height || x0 >= g_state.display.width) return;
        x1 = std::min(x1, g_state.display.width - 1);
    }
    WriteRun<Format, Blend>(surface, PixelIndex(x0, y), uint32_t(g_state.display.xPitch >> 1),
                            uint64_t(x1 - x0) + 1, r, g, b);
}

template <class Format, bool Clip, bool Blend>
void WriteVSpan(uint16_t *surface, uint32_t x, uint32_t y0, uint32_t y1, uint8_t r, uint8_t g,
                uint8_t b) {
    if (y0 > y1) std::swap(y0, y1);
    if constexpr (Clip) {
        if (x >= g_state.display.width || y0 >= g_state.display.height) return;
        y1 = std::min(y1, g_state.display.height - 1);
    }
    WriteRun<Format, Blend>(surface, PixelIndex(x, y0), uint32_t(g_state.display.yPitch >> 1),
                            uint64_t(y1 - y0) + 1, r, g, b);
}

}  // namespace tavrine
