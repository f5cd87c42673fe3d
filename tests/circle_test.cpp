// Circle outlines: the plots of the midpoint walk, repeats included, and wrapped coordinates.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/guarded_display.h"
#include "support/plot_counts.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::CountPlots;
using tavrine_test::GuardedDisplay;
using tavrine_test::Point;
using tavrine_test::Tally;

namespace {

// The midpoint walk with an exact decision term, calling plot(x, y) for every plot in order,
// wrapped coordinates included.
template <class Plot>
void WalkCircle(uint32_t cx, uint32_t cy, uint32_t radius, Plot plot) {
    int64_t i = 0, y = radius, d = 1 - int64_t(radius);
    for (;;) {
        const int64_t xs[] = {i, -i, i, -i, y, -y, y, -y};
        const int64_t ys[] = {y, y, -y, -y, i, i, -i, -i};
        for (int k = 0; k < 8; ++k)
            plot(uint32_t(cx + xs[k]), uint32_t(cy + ys[k]));
        if (y <= i) break;
        if (d < 0) {
            d += 2 * i + 3;
        } else {
            d += 2 * (i - y) + 5;
            --y;
        }
        ++i;
    }
}

std::vector<Point> CirclePlots(uint32_t cx, uint32_t cy, uint32_t radius) {
    std::vector<Point> plots;
    WalkCircle(cx, cy, radius, [&](uint32_t x, uint32_t y) { plots.push_back({x, y}); });
    return plots;
}

// The plots of the walk that land on a w x h display.
std::vector<Point> CirclePlotsOn(uint32_t w, uint32_t h, uint32_t cx, uint32_t cy,
                                 uint32_t radius) {
    std::vector<Point> plots;
    WalkCircle(cx, cy, radius, [&](uint32_t x, uint32_t y) {
        if (x < w && y < h) plots.push_back({x, y});
    });
    return plots;
}

TEST(Circle, SmallRadiiPlotTheirRepeats) {
    const struct {
        uint32_t radius;
        std::vector<Point> plots;
    } cases[] = {
        {0, {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}}},
        // Two passes over the same four pixels: each plotted four times.
        {1,
         {{10, 11},
          {10, 11},
          {10, 9},
          {10, 9},
          {11, 10},
          {9, 10},
          {11, 10},
          {9, 10},
          {11, 10},
          {9, 10},
          {11, 10},
          {9, 10},
          {10, 11},
          {10, 11},
          {10, 9},
          {10, 9}}},
        // The axis points twice in the first pass; the last pass repeats the second.
        {2, {{10, 12}, {10, 12}, {10, 8}, {10, 8}, {12, 10}, {8, 10}, {12, 10}, {8, 10},
             {11, 12}, {9, 12},  {11, 8}, {9, 8},  {12, 11}, {8, 11}, {12, 9},  {8, 9},
             {12, 11}, {8, 11},  {12, 9}, {8, 9},  {11, 12}, {9, 12}, {11, 8},  {9, 8}}},
        // The last pass has i = y = 2: its diagonal points twice.
        {3, {{10, 13}, {10, 13}, {10, 7}, {10, 7}, {13, 10}, {7, 10}, {13, 10}, {7, 10},
             {11, 13}, {9, 13},  {11, 7}, {9, 7},  {13, 11}, {7, 11}, {13, 9},  {7, 9},
             {12, 12}, {8, 12},  {12, 8}, {8, 8},  {12, 12}, {8, 12}, {12, 8},  {8, 8}}},
    };
    GuardedDisplay d(24, 24);
    for (const auto &c : cases) {
        for (bool clip : {true, false}) {
            EXPECT_EQ(CountPlots(
                          d, clip,
                          [&](uint16_t *s) { Tavrine_Circle(s, 10, 10, c.radius, 255, 255, 255); }),
                      Tally(c.plots))
                << "radius " << c.radius;
        }
    }
    // The reference walk used below makes the same plots.
    for (const auto &c : cases)
        EXPECT_EQ(CirclePlots(10, 10, c.radius), c.plots);
}

