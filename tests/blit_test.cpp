// The blits: turns and scales against the image turned and stretched by hand, the alpha rule and
// the colour key on pixels worked out by hand, and arguments far off every edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/configurations.h"
#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/plain_images.h"
#include "tavrine.h"

using tavrine_test::GuardedDisplay;
using tavrine_test::Rgb565;

namespace {

class Blit : public tavrine_test::DrawStateTest {};

// A w x h image of distinct pixels (5-5-5-safe: bit 15 clear), rows `pad` pixels longer.
struct Sprite {
    uint32_t w, h, pitch;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;

    Sprite(uint32_t w, uint32_t h, uint32_t pad = 0, bool withAlpha = false)
        : w(w),
          h(h),
          pitch(w + pad),
          pixels(size_t(pitch) * h),
          alpha(withAlpha ? pixels.size() : 0) {
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                pixels[x + y * pitch] = uint16_t((x * 977 + y * 131 + 7) & 0x7FFF);
                if (withAlpha) alpha[x + y * pitch] = uint8_t(x * 40 + y * 17);
            }
        }
    }
    uint16_t at(uint32_t x, uint32_t y) const { return pixels[x + y * pitch]; }
    TavrineImage image() {
        return TavrineImage{pixels.data(), alpha.empty() ? nullptr : alpha.data(), w, h, pitch};
    }
};

// The sprite turned clockwise by `quarters` quarter turns, as a new sprite.
Sprite Turned(const Sprite &s, unsigned quarters) {
    const bool swap = quarters % 2 == 1;
    Sprite t(swap ? s.h : s.w, swap ? s.w : s.h);
    for (uint32_t v = 0; v < t.h; ++v) {
        for (uint32_t u = 0; u < t.w; ++u) {
            uint32_t x = u, y = v;
            switch (quarters % 4) {
                case 1:
                    x = v, y = s.h - 1 - u;
                    break;
                case 2:
                    x = s.w - 1 - u, y = s.h - 1 - v;
                    break;
                case 3:
                    x = s.w - 1 - v, y = u;
                    break;
            }
            t.pixels[u + v * t.pitch] = s.at(x, y);
        }
    }
    return t;
}

// A quarter, half and three-quarter turn at scale 1 is the image turned pixel for pixel, placed
// with the image's pixel (w / 2, h / 2) at the centre: in every layout and mode, even and odd
// sides, and the same for angles a whole turn away.
TEST_F(Blit, QuarterTurnsAreTheImageTurnedPixelForPixel) {
    const uint32_t sizes[][2] = {{6, 4}, {5, 7}, {8, 8}, {9, 3}, {1, 1}};
    tavrine_test::ForEachConfiguration(
        tavrine_test::kLayouts, tavrine_test::kAllModes, [&](const tavrine_test::Configuration &c) {
            for (const auto &size : sizes) {
                // A direct mode must keep the turned image on the display.
                const uint32_t side = std::min(c.layout.w, c.layout.h);
                if (!c.clips() && std::max(size[0], size[1]) >= side) continue;
                Sprite sprite(size[0], size[1], 2);
                const TavrineImage image = sprite.image();
                for (unsigned quarters = 0; quarters < 4; ++quarters) {
                    Sprite turned = Turned(sprite, quarters);
                    const TavrineImage turnedImage = turned.image();
                    // Where the centre pixel went in the turned image.
                    const uint32_t cu[] = {sprite.w / 2, sprite.h - 1 - sprite.h / 2,
                                           sprite.w - 1 - sprite.w / 2, sprite.h / 2};
                    const uint32_t cv[] = {sprite.h / 2, sprite.w / 2, sprite.h - 1 - sprite.h / 2,
                                           sprite.w - 1 - sprite.w / 2};
                    const uint32_t cx = c.layout.w / 2, cy = c.layout.h / 2;
                    GuardedDisplay got = c.Display(), want = c.Display();
                    got.Fill(0x1111);
                    want.Fill(0x1111);
                    const int32_t angle = int32_t(quarters * 16384) - (quarters % 2) * 65536;
                    ASSERT_TRUE(tavrine_test::DrawOn(got, c.mode, [&](uint16_t *s) {
                        Tavrine_BlitRotated(s, cx, cy, &image, angle, 65536, 0);
                    }));
                    Tavrine_Blit(want.surface(), cx - cu[quarters], cy - cv[quarters], &turnedImage,
                                 0, 0, turned.w, turned.h, 0);
                    EXPECT_TRUE(tavrine_test::SamePixels(got, want))
                        << sprite.w << "x" << sprite.h << " turned " << quarters
                        << " quarters, mode " << c.mode;
                    EXPECT_TRUE(got.GuardsIntact());
                }
            }
        });
}

