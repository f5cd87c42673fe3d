// Circle outlines: the plots of the midpoint walk, repeats included, wrapped coordinates, and the
// clip of the clipped modes against the plain walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using tavrine_test::kClippedModes;
using tavrine_test::Layout;
using tavrine_test::PassPoints;
using tavrine_test::Point;
using tavrine_test::PointsOf;
using tavrine_test::SamePixels;
using tavrine_test::SamePlots;
using tavrine_test::Tally;
using tavrine_test::WalkCircle;
using tavrine_test::WalkPasses;
using tavrine_test::WalkPasses32;

namespace {

class Circle : public tavrine_test::DrawStateTest {};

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

// The walk drawn pixel by pixel through Tavrine_SetPixel, in the current mode.
void PlotWalk(uint16_t *s, uint32_t cx, uint32_t cy, uint32_t radius, uint32_t r, uint32_t g,
              uint32_t b) {
    WalkCircle(cx, cy, radius, [&](uint32_t x, uint32_t y) { Tavrine_SetPixel(s, x, y, r, g, b); });
}

// The exact walk's passes without walking, for any radius. With Y(i) the largest y such that
// i^2 + y(y - 1) < radius^2, the walk has y = Y(i) on every pass up to the first one where
// Y(i) <= i + 1; if there Y(i) = i + 1, one more pass follows, whose y is one step of the walk
// from there. Everything is found by bisection, in unsigned 64-bit arithmetic arranged so that no
// product passes 2^64; checked against WalkPasses below.
class ClosedFormPasses {
  public:
    explicit ClosedFormPasses(uint32_t radius)
        : radius_(radius), square_(uint64_t(radius) * radius) {
        if (radius == 0) return;  // one pass, at y = 0
        // The first pass with Y(i) <= i + 1 (true at i = radius - 1).
        int64_t lo = -1, hi = int64_t(radius) - 1;
        while (hi - lo > 1) {
            const int64_t mid = (lo + hi) / 2;
            (Y(mid) <= mid + 1 ? hi : lo) = mid;
        }
        regularEnd_ = last_ = hi;
        const int64_t y = Y(hi);
        if (y > hi) {
            ++last_;
            lastY_ = Term(hi) < 0 ? y : y - 1;
        }
    }

    int64_t last() const { return last_; }  // index of the walk's last pass

    // y on pass i, for 0 <= i <= last().
    int64_t YAt(int64_t i) const { return i > regularEnd_ ? lastY_ : Y(i); }

    // The walk's decision term on pass i < last(): (i + 1)^2 + y(y - 1) - radius^2. The sum can
    // pass 2^64 while the term is small, so it is taken modulo 2^64.
    int64_t Term(int64_t i) const {
        const uint64_t y = uint64_t(YAt(i)), next = uint64_t(i) + 1;
        return int64_t(next * next + y * (y - 1) - square_);
    }

  private:
    // For i < radius, where y = 0 qualifies; y = radius + 1 never does.
    int64_t Y(int64_t i) const {
        int64_t lo = 0, hi = int64_t(radius_) + 1;
        while (hi - lo > 1) {
            const int64_t mid = (lo + hi) / 2;
            (uint64_t(mid) * uint64_t(mid - 1) < square_ - uint64_t(i) * uint64_t(i) ? lo : hi) =
                mid;
        }
        return lo;
    }

