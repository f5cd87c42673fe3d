// The glyphs of the built-in font, drawn as pictures ('#' set, '.' clear) and turned into the
// one-word-per-cell table at compile time.
#include "draw/font.h"

#include <array>
#include <cstdint>

namespace tavrine {

constexpr char FontCharset[kGlyphCount + 1] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$+-*/=%\"'#@_(),.;:?!\\|{}<>[]";

namespace {

struct GlyphPicture {
    char character;
    const char *rows[kGlyphSize];  // top to bottom, each left to right
};

// clang-format off
constexpr GlyphPicture kGlyphPictures[kGlyphCount] = {
    {'A', {".###.",
           "#...#",
           "#####",
           "#...#",
           "#...#"}},
    {'B', {"####.",
           "#...#",
           "####.",
           "#...#",
           "####."}},
    {'C', {".###.",
           "#...#",
           "#....",
           "#...#",
           ".###."}},
    {'D', {"####.",
           "#...#",
           "#...#",
           "#...#",
           "####."}},
    {'E', {".####",
           "#....",
           "#####",
           "#....",
           ".####"}},
    {'F', {".####",
           "#....",
           "#####",
           "#....",
           "#...."}},
    {'G', {".####",
           "#....",
           "#.###",
           "#...#",
           ".####"}},
    {'H', {"#...#",
           "#...#",
           "#####",
           "#...#",
           "#...#"}},
    {'I', {".###.",
           "..#..",
           "..#..",
           "..#..",
           ".###."}},
    {'J', {"..###",
           "....#",
           "....#",
           "#...#",
           ".###."}},
    {'K', {"#...#",
           "#..#.",
           "###..",
           "#..#.",
           "#...#"}},
    {'L', {"#....",
           "#....",
           "#....",
           "#....",
           "#####"}},
    {'M', {"#...#",
           "##.##",
           "#.#.#",
           "#...#",
           "#...#"}},
    {'N', {"#...#",
           "##..#",
           "#.#.#",
           "#..##",
           "#...#"}},
    {'O', {".###.",
           "#...#",
           "#...#",
           "#...#",
           ".###."}},
    {'P', {"####.",
           "#...#",
           "####.",
           "#....",
           "#...."}},
    {'Q', {".###.",
           "#...#",
           "#...#",
           "#..##",
           ".####"}},
    {'R', {"####.",
           "#...#",
           "####.",
           "#..#.",
           "#...#"}},
    {'S', {".####",
           "#....",
           ".###.",
           "....#",
           "####."}},
    {'T', {"#####",
           "..#..",
           "..#..",
           "..#..",
           "..#.."}},
    {'U', {"#...#",
           "#...#",
           "#...#",
           "#...#",
           ".###."}},
    {'V', {"#...#",
           "#...#",
           "#...#",
           ".#.#.",
           "..#.."}},
    {'W', {"#.#.#",
           "#.#.#",
           "#.#.#",
           "#.#.#",
           ".#.#."}},
    {'X', {"#...#",
           ".#.#.",
           "..#..",
           ".#.#.",
           "#...#"}},
    {'Y', {"#...#",
           "#...#",
           ".#.#.",
           "..#..",
           "..#.."}},
    {'Z', {"#####",
           "...#.",
           "..#..",
           ".#...",
           "#####"}},
    {'0', {".###.",
           "#...#",
           "#...#",
           "#...#",
           ".###."}},
    {'1', {"..#..",
           ".##..",
           "..#..",
           "..#..",
           "..#.."}},
    {'2', {"####.",
           "....#",
           ".###.",
           "#....",
           "#####"}},
    {'3', {"####.",
           "....#",
           ".###.",
           "....#",
           "####."}},
    {'4', {"..##.",
           ".#.#.",
           "#..#.",
           "#####",
           "...#."}},
    {'5', {"#####",
           "#....",
           "####.",
           "....#",
           "####."}},
    {'6', {".###.",
           "#....",
           "####.",
           "#...#",
           ".###."}},
    {'7', {"#####",
           "....#",
           "...#.",
           "..#..",
           ".#..."}},
    {'8', {".###.",
           "#...#",
           ".###.",
           "#...#",
           ".###."}},
    {'9', {".###.",
           "#...#",
           ".####",
           "....#",
           ".###."}},
    {'$', {".####",
           "#.#..",
           ".###.",
           "..#.#",
           "####."}},
    {'+', {"..#..",
           "..#..",
           "#####",
           "..#..",
           "..#.."}},
    {'-', {".....",
           ".....",
           "#####",
           ".....",
           "....."}},
    {'*', {".....",
           ".#.#.",
           "..#..",
           ".#.#.",
           "....."}},
    {'/', {"....#",
           "...#.",
           "..#..",
           ".#...",
           "#...."}},
    {'=', {".....",
           "#####",
           ".....",
           "#####",
           "....."}},
    {'%', {"#...#",
           "...#.",
           "..#..",
           ".#...",
           "#...#"}},
    {'"', {".#.#.",
           ".#.#.",
           ".....",
           ".....",
           "....."}},
    {'\'', {"..#..",
            "..#..",
            ".....",
            ".....",
            "....."}},
    {'#', {".#.#.",
           "#####",
           ".#.#.",
           "#####",
           ".#.#."}},
    {'@', {".###.",
           "#...#",
           "#.###",
           "#.#.#",
           ".####"}},
    {'_', {".....",
           ".....",
           ".....",
           ".....",
           "#####"}},
    {'(', {"..#..",
           ".#...",
           ".#...",
           ".#...",
           "..#.."}},
    {')', {"..#..",
           "...#.",
           "...#.",
           "...#.",
           "..#.."}},
    {',', {".....",
           ".....",
           ".....",
           "..#..",
           "..#.."}},
    {'.', {".....",
           ".....",
           ".....",
           ".....",
           "..#.."}},
    {';', {".....",
           "..#..",
           ".....",
           "..#..",
           "..#.."}},
    {':', {".....",
           "..#..",
           ".....",
           "..#..",
           "....."}},
    {'?', {".###.",
           "....#",
           "..##.",
           ".....",
           "..#.."}},
    {'!', {"..#..",
           "..#..",
           "..#..",
           ".....",
           "..#.."}},
    {'\\', {"#....",
            ".#...",
            "..#..",
            "...#.",
            "....#"}},
    {'|', {"..#..",
           "..#..",
           "..#..",
           "..#..",
           "..#.."}},
    {'{', {"..##.",
           "..#..",
           ".#...",
           "..#..",
           "..##."}},
    {'}', {".##..",
           "..#..",
           "...#.",
           "..#..",
           ".##.."}},
    {'<', {"...#.",
           "..#..",
           ".#...",
           "..#..",
           "...#."}},
    {'>', {".#...",
           "..#..",
           "...#.",
           "..#..",
           ".#..."}},
    {'[', {".##..",
           ".#...",
           ".#...",
           ".#...",
           ".##.."}},
    {']', {"..##.",
           "...#.",
           "...#.",
           "...#.",
           "..##."}},
};
// clang-format on

// Every picture stands beside the character FontCharset has at its index, and is 5 x 5 cells
// of '#' and '.'.
constexpr bool PicturesMatchCharset() {
    for (int j = 0; j < kGlyphCount; ++j) {
        if (kGlyphPictures[j].character != FontCharset[j]) return false;
        for (const char *row : kGlyphPictures[j].rows) {
            for (int l = 0; l < kGlyphSize; ++l) {
                if (row[l] != '#' && row[l] != '.') return false;
            }
            if (row[kGlyphSize] != '\0') return false;
        }
    }
    return FontCharset[kGlyphCount] == '\0';
}
static_assert(PicturesMatchCharset());

constexpr std::array<uint32_t, kGlyphCount * kGlyphCells> GlyphCells() {
    std::array<uint32_t, kGlyphCount * kGlyphCells> cells{};
    for (int j = 0; j < kGlyphCount; ++j) {
        for (int k = 0; k < kGlyphSize; ++k) {
            for (int l = 0; l < kGlyphSize; ++l) {
                cells[j * kGlyphCells + k * kGlyphSize + l] =
                    kGlyphPictures[j].rows[k][l] == '#' ? 1 : 0;
            }
        }
    }
    return cells;
}

constexpr std::array<int8_t, 256> GlyphOfByte() {
    std::array<int8_t, 256> glyphs{};
    for (int c = 0; c < 256; ++c) {
        glyphs[c] = -1;
        for (int j = kGlyphCount - 1; j >= 0; --j) {
            if (static_cast<unsigned char>(FontCharset[j]) == c) glyphs[c] = int8_t(j);
        }
    }
    return glyphs;
}

constexpr std::array<uint8_t, kGlyphCount * kGlyphSize> RowMasks(
    const std::array<uint32_t, kGlyphCount * kGlyphCells> &cells) {
    std::array<uint8_t, kGlyphCount * kGlyphSize> masks{};
    for (int j = 0; j < kGlyphCount; ++j) {
        for (int k = 0; k < kGlyphSize; ++k) {
            for (int l = 0; l < kGlyphSize; ++l) {
                if (cells[j * kGlyphCells + k * kGlyphSize + l] != 0) {
                    masks[j * kGlyphSize + k] = uint8_t(masks[j * kGlyphSize + k] | 1u << l);
                }
            }
        }
    }
    return masks;
}

}  // namespace

constexpr std::array<uint32_t, kGlyphCount *kGlyphCells> FontGlyphs = GlyphCells();
constexpr std::array<int8_t, 256> FontGlyphOfByte = GlyphOfByte();
constexpr std::array<uint8_t, kGlyphCount *kGlyphSize> FontRowMasks = RowMasks(FontGlyphs);

}  // namespace tavrine