// Scaled to its own size a blit is a copy; to twice its size each pixel becomes a 2 x 2 block;
// to a third of it, every third pixel from the middle one of each three.
TEST_F(Blit, ScalingSamplesThePixelUnderEachCentre) {
    GuardedDisplay d(30, 20);
    ASSERT_TRUE(d.Install());
    Sprite sprite(9, 6, 1);
    const TavrineImage image = sprite.image();
    Tavrine_BlitScaled(d.surface(), 0, 0, 9, 6, &image, 0);
    Tavrine_BlitScaled(d.surface(), 10, 0, 18, 12, &image, 0);
    Tavrine_BlitScaled(d.surface(), 0, 13, 3, 2, &image, 0);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            EXPECT_EQ(d.at(x, y), sprite.at(x, y)) << x << ", " << y;
    for (uint32_t y = 0; y < 12; ++y)
        for (uint32_t x = 0; x < 18; ++x)
            EXPECT_EQ(d.at(10 + x, y), sprite.at(x / 2, y / 2)) << x << ", " << y;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(d.at(x, 13 + y), sprite.at(3 * x + 1, 3 * y + 1)) << x << ", " << y;
    EXPECT_TRUE(d.GuardsIntact());
}

struct PixelCase {
    int32_t mode;
    uint32_t alpha;
    uint8_t imageAlpha;  // 0 for none
    bool keyed;
    uint16_t pixel, old, expected;
    const char *why;
};

// 5-6-5 pixels over one old pixel. Magenta (255, 0, 255) is the key until one is set.
const PixelCase kPixelCases[] = {
    {DM_CLIP | DM_SOLID, 255, 0, false, 0xF81F, 0x1234, 0xF81F, "solid: stored as it is"},
    {DM_CLIP | DM_SOLID, 255, 0, true, 0xF81F, 0x1234, 0x1234, "the default key is magenta"},
    {DM_CLIP | DM_SOLID, 255, 0, true, 0xF81E, 0x1234, 0xF81E, "one bit off the key is drawn"},
    {DM_CLIP | DM_ALPHA, 128, 0, false, 0xFFFF, 0x0000, Rgb565(15, 31, 15),
     "blended by the blend factor"},
    {DM_CLIP | DM_ALPHA, 128, 0, true, 0xF81F, 0x0000, 0x0000, "keyed, blended: left out"},
    {DM_CLIP | DM_SOLID, 255, 128, false, 0xFFFF, 0x0000, Rgb565(15, 31, 15),
     "alpha 128, solid: (248 * 128) >> 8 = 124"},
    {DM_CLIP | DM_SOLID, 255, 255, false, 0x0841, 0xFFFF, 0x0841, "alpha 255, solid: stored"},
    {DM_CLIP | DM_ALPHA, 255, 255, false, 0x0821, 0xFFFF, 0x0000,
     "alpha 255, blended at 255: (8 * 255) >> 8 = 7 and (4 * 255) >> 8 = 3, packed 0"},
    {DM_NOCLIP | DM_ALPHA, 0, 1, false, 0x0000, 0xFFFF, Rgb565(30, 62, 30),
     "alpha 1, blended at 0: factor 0 still blends"},
    {DM_NOCLIP | DM_SOLID, 255, 255, true, 0xF81F, 0x4321, 0x4321, "keyed beats alpha"},
};