    uint32_t radius_;
    uint64_t square_;
    int64_t regularEnd_ = 0, last_ = 0, lastY_ = 0;
};

// The passes i that put one of cx +- i, cy +- i on a column or a row of the current display and
// that the walk of `radius` can have: each of the eight points of a pass has one of those as a
// coordinate, so no other pass can land anything. In increasing order; as many as the display's
// rows and columns, whatever the radius.
std::vector<int64_t> PassesThatCanLand(uint32_t cx, uint32_t cy, uint32_t radius) {
    TavrineDisplayProperties props;
    TavrineHost_GetDisplayProperties(&props);
    std::vector<int64_t> passes;
    for (uint32_t x = 0; x < props.width; ++x) {
        passes.push_back(uint32_t(x - cx));
        passes.push_back(uint32_t(cx - x));
    }
    for (uint32_t y = 0; y < props.height; ++y) {
        passes.push_back(uint32_t(y - cy));
        passes.push_back(uint32_t(cy - y));
    }
    std::sort(passes.begin(), passes.end());
    passes.erase(std::unique(passes.begin(), passes.end()), passes.end());
    // The walk ends by pass radius / sqrt(2) + 2.
    const double lastPossible = double(radius) / std::sqrt(2.0) + 2;
    while (!passes.empty() && double(passes.back()) > lastPossible)
        passes.pop_back();
    return passes;
}

// Plots the eight points of pass (i, y) through Tavrine_SetPixel, in plotting order.
void PlotPass(uint16_t *s, uint32_t cx, uint32_t cy, int64_t i, int64_t y, uint32_t r, uint32_t g,
              uint32_t b) {
    const PassPoints p = PointsOf(i, y);
    for (int k = 0; k < 8; ++k)
        Tavrine_SetPixel(s, uint32_t(cx + p.xs[k]), uint32_t(cy + p.ys[k]), r, g, b);
}

// The walk seen from the display, by the closed form: the passes that can land, in order, each
// point through Tavrine_SetPixel. Its cost is the display's size, whatever the radius.
void ClosedFormCircle(uint16_t *s, uint32_t cx, uint32_t cy, uint32_t radius, uint32_t r,
                      uint32_t g, uint32_t b) {
    const ClosedFormPasses walk(radius);
    for (int64_t i : PassesThatCanLand(cx, cy, radius)) {
        if (i > walk.last()) break;
        PlotPass(s, cx, cy, i, walk.YAt(i), r, g, b);
    }
}

// The walk seen from the display, by walking: `walk` (WalkPasses or WalkPasses32) goes as far as
// the last pass that can land, and the ones that can are plotted in order. Cheap for a display
// near the ends of the axes, where those passes come early.
template <class Walk>
void WalkedCircle(Walk walk, uint16_t *s, uint32_t cx, uint32_t cy, uint32_t radius, uint32_t r,
                  uint32_t g, uint32_t b) {
    const std::vector<int64_t> wanted = PassesThatCanLand(cx, cy, radius);
    if (wanted.empty()) return;
    std::vector<std::pair<int64_t, int64_t>> passes;
    size_t next = 0;
    walk(
        radius,
        [&](int64_t i, int64_t y) {
            if (i == wanted[next]) {
                passes.push_back({i, y});
                next += next + 1 < wanted.size();
            }
        },
        wanted.back());
    for (const auto &[i, y] : passes)
        PlotPass(s, cx, cy, i, y, r, g, b);
}

const auto kExactWalk = [](uint32_t radius, auto pass, int64_t last) {
    WalkPasses(radius, pass, last);
};
const auto k32BitWalk = [](uint32_t radius, auto pass, int64_t last) {
    WalkPasses32(radius, pass, last);
};

// A centre from which a circle of `radius` runs within a pixel or so of (px, py), on any side.
template <class Rng>
Point CentreThrough(int64_t px, int64_t py, uint32_t radius, Rng &rng) {
    const int64_t along = rng() % (int64_t(radius) + 1);
    const int64_t across = std::llround(std::sqrt(double(radius) * radius - double(along) * along));
    int64_t dx = along, dy = across;
    if (rng() & 1) std::swap(dx, dy);
    if (rng() & 1) dx = -dx;
    if (rng() & 1) dy = -dy;
    return {uint32_t(px - dx), uint32_t(py - dy)};
}

TEST_F(Circle, SmallRadiiPlotTheirRepeats) {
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
            EXPECT_TRUE(SamePlots(CountPlots(d, clip,
                                             [&](uint16_t *s) {
                                                 Tavrine_Circle(s, 10, 10, c.radius, 255, 255, 255);
                                             }),
                                  Tally(c.plots)))
                << "radius " << c.radius;
        }
    }
    // The reference walk used below makes the same plots.
    for (const auto &c : cases)
        EXPECT_EQ(CirclePlots(10, 10, c.radius), c.plots);
}

TEST_F(Circle, ClippedModesDropWrappedPoints) {
    GuardedDisplay d(16, 16);
    const std::vector<Point> kept = CirclePlotsOn(16, 16, 2, 2, 5);
    const auto counts =
        CountPlots(d, true, [](uint16_t *s) { Tavrine_Circle(s, 2, 2, 5, 255, 255, 255); });
    EXPECT_TRUE(SamePlots(counts, Tally(kept)));
    // The right and lower arcs are there, every point left of or above the corner is not.
    EXPECT_TRUE(counts.count({7, 2}) && counts.count({2, 7}));
    EXPECT_LT(kept.size(), CirclePlots(2, 2, 5).size());
}

