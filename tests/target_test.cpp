// Drawing off screen: with an image of the application's as the target, every call draws on it
// what it draws on a display of the image's size, in every mode, whatever the display's layout;
// nothing outside the image's pixels changes, and the frame calls and the load meter still
// concern the display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/configurations.h"
#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/strokes.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::Configuration;
using tavrine_test::GuardedDisplay;

namespace {

constexpr uint16_t kGuard = 0x5A5A;

// An image with padded rows, in a buffer with guard units before and after.
class TargetImage {
  public:
    TargetImage(uint32_t w, uint32_t h, uint32_t pad) : memory_(size_t(w + pad) * h + 64, kGuard) {
        image_ = {memory_.data() + 32, nullptr, w, h, w + pad};
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                at(x, y) = uint16_t(x * 2654435761u + y * 40503u);
    }
    const TavrineImage *image() const { return &image_; }
    uint16_t *pixels() { return image_.pixels; }
    uint16_t &at(uint32_t x, uint32_t y) { return image_.pixels[x + size_t(y) * image_.pitch]; }
    // Every unit that is not one of the image's pixels still holds the guard.
    bool GuardsIntact() const {
        for (size_t i = 0; i < memory_.size(); ++i) {
            const int64_t unit = int64_t(i) - 32;
            const bool pixel = unit >= 0 && unit % image_.pitch < image_.width &&
                               unit / image_.pitch < image_.height;
            if (!pixel && memory_[i] != kGuard) return false;
        }
        return true;
    }

