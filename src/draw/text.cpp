// String printing in the built-in font, one writePixel call per set glyph cell.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/state.h"
#include "draw/font.h"
#include "tavrine.h"

namespace tavrine {
namespace {

// Index of the glyph for c, or -1 for a character the font does not have.
int FindGlyph(unsigned char c) {
    for (int j = 0; j < kGlyphCount; ++j) {
        if (static_cast<unsigned char>(FontCharset[j]) == c) return j;
    }
    return -1;
}

}  // namespace
}  // namespace tavrine

using tavrine::g_state;

extern "C" void Tavrine_PrintString(uint16_t *surface, const char *text, uint32_t x, uint32_t y,
                                    uint32_t r, uint32_t g, uint32_t b) {
    // A missing string prints like an empty one.
    if (text == nullptr) return;
    const uint8_t r8 = uint8_t(r), g8 = uint8_t(g), b8 = uint8_t(b);
    const size_t length = std::strlen(text);
    // Every character takes its cell, drawn or not; cell positions wrap like any coordinate.
    uint32_t cellX = x;
    for (size_t i = 0; i < length; ++i, cellX += tavrine::kCharacterCellWidth) {
        // Classified as unsigned char, so bytes from 0x80 up are plain characters the font does
        // not have, whatever the locale.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::islower(c)) c = static_cast<unsigned char>(std::toupper(c));
        const int glyph = tavrine::FindGlyph(c);
        if (glyph < 0) continue;
        const uint32_t *cells = &tavrine::FontGlyphs[size_t(glyph) * tavrine::kGlyphCells];
        for (uint32_t k = 0; k < uint32_t(tavrine::kGlyphSize); ++k) {
            for (uint32_t l = 0; l < uint32_t(tavrine::kGlyphSize); ++l) {
                if (cells[k * tavrine::kGlyphSize + l] != 0) {
                    g_state.writePixel(surface, cellX + l, y + k, r8, g8, b8);
                }
            }
        }
    }
}
