// Pixel formats, draw modes and single-pixel access.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::GuardedDisplay;
using tavrine_test::Rgb555;
using tavrine_test::Rgb565;

namespace {

class PixelFormat : public tavrine_test::DrawStateTest {};
class DrawMode : public tavrine_test::DrawStateTest {};
class Blend : public tavrine_test::DrawStateTest {};
class Addressing : public tavrine_test::DrawStateTest {};
class Startup : public tavrine_test::DrawStateTest {};
class Version : public tavrine_test::DrawStateTest {};

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb &) const = default;
};

Rgb Read(uint16_t *surface, uint32_t x, uint32_t y) {
    Rgb c{1, 2, 3};
    Tavrine_GetPixel(surface, x, y, &c.r, &c.g, &c.b);
    return c;
}

uint16_t Written(uint32_t format, uint32_t r, uint32_t g, uint32_t b) {
    GuardedDisplay d(4, 4, format);
    EXPECT_TRUE(d.Install());
    Tavrine_SetPixel(d.surface(), 1, 1, r, g, b);
    EXPECT_TRUE(d.GuardsIntact());
    return d.at(1, 1);
}

TEST_F(PixelFormat, OnlyTheExact555WordSelects555) {
    const struct {
        uint32_t format;
        uint16_t red;
    } cases[] = {{0x40, 0x7C00}, {0x60, 0xF800}, {0x80, 0xF800}, {0, 0xF800}, {0xC0, 0xF800}};
    for (const auto &c : cases) {
        EXPECT_EQ(Written(c.format, 255, 0, 0), c.red) << "format word " << c.format;
    }
}

TEST_F(PixelFormat, PacksDropLowBitsOfEachComponent) {
    const struct {
        uint32_t r, g, b;
        uint16_t p565, p555;
    } cases[] = {
        {255, 255, 255, 0xFFFF, 0x7FFF},
        {255, 0, 0, Rgb565(31, 0, 0), Rgb555(31, 0, 0)},
        {0x12, 0x34, 0x56, Rgb565(2, 13, 10), Rgb555(2, 6, 10)},
        {7, 3, 7, 0, 0},
        // Only the low 8 bits of each argument count.
        {0x1FF, 0x100, 0xFFFFFF08, Rgb565(31, 0, 1), Rgb555(31, 0, 1)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Written(TAVRINE_FORMAT_565, c.r, c.g, c.b), c.p565) << c.r << "," << c.g;
        EXPECT_EQ(Written(TAVRINE_FORMAT_555, c.r, c.g, c.b), c.p555) << c.r << "," << c.g;
    }
}

// Unpacking puts each field at the top of its byte with zero low bits, bit 15 of a 5-5-5 pixel is
// ignored, and packing what was unpacked gives back the pixel: checked over every 16-bit value.
TEST_F(PixelFormat, UnpackThenPackIsTheIdentityOnEveryPixel) {
    for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
        GuardedDisplay d(2, 1, format);
        ASSERT_TRUE(d.Install());
        for (uint32_t p = 0; p <= 0xFFFF; ++p) {
            d.at(0, 0) = uint16_t(p);
            const Rgb c = Read(d.surface(), 0, 0);
            Tavrine_SetPixel(d.surface(), 1, 0, c.r, c.g, c.b);
            const uint16_t expected = format == TAVRINE_FORMAT_555 ? (p & 0x7FFF) : p;
            ASSERT_EQ(d.at(1, 0), expected) << "format " << format << " pixel " << p;
            ASSERT_EQ(c.b & 7, 0);
            ASSERT_EQ(c.r & 7, 0);
        }
        d.at(0, 0) = 0xFFFF;
        EXPECT_EQ(Read(d.surface(), 0, 0),
                  (format == TAVRINE_FORMAT_565 ? Rgb{248, 252, 248} : Rgb{248, 248, 248}));
    }
}

// Whether a mode clips shows in a write one past the right edge: direct, it lands on the first
// pixel of the next row. Whether it blends shows with alpha 0 over (248, 252, 248).
struct ModeBehaviour {
    bool clips;
    bool blends;
};

ModeBehaviour Observe(int32_t mode) {
    GuardedDisplay d(4, 4);
    EXPECT_TRUE(d.Install());
    Tavrine_SetAlpha(0);
    Tavrine_SetDrawMode(mode);
    d.at(0, 1) = 0xFFFF;
    Tavrine_SetPixel(d.surface(), 4, 0, 0, 0, 0);
    const bool clips = d.at(0, 1) == 0xFFFF;
    d.at(2, 2) = 0xFFFF;
    Tavrine_SetPixel(d.surface(), 2, 2, 255, 255, 255);
    const bool blends = d.at(2, 2) != 0xFFFF;
    return {clips, blends};
}

