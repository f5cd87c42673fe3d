// The text kernels of the draw modes, one per format, clip and blend. Each draws the set cells of
// every character's glyph, row by row and left to right, exactly as the mode's writePixel would.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/pixel_access.h"
#include "core/state.h"
#include "core/write_policy.h"
#include "draw/font.h"

namespace tavrine {

template <class Format, bool Clipped, bool Blend>
void WriteText(uint16_t *surface, const char *text, uint32_t x, uint32_t y, uint8_t r, uint8_t g,
               uint8_t b) {
    // A missing string prints like an empty one.
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    // A glyph has about a dozen set cells.
    using Policy = WritePolicy<Format, Blend>;
    Policy::WriteEach(r, g, b, uint64_t(length) * 12, [&](auto put) {
        const int64_t xStep = g_state.display.xPitch >> 1, yStep = g_state.display.yPitch >> 1;
        const uint32_t last = uint32_t(kGlyphSize) - 1;
        // Every character takes its cell, drawn or not; cell positions wrap like any coordinate.
        uint32_t cellX = x;
        for (size_t i = 0; i < length; ++i, cellX += kCharacterCellWidth) {
            // A cell that starts off the display and does not wrap back onto it lands nothing: a
            // long string mostly off the display costs a test per character, not per cell.
            if constexpr (Clipped) {
                const bool meetsX = cellX < g_state.display.width || cellX > UINT32_MAX - last;
                const bool meetsY = y < g_state.display.height || y > UINT32_MAX - last;
                if (!meetsX || !meetsY) continue;
            }
            // Classified as unsigned char, so bytes from 0x80 up are plain characters the font
            // does not have, whatever the locale.
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (std::islower(c)) c = static_cast<unsigned char>(std::toupper(c));
            const int glyph = FontGlyphOfByte[c];
            if (glyph < 0) continue;
            const uint8_t *rows = &FontRowMasks[size_t(glyph) * kGlyphSize];
            // A glyph wholly on the display (or in a direct mode), whose box needs no wrap-around,
            // is drawn by offsets from its top-left cell.
            const bool onDisplay =
                !Clipped ||
                (cellX < g_state.display.width && g_state.display.width - cellX > last &&
                 y < g_state.display.height && g_state.display.height - y > last);
            const int64_t left = cellX, top = y;
            if (onDisplay && BoxFitsIndex(left, top, left + last, top + last)) {
                const int64_t corner = WideIndex(left, top);
                for (uint32_t k = 0; k < uint32_t(kGlyphSize); ++k) {
                    for (uint32_t l = 0; l < uint32_t(kGlyphSize); ++l) {
                        if ((rows[k] >> l) & 1u) put(surface + (corner + k * yStep + l * xStep));
                    }
                }
                continue;
            }
            for (uint32_t k = 0; k < uint32_t(kGlyphSize); ++k) {
                for (uint32_t l = 0; l < uint32_t(kGlyphSize); ++l) {
                    if (((rows[k] >> l) & 1u) == 0) continue;
                    const uint32_t px = cellX + l, py = y + k;
                    if (Clipped && !OnDisplay(px, py)) {
                        Policy::Rejected();
                        continue;
                    }
                    put(PixelAt(surface, PixelIndex(px, py)));
                }
            }
        }
    });
}

}  // namespace tavrine
