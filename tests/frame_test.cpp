// Frame bracketing and the load meter.
#include <gtest/gtest.h>

#include <deque>

#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::GuardedDisplay;

namespace {

// Hands out the readings it was given, in order, then repeats the last.
std::deque<uint32_t> g_readings;
uint32_t g_last = 0;
uint32_t ScriptedTicks() {
    if (!g_readings.empty()) {
        g_last = g_readings.front();
        g_readings.pop_front();
    }
    return g_last;
}

class FrameTest : public tavrine_test::DrawStateTest {
  protected:
    void SetUp() override {
        DrawStateTest::SetUp();
        TavrineHost_SetTickSource(ScriptedTicks);
    }
    void TearDown() override {
        DrawStateTest::TearDown();
        TavrineHost_SetTickSource(nullptr);
        g_readings.clear();
    }

    // Two frame starts `period` ticks apart, then `elapsed` ticks of drawing: returns the
    // surface the frame was drawn on.
    uint16_t *Frame(uint32_t period, uint32_t elapsed) {
        uint16_t *surface = nullptr;
        g_readings = {1000, 1000, 1000 + period, 1000 + period};
        Tavrine_BeginDraw(&surface);
        Tavrine_BeginDraw(&surface);
        g_readings = {1000 + period + elapsed};
        return surface;
    }
};

// Where the meter is white: x from 1 to `last` on rows 1 and 2; black elsewhere in rows 0-3.
void ExpectBar(const GuardedDisplay &d, uint32_t last) {
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < d.width(); ++x) {
            const bool lit = (y == 1 || y == 2) && x >= 1 && x <= last;
            ASSERT_EQ(d.at(x, y), lit ? 0xFFFF : 0x0000) << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(FrameTest, BarShowsTheShareOfTheLastPeriod) {
    const struct {
        uint32_t period, elapsed, last;
    } cases[] = {
        {40, 10, 59},    // 10 * 238 / 40
        {40, 40, 238},   // a whole period: full bar
        {40, 400, 238},  // longer than the period: still full
        {0, 5, 238},     // two starts in one tick: full
        {40, 0, 1},      // HLine(1, 0) lights x = 0 and 1
        // Elapsed times whose 32-bit product with the width would wrap.
        {0x7FFFFFFF, 0x7FFFFFFE, 237},
    };
    for (const auto &c : cases) {
        GuardedDisplay d(240, 320);
        ASSERT_TRUE(d.Install());
        d.Fill(0x1234);
        uint16_t *surface = Frame(c.period, c.elapsed);
        ASSERT_EQ(surface, d.surface());
        Tavrine_EndDraw(&surface, 1);
        if (c.elapsed == 0) {
            EXPECT_EQ(d.at(0, 1), 0xFFFF);
            EXPECT_EQ(d.at(1, 1), 0xFFFF);
            EXPECT_EQ(d.at(2, 1), 0x0000);
        } else {
            ExpectBar(d, c.last);
        }
        EXPECT_EQ(d.at(0, 4), 0x1234) << "row 4 is not part of the meter";
        EXPECT_TRUE(d.GuardsIntact());
    }
}

TEST_F(FrameTest, NoMeterLeavesTheSurfaceUnread) {
    GuardedDisplay d(240, 320);
    ASSERT_TRUE(d.Install());
    Frame(40, 10);
    // A variable that does not hold the frame buffer: it must not even be read.
    uint16_t *wild = reinterpret_cast<uint16_t *>(uintptr_t(16));
    Tavrine_EndDraw(&wild, 0);
    EXPECT_EQ(d.CountNot(0), 0u);
}

TEST_F(FrameTest, CallersModeIsBackAfterTheSolidUncheckedMeter) {
    GuardedDisplay d(240, 320);
    ASSERT_TRUE(d.Install());
    d.Fill(0xFFFF);
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_SetAlpha(128);
    uint16_t *surface = Frame(40, 10);
    Tavrine_EndDraw(&surface, 1);
    // Drawn solid, not blended over the white background.
    ExpectBar(d, 59);
    // Checked blend again: a write off the display is dropped, one on it blends.
    d.at(0, 5) = 0;
    Tavrine_SetPixel(surface, 240, 4, 255, 255, 255);
    EXPECT_EQ(d.at(0, 5), 0);
    Tavrine_SetPixel(surface, 0, 5, 255, 255, 255);
    EXPECT_EQ(d.at(0, 5), tavrine_test::Rgb565(15, 31, 15));
}

// The meter is drawn direct and solid whatever the caller's mode, and then that mode is back,
// checked or not, blended or not. Unchecked, a write at x = 240 of row 4 lands on (0, 5).
TEST_F(FrameTest, EveryCallersModeIsBackAfterTheMeter) {
    for (int32_t mode :
         {DM_CLIP | DM_SOLID, DM_CLIP | DM_ALPHA, DM_NOCLIP | DM_SOLID, DM_NOCLIP | DM_ALPHA}) {
        GuardedDisplay d(240, 320);
        ASSERT_TRUE(d.Install());
        d.Fill(0xFFFF);
        Tavrine_SetDrawMode(mode);
        Tavrine_SetAlpha(128);
        uint16_t *surface = Frame(40, 10);
        Tavrine_EndDraw(&surface, 1);
        ExpectBar(d, 59);
        const uint16_t drawn = (mode & DM_ALPHA) ? tavrine_test::Rgb565(15, 31, 15) : 0xFFFF;
        d.at(0, 5) = 0;
        Tavrine_SetPixel(surface, 240, 4, 255, 255, 255);
        EXPECT_EQ(d.at(0, 5), (mode & DM_CLIP) ? 0 : drawn) << "mode " << mode;
        d.at(0, 6) = 0;
        Tavrine_SetPixel(surface, 0, 6, 255, 255, 255);
        EXPECT_EQ(d.at(0, 6), drawn) << "mode " << mode;
    }
}

TEST_F(FrameTest, SmallDisplaysGetOnlyWhatFits) {
    const struct { uint32_t w, h; } sizes[] = {{1, 8}, {2, 8}, {3, 8}, {16, 1}, {16, 2}, {16, 3}};
    for (const auto &s : sizes) {
        GuardedDisplay d(s.w, s.h);
        ASSERT_TRUE(d.Install());
        d.Fill(0x1234);
        uint16_t *surface = Frame(40, 40);
        Tavrine_EndDraw(&surface, 1);
        EXPECT_TRUE(d.GuardsIntact()) << s.w << "x" << s.h;
        if (s.w >= 3 && s.h >= 2) {
            EXPECT_EQ(d.at(1, 1), 0xFFFF);
        }
        if (s.w < 2) {
            EXPECT_EQ(d.CountNot(0x1234), 0u);
        }
    }
}

std::vector<const uint16_t *> g_presented;
void RecordPresent(void *user, const uint16_t *frameBuffer) {
    // The meter is already on the frame when it is presented.
    EXPECT_EQ(frameBuffer[240 + 1], 0xFFFF);
    *static_cast<int *>(user) += 1;
    g_presented.push_back(frameBuffer);
}

TEST_F(FrameTest, ExternalDisplayPresentsAfterTheMeter) {
    GuardedDisplay d(240, 320);
    int calls = 0;
    ASSERT_TRUE(TavrineHost_UseExternalDisplay(&d.props(), d.surface(), RecordPresent, &calls));
    uint16_t *surface = Frame(40, 20);
    Tavrine_EndDraw(&surface, 1);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(g_presented.size(), 1u);
    EXPECT_EQ(g_presented[0], d.surface());
    g_presented.clear();
}

TEST_F(FrameTest, NullFrameBufferGetsNoMeter) {
    GuardedDisplay d(240, 320);
    ASSERT_TRUE(TavrineHost_UseExternalDisplay(&d.props(), nullptr, nullptr, nullptr));
    uint16_t *surface = d.surface();
    EXPECT_EQ(Tavrine_BeginDraw(&surface), nullptr);
    EXPECT_EQ(surface, nullptr);
    Tavrine_EndDraw(&surface, 1);
    EXPECT_EQ(d.CountNot(0), 0u);
}

}  // namespace