  private:
    std::vector<uint16_t> memory_;
    TavrineImage image_{};
};

void Pattern(GuardedDisplay &d) {
    for (uint32_t y = 0; y < d.height(); ++y)
        for (uint32_t x = 0; x < d.width(); ++x)
            d.at(x, y) = uint16_t(x * 2654435761u + y * 40503u);
}

// The strokes on the display, and the same strokes on a target of the same size after the
// display's layout, mode and clip rectangle were set: the same pixels, whatever the display's
// layout. The direct modes draw only what lies on the display.
class Target : public tavrine_test::DrawStateTest {};

TEST_F(Target, DrawsWhatTheDisplayDraws) {
    tavrine_test::ForEachConfiguration(
        tavrine_test::kLayouts, tavrine_test::kAllModes, [](const Configuration &c) {
            const uint32_t w = c.layout.w, h = c.layout.h;
            const tavrine_test::StrokeFiles files(w, h, w + h);
            for (const bool clipRect : {false, true}) {
                GuardedDisplay display = c.Display();
                Pattern(display);
                TargetImage target(w, h, 3);
                ASSERT_TRUE(display.Install());
                Tavrine_SetDrawMode(c.mode);
                Tavrine_SetAlpha(140);
                if (clipRect) Tavrine_SetClip(2, 3, w - 3, h + 10);
                const auto draw = [&](uint16_t *s) {
                    if (c.clips()) {
                        tavrine_test::DrawStrokes(s, w, h, 7, files);
                    } else {
                        Tavrine_HLine(s, 0, w - 1, h / 2, 255, 0, 0);
                        Tavrine_Line(s, 0, 0, w - 1, h - 1, 0, 255, 0);
                        Tavrine_FillRect(s, 1, 1, w / 2, h / 2, 0, 0, 255);
                        Tavrine_FillTriangle(s, 0, h - 1, w - 1, 0, w - 1, h - 1, 90, 200, 30);
                        Tavrine_FillCircle(s, w / 2, h / 2, w + h, 200, 20, 90);
                        Tavrine_PrintString(s, "AB", 0, 0, 255, 255, 0);
                    }
                };
                draw(display.surface());
                ASSERT_EQ(Tavrine_SetTarget(target.image()), 1);
                draw(target.pixels());
                ASSERT_EQ(Tavrine_SetTarget(nullptr), 1);
                Tavrine_ResetClip();
                for (uint32_t y = 0; y < h; ++y) {
                    for (uint32_t x = 0; x < w; ++x) {
                        ASSERT_EQ(target.at(x, y), display.at(x, y))
                            << "pixel (" << x << ", " << y << ") on " << w << "x" << h
                            << " pitches " << c.layout.xPitch << ", " << c.layout.yPitch
                            << ", mode " << c.mode << (clipRect ? ", clip rectangle" : "");
                    }
                }
                EXPECT_TRUE(target.GuardsIntact());
                EXPECT_TRUE(display.GuardsIntact());
            }
        });
}

// A scene of every kind of call with its top-left corner at (x, y): spans, lines, outlines, filled
// shapes, text, a keyed and flipped blit, a mask and a pixel. With `spill` it runs past every
// edge of a W x H area (lines and triangles to the left and above, read as negative; everything
// else to the right and below, where coordinates move with (x, y) without wrapping); without,
// it stays inside, as the direct modes need.
constexpr uint32_t kSceneW = 24, kSceneH = 17;

void DrawScene(uint16_t *s, uint32_t x, uint32_t y, bool spill, const TavrineImage &sprite) {
    const uint32_t w = kSceneW, h = kSceneH, out = spill ? 6 : 0;
    static const uint8_t kMask[3 * 4] = {0, 255, 128, 255, 40, 255, 0, 200, 255, 255, 1, 0};
    Tavrine_HLine(s, x + 2, x + w - 3 + out, y + 1, 255, 0, 0);
    Tavrine_VLine(s, x + w - 2, y + h - 1 + out, y + 3, 0, 255, 0);
    Tavrine_Line(s, x + 1 - out, y + h - 2, x + w - 2 + out, y + 2, 255, 255, 255);
    Tavrine_Line(s, x + 3, y + 1 - out, x + 9, y + h - 1, 30, 60, 90);
    Tavrine_Circle(s, x + w / 2, y + h / 2, spill ? 11 : 7, 255, 255, 0);
    Tavrine_Rect(s, x + 3, y + 3, x + w - 4 + out, y + h - 4, 0, 255, 255);
    Tavrine_FillRect(s, x + 1, y + h - 6, x + 8, y + h - 1 + out, 200, 40, 120);
    Tavrine_FillCircle(s, x + w - 6, y + 5, spill ? 9 : 4, 90, 200, 30);
    Tavrine_FillTriangle(s, x + 1 - out, y + 4, x + 14, y + h - 1 + out, x + 20, y + 1 - out, 40,
                         80, 250);
    Tavrine_PrintString(s, "AB1", x + w - 19 + out, y + h - 5, 255, 128, 0);
    Tavrine_Blit(s, x + w - sprite.width + out, y + 9, &sprite, 0, 0, sprite.width, sprite.height,
                 TAVRINE_BLIT_KEY | TAVRINE_BLIT_FLIP_X);
    Tavrine_DrawMask(s, x + 5, y + 6, kMask, 3, 4, 3, 250, 250, 250);
    Tavrine_SetPixel(s, x + w - 1, y + h - 1, 9, 99, 199);
}

// Where the scene's image is laid: a display's layout, drawn on whole or through a viewport, and
// the image's top-left corner on it, wholly on it or hanging past its right and bottom edges.
struct LaidBack {
    const char *name;
    tavrine_test::Layout layout;
    bool viewport;  // through the viewport at (3, 2), three pixels short of the far edges
    uint32_t x, y;  // on the display or viewport, which it must fit unless `overEdge`
    bool overEdge;
};

// The two ways of putting a scene on the display at (x, y), and the modes of each: drawn on an
// image set as the target that starts with the display's pixels there, which is then blitted
// onto the display in `blitMode`, against drawn on the display itself in `sceneMode`, cut by the
// clip rectangle to the image's area. They agree wherever an opaque pixel of a blit in a solid
// mode is stored as it is, on every layout: padded, bottom-up, mirrored or turned displays and
// viewports, and a target with padded rows. The blit is made in the solid mode of the scene's
// kind, whether the scene was solid or blended: a scene blended onto the target's copy of the
// display's pixels is what it would be blended onto the display. A blit in a blended mode is
// left out: it would blend the finished image over the display, so the display would show the
// scene blended a second time and every pixel the scene left alone blended with itself.
TEST_F(Target, DrawnAndBlittedEqualsDrawnOnTheDisplay) {
    const LaidBack places[] = {
        {"padded", {41, 29, 2, 92}, false, 6, 5, false},
        {"padded, over the edge", {41, 29, 2, 92}, false, 30, 20, true},
        {"bottom-up", {41, 29, 2, -82}, false, 9, 8, false},
        {"bottom-up, over the edge", {41, 29, 2, -82}, false, 33, 21, true},
        {"mirrored", {41, 29, -2, 82}, false, 4, 10, false},
        {"turned a quarter", {29, 41, -82, 2}, false, 3, 12, false},
        {"turned a quarter, over the edge", {29, 41, -82, 2}, false, 20, 30, true},
        {"turned three quarters", {29, 41, 82, -2}, false, 2, 20, false},
        {"viewport", {41, 29, 2, 90}, true, 5, 4, false},
        {"viewport, over the edge", {41, 29, 2, 90}, true, 20, 13, true},
        {"viewport of a turned display", {31, 41, -82, 2}, true, 1, 9, false},
    };
    const struct {
        int32_t sceneMode, blitMode;
    } modes[] = {
        {DM_CLIP | DM_SOLID, DM_CLIP | DM_SOLID},
        {DM_CLIP | DM_ALPHA, DM_CLIP | DM_SOLID},
        {DM_NOCLIP | DM_SOLID, DM_NOCLIP | DM_SOLID},
        {DM_NOCLIP | DM_ALPHA, DM_NOCLIP | DM_SOLID},
    };
    // The sprite of the scene's blit: its magenta corner is the colour key, left out.
    std::vector<uint16_t> spritePixels(7 * 5);
    for (size_t i = 0; i < spritePixels.size(); ++i)
        spritePixels[i] = uint16_t(i * 1877 + 3);
    const TavrineImage sprite = {spritePixels.data(), nullptr, 7, 5, 7};
    Tavrine_SetColourKey(255, 0, 255);
    for (const LaidBack &place : places) {
        for (const uint32_t format : tavrine_test::kFormats) {
            spritePixels[0] = spritePixels[1] = format == TAVRINE_FORMAT_565 ? 0xF81F : 0x7C1F;
            for (const auto &m : modes) {
                const bool clipped = (m.sceneMode & DM_CLIP) != 0;
                if (place.overEdge && !clipped) continue;  // the direct modes draw only on it
                const std::string label = std::string(place.name) + ", format " +
                                          std::to_string(format) + ", scene mode " +
                                          std::to_string(m.sceneMode);
                const tavrine_test::Layout &l = place.layout;
                // Each way on a display of its own with the same pixels, and both compared over
                // the whole of its memory.
                const auto begin = [&](GuardedDisplay &d) {
                    Pattern(d);
                    EXPECT_TRUE(d.Install());
                    uint16_t *s = d.surface();
                    if (place.viewport) s = TavrineHost_SetViewport(3, 2, l.w - 6, l.h - 5);
                    Tavrine_SetAlpha(140);
                    return s;
                };
                const uint32_t vx = place.viewport ? 3 : 0, vy = place.viewport ? 2 : 0;

                GuardedDisplay viaTarget(l.w, l.h, format, l.xPitch, l.yPitch);
                uint16_t *s = begin(viaTarget);
                ASSERT_NE(s, nullptr) << label;
                TargetImage target(kSceneW, kSceneH, 5);
                for (uint32_t j = 0; j < kSceneH; ++j) {
                    for (uint32_t i = 0; i < kSceneW; ++i) {
                        const uint32_t dx = vx + place.x + i, dy = vy + place.y + j;
                        if (dx < l.w && dy < l.h) target.at(i, j) = viaTarget.at(dx, dy);
                    }
                }
                Tavrine_SetDrawMode(m.sceneMode);
                ASSERT_EQ(Tavrine_SetTarget(target.image()), 1);
                DrawScene(target.pixels(), 0, 0, clipped, sprite);
                ASSERT_EQ(Tavrine_SetTarget(nullptr), 1);
                Tavrine_SetDrawMode(m.blitMode);
                Tavrine_Blit(s, place.x, place.y, target.image(), 0, 0, kSceneW, kSceneH, 0);
                EXPECT_TRUE(target.GuardsIntact()) << label;

                GuardedDisplay direct(l.w, l.h, format, l.xPitch, l.yPitch);
                s = begin(direct);
                Tavrine_SetDrawMode(m.sceneMode);
                Tavrine_SetClip(place.x, place.y, place.x + kSceneW - 1, place.y + kSceneH - 1);
                DrawScene(s, place.x, place.y, clipped, sprite);
                Tavrine_ResetClip();

                ASSERT_TRUE(tavrine_test::SameMemory(viaTarget, direct)) << label;
                // The scene drew something on the part that shows, so the comparison is not
                // between two untouched displays.
                GuardedDisplay untouched(l.w, l.h, format, l.xPitch, l.yPitch);
                Pattern(untouched);
                EXPECT_FALSE(tavrine_test::SameMemory(direct, untouched)) << label;
            }
        }
    }
}

class TargetFrame : public tavrine_test::DrawStateTest {
  protected:
    void TearDown() override {
        TavrineHost_SetTickSource(nullptr);
        DrawStateTest::TearDown();
    }
};

uint32_t g_ticks = 0;
uint32_t Ticks() {
    return g_ticks;
}

// The meter lands on the display while a target is set, drawing goes on on the target after
// it, and SetTarget(NULL) returns to the display; the clear fills the target but not its padding.
TEST_F(TargetFrame, TheMeterAndTheFrameStayTheDisplays) {
    TavrineHost_SetTickSource(Ticks);
    GuardedDisplay display(40, 8);
    ASSERT_TRUE(display.Install());
    TargetImage target(12, 6, 5);
    ASSERT_EQ(Tavrine_SetTarget(target.image()), 1);
    Tavrine_ClearScreen(target.pixels(), 0, 0, 0);
    uint16_t *surface = nullptr;
    g_ticks = 100;
    Tavrine_BeginDraw(&surface);
    g_ticks = 140;
    Tavrine_BeginDraw(&surface);
    ASSERT_EQ(surface, display.surface());
    g_ticks = 150;
    Tavrine_EndDraw(&surface, 1);
    // (10 * 38) / 40 = 9: the bar from x = 1 to 9 on rows 1 and 2 of the display.
    EXPECT_EQ(display.at(9, 1), 0xFFFF);
    EXPECT_EQ(display.at(10, 1), 0);
    EXPECT_EQ(display.at(39, 0), 0);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 12; ++x)
            EXPECT_EQ(target.at(x, y), 0) << x << ", " << y;
    EXPECT_TRUE(target.GuardsIntact());

