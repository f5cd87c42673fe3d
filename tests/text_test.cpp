// String printing in the built-in font: glyph cells, case folding, blank cells and clipping.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "support/configurations.h"
#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/plot_counts.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::CountPlots;
using tavrine_test::GuardedDisplay;
using tavrine_test::kAllModes;
using tavrine_test::Layout;
using tavrine_test::Point;
using tavrine_test::Rgb565;
using tavrine_test::SameMemory;
using tavrine_test::SamePixels;
using tavrine_test::SamePlots;
using tavrine_test::Tally;

namespace {

class Text : public tavrine_test::DrawStateTest {};

constexpr uint16_t kWhite = 0xFFFF;
constexpr char kFontCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$+-*/=%\"'#@_(),.;:?!\\|{}<>[]";

// The cells of a glyph picture ('#' set) placed at (x, y).
std::vector<Point> Cells(const std::vector<std::string> &rows, uint32_t x = 0, uint32_t y = 0) {
    std::vector<Point> cells;
    for (uint32_t k = 0; k < rows.size(); ++k) {
        for (uint32_t l = 0; l < rows[k].size(); ++l) {
            if (rows[k][l] == '#') cells.push_back({x + l, y + k});
        }
    }
    return cells;
}

// Every glyph of the font as it must look, eight characters to a band: each band's five rows show
// its eight glyphs side by side, left to right in the order of the characters above them, one
// column apart ('#' set, '.' clear). The test's own copy, so that a fault in the library's table
// shows against it.
struct GlyphBand {
    const char *characters;
    const char *rows[5];
};

// clang-format off
constexpr GlyphBand kGlyphBands[] = {
    {"ABCDEFGH",
     {".###. ####. .###. ####. .#### .#### .#### #...#",
      "#...# #...# #...# #...# #.... #.... #.... #...#",
      "##### ####. #.... #...# ##### ##### #.### #####",
      "#...# #...# #...# #...# #.... #.... #...# #...#",
      "#...# ####. .###. ####. .#### #.... .#### #...#"}},
    {"IJKLMNOP",
     {".###. ..### #...# #.... #...# #...# .###. ####.",
      "..#.. ....# #..#. #.... ##.## ##..# #...# #...#",
      "..#.. ....# ###.. #.... #.#.# #.#.# #...# ####.",
      "..#.. #...# #..#. #.... #...# #..## #...# #....",
      ".###. .###. #...# ##### #...# #...# .###. #...."}},
    {"QRSTUVWX",
     {".###. ####. .#### ##### #...# #...# #.#.# #...#",
      "#...# #...# #.... ..#.. #...# #...# #.#.# .#.#.",
      "#...# ####. .###. ..#.. #...# #...# #.#.# ..#..",
      "#..## #..#. ....# ..#.. #...# .#.#. #.#.# .#.#.",
      ".#### #...# ####. ..#.. .###. ..#.. .#.#. #...#"}},
    {"YZ012345",
     {"#...# ##### .###. ..#.. ####. ####. ..##. #####",
      "#...# ...#. #...# .##.. ....# ....# .#.#. #....",
      ".#.#. ..#.. #...# ..#.. .###. .###. #..#. ####.",
      "..#.. .#... #...# ..#.. #.... ....# ##### ....#",
      "..#.. ##### .###. ..#.. ##### ####. ...#. ####."}},
    {"6789$+-*",
     {".###. ##### .###. .###. .#### ..#.. ..... .....",
      "#.... ....# #...# #...# #.#.. ..#.. ..... .#.#.",
      "####. ...#. .###. .#### .###. ##### ##### ..#..",
      "#...# ..#.. #...# ....# ..#.# ..#.. ..... .#.#.",
      ".###. .#... .###. .###. ####. ..#.. ..... ....."}},
    {"/=%\"'#@_",
     {"....# ..... #...# .#.#. ..#.. .#.#. .###. .....",
      "...#. ##### ...#. .#.#. ..#.. ##### #...# .....",
      "..#.. ..... ..#.. ..... ..... .#.#. #.### .....",
      ".#... ##### .#... ..... ..... ##### #.#.# .....",
      "#.... ..... #...# ..... ..... .#.#. .#### #####"}},
    {"(),.;:?!",
     {"..#.. ..#.. ..... ..... ..... ..... .###. ..#..",
      ".#... ...#. ..... ..... ..#.. ..#.. ....# ..#..",
      ".#... ...#. ..... ..... ..... ..... ..##. ..#..",
      ".#... ...#. ..#.. ..... ..#.. ..#.. ..... .....",
      "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.. ..#.."}},
    {"\\|{}<>[]",
     {"#.... ..#.. ..##. .##.. ...#. .#... .##.. ..##.",
      ".#... ..#.. ..#.. ..#.. ..#.. ..#.. .#... ...#.",
      "..#.. ..#.. .#... ...#. .#... ...#. .#... ...#.",
      "...#. ..#.. ..#.. ..#.. ..#.. ..#.. .#... ...#.",
      "....# ..#.. ..##. .##.. ...#. .#... .##.. ..##."}},
};
// clang-format on

// The picture rows of `c` as the bands show them, or none for a character the font lacks.
std::vector<std::string> GlyphPicture(char c) {
    for (const GlyphBand &band : kGlyphBands) {
        const char *at = std::strchr(band.characters, c);
        if (c == '\0' || at == nullptr) continue;
        const size_t i = size_t(at - band.characters);
        std::vector<std::string> rows;
        for (const char *row : band.rows)
            rows.push_back(std::string(row + 6 * i, 5));
        return rows;
    }
    return {};
}

TEST_F(Text, LetterIIsNineCallsInRowOrder) {
    GuardedDisplay d(8, 8);
    const std::vector<Point> expected = {{1, 0}, {2, 0}, {3, 0}, {2, 1}, {2, 2},
                                         {2, 3}, {1, 4}, {2, 4}, {3, 4}};
    for (bool clip : {true, false}) {
        EXPECT_TRUE(SamePlots(
            CountPlots(d, clip,
                       [](uint16_t *s) { Tavrine_PrintString(s, "I", 0, 0, 255, 255, 255); }),
            Tally(expected)));
    }
}

TEST_F(Text, GlyphsAsDrawn) {
    const struct {
        const char *text;
        std::vector<std::string> rows;
    } cases[] = {
        {"Q", {".###.", "#...#", "#...#", "#..##", ".####"}},
        {"q", {".###.", "#...#", "#...#", "#..##", ".####"}},
        {"4", {"..##.", ".#.#.", "#..#.", "#####", "...#."}},
        {"\"", {".#.#.", ".#.#.", ".....", ".....", "....."}},
        {"'", {"..#..", "..#..", ".....", ".....", "....."}},
        {"\\", {"#....", ".#...", "..#..", "...#.", "....#"}},
        {"@", {".###.", "#...#", "#.###", "#.#.#", ".####"}},
        {"]", {"..##.", "...#.", "...#.", "...#.", "..##."}},
        // Two cells, the second from x = 6.
        {"-|", {"........#..", "........#..", "#####...#..", "........#..", "........#.."}},
    };
    GuardedDisplay d(16, 8);
    for (const auto &c : cases) {
        EXPECT_TRUE(SamePlots(
            CountPlots(d, true,
                       [&](uint16_t *s) { Tavrine_PrintString(s, c.text, 0, 0, 255, 255, 255); }),
            Tally(Cells(c.rows))))
            << c.text;
    }
}

// Each of the 64 characters (and each letter in lower case) alone, in every mode, against its
// picture; then all 64 in one string, each in its own cell. A glyph the lookup does not find, or
// finds in the wrong place, shows as the first pixel that differs.
TEST_F(Text, EveryGlyphIsDrawnAsItsPicture) {
    std::string all;
    for (const GlyphBand &band : kGlyphBands)
        all += band.characters;
    ASSERT_EQ(all, kFontCharacters);
    std::vector<std::string> texts;
    for (char c : all) {
        texts.push_back(std::string(1, c));
        if (c >= 'A' && c <= 'Z') texts.push_back(std::string(1, char(c - 'A' + 'a')));
    }
    for (const std::string &text : texts) {
        const char capital = text[0] >= 'a' && text[0] <= 'z' ? char(text[0] - 'a' + 'A') : text[0];
        const std::vector<Point> cells = Cells(GlyphPicture(capital), 1, 1);
        ASSERT_FALSE(cells.empty()) << text;
        for (int32_t mode : kAllModes) {
            // A margin of one pixel around the cell shows a glyph drawn out of place.
            GuardedDisplay got(8, 7), want(8, 7);
            got.Fill(0x1234);
            want.Fill(0x1234);
            ASSERT_TRUE(want.Install());
            Tavrine_SetDrawMode(mode);
            for (const Point &p : cells)
                Tavrine_SetPixel(want.surface(), p.first, p.second, 255, 255, 0);
            ASSERT_TRUE(got.Install());
            Tavrine_SetDrawMode(mode);
            Tavrine_PrintString(got.surface(), text.c_str(), 1, 1, 255, 255, 0);
            EXPECT_TRUE(SamePixels(got, want)) << "'" << text << "' in mode " << mode;
            EXPECT_TRUE(got.GuardsIntact()) << "'" << text << "' in mode " << mode;
        }
    }

    GuardedDisplay got(6 * 64, 5), want(6 * 64, 5);
    for (size_t i = 0; i < all.size(); ++i) {
        for (const Point &p : Cells(GlyphPicture(all[i]), uint32_t(6 * i), 0))
            want.at(p.first, p.second) = kWhite;
    }
    ASSERT_TRUE(got.Install());
    Tavrine_PrintString(got.surface(), all.c_str(), 0, 0, 255, 255, 255);
    EXPECT_TRUE(SamePixels(got, want)) << "the whole font in one string";
}

// The direct modes check nothing, text included: a cell past the right or the bottom edge is
// written where the pitches put it, x * (xPitch / 2) + y * (yPitch / 2) units from the surface,
// as every other direct call writes it. Here that is the padding of the rows (or of the
// columns of a rotated display) and the guard after the last row.
TEST_F(Text, DirectModesWriteCellsPastTheEdgeWhereThePitchesPutThem) {
    const struct {
        const char *what;
        Layout layout;
        uint32_t x, y;
    } cases[] = {
        {"past the right edge into the row padding", {10, 7, 2, 48}, 10 - 3, 1},
        {"mirrored, past the right edge into the row padding", {10, 7, -2, 48}, 10 - 3, 2},
        {"rotated, past the bottom edge into the column padding", {10, 7, 32, 2}, 2, 7 - 3},
        {"past the bottom edge into the guard", {10, 7, 2, 20}, 1, 7 - 2},
    };
    constexpr uint16_t kMagenta = Rgb565(31, 0, 31);
    for (const auto &c : cases) {
        const Layout &l = c.layout;
        for (int32_t mode : {DM_NOCLIP | DM_SOLID, DM_NOCLIP | DM_ALPHA}) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            GuardedDisplay got(l.w, l.h, TAVRINE_FORMAT_565, l.xPitch, l.yPitch, 256);
            GuardedDisplay want(l.w, l.h, TAVRINE_FORMAT_565, l.xPitch, l.yPitch, 256);
            got.Fill(0x0841);
            want.Fill(0x0841);
            ASSERT_TRUE(want.Install());
            Tavrine_SetDrawMode(mode);
            Tavrine_SetAlpha(160);
            int offDisplay = 0;
            for (size_t i = 0; i < 2; ++i) {
                for (const Point &p : Cells(GlyphPicture("AB"[i]), c.x + 6 * uint32_t(i), c.y)) {
                    offDisplay += p.first >= l.w || p.second >= l.h;
                    const int64_t index =
                        int64_t(p.first) * (l.xPitch >> 1) + int64_t(p.second) * (l.yPitch >> 1);
                    if (mode & DM_ALPHA) {
                        Tavrine_SetPixel(want.surface(), p.first, p.second, 255, 0, 255);
                    } else {
                        want.unit(index) = kMagenta;
                    }
                }
            }
            ASSERT_GT(offDisplay, 0);
            ASSERT_TRUE(got.Install());
            Tavrine_SetDrawMode(mode);
            Tavrine_SetAlpha(160);
            Tavrine_PrintString(got.surface(), "AB", c.x, c.y, 255, 0, 255);
            EXPECT_TRUE(SameMemory(got, want));
        }
    }
}

