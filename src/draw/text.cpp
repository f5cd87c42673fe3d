// String printing in the built-in font: each set glyph cell is one pixel written as the draw
// mode's writePixel writes it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/pixel_access.h"
#include "core/pixel_format.h"
#include "core/pixel_pen.h"
#include "core/state.h"
#include "draw/font.h"
#include "draw/text_kernels.h"
#include "tavrine.h"

namespace tavrine {

template <class Format, bool Clip, bool Blend>
void WriteText(uint16_t *surface, const char *text, uint32_t x, uint32_t y, uint8_t r, uint8_t g,
               uint8_t b) {
    // A missing string prints like an empty one.
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    // A glyph has about a dozen set cells.
    PixelPen<Format, Blend>::With(r, g, b, uint64_t(length) * 12, [&](auto put) {
        const int64_t xStep = g_state.display.xPitch >> 1, yStep = g_state.display.yPitch >> 1;
        const uint32_t last = uint32_t(kGlyphSize) - 1;
        // Every character takes its cell, drawn or not; cell positions wrap like any coordinate.
        uint32_t cellX = x;
        for (size_t i = 0; i < length; ++i, cellX += kCharacterCellWidth) {
            // Classified as unsigned char, so bytes from 0x80 up are plain characters the font
            // does not have, whatever the locale.
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (std::islower(c)) c = static_cast<unsigned char>(std::toupper(c));
            const int glyph = FontGlyphOfByte[c];
            if (glyph < 0) continue;
            const uint8_t *rows = &FontRowMasks[size_t(glyph) * kGlyphSize];
            // A glyph wholly on the display (or in a mode that does not check), whose corners'
            // indices need no wrap-around, is drawn by offsets from its top-left cell.
            const bool onDisplay =
                !Clip || (cellX < g_state.display.width && g_state.display.width - cellX > last &&
                          y < g_state.display.height && g_state.display.height - y > last);
            const int64_t left = cellX, top = y;
            if (onDisplay && FitsIndex(WideIndex(left, top)) &&
                FitsIndex(WideIndex(left + last, top)) && FitsIndex(WideIndex(left, top + last)) &&
                FitsIndex(WideIndex(left + last, top + last))) {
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
                    if (Clip && !OnDisplay(px, py)) {
                        PixelPen<Format, Blend>::Missed();
                        continue;
                    }
                    put(PixelAt(surface, PixelIndex(px, py)));
                }
            }
        }
    });
}

template void WriteText<Format565, false, false>(uint16_t *, const char *, uint32_t, uint32_t,
                                                 uint8_t, uint8_t, uint8_t);
template void WriteText<Format565, false, true>(uint16_t *, const char *, uint32_t, uint32_t,
                                                uint8_t, uint8_t, uint8_t);
template void WriteText<Format565, true, false>(uint16_t *, const char *, uint32_t, uint32_t,
                                                uint8_t, uint8_t, uint8_t);
template void WriteText<Format565, true, true>(uint16_t *, const char *, uint32_t, uint32_t,
                                               uint8_t, uint8_t, uint8_t);
template void WriteText<Format555, false, false>(uint16_t *, const char *, uint32_t, uint32_t,
                                                 uint8_t, uint8_t, uint8_t);
template void WriteText<Format555, false, true>(uint16_t *, const char *, uint32_t, uint32_t,
                                                uint8_t, uint8_t, uint8_t);
template void WriteText<Format555, true, false>(uint16_t *, const char *, uint32_t, uint32_t,
                                                uint8_t, uint8_t, uint8_t);
template void WriteText<Format555, true, true>(uint16_t *, const char *, uint32_t, uint32_t,
                                               uint8_t, uint8_t, uint8_t);

}  // namespace tavrine

extern "C" void Tavrine_PrintString(uint16_t *surface, const char *text, uint32_t x, uint32_t y,
                                    uint32_t r, uint32_t g, uint32_t b) {
    tavrine::g_state.writeText(surface, text, x, y, uint8_t(r), uint8_t(g), uint8_t(b));
}
