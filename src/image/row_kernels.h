// The row kernels the loaders draw with: one image row of blue, green, red triples (or of colours
// already packed in the display's format) onto the display from (x, y) rightwards. The clip (in the
// clipped modes) is resolved once per row; a row that lies in consecutive memory goes to the run
// kernels whole, any other layout pixel by pixel. The pixels written are those of a writePixel loop
// from left to right.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/pixel_access.h"
#include "core/pixel_runs.h"
#include "core/state.h"

namespace tavrine {

// Cuts a row to the clip box: returns how many of its pixels lie left of the box, to be skipped in
// the row's data, and leaves x and count those of the part inside (count 0 where none is).
inline uint32_t ClipRow(uint32_t &x, uint32_t y, uint32_t &count) {
    const ClipBox &c = g_state.clip;
    uint32_t skip = 0;
    if (y - c.top >= c.bottom - c.top || count == 0) {
        count = 0;
        return 0;
    }
    if (x < c.left) {
        skip = c.left - x;
        if (skip >= count) {
            count = 0;
            return 0;
        }
        count -= skip;
        x = c.left;
    }
    if (x >= c.right) {
        count = 0;
        return 0;
    }
    count = std::min(count, c.right - x);
    return skip;
}

template <class Format, bool Clipped, bool Blend>
void WriteRow(uint16_t *surface, uint32_t x, uint32_t y, const uint8_t *bgr, uint32_t count) {
    if constexpr (Clipped) {
        const uint32_t skip = ClipRow(x, y, count);
        bgr += size_t(skip) * 3;
    }
    if (count == 0) return;
    uint32_t index = PixelIndex(x, y);
    const uint32_t step = uint32_t(g_state.display.xPitch >> 1);
    const uint8_t alpha = g_state.alpha, inverseAlpha = g_state.inverseAlpha;
    if (step == 1 && int64_t(int32_t(index)) + (count - 1) <= INT32_MAX) {
        uint16_t *first = PixelAt(surface, index);
        if constexpr (Blend) {
            BlendRow<Format>(first, bgr, count, alpha, inverseAlpha);
        } else {
            PackRow<Format>(first, bgr, count);
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i, index += step, bgr += 3) {
        uint16_t *p = PixelAt(surface, index);
        if constexpr (Blend) {
            *p = BlendPixel<Format>(*p,
                                    MakeBlendColour(bgr[2], bgr[1], bgr[0], alpha, inverseAlpha));
        } else {
            *p = Format::Pack(bgr[2], bgr[1], bgr[0]);
        }
    }
}

// Packed colours need no format: the solid modes of both share these.
template <bool Clipped>
void WritePackedRow(uint16_t *surface, uint32_t x, uint32_t y, const uint16_t *pixels,
                    uint32_t count) {
    if constexpr (Clipped) pixels += ClipRow(x, y, count);
    if (count == 0) return;
    uint32_t index = PixelIndex(x, y);
    const uint32_t step = uint32_t(g_state.display.xPitch >> 1);
    if (step == 1 && int64_t(int32_t(index)) + (count - 1) <= INT32_MAX) {
        CopyRow(PixelAt(surface, index), pixels, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i, index += step)
        *PixelAt(surface, index) = pixels[i];
}

}  // namespace tavrine
