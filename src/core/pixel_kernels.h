// The pixel writers and readers, one template per format, clip and blend, and their names as the
// mode table lists them. Nothing inside looks at the mode or format at run time.
#pragma once

#include <cstdint>

#include "core/pixel_access.h"
#include "core/state.h"

namespace tavrine {

// The components come as the calls take them, only their low bytes counting, so that
// Tavrine_SetPixel is one jump to its writer. With Rows, a clipped writer on a display in rows
// (RowLayout): a pixel in the clip box is at its row's offset plus x, which needs none of the
// general index's arithmetic (the same pixel: no index of such a display wraps).
template <class Format, bool Clipped, bool Blend, bool Rows = false>
void WritePixel(uint16_t *surface, uint32_t x, uint32_t y, uint32_t r, uint32_t g, uint32_t b) {
    static_assert(Clipped || !Rows);
    if constexpr (Clipped) {
        if (!InClip(x, y)) return;
    }
    uint16_t *p = Rows ? surface + (int64_t(y) * (g_state.display.yPitch >> 1) + x)
                       : PixelAt(surface, PixelIndex(x, y));
    if constexpr (Blend) {
        *p = BlendPixel<Format>(*p, MakeBlendColour(uint8_t(r), uint8_t(g), uint8_t(b),
                                                    g_state.alpha, g_state.inverseAlpha));
    } else {
        *p = Format::Pack(uint8_t(r), uint8_t(g), uint8_t(b));
    }
}

// Off the display in a clipped mode the outputs are left as they were.
template <class Format, bool Clipped>
void ReadPixel(uint16_t *surface, uint32_t x, uint32_t y, uint8_t *r, uint8_t *g, uint8_t *b) {
    if constexpr (Clipped) {
        if (!InClip(x, y)) return;
    }
    Format::Unpack(*PixelAt(surface, PixelIndex(x, y)), *r, *g, *b);
}

template <class Format, bool Rows = false>
inline constexpr PixelWriter WriteClippedSolid = &WritePixel<Format, true, false, Rows>;
template <class Format, bool Rows = false>
inline constexpr PixelWriter WriteClippedBlend = &WritePixel<Format, true, true, Rows>;
template <class Format>
inline constexpr PixelWriter WriteDirectSolid = &WritePixel<Format, false, false>;
template <class Format>
inline constexpr PixelWriter WriteDirectBlend = &WritePixel<Format, false, true>;
template <class Format>
inline constexpr PixelReader ReadClipped = &ReadPixel<Format, true>;
template <class Format>
inline constexpr PixelReader ReadDirect = &ReadPixel<Format, false>;

}  // namespace tavrine
