// General lines: the walk's pixels and repeats, how coordinates that went below zero are read,
// and the clip of the clipped modes against a plain walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "support/configurations.h"
#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/plain_walks.h"
#include "support/plot_counts.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::Configuration;
using tavrine_test::CountPlots;
using tavrine_test::DrawOn;
using tavrine_test::ForEachConfiguration;
using tavrine_test::GuardedDisplay;
using tavrine_test::kAllModes;
using tavrine_test::kLayouts;
using tavrine_test::Layout;
using tavrine_test::PlainLine;
using tavrine_test::Point;
using tavrine_test::SamePixels;
using tavrine_test::SamePlots;
using tavrine_test::Tally;

namespace {

class Line : public tavrine_test::DrawStateTest {};

// A coordinate that went below zero in the caller's arithmetic.
constexpr uint32_t Neg(int32_t v) {
    return uint32_t(v);
}

// (from, y) to (to, y) one pixel at a time, in that order.
std::vector<Point> Row(uint32_t from, uint32_t to, uint32_t y) {
    std::vector<Point> points;
    for (uint32_t x = from;; x += from < to ? 1 : -1) {
        points.push_back({x, y});
        if (x == to) break;
    }
    return points;
}

// The same walk seen from the display: only the steps whose major coordinate is a column (or
// row) of the display, each with its minor coordinate taken straight from the number of times
// the error term has overflowed by then, (err0 + k * minorDiff - 1) / majorDiff. Its cost is the
// display's size, whatever the length of the line, so it can check lines of any length; it is
// itself checked against PlainLine below.
void ClosedFormLine(uint16_t *s, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t r,
                    uint32_t g, uint32_t b) {
    TavrineDisplayProperties props;
    TavrineHost_GetDisplayProperties(&props);
    const int64_t ax = int32_t(x0), ay = int32_t(y0), bx = int32_t(x1), by = int32_t(y1);
    const uint64_t dx = uint64_t(std::abs(bx - ax)), dy = uint64_t(std::abs(by - ay));
    const bool xMajor = dx > dy;
    const int64_t a0 = xMajor ? ax : ay, b0 = xMajor ? ay : ax;
    const int64_t sa = (xMajor ? ax < bx : ay < by) ? 1 : -1;
    const int64_t sb = (xMajor ? ay < by : ax < bx) ? 1 : -1;
    const uint64_t steps = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t size = xMajor ? props.width : props.height;
    const int64_t kFrom = std::max<int64_t>(1, sa > 0 ? -a0 : a0 - (size - 1));
    const int64_t kTo = std::min<int64_t>(int64_t(steps), sa > 0 ? size - 1 - a0 : a0);
    for (int64_t k = kFrom; k <= kTo; ++k) {
        const uint64_t t = (steps >> 1) + uint64_t(k) * minor;
        const int64_t moves = t == 0 ? 0 : int64_t((t - 1) / steps);
        const int64_t a = a0 + sa * k, c = b0 + sb * moves;
        Tavrine_SetPixel(s, uint32_t(xMajor ? a : c), uint32_t(xMajor ? c : a), r, g, b);
    }
}

struct LineCase {
    const char *what;
    uint32_t x0, y0, x1, y1;
    std::vector<Point> plots;  // on the display, repeats included
};

void ExpectPlots(GuardedDisplay &d, const LineCase &c, bool clip) {
    const auto counts = CountPlots(
        d, clip, [&](uint16_t *s) { Tavrine_Line(s, c.x0, c.y0, c.x1, c.y1, 255, 255, 255); });
    EXPECT_TRUE(SamePlots(counts, Tally(c.plots))) << c.what << (clip ? " (checked)" : " (direct)");
}

bool OnSigned31(const LineCase &c) {
    return std::max({c.x0, c.y0, c.x1, c.y1}) < 0x80000000u;
}

TEST_F(Line, WalksStepByStep) {
    const LineCase cases[] = {
        {"x-major, err reaches dx without moving", 0, 0, 3, 1, {{1, 0}, {2, 0}, {3, 1}}},
        {"x-major, two moves", 0, 0, 4, 2, {{1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"x-major reversed: not the same pixels", 3, 1, 0, 0, {{2, 1}, {1, 1}, {0, 0}}},
        {"zero length plots nothing", 5, 5, 5, 5, {}},
        {"a tie goes to y-major", 0, 0, 2, 2, {{1, 1}, {2, 2}}},
        {"reversed horizontal, start left out", 10, 0, 0, 0, Row(9, 0, 0)},
        {"single diagonal step", 0, 0, 1, 1, {{0, 1}}},
        {"single diagonal step reversed", 1, 1, 0, 0, {{1, 0}}},
        {"y-major", 0, 0, 1, 3, {{0, 1}, {0, 2}, {1, 3}}},
        {"y-major reversed", 1, 3, 0, 0, {{1, 2}, {1, 1}, {0, 0}}},
        {"y-major, err equal to dy does not move",
         0,
         0,
         2,
         5,
         {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
        // Coordinates that went below zero are negative: the walk heads for its end point.
        {"end left of the display", 20, 10, Neg(-5), 10, Row(19, 0, 10)},
        {"start left of the display", Neg(-5), 10, 20, 10, Row(0, 20, 10)},
        {"start above and left", Neg(-3), Neg(-3), 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {"end above", 7, 4, 7, Neg(-100), {{7, 3}, {7, 2}, {7, 1}, {7, 0}}},
    };
    GuardedDisplay d(32, 24);
    for (const auto &c : cases) {
        ExpectPlots(d, c, true);
        if (OnSigned31(c)) ExpectPlots(d, c, false);
    }
}

TEST_F(Line, ClipsAtEveryEdge) {
    const LineCase cases[] = {
        {"across the left edge", Neg(-3), 2, 5, 2, Row(0, 5, 2)},
        {"out through the left edge", 5, 2, Neg(-3), 2, Row(4, 0, 2)},
        {"across the right edge", 10, 3, 20, 3, Row(11, 15, 3)},
        {"across the top edge", 4, Neg(-6), 4, 3, {{4, 0}, {4, 1}, {4, 2}, {4, 3}}},
        {"across the bottom edge", 6, 5, 6, 12, {{6, 6}, {6, 7}}},
        {"through the top-left corner", Neg(-2), Neg(-2), 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"through the bottom-right corner", 13, 5, 18, 10, {{14, 6}, {15, 7}}},
        {"touching the corner only", Neg(-4), 4, 4, Neg(-4), {{0, 0}}},
        {"just above the display", 0, Neg(-1), 15, Neg(-1), {}},
        {"shallow, entering on the left mid-pattern",
         Neg(-10),
         0,
         10,
         4,
         {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 4}}},
        {"steep, entering at the top mid-pattern",
         0,
         Neg(-10),
         4,
         6,
         {{2, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 5}, {4, 6}}},
        {"steep, leaving through the bottom", 3, 5, 5, 15, {{3, 6}, {3, 7}}},
        {"shallow, leaving on the right", 12, 0, 30, 3, {{13, 0}, {14, 0}, {15, 0}}},
    };
    GuardedDisplay d(16, 8);
    for (const auto &c : cases)
        ExpectPlots(d, c, true);
}

TEST_F(Line, HeadToTailChainsPlotEachJointOnce) {
    GuardedDisplay d(16, 12);
    const auto chain = [](std::vector<Point> points) {
        return [points](uint16_t *s) {
            for (size_t i = 1; i < points.size(); ++i) {
                const Point a = points[i - 1], b = points[i];
                Tavrine_Line(s, a.first, a.second, b.first, b.second, 255, 255, 255);
            }
        };
    };
    // A closed outline: every pixel once, corners and the first point included.
    const auto square = CountPlots(d, true, chain({{2, 2}, {12, 2}, {12, 9}, {2, 9}, {2, 2}}));
    EXPECT_EQ(square.size(), 2u * (10 + 7));
    for (const auto &[p, n] : square)
        EXPECT_EQ(n, 1) << p.first << "," << p.second;
    for (Point corner : {Point{2, 2}, Point{12, 2}, Point{12, 9}, Point{2, 9}}) {
        EXPECT_TRUE(square.count(corner)) << corner.first << "," << corner.second;
    }
    // A single diagonal step stops beside its end point, so that joint is never drawn.
    EXPECT_TRUE(SamePlots(CountPlots(d, true, chain({{0, 0}, {1, 1}, {5, 1}})),
                          Tally({{0, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}})));
    // Lines that cross blend twice where they meet.
    const auto cross = CountPlots(d, false, [](uint16_t *s) {
        Tavrine_Line(s, 0, 0, 8, 8, 255, 255, 255);
        Tavrine_Line(s, 8, 0, 0, 8, 255, 255, 255);
    });
    std::vector<Point> both;
    for (uint32_t k = 1; k <= 8; ++k)
        both.push_back({k, k});
    for (uint32_t k = 1; k <= 8; ++k)
        both.push_back({8 - k, k});
    EXPECT_TRUE(SamePlots(cross, Tally(both)));
    EXPECT_EQ(cross.at({4, 4}), 2);
}

// The clipped modes clip each line before walking it; that must draw what walking every step
// through the clipped writer draws, blend repeats and all. The direct modes walk every step.
TEST_F(Line, AgreesWithThePlainWalk) {
    std::mt19937 rng(2024);
    int closedFormChecked = 0;
    ForEachConfiguration(kLayouts, kAllModes, [&](const Configuration &config) {
        const Layout &l = config.layout;
        const bool clips = config.clips();
        GuardedDisplay fast = config.Display(), plain = config.Display(), closed = config.Display();
        // Direct modes get ends on the display; clipped ones ends near it, far from it, or
        // just below zero.
        auto pick = [&](uint32_t n) -> uint32_t {
            if (!clips) return rng() % n;
            switch (rng() % 4) {
                case 0:
                    return rng() % n;
                case 1:
                    return uint32_t(int32_t(rng() % (5 * n)) - int32_t(2 * n));
                case 2:
                    return uint32_t(int32_t(rng() % (1u << 18)) - (1 << 17));
                default:
                    return Neg(-1 - int32_t(rng() % 4));
            }
        };
        for (int i = 0; i < 150; ++i) {
            const uint32_t x0 = pick(l.w), y0 = pick(l.h), x1 = pick(l.w), y1 = pick(l.h);
            const uint32_t r = rng() & 0xFF, g = rng() & 0xFF, b = rng() & 0xFF;
            Tavrine_SetAlpha(rng());
            ASSERT_TRUE(DrawOn(fast, config.mode,
                               [&](uint16_t *s) { Tavrine_Line(s, x0, y0, x1, y1, r, g, b); }));
            ASSERT_TRUE(DrawOn(plain, config.mode,
                               [&](uint16_t *s) { PlainLine(s, x0, y0, x1, y1, r, g, b); }));
            ASSERT_TRUE(SamePixels(fast, plain))
                << "line " << i << " (" << int32_t(x0) << "," << int32_t(y0) << ")-(" << int32_t(x1)
                << "," << int32_t(y1) << ") mode " << config.mode << " format " << config.format
                << " pitches " << l.xPitch << "," << l.yPitch;
            if (clips) {
                ASSERT_TRUE(DrawOn(closed, config.mode, [&](uint16_t *s) {
                    ClosedFormLine(s, x0, y0, x1, y1, r, g, b);
                }));
                ASSERT_TRUE(SamePixels(closed, plain)) << "closed form, line " << i;
                ++closedFormChecked;
            }
        }
        EXPECT_TRUE(fast.GuardsIntact());
        EXPECT_NE(fast.CountNot(0), 0u);
    });
    EXPECT_GT(closedFormChecked, 0);
}

// Lines of up to 2^32 - 1 steps. Walking them in full would take seconds each; these are drawn by
// the thousand, so the test only finishes if the clipped modes skip the steps off the display.
TEST_F(Line, WildLinesCostOnlyTheirOnScreenPart) {
    GuardedDisplay d(240, 320);
    std::vector<Point> row5 = Row(0, 239, 5), column7, diagonal;
    for (uint32_t y = 0; y < 320; ++y)
        column7.push_back({7, y});
    for (uint32_t k = 0; k < 240; ++k)
        diagonal.push_back({k, k});
    EXPECT_TRUE(SamePlots(CountPlots(d, true,
                                     [](uint16_t *s) {
                                         Tavrine_Line(s, Neg(-1000000000), 5, 1000000000, 5, 255,
                                                      255, 255);
                                     }),
                          Tally(row5)));
    EXPECT_TRUE(SamePlots(CountPlots(d, true,
                                     [](uint16_t *s) {
                                         Tavrine_Line(s, 7, 0x7FFFFFFF, 7, 0x80000000, 255, 255,
                                                      255);
                                     }),
                          Tally(column7)));
    EXPECT_TRUE(SamePlots(CountPlots(d, true,
                                     [](uint16_t *s) {
                                         Tavrine_Line(s, 0x80000000, 0x80000000, 0x7FFFFFFF,
                                                      0x7FFFFFFF, 255, 255, 255);
                                     }),
                          Tally(diagonal)));

    std::mt19937 rng(77);
    GuardedDisplay fast(61, 47, TAVRINE_FORMAT_555, -2, 122);
    GuardedDisplay closed(61, 47, TAVRINE_FORMAT_555, -2, 122);
    int drawn = 0;
    for (int i = 0; i < 3000; ++i) {
        // Ends anywhere; or one end anywhere and the other through a point of the display.
        const uint32_t x0 = rng(), y0 = rng();
        uint32_t x1 = rng(), y1 = rng();
        if (i % 3 != 0) {
            const int64_t px = rng() % 61, py = rng() % 47;
            x1 = uint32_t(std::clamp<int64_t>(2 * px - int32_t(x0), INT32_MIN, INT32_MAX));
            y1 = uint32_t(std::clamp<int64_t>(2 * py - int32_t(y0), INT32_MIN, INT32_MAX));
        }
        const int32_t mode = i % 2 ? 9 : 5;
        const uint32_t r = rng() & 0xFF, g = rng() & 0xFF, b = rng() & 0xFF;
        Tavrine_SetAlpha(rng());
        const std::vector<uint16_t> before = fast.Pixels();
        ASSERT_TRUE(
            DrawOn(fast, mode, [&](uint16_t *s) { Tavrine_Line(s, x0, y0, x1, y1, r, g, b); }));
        drawn += fast.Pixels() != before;
        ASSERT_TRUE(
            DrawOn(closed, mode, [&](uint16_t *s) { ClosedFormLine(s, x0, y0, x1, y1, r, g, b); }));
        ASSERT_TRUE(SamePixels(fast, closed))
            << "line " << i << " (" << int32_t(x0) << "," << int32_t(y0) << ")-(" << int32_t(x1)
            << "," << int32_t(y1) << ")";
    }
    EXPECT_GT(drawn, 1000);
    EXPECT_TRUE(fast.GuardsIntact());
}

// A display wider than 2^31 pixels takes some negative coordinates too; with both pitches 0 every
// pixel is one unit of memory, which counts the writes the line makes.
TEST_F(Line, HugeDisplayKeepsWhatItsWriterAccepts) {
    std::vector<uint16_t> memory = {tavrine_test::kCanary, 0xFFFF, tavrine_test::kCanary};
    const TavrineDisplayProperties props = {0xFFFFFFFF, 1, 0, 0, 16, TAVRINE_FORMAT_565};
    ASSERT_TRUE(TavrineHost_UseExternalDisplay(&props, &memory[1], nullptr, nullptr));
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_SetAlpha(0);
    // x = -4 to 10: all but x = -1 (0xFFFFFFFF, the one value not below the width) are written.
    Tavrine_Line(&memory[1], Neg(-5), 0, 10, 0, 255, 255, 255);
    EXPECT_EQ(memory[1] >> 11, 31 - 14);
    EXPECT_EQ(memory[0], tavrine_test::kCanary);
    EXPECT_EQ(memory[2], tavrine_test::kCanary);
}

}  // namespace