TEST(Circle, CheckedModesDropWrappedPoints) {
    GuardedDisplay d(16, 16);
    const std::vector<Point> kept = CirclePlotsOn(16, 16, 2, 2, 5);
    const auto counts =
        CountPlots(d, true, [](uint16_t *s) { Tavrine_Circle(s, 2, 2, 5, 255, 255, 255); });
    EXPECT_EQ(counts, Tally(kept));
    // The right and lower arcs are there, every point left of or above the corner is not.
    EXPECT_TRUE(counts.count({7, 2}) && counts.count({2, 7}));
    EXPECT_LT(kept.size(), CirclePlots(2, 2, 5).size());
}

// Random circles in every mode, format and layout, drawn on top of each other so that blend
// repeats and their order across circles show, against the reference walk plotted pixel by
// pixel. Unchecked modes keep every circle on the display.
TEST(Circle, AgreesWithTheReferenceWalk) {
    const struct {
        uint32_t w, h;
        int32_t xPitch, yPitch;
    } layouts[] = {{41, 29, 2, 82}, {41, 29, -2, 82}, {29, 41, -82, 2}, {21, 13, 2, 64}};
    std::mt19937 rng(5);
    for (const auto &l : layouts) {
        for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
            for (int32_t mode : {9, 5, 10, 6}) {
                const bool clips = mode & DM_CLIP;
                GuardedDisplay fast(l.w, l.h, format, l.xPitch, l.yPitch);
                GuardedDisplay plain(l.w, l.h, format, l.xPitch, l.yPitch);
                for (int i = 0; i < 60; ++i) {
                    uint32_t cx, cy, radius;
                    if (clips) {
                        cx = uint32_t(int32_t(rng() % (3 * l.w)) - int32_t(l.w));
                        cy = uint32_t(int32_t(rng() % (3 * l.h)) - int32_t(l.h));
                        radius = rng() % (2 * std::max(l.w, l.h));
                    } else {
                        radius = rng() % (std::min(l.w, l.h) / 2);
                        cx = radius + rng() % (l.w - 2 * radius);
                        cy = radius + rng() % (l.h - 2 * radius);
                    }
                    const uint32_t r = rng() & 0xFF, g = rng() & 0xFF, b = rng() & 0xFF;
                    Tavrine_SetAlpha(rng());
                    ASSERT_TRUE(fast.Install());
                    Tavrine_SetDrawMode(mode);
                    Tavrine_Circle(fast.surface(), cx, cy, radius, r, g, b);
                    ASSERT_TRUE(plain.Install());
                    Tavrine_SetDrawMode(mode);
                    WalkCircle(cx, cy, radius, [&](uint32_t x, uint32_t y) {
                        Tavrine_SetPixel(plain.surface(), x, y, r, g, b);
                    });
                    ASSERT_EQ(fast.Pixels(), plain.Pixels())
                        << "circle " << i << " at " << int32_t(cx) << "," << int32_t(cy)
                        << " radius " << radius << " mode " << mode << " format " << format;
                }
                EXPECT_TRUE(fast.GuardsIntact());
                EXPECT_NE(fast.CountNot(0), 0u);
            }
        }
    }
    Tavrine_SetAlpha(255);
}

// A radius far beyond the display: only the arc that crosses it is drawn, exactly as the walk
// places it.
TEST(Circle, LargeRadiusCrossingTheDisplay) {
    GuardedDisplay d(64, 48);
    const uint32_t cx = 30, cy = uint32_t(-1000000 + 20), radius = 1000000;
    const std::vector<Point> kept = CirclePlotsOn(64, 48, cx, cy, radius);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(
        CountPlots(d, true, [&](uint16_t *s) { Tavrine_Circle(s, cx, cy, radius, 255, 255, 255); }),
        Tally(kept));
}

}  // namespace