    Tavrine_HLine(target.pixels(), 0, 100, 5, 255, 255, 255);
    EXPECT_EQ(target.at(11, 5), 0xFFFF);
    EXPECT_TRUE(target.GuardsIntact());
    ASSERT_EQ(Tavrine_SetTarget(nullptr), 1);
    Tavrine_HLine(display.surface(), 0, 100, 7, 255, 255, 255);
    EXPECT_EQ(display.at(39, 7), 0xFFFF);
    EXPECT_TRUE(display.GuardsIntact());
}

// The clip rectangle is one, cut to whatever is drawn on: narrowed by a small target, and whole
// again on the display.
TEST_F(TargetFrame, TheClipRectangleIsCutToTheTarget) {
    GuardedDisplay display(40, 20);
    ASSERT_TRUE(display.Install());
    TargetImage target(10, 6, 0);
    Tavrine_SetClip(5, 4, 30, 15);
    ASSERT_EQ(Tavrine_SetTarget(target.image()), 1);
    Tavrine_ClearScreen(target.pixels(), 0, 0, 0);
    Tavrine_FillRect(target.pixels(), 0, 0, 100, 100, 255, 255, 255);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            EXPECT_EQ(target.at(x, y), x >= 5 && y >= 4 ? 0xFFFF : 0) << x << ", " << y;
    EXPECT_TRUE(target.GuardsIntact());
    ASSERT_EQ(Tavrine_SetTarget(nullptr), 1);
    Tavrine_FillRect(display.surface(), 0, 0, 100, 100, 255, 255, 255);
    EXPECT_EQ(display.CountNot(0xFFFF), 40u * 20 - 26u * 12);
    EXPECT_EQ(display.at(30, 15), 0xFFFF);
}

