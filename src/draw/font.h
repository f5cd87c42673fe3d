// The built-in font: 64 glyphs of 5 x 5 cells (capitals, digits and punctuation), drawn in
// 6 x 5 character cells.
#pragma once

#include <array>
#include <cstdint>

namespace tavrine {

inline constexpr int kGlyphCount = 64;
inline constexpr int kGlyphSize = 5;  // rows and columns of a glyph
inline constexpr int kGlyphCells = kGlyphSize * kGlyphSize;
inline constexpr uint32_t kCharacterCellWidth = 6;  // the glyph and one blank column
inline constexpr int kFontCells = kGlyphCount * kGlyphCells;
inline constexpr int kFontRows = kGlyphCount * kGlyphSize;

// The characters of the glyphs, in glyph order, zero-terminated.
[[gnu::visibility("hidden")]] extern const char FontCharset[kGlyphCount + 1];

// Cell (row k, column l) of glyph j is element j * 25 + k * 5 + l: 1 set, 0 clear. Row 0 is the
// top, column 0 the left.
[[gnu::visibility("hidden")]] extern const std::array<uint32_t, kFontCells> FontGlyphs;

// The same font in the shapes the text kernels draw from, made from the two tables above at
// compile time: the glyph of each byte value, -1 where FontCharset does not have it (what the
// search of FontCharset from its start finds), and each glyph row as a mask, bit l for column l.
[[gnu::visibility("hidden")]] extern const std::array<int8_t, 256> FontGlyphOfByte;
[[gnu::visibility("hidden")]] extern const std::array<uint8_t, kFontRows> FontRowMasks;

}  // namespace tavrine