TEST_F(Text, LowerCaseDrawsAsCapitalsAndLeavesTheStringAlone) {
    char text[] = "Hello, world";
    GuardedDisplay mixed(80, 8), upper(80, 8);
    ASSERT_TRUE(mixed.Install());
    Tavrine_PrintString(mixed.surface(), text, 1, 2, 255, 255, 255);
    ASSERT_TRUE(upper.Install());
    Tavrine_PrintString(upper.surface(), "HELLO, WORLD", 1, 2, 255, 255, 255);
    EXPECT_TRUE(SamePixels(mixed, upper));
    EXPECT_NE(mixed.CountNot(0), 0u);
    EXPECT_STREQ(text, "Hello, world");
}

TEST_F(Text, BlankCellsWriteNothing) {
    GuardedDisplay spaced(40, 8), apart(40, 8);
    for (GuardedDisplay *d : {&spaced, &apart})
        d->Fill(0x1234);
    ASSERT_TRUE(spaced.Install());
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);  // a write would show even in the background colour
    Tavrine_PrintString(spaced.surface(), "A A", 0, 0, 255, 255, 255);
    ASSERT_TRUE(apart.Install());
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_PrintString(apart.surface(), "A", 0, 0, 255, 255, 255);
    Tavrine_PrintString(apart.surface(), "A", 12, 0, 255, 255, 255);
    EXPECT_TRUE(SamePixels(spaced, apart));

    GuardedDisplay blank(40, 8);
    blank.Fill(0x1234);
    ASSERT_TRUE(blank.Install());
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_PrintString(blank.surface(), "", 0, 0, 255, 255, 255);
    Tavrine_PrintString(blank.surface(), "  &\t~`^", 0, 0, 255, 255, 255);
    Tavrine_PrintString(blank.surface(), nullptr, 0, 0, 255, 255, 255);
    EXPECT_EQ(blank.CountNot(0x1234), 0u);
}