// Images whose pixels cannot all be reached with 32-bit signed offsets are refused, and drawing
// stays where it was.
TEST_F(TargetFrame, UnaddressableImagesAreRefused) {
    GuardedDisplay display(8, 8);
    ASSERT_TRUE(display.Install());
    uint16_t pixel = 0;
    const TavrineImage refused[] = {
        {&pixel, nullptr, 1, 1, 1u << 30},
        {&pixel, nullptr, 65536, 32769, 65536},
        {&pixel, nullptr, UINT32_MAX, 1, UINT32_MAX},
    };
    for (const TavrineImage &image : refused) {
        EXPECT_EQ(Tavrine_SetTarget(&image), 0) << image.width << "x" << image.height;
    }
    Tavrine_HLine(display.surface(), 0, 7, 0, 255, 255, 255);
    EXPECT_EQ(display.at(7, 0), 0xFFFF);
    const TavrineImage accepted = {&pixel, nullptr, 65536, 32768, 65536};
    EXPECT_EQ(Tavrine_SetTarget(&accepted), 1);
    const TavrineImage empty = {&pixel, nullptr, 0, 0, 0};
    EXPECT_EQ(Tavrine_SetTarget(&empty), 1);
    Tavrine_SetPixel(&pixel, 0, 0, 255, 255, 255);
    EXPECT_EQ(pixel, 0);
}

}  // namespace