TEST_F(Blit, EachPixelFollowsTheAlphaRuleAndTheKey) {
    for (const PixelCase &c : kPixelCases) {
        GuardedDisplay d(3, 1);
        ASSERT_TRUE(d.Install());
        d.at(1, 0) = c.old;
        uint16_t pixel = c.pixel;
        uint8_t alpha = c.imageAlpha;
        const TavrineImage image{&pixel, c.imageAlpha != 0 ? &alpha : nullptr, 1, 1, 1};
        Tavrine_SetDrawMode(c.mode);
        Tavrine_SetAlpha(c.alpha);
        const uint32_t flags = c.keyed ? TAVRINE_BLIT_KEY : 0;
        Tavrine_Blit(d.surface(), 1, 0, &image, 0, 0, 1, 1, flags);
        EXPECT_EQ(tavrine_test::Hex(d.at(1, 0)), tavrine_test::Hex(c.expected)) << c.why;
        EXPECT_EQ(d.at(0, 0), 0) << c.why;
        EXPECT_EQ(d.at(2, 0), 0) << c.why;
    }
    // A key set later, in the low bytes of its arguments, packed at the blit.
    GuardedDisplay d(1, 1);
    ASSERT_TRUE(d.Install());
    Tavrine_SetColourKey(0x108, 0x20C, 0x310);
    uint16_t pixel = Rgb565(1, 3, 2);
    const TavrineImage image{&pixel, nullptr, 1, 1, 1};
    Tavrine_Blit(d.surface(), 0, 0, &image, 0, 0, 1, 1, TAVRINE_BLIT_KEY);
    EXPECT_EQ(d.at(0, 0), 0);
    Tavrine_SetColourKey(255, 0, 255);
}

// A display whose rows are closer together than it is wide shares memory between rows: a row
// laid later overwrites the end of the one before. Each call must leave what the pixel-by-pixel
// walk leaves, and an enlarged row must not be copied from the row above where the two overlap
// (a copy between overlapping memory, which the sanitizer build reports).
TEST_F(Blit, RowsThatShareMemoryEndAsThePlainWalkLeavesThem) {
    for (const int32_t yPitch : {6, -6, 2}) {
        GuardedDisplay got(8, 5, TAVRINE_FORMAT_565, 2, yPitch),
            want(8, 5, TAVRINE_FORMAT_565, 2, yPitch);
        ASSERT_TRUE(got.Install());
        Sprite sprite(3, 2);
        const TavrineImage image = sprite.image();
        Tavrine_BlitScaled(got.surface(), 1, 0, 7, 5, &image, 0);
        Tavrine_Blit(got.surface(), 0, 1, &image, 0, 0, 3, 2, TAVRINE_BLIT_FLIP_Y);
        const tavrine_test::PlainBlitting b{0, 0, false};
        tavrine_test::PlainBlitScaled(want.surface(), {DM_CLIP | DM_SOLID, 255}, 1, 0, 7, 5, image,
                                      b);
        tavrine_test::PlainBlit(want.surface(), {DM_CLIP | DM_SOLID, 255}, 0, 1, image, 0, 0, 3, 2,
                                {TAVRINE_BLIT_FLIP_Y, 0, false});
        EXPECT_TRUE(tavrine_test::SameMemory(got, want)) << "row pitch " << yPitch;
    }
}

// A part of the display blitted onto the display (scrolling, moving a window) shows what was
// there before the call, whichever way it moves and however long its rows: the same as a blit
// from a copy of the display taken first.
struct MoveCase {
    uint32_t sx, sy, w, h, x, y;
    const char *what;
};