TEST_F(DrawMode, OnlyTheClipAndAlphaBitsCount) {
    const struct {
        int32_t mode;
        bool clips, blends;
    } cases[] = {
        {0, false, false},  {1, true, false},     {4, false, true},
        {13, true, true},   {9, true, false},     {5, true, true},
        {10, false, false}, {6, false, true},     {2, false, false},
        {8, false, false},  {0x105, true, true},  {0x100, false, false},
        {-1, true, true},   {0xFA, false, false}, {DM_NOCLIP | DM_ALPHA, false, true},
    };
    for (const auto &c : cases) {
        const ModeBehaviour m = Observe(c.mode);
        EXPECT_EQ(m.clips, c.clips) << "mode " << c.mode;
        EXPECT_EQ(m.blends, c.blends) << "mode " << c.mode;
    }
}

TEST_F(DrawMode, ClippedModesIgnoreEveryPixelOffTheDisplay) {
    for (int32_t mode : {DM_CLIP | DM_SOLID, DM_CLIP | DM_ALPHA}) {
        GuardedDisplay d(240, 320);
        ASSERT_TRUE(d.Install());
        Tavrine_SetDrawMode(mode);
        const uint32_t wild[][2] = {{240, 0},        {0, 320},        {0xFFFFFFFF, 0},
                                    {0, 0xFFFFFFFF}, {0x80000000, 5}, {5, 0x80000000},
                                    {240, 319},      {239, 320}};
        for (const auto &p : wild) {
            Tavrine_SetPixel(d.surface(), p[0], p[1], 255, 255, 255);
            Rgb c{1, 2, 3};
            Tavrine_GetPixel(d.surface(), p[0], p[1], &c.r, &c.g, &c.b);
            EXPECT_EQ(c, (Rgb{1, 2, 3}));
        }
        EXPECT_EQ(d.CountNot(0), 0u);
        EXPECT_TRUE(d.GuardsIntact());
        Tavrine_SetPixel(d.surface(), 239, 319, 255, 255, 255);
        EXPECT_EQ(d.CountNot(0), 1u);
    }
}

TEST_F(Blend, MatchesTheLibraryArithmetic) {
    const struct {
        uint32_t format, alpha;
        uint16_t old;
        uint32_t r, g, b;
        uint16_t expected;
    } cases[] = {
        // (255 * 128) >> 8 = 127 on black.
        {TAVRINE_FORMAT_565, 128, 0, 255, 255, 255, Rgb565(15, 31, 15)},
        // Alpha 0 is not a no-op: each nonzero component drops one step.
        {TAVRINE_FORMAT_565, 0, 0xFFFF, 0, 0, 0, Rgb565(30, 62, 30)},
        // Alpha 255 drops a component of 8 to 7, below the first red step.
        {TAVRINE_FORMAT_565, 255, 0, 8, 4, 8, Rgb565(0, 0, 0)},
        {TAVRINE_FORMAT_565, 255, 0, 255, 255, 255, Rgb565(31, 63, 31)},
        {TAVRINE_FORMAT_555, 128, 0, 255, 255, 255, Rgb555(15, 15, 15)},
        {TAVRINE_FORMAT_555, 0, 0x7FFF, 0, 0, 0, Rgb555(30, 30, 30)},
        // Alpha is the low byte of the argument.
        {TAVRINE_FORMAT_565, 0x180, 0, 255, 255, 255, Rgb565(15, 31, 15)},
    };
    for (const auto &c : cases) {
        GuardedDisplay d(2, 2, c.format);
        ASSERT_TRUE(d.Install());
        Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
        Tavrine_SetAlpha(c.alpha);
        d.at(1, 1) = c.old;
        Tavrine_SetPixel(d.surface(), 1, 1, c.r, c.g, c.b);
        EXPECT_EQ(d.at(1, 1), c.expected) << "alpha " << c.alpha << " old " << c.old;
    }
}

// Every alpha, random colours over random pixels, against the blend written out longhand.
TEST_F(Blend, AgreesWithLonghandForEveryAlpha) {
    std::mt19937 rng(1234);
    for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
        GuardedDisplay d(1, 1, format);
        ASSERT_TRUE(d.Install());
        Tavrine_SetDrawMode(DM_NOCLIP | DM_ALPHA);
        for (uint32_t alpha = 0; alpha < 256; ++alpha) {
            Tavrine_SetAlpha(alpha);
            for (int i = 0; i < 64; ++i) {
                const uint16_t old = uint16_t(rng());
                const uint8_t c[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
                const bool is555 = format == TAVRINE_FORMAT_555;
                const unsigned oldC[3] = {
                    is555 ? (old >> 7) & 0xF8u : (old >> 8) & 0xF8u,
                    is555 ? (old >> 2) & 0xF8u : (old >> 3) & 0xFCu,
                    (old << 3) & 0xFFu,
                };
                unsigned m[3];
                for (int k = 0; k < 3; ++k)
                    m[k] = (c[k] * alpha + oldC[k] * (255 - alpha)) >> 8;
                const uint16_t expected =
                    is555 ? uint16_t((m[0] & 0xF8) << 7 | (m[1] & 0xF8) << 2 | m[2] >> 3)
                          : uint16_t((m[0] & 0xF8) << 8 | (m[1] & 0xFC) << 3 | m[2] >> 3);
                d.at(0, 0) = old;
                Tavrine_SetPixel(d.surface(), 0, 0, c[0], c[1], c[2]);
                ASSERT_EQ(d.at(0, 0), expected) << "alpha " << alpha << " old " << old;
            }
        }
    }
}