// Every byte from 1 to 255 in one string: the font's characters and the lower-case ASCII letters
// are drawn in their cells, every other cell (bytes from 0x80 up among them) stays as it was,
// whatever the locale.
TEST_F(Text, EveryByteIsSafe) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(char(c));
    const char *locales[] = {"C", "C.UTF-8", "C.utf8"};
    for (const char *locale : locales) {
        if (std::setlocale(LC_CTYPE, locale) == nullptr) continue;
        GuardedDisplay whole(6 * 255, 5), cells(6 * 255, 5);
        ASSERT_TRUE(whole.Install());
        Tavrine_PrintString(whole.surface(), all.c_str(), 0, 0, 255, 255, 255);
        ASSERT_TRUE(cells.Install());
        for (int c = 1; c < 256; ++c) {
            const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
            if (c < 0x80 && std::strchr(kFontCharacters, upper) != nullptr) {
                const char one[] = {upper, '\0'};
                Tavrine_PrintString(cells.surface(), one, uint32_t(6 * (c - 1)), 0, 255, 255, 255);
            }
        }
        EXPECT_TRUE(SamePixels(whole, cells)) << locale;
        EXPECT_TRUE(whole.GuardsIntact());
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST_F(Text, FiftyCharactersClipAtTheRightEdge) {
    const std::string fifty = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
    ASSERT_EQ(fifty.size(), 50u);
    // On a wide enough display the last character's cell starts at x = 294.
    GuardedDisplay wide(300, 5);
    ASSERT_TRUE(wide.Install());
    Tavrine_PrintString(wide.surface(), fifty.c_str(), 0, 0, 255, 255, 255);
    EXPECT_EQ(wide.at(294, 1), kWhite);  // 'D': "#...#" on row 1
    EXPECT_EQ(wide.at(298, 1), kWhite);
    for (uint32_t y = 0; y < 5; ++y)
        EXPECT_EQ(wide.at(299, y), 0) << y;

    // On a 240-wide display everything from character 40 on falls off the right edge.
    GuardedDisplay narrow(240, 5), forty(240, 5);
    ASSERT_TRUE(narrow.Install());
    Tavrine_PrintString(narrow.surface(), fifty.c_str(), 0, 0, 255, 255, 255);
    ASSERT_TRUE(forty.Install());
    Tavrine_PrintString(forty.surface(), fifty.substr(0, 40).c_str(), 0, 0, 255, 255, 255);
    EXPECT_TRUE(SamePixels(narrow, forty));
    EXPECT_EQ(narrow.at(238, 1), kWhite);  // character 39, '3': "....#" on row 1
    EXPECT_TRUE(narrow.GuardsIntact());
}

TEST_F(Text, ClipsLeftAndAbove) {
    GuardedDisplay d(8, 8);
    EXPECT_TRUE(SamePlots(CountPlots(d, true,
                                     [](uint16_t *s) {
                                         Tavrine_PrintString(s, "I", uint32_t(-2), 0, 255, 255,
                                                             255);
                                     }),
                          Tally({{0, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}})));
    EXPECT_TRUE(SamePlots(CountPlots(d, true,
                                     [](uint16_t *s) {
                                         Tavrine_PrintString(s, "I", 0, uint32_t(-3), 255, 255,
                                                             255);
                                     }),
                          Tally({{2, 0}, {1, 1}, {2, 1}, {3, 1}})));
}

// Cells that start left of or above the display, from well off it to just onto it: those whose
// coordinates wrap past 2^32 - 1 land their right or lower part, the others nothing at all.
TEST_F(Text, CellsStartingOffTheDisplayLandWhatWrapsOntoIt) {
    GuardedDisplay d(8, 8);
    const std::string text = "#8M";
    for (uint32_t back = 0; back <= 20; ++back) {
        for (const bool vertical : {false, true}) {
            const uint32_t x = vertical ? 1 : uint32_t(0) - back;
            const uint32_t y = vertical ? uint32_t(0) - back : 2;
            std::vector<Point> expected;
            for (size_t i = 0; i < text.size(); ++i) {
                for (const Point &p : Cells(GlyphPicture(text[i]), x + uint32_t(6 * i), y)) {
                    if (p.first < d.width() && p.second < d.height()) expected.push_back(p);
                }
            }
            EXPECT_TRUE(SamePlots(CountPlots(d, true,
                                             [&](uint16_t *s) {
                                                 Tavrine_PrintString(s, text.c_str(), x, y, 255,
                                                                     255, 255);
                                             }),
                                  Tally(expected)))
                << "starting " << back << (vertical ? " rows above" : " columns left");
        }
    }
}

}  // namespace