const MoveCase kMoves[] = {
    {1, 1, 64, 8, 2, 1, "a sprite's rows one pixel right"},
    {2, 1, 64, 8, 1, 1, "one pixel left"},
    {3, 2, 70, 9, 3, 3, "one row down"},
    {3, 3, 70, 9, 3, 2, "one row up"},
    {5, 4, 3, 5, 6, 5, "a few pixels down and right"},
    {0, 2, 300, 10, 7, 0, "long rows up and right"},
    {9, 0, 300, 10, 0, 4, "long rows down and left"},
    {4, 4, 100, 30, 0, 0, "cut to the image"},
};

TEST_F(Blit, PartOfTheDisplayMovedOntoItselfShowsWhatWasThere) {
    for (const MoveCase &m : kMoves) {
        GuardedDisplay got(320, 24), want(320, 24);
        for (uint32_t y = 0; y < 24; ++y) {
            for (uint32_t x = 0; x < 320; ++x)
                got.at(x, y) = want.at(x, y) = uint16_t((x * 977 + y * 131 + 7) & 0x7FFF);
        }
        std::vector<uint16_t> before(320 * 24);
        for (uint32_t y = 0; y < 24; ++y) {
            for (uint32_t x = 0; x < 320; ++x)
                before[x + y * 320] = got.at(x, y);
        }
        const TavrineImage copy{before.data(), nullptr, 320, 24, 320};
        ASSERT_TRUE(want.Install());
        Tavrine_Blit(want.surface(), m.x, m.y, &copy, m.sx, m.sy, m.w, m.h, 0);
        ASSERT_TRUE(got.Install());
        const TavrineImage itself{got.surface(), nullptr, 320, 24, 320};
        Tavrine_Blit(got.surface(), m.x, m.y, &itself, m.sx, m.sy, m.w, m.h, 0);
        EXPECT_TRUE(tavrine_test::SameMemory(got, want)) << m.what;
    }
}

// Wild sizes, positions, scales and regions: whatever lands is drawn, nothing outside, and the
// calls return (each visits only what lands).
TEST_F(Blit, WildArgumentsDrawOnlyWhatLands) {
    GuardedDisplay d(40, 30);
    ASSERT_TRUE(d.Install());
    Sprite sprite(7, 5, 0, true);
    const TavrineImage image = sprite.image();
    const uint32_t huge = 0xFFFFFFFFu;
    Tavrine_Blit(d.surface(), huge - 2, huge - 1, &image, 0, 0, huge, huge, 7);
    Tavrine_Blit(d.surface(), 3, 3, &image, huge, 0, 5, 5, 0);
    Tavrine_BlitScaled(d.surface(), huge - 100, huge - 100, huge, huge, &image, 7);
    Tavrine_BlitScaled(d.surface(), 0, 0, 0, 30, &image, 0);
    Tavrine_BlitRotated(d.surface(), 20, 15, &image, 12345, huge, 3);
    Tavrine_BlitRotated(d.surface(), 20, 15, &image, -999, 1, 0);
    Tavrine_BlitRotated(d.surface(), 20, 15, &image, 4000, 0, 0);
    Tavrine_BlitRotated(d.surface(), huge, huge, &image, 20000, 1u << 31, 1);
    EXPECT_TRUE(d.GuardsIntact());
    // Stretched over 2^32 - 1 pixels from 100 pixels up and left of the display, the image's
    // first pixel covers the display: (2 * 100 + 1) * 7 / (2 * (2^32 - 1)) is 0.
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    GuardedDisplay e(4, 4);
    ASSERT_TRUE(e.Install());
    Sprite opaque(7, 5);
    const TavrineImage opaqueImage = opaque.image();
    Tavrine_BlitScaled(e.surface(), huge - 100, huge - 100, huge, huge, &opaqueImage, 0);
    EXPECT_EQ(e.at(0, 0), opaque.at(0, 0));
    EXPECT_EQ(e.at(3, 3), opaque.at(0, 0));
    EXPECT_TRUE(e.GuardsIntact());
}

}  // namespace