TEST_F(Addressing, FollowsNegativeAndPaddedPitches) {
    {
        // Mirrored: x runs right to left.
        GuardedDisplay d(4, 2, TAVRINE_FORMAT_565, -2, 8);
        ASSERT_TRUE(d.Install());
        Tavrine_SetPixel(d.surface(), 1, 0, 255, 0, 0);
        EXPECT_EQ(d.surface()[-1], 0xF800);
    }
    {
        // Rotated: a column of the display is a row of memory.
        GuardedDisplay d(320, 240, TAVRINE_FORMAT_565, -480, 2);
        ASSERT_TRUE(d.Install());
        Tavrine_SetPixel(d.surface(), 1, 0, 255, 0, 0);
        Tavrine_SetPixel(d.surface(), 0, 1, 0, 0, 255);
        EXPECT_EQ(d.surface()[-240], 0xF800);
        EXPECT_EQ(d.surface()[1], 0x001F);
        Tavrine_SetPixel(d.surface(), 319, 239, 255, 255, 255);
        EXPECT_EQ(d.at(319, 239), 0xFFFF);
        Rgb c = Read(d.surface(), 0, 1);
        EXPECT_EQ(c, (Rgb{0, 0, 248}));
        EXPECT_TRUE(d.GuardsIntact());
    }
    {
        // Padded rows: 5 pixels in a 16-byte row.
        GuardedDisplay d(5, 3, TAVRINE_FORMAT_555, 2, 16);
        ASSERT_TRUE(d.Install());
        Tavrine_SetPixel(d.surface(), 4, 2, 255, 0, 0);
        EXPECT_EQ(d.surface()[2 * 8 + 4], 0x7C00);
        Tavrine_SetPixel(d.surface(), 5, 2, 255, 0, 0);
        EXPECT_TRUE(d.GuardsIntact());
    }
    {
        // Bottom-up rows: row y lies y rows before row 0 in memory.
        GuardedDisplay d(5, 3, TAVRINE_FORMAT_565, 2, -10);
        ASSERT_TRUE(d.Install());
        Tavrine_SetPixel(d.surface(), 4, 2, 0, 0, 255);
        EXPECT_EQ(d.surface()[-2 * 5 + 4], 0x001F);
        Tavrine_SetPixel(d.surface(), 4, 3, 0, 0, 255);
        Tavrine_SetPixel(d.surface(), 5, 0, 0, 0, 255);
        EXPECT_EQ(d.CountNot(0), 1u);
        EXPECT_TRUE(d.GuardsIntact());
    }
}

TEST_F(Startup, NotificationRestoresCheckedSolidAndKeepsAlpha) {
    GuardedDisplay d(4, 4);
    ASSERT_TRUE(d.Install());
    Tavrine_SetAlpha(128);
    Tavrine_SetDrawMode(DM_NOCLIP | DM_ALPHA);
    TavrineHost_Notify();
    // Checked solid again: off-display writes are dropped, on-display ones replace.
    d.at(0, 1) = 0x1234;
    Tavrine_SetPixel(d.surface(), 4, 0, 0, 0, 0);
    EXPECT_EQ(d.at(0, 1), 0x1234);
    Tavrine_SetPixel(d.surface(), 0, 0, 255, 255, 255);
    EXPECT_EQ(d.at(0, 0), 0xFFFF);
    // The blend factor survived.
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    d.at(1, 1) = 0;
    Tavrine_SetPixel(d.surface(), 1, 1, 255, 255, 255);
    EXPECT_EQ(d.at(1, 1), Rgb565(15, 31, 15));
}

TEST_F(Version, WritesExactlyFifteenBytes) {
    std::array<char, 32> buffer;
    buffer.fill('\x55');
    Tavrine_GetVersion(buffer.data());
    EXPECT_EQ(std::memcmp(buffer.data(), "Tavrine V0.35A", 15), 0);
    EXPECT_EQ(buffer[14], '\0');
    EXPECT_EQ(buffer[15], '\x55');
}

}  // namespace