// Random circles in every mode, format and layout, drawn on top of each other so that blend
// repeats and their order across circles show, against the reference walk plotted pixel by
// pixel. Direct modes keep every circle on the display.
TEST_F(Circle, AgreesWithTheReferenceWalk) {
    constexpr Layout layouts[] = {
        {41, 29, 2, 82}, {41, 29, -2, 82}, {29, 41, -82, 2}, {21, 13, 2, 64}};
    std::mt19937 rng(5);
    ForEachConfiguration(layouts, kAllModes, [&](const Configuration &config) {
        const Layout &l = config.layout;
        GuardedDisplay fast = config.Display(), plain = config.Display();
        for (int i = 0; i < 60; ++i) {
            uint32_t cx, cy, radius;
            if (config.clips()) {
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
            ASSERT_TRUE(DrawOn(fast, config.mode,
                               [&](uint16_t *s) { Tavrine_Circle(s, cx, cy, radius, r, g, b); }));
            ASSERT_TRUE(DrawOn(plain, config.mode,
                               [&](uint16_t *s) { PlotWalk(s, cx, cy, radius, r, g, b); }));
            ASSERT_TRUE(SamePixels(fast, plain))
                << "circle " << i << " at " << int32_t(cx) << "," << int32_t(cy) << " radius "
                << radius << " mode " << config.mode << " format " << config.format;
        }
        EXPECT_TRUE(fast.GuardsIntact());
        EXPECT_NE(fast.CountNot(0), 0u);
    });
}

TEST_F(Circle, ClosedFormFindsEveryPassOfTheWalk) {
    std::vector<uint32_t> radii = {1000, 4097, 65535, 65536, 999999, 1 << 20};
    for (uint32_t r = 0; r <= 300; ++r)
        radii.push_back(r);
    for (uint32_t radius : radii) {
        const ClosedFormPasses closed(radius);
        int64_t passes = 0;
        WalkPasses(radius, [&](int64_t i, int64_t y) {
            ++passes;
            ASSERT_LE(i, closed.last()) << "radius " << radius;
            ASSERT_EQ(closed.YAt(i), y) << "radius " << radius << " pass " << i;
        });
        EXPECT_EQ(passes, closed.last() + 1) << "radius " << radius;
    }
}

// Radii too large to walk in full (up to 2^32 - 1): the closed form's first passes against the
// walk, and at passes spread over the rest and at its end, one step of the walk from the closed
// form's state lands on the closed form's next pass, and the walk ends on its last pass.
TEST_F(Circle, ClosedFormFollowsTheWalkAtHugeRadii) {
    std::mt19937 rng(17);
    std::vector<uint32_t> radii = {(1u << 30) + 1, (1u << 30) + 43693, 1u << 31,   (1u << 31) + 1,
                                   3000000000u,    0xFFFFFFFEu,        0xFFFFFFFFu};
    for (int n = 0; n < 8; ++n)
        radii.push_back((1u << 30) + rng() % (0u - (1u << 30)));
    for (uint32_t radius : radii) {
        SCOPED_TRACE("radius " + std::to_string(radius));
        const ClosedFormPasses closed(radius);
        const int64_t last = closed.last();
        WalkPasses(
            radius, [&](int64_t i, int64_t y) { ASSERT_EQ(closed.YAt(i), y) << "pass " << i; },
            20000);
        std::vector<int64_t> probes;
        for (int k = 0; k < 2000; ++k)
            probes.push_back(int64_t(rng() % uint64_t(last)));
        for (int64_t i = std::max<int64_t>(0, last - 100); i < last; ++i)
            probes.push_back(i);
        for (int64_t i : probes) {
            const int64_t y = closed.YAt(i);
            ASSERT_GT(y, i) << "the walk ends before pass " << last;
            ASSERT_EQ(closed.YAt(i + 1), closed.Term(i) < 0 ? y : y - 1) << "pass " << i;
        }
        EXPECT_LE(closed.YAt(last), last);
    }
}

// Up to a radius of 2^30 the walk is the one usually written with a 32-bit decision term, which
// never wraps there where it is tested. Small displays placed on the walk's first passes and, where
// walking the 32-bit walk that far is cheap enough and for 2^30 itself, on its middle and last
// ones (near the diagonal, where the term is largest), against the 32-bit walk.
TEST_F(Circle, UpTo2To30TheWalkIsTheOneWithA32BitTerm) {
    std::vector<uint32_t> radii = {1,
                                   2,
                                   3,
                                   4,
                                   5,
                                   7,
                                   64,
                                   1000,
                                   4097,
                                   65535,
                                   65536,
                                   999999,
                                   1u << 20,
                                   (1u << 24) - 3,
                                   (1u << 26) + 5,
                                   (1u << 30) - 1,
                                   1u << 30};
    std::mt19937 rng(29);
    for (int n = 0; n < 6; ++n)
        radii.push_back(1 + rng() % (1u << 30));
    GuardedDisplay d(7, 5);
    const int64_t px = 3, py = 2;
    for (uint32_t radius : radii) {
        const ClosedFormPasses walk(radius);
        const int64_t last = walk.last();
        std::vector<std::pair<int64_t, bool>> placements;  // pass, and the swapped points
        for (int64_t i : {int64_t(0), int64_t(1), int64_t(2), int64_t(37)})
            for (bool swapped : {false, true})
                placements.push_back({i, swapped});
        if (radius <= (1u << 26)) {
            for (int64_t i : {last / 2, last - 1, last})
                for (bool swapped : {false, true})
                    placements.push_back({i, swapped});
        }
        if (radius == (1u << 30)) placements.push_back({last, false});
        for (const auto &[pass, swapped] : placements) {
            if (pass < 0 || pass > last) continue;
            const int64_t y = walk.YAt(pass);
            // The pass's point (cx + i, cy - y), or (cx + y, cy + i), at (px, py).
            const uint32_t cx = uint32_t(px - (swapped ? y : pass));
            const uint32_t cy = uint32_t(swapped ? py - pass : py + y);
            const auto want = CountPlots(d, true, [&](uint16_t *s) {
                WalkedCircle(k32BitWalk, s, cx, cy, radius, 255, 255, 255);
            });
            ASSERT_TRUE(want.count({uint32_t(px), uint32_t(py)})) << "radius " << radius;
            ASSERT_EQ(
                CountPlots(d, true,
                           [&](uint16_t *s) { Tavrine_Circle(s, cx, cy, radius, 255, 255, 255); }),
                want)
                << "radius " << radius << " pass " << pass << (swapped ? " swapped" : "");
        }
    }
}

// Above 2^30 a 32-bit term would wrap and change the walk: first at radius 2^30 + 43693 (on pass
// 32770), and from about 2^31 on within the first passes. A small display on the first pass where
// the 32-bit walk leaves the exact one shows the exact walk, in both clipped modes. (The radii are
// ones whose walk is cheap to follow that far: near 2^32 the display's wrapped rows and columns
// are a few passes from the start, not a billion.)
TEST_F(Circle, AboveItTheWalkKeepsTheExactTerm) {
    const uint32_t radii[] = {(1u << 30) + 43693, (1u << 30) + 100000, 1u << 31,
                              (1u << 31) + 12345, 2500000000u,         0xFFFFFF00u,
                              0xFFFFFFFEu,        0xFFFFFFFFu};
    constexpr int64_t kPrefix = 60000;
    GuardedDisplay d(7, 5);
    const int64_t px = 3, py = 2;
    for (uint32_t radius : radii) {
        SCOPED_TRACE("radius " + std::to_string(radius));
        std::vector<int64_t> exact, wrapped;
        WalkPasses(
            radius, [&](int64_t, int64_t y) { exact.push_back(y); }, kPrefix);
        WalkPasses32(
            radius, [&](int64_t, int64_t y) { wrapped.push_back(y); }, kPrefix);
        const int64_t pass =
            std::mismatch(exact.begin(), exact.end(), wrapped.begin()).first - exact.begin();
        ASSERT_LT(pass, kPrefix) << "the 32-bit walk stays exact";
        for (bool swapped : {false, true}) {
            const int64_t y = exact[size_t(pass)];
            const uint32_t cx = uint32_t(px - (swapped ? y : pass));
            const uint32_t cy = uint32_t(swapped ? py - pass : py + y);
            const auto draw = [&](auto walk) {
                return CountPlots(d, true, [&](uint16_t *s) {
                    WalkedCircle(walk, s, cx, cy, radius, 255, 255, 255);
                });
            };
            const auto want = draw(kExactWalk);
            ASSERT_NE(draw(k32BitWalk), want) << "pass " << pass;
            for (int32_t mode : kClippedModes) {
                GuardedDisplay fast(7, 5, TAVRINE_FORMAT_555), plain(7, 5, TAVRINE_FORMAT_555);
                fast.Fill(0x1234);
                plain.Fill(0x1234);
                Tavrine_SetAlpha(100);
                ASSERT_TRUE(DrawOn(fast, mode, [&](uint16_t *s) {
                    Tavrine_Circle(s, cx, cy, radius, 10, 200, 30);
                }));
                ASSERT_TRUE(DrawOn(plain, mode, [&](uint16_t *s) {
                    WalkedCircle(kExactWalk, s, cx, cy, radius, 10, 200, 30);
                }));
                EXPECT_TRUE(SamePixels(fast, plain))
                    << "pass " << pass << (swapped ? " swapped" : "") << " mode " << mode;
            }
            EXPECT_TRUE(SamePlots(
                CountPlots(d, true,
                           [&](uint16_t *s) { Tavrine_Circle(s, cx, cy, radius, 255, 255, 255); }),
                want))
                << "pass " << pass << (swapped ? " swapped" : "");
        }
    }
}

// The clipped modes start the walk part-way. A one-pixel display placed on one point of one pass
// (each of its four kinds of coordinates in turn) must receive exactly the plots the whole walk
// puts there: that pass's, and any other pass's that coincide with it.
TEST_F(Circle, ClippedWalkStartsCorrectlyAtEveryPass) {
    GuardedDisplay d(1, 1);
    std::mt19937 rng(9);
    std::vector<uint32_t> radii = {4096, 65537, (1 << 20) - 1};
    for (uint32_t r = 1; r <= 150; ++r)
        radii.push_back(r);
    for (uint32_t radius : radii) {
        std::vector<int64_t> ys;
        WalkPasses(radius, [&](int64_t, int64_t y) { ys.push_back(y); });
        const int64_t n = int64_t(ys.size());
        // Plots of the whole walk at offset (a, b) from the centre: only passes a or b (up to
        // sign) can have a point there.
        const auto plotsAt = [&](int64_t a, int64_t b) {
            int count = 0;
            std::vector<int64_t> js = {std::abs(a)};
            if (std::abs(b) != std::abs(a)) js.push_back(std::abs(b));
            for (int64_t j : js) {
                if (j >= n) continue;
                const PassPoints p = PointsOf(j, ys[size_t(j)]);
                for (int k = 0; k < 8; ++k)
                    count += p.xs[k] == a && p.ys[k] == b;
            }
            return count;
        };
        std::vector<int64_t> probes;
        for (int64_t i = 0; i < n; ++i) {
            if (n <= 400 || i < 100 || i >= n - 100 || rng() % (uint32_t(n) / 200) == 0)
                probes.push_back(i);
        }
        for (int64_t i : probes) {
            const int64_t y = ys[size_t(i)];
            const int64_t targets[4][2] = {{i, y}, {-i, -y}, {y, i}, {-y, -i}};
            for (const auto &t : targets) {
                const uint32_t cx = uint32_t(-t[0]), cy = uint32_t(-t[1]);
                const auto counts = CountPlots(d, true, [&](uint16_t *s) {
                    Tavrine_Circle(s, cx, cy, radius, 255, 255, 255);
                });
                const int expected = plotsAt(t[0], t[1]);
                ASSERT_EQ(counts.empty() ? 0 : counts.begin()->second, expected)
                    << "radius " << radius << " pass " << i << " offset " << t[0] << "," << t[1];
            }
        }
    }
}

// Circles of radii up to 2^20, through the display or anywhere, against the plain walk through
// the clipped writers, drawn on top of each other in both clipped modes and formats.
TEST_F(Circle, LargeCirclesAgreeWithTheReferenceWalk) {
    constexpr Layout layouts[] = {{41, 29, 2, 82}, {29, 41, -82, 2}};
    std::mt19937 rng(21);
    ForEachConfiguration(layouts, kClippedModes, [&](const Configuration &config) {
        const Layout &l = config.layout;
        GuardedDisplay fast = config.Display(), plain = config.Display();
        int drawn = 0;
        for (int n = 0; n < 40; ++n) {
            const uint32_t bits = rng() % 20;
            const uint32_t radius = n == 0 ? 1 << 20 : rng() % (2u << bits);
            const int64_t px = int64_t(rng() % (l.w + 8)) - 4;
            const int64_t py = int64_t(rng() % (l.h + 8)) - 4;
            const Point c = n % 4 == 3 ? Point{rng(), rng()} : CentreThrough(px, py, radius, rng);
            const uint32_t r = rng() & 0xFF, g = rng() & 0xFF, b = rng() & 0xFF;
            Tavrine_SetAlpha(rng());
            const std::vector<uint16_t> before = fast.Pixels();
            ASSERT_TRUE(DrawOn(fast, config.mode, [&](uint16_t *s) {
                Tavrine_Circle(s, c.first, c.second, radius, r, g, b);
            }));
            drawn += fast.Pixels() != before;
            ASSERT_TRUE(DrawOn(plain, config.mode, [&](uint16_t *s) {
                PlotWalk(s, c.first, c.second, radius, r, g, b);
            }));
            ASSERT_TRUE(SamePixels(fast, plain))
                << "circle " << n << " at " << int32_t(c.first) << "," << int32_t(c.second)
                << " radius " << radius << " mode " << config.mode << " format " << config.format;
        }
        EXPECT_GT(drawn, 15);
        EXPECT_TRUE(fast.GuardsIntact());
    });
}

// Radii up to 2^32 - 1. Walking them in full would take seconds each; these are drawn by the
// thousand, so the test only finishes if the clipped modes skip the passes off the display.
TEST_F(Circle, HugeRadiiCostOnlyTheirOnScreenPart) {
    // At radius 2^30, centred 2^30 - 20 rows above the display: y stays at the radius while
    // i^2 < radius (the decision term is (i + 1)^2 - radius until then), so the first passes draw
    // row 20 outwards from x = 30 (twice at 30: i = 0 has two points there) and all later ones
    // miss the display.
    {
        GuardedDisplay d(64, 48);
        const uint32_t radius = 1u << 30;
        std::vector<Point> row20 = {{30, 20}};
        for (uint32_t x = 0; x < 64; ++x)
            row20.push_back({x, 20});
        EXPECT_TRUE(SamePlots(CountPlots(d, true,
                                         [&](uint16_t *s) {
                                             Tavrine_Circle(s, 30, 20 - radius, radius, 255, 255,
                                                            255);
                                         }),
                              Tally(row20)));
    }
    // At radius 2^32 - 1 a coordinate the radius away is one pixel away, modulo 2^32. Centred at
    // (30, 21) y stays at the radius for the 65535 passes with (i + 1)^2 < radius, and on those
    // the eight points are (30 +- i, 20), (30 +- i, 22), (29, 21 +- i), (31, 21 +- i): rows 20 and
    // 22 and columns 29 and 31 across the display, with the points of pass 0 twice. Every later
    // pass misses it.
    {
        GuardedDisplay d(64, 48);
        std::vector<Point> hash;
        for (uint32_t row : {20u, 22u}) {
            hash.push_back({30, row});
            for (uint32_t x = 0; x < 64; ++x)
                hash.push_back({x, row});
        }
        for (uint32_t column : {29u, 31u}) {
            hash.push_back({column, 21});
            for (uint32_t y = 0; y < 48; ++y)
                hash.push_back({column, y});
        }
        EXPECT_TRUE(SamePlots(
            CountPlots(d, true,
                       [&](uint16_t *s) { Tavrine_Circle(s, 30, 21, 0xFFFFFFFF, 255, 255, 255); }),
            Tally(hash)));
    }

    // Small displays on the walk's last passes, near the diagonal, where the closed form's end
    // of the regular passes decides what is drawn.
    {
        std::mt19937 rng(34);
        std::vector<uint32_t> radii = {(1u << 30) + 1, 1u << 31, (1u << 31) + 1, 0xFFFFFFFEu,
                                       0xFFFFFFFFu};
        for (int n = 0; n < 20; ++n)
            radii.push_back(0u - 1u - rng() % (1u << (rng() % 32)));
        GuardedDisplay d(7, 5);
        const int64_t px = 3, py = 2;
        for (uint32_t radius : radii) {
            const ClosedFormPasses walk(radius);
            for (int64_t pass = walk.last() - 3; pass <= walk.last(); ++pass) {
                for (bool swapped : {false, true}) {
                    const int64_t y = walk.YAt(pass);
                    const uint32_t cx = uint32_t(px - (swapped ? y : pass));
                    const uint32_t cy = uint32_t(swapped ? py - pass : py + y);
                    const auto want = CountPlots(d, true, [&](uint16_t *s) {
                        ClosedFormCircle(s, cx, cy, radius, 255, 255, 255);
                    });
                    ASSERT_TRUE(want.count({uint32_t(px), uint32_t(py)}));
                    ASSERT_EQ(CountPlots(d, true,
                                         [&](uint16_t *s) {
                                             Tavrine_Circle(s, cx, cy, radius, 255, 255, 255);
                                         }),
                              want)
                        << "radius " << radius << " pass " << pass << (swapped ? " swapped" : "");
                }
            }
        }
    }

    std::mt19937 rng(33);
    GuardedDisplay fast(61, 47, TAVRINE_FORMAT_555, -2, 122);
    GuardedDisplay closed(61, 47, TAVRINE_FORMAT_555, -2, 122);
    const uint32_t special[] = {1u << 30, (1u << 30) + 1, 1u << 31, 0xFFFFFFFF};
    int drawn = 0;
    for (int n = 0; n < 2000; ++n) {
        const uint32_t bits = 20 + rng() % 13;
        const uint32_t radius =
            n % 10 == 0 ? special[(n / 10) % 4] : uint32_t(1 + rng() % ((uint64_t(1) << bits) - 1));
        const int64_t px = int64_t(rng() % 71) - 5, py = int64_t(rng() % 57) - 5;
        const Point c = n % 5 == 4 ? Point{rng(), rng()} : CentreThrough(px, py, radius, rng);
        const int32_t mode = n % 2 ? 9 : 5;
        const uint32_t r = rng() & 0xFF, g = rng() & 0xFF, b = rng() & 0xFF;
        Tavrine_SetAlpha(rng());
        const std::vector<uint16_t> before = fast.Pixels();
        ASSERT_TRUE(DrawOn(fast, mode, [&](uint16_t *s) {
            Tavrine_Circle(s, c.first, c.second, radius, r, g, b);
        }));
        drawn += fast.Pixels() != before;
        ASSERT_TRUE(DrawOn(closed, mode, [&](uint16_t *s) {
            ClosedFormCircle(s, c.first, c.second, radius, r, g, b);
        }));
        ASSERT_TRUE(SamePixels(fast, closed)) << "circle " << n << " at " << int32_t(c.first) << ","
                                              << int32_t(c.second) << " radius " << radius;
    }
    EXPECT_GT(drawn, 1000);
    EXPECT_TRUE(fast.GuardsIntact());
}

// A display 2^32 - 1 pixels wide (or high) takes every coordinate but one on that axis, so the
// clip's runs cover almost everything and wrap. With both pitches 0 every pixel is one unit of
// memory, which counts the writes.
TEST_F(Circle, HugeDisplayKeepsWhatItsWriterAccepts) {
    const struct {
        bool wide;
        uint32_t cx, cy, radius;
    } cases[] = {
        {true, 5, 100, 100},  {true, 0xFFFFFFF0u, 0xFFFFFF9Cu, 100},
        {false, 100, 5, 100}, {false, 0xFFFFFF9Cu, 0xFFFFFFF8u, 100},
        {true, 3, 20, 20},
    };
    for (const auto &c : cases) {
        std::vector<uint16_t> memory = {tavrine_test::kCanary, 0xFFFF, tavrine_test::kCanary};
        const uint32_t w = c.wide ? 0xFFFFFFFF : 1, h = c.wide ? 1 : 0xFFFFFFFF;
        const TavrineDisplayProperties props = {w, h, 0, 0, 16, TAVRINE_FORMAT_565};
        ASSERT_TRUE(TavrineHost_UseExternalDisplay(&props, &memory[1], nullptr, nullptr));
        Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
        Tavrine_SetAlpha(0);
        Tavrine_Circle(&memory[1], c.cx, c.cy, c.radius, 255, 255, 255);
        int expected = 0;
        WalkCircle(c.cx, c.cy, c.radius,
                   [&](uint32_t x, uint32_t y) { expected += x < w && y < h; });
        ASSERT_GT(expected, 0);
        ASSERT_LT(expected, 32);
        EXPECT_EQ(31 - (memory[1] >> 11), expected) << c.cx << "," << c.cy;
        EXPECT_EQ(memory[0], tavrine_test::kCanary);
        EXPECT_EQ(memory[2], tavrine_test::kCanary);
    }
}

}  // namespace
