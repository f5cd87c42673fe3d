// How the kernels of a pixel format and blend write the pixels of one call, in one colour: runs
// of consecutive pixels through the run kernels, any other pixel through a `put` that stores or
// blends it. Every kernel writes through its format's pen, so a format made for measuring (the
// bounded-work tests have one) can count the pixels a kernel visits.
#pragma once

#include <cstdint>

#include "core/pixel_access.h"
#include "core/pixel_format.h"
#include "core/pixel_runs.h"
#include "core/state.h"

namespace tavrine {

// From this many pixels on, a call that blends one colour over pixels the run kernels cannot take
// (columns, lines, circles, text) tabulates its blend.
inline constexpr uint64_t kTabulatedBlendRun = 64;

template <class Format, bool Blend>
struct PixelPen {
    // `count` consecutive pixels from `first`.
    static void Run(uint16_t *first, uint64_t count, uint8_t r, uint8_t g, uint8_t b) {
        if constexpr (Blend) {
            BlendPixels<Format>(first, count,
                                MakeBlendColour(r, g, b, g_state.alpha, g_state.inverseAlpha));
        } else {
            FillPixels(first, count, Format::Pack(r, g, b));
        }
    }

    // Calls draw(put), where put(p) writes the colour to the pixel at p as the mode does: stored,
    // or blended; through BlendTables when about `pixels` pixels will be written, enough to repay
    // them.
    template <class Draw>
    static void With(uint8_t r, uint8_t g, uint8_t b, uint64_t pixels, Draw draw) {
        if constexpr (Blend) {
            const BlendColour colour =
                MakeBlendColour(r, g, b, g_state.alpha, g_state.inverseAlpha);
            if (pixels >= kTabulatedBlendRun) {
                const BlendTables<Format> tables(colour);
                draw([&tables](uint16_t *p) { *p = tables.Blend(*p); });
            } else {
                draw([&colour](uint16_t *p) { *p = BlendPixel<Format>(*p, colour); });
            }
        } else {
            const uint16_t value = Format::Pack(r, g, b);
            draw([value](uint16_t *p) { *p = value; });
        }
    }

    // A point a checked kernel came to and found off the display: nothing is written.
    static void Missed() {}
};

}  // namespace tavrine
