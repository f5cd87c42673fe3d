// Bounded work: in the clipped modes a span or a line costs the pixels it puts on the
// display plus a constant, whatever its ends — a span from 0 to 2^32 - 1 or a line from -2^31 to
// 2^31 - 1 is one display row's worth of work, not four billion rejected pixels.
//
// Work is counted, not timed. Nothing the public calls show tells a pixel that was skipped from
// one that was tried and rejected, so this test is built from the library's sources and counts
// inside it. The span, line and circle kernels write through the write policy of their pixel
// format (core/write_policy.h): runs of consecutive pixels, single pixels, and the points a
// clipped kernel tried and found off the display. The test instantiates those kernels over a
// format that is Format565 or Format555 in every respect but its policy, which counts all three,
// and installs them as the mode's kernels.
// Circles, which plot eight points a pass, are held to eight points tried per point that lands,
// plus one pass: a pass is walked only when one of its points can land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "core/mode_kernels.h"
#include "core/pixel_format.h"
#include "core/state.h"
#include "core/write_policy.h"
#include "draw/circle_kernels.h"
#include "draw/line_kernels.h"
#include "draw/span_kernels.h"
#include "support/guarded_display.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine::g_state;
using tavrine_test::GuardedDisplay;

namespace {

// Pixels visited beyond those on the display.
constexpr uint64_t kConstantWork = 2;

struct Work {
    uint64_t written = 0;  // pixels the kernel wrote, in runs or one by one
    uint64_t missed = 0;   // points a clipped kernel tried off the display
    uint64_t visited() const { return written + missed; }
};
Work g_work;

// Format565 or Format555, with a write policy that counts.
template <class Format>
struct CountingFormat : Format {};

}  // namespace

// Counts each pixel a put writes, then writes it.
template <class Put>
struct CountingPut {
    Put put;
    void operator()(uint16_t *p) const {
        ++g_work.written;
        put(p);
    }
};

template <class Format, bool Blend>
struct tavrine::WritePolicy<CountingFormat<Format>, Blend> {
    using Policy = WritePolicy<Format, Blend>;
    static constexpr bool CheapPut(uint64_t pixels) { return Policy::CheapPut(pixels); }
    static void WriteConsecutive(uint16_t *first, uint64_t count, uint8_t r, uint8_t g, uint8_t b) {
        g_work.written += count;
        Policy::WriteConsecutive(first, count, r, g, b);
    }
    template <class Draw>
    static void WriteEach(uint8_t r, uint8_t g, uint8_t b, uint64_t pixels, Draw &&draw) {
        Policy::WriteEach(r, g, b, pixels,
                          [&]<class Put>(Put put) { draw(CountingPut<Put>{put}); });
    }
    static void Rejected() { ++g_work.missed; }
};

namespace {

// Selects a clipped mode and installs a copy of its kernels with the counting span, line and
// circle kernels in place. Undone by the next mode change or load notification.
template <class Format>
void InstallCountingKernels(bool blend) {
    Tavrine_SetDrawMode(DM_CLIP | (blend ? DM_ALPHA : DM_SOLID));
    using Counting = CountingFormat<Format>;
    static tavrine::ModeKernels counting;
    counting = *g_state.mode;
    counting.writeHSpan = blend ? &tavrine::WriteHSpan<Counting, true, true>
                                : &tavrine::WriteHSpan<Counting, true, false>;
    counting.writeVSpan = blend ? &tavrine::WriteVSpan<Counting, true, true>
                                : &tavrine::WriteVSpan<Counting, true, false>;
    counting.writeLine = blend ? &tavrine::WriteLineClipped<Counting, true>
                               : &tavrine::WriteLineClipped<Counting, false>;
    counting.writeCircle = blend ? &tavrine::WriteCircleClipped<Counting, true>
                                 : &tavrine::WriteCircleClipped<Counting, false>;
    g_state.mode = &counting;
    g_work = {};
}

void InstallCounting(const GuardedDisplay &d, bool blend) {
    if (d.props().formatFlags == TAVRINE_FORMAT_555) {
        InstallCountingKernels<tavrine::Format555>(blend);
    } else {
        InstallCountingKernels<tavrine::Format565>(blend);
    }
}

// Coordinates from where clipping goes wrong: either side of each edge, below zero, either side
// of 2^31, and anything at all.
uint32_t WildCoordinate(std::mt19937 &rng, uint32_t extent) {
    const uint32_t near = rng() % 8;
    switch (rng() % 6) {
        case 0:
            return near;
        case 1:
            return extent - 1 + near - 4;
        case 2:
            return 0u - 1u - near;
        case 3:
            return 0x80000000u + near - 4;
        case 4:
            return rng() % (3 * extent) - extent;
        default:
            return rng();
    }
}

// Pixels of the span lo..hi (either order) at `fixed` that lie on an `along` x `across` display.
uint64_t SpanOnDisplay(uint32_t a, uint32_t b, uint32_t fixed, uint32_t along, uint32_t across) {
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    if (fixed >= across || lo >= along) return 0;
    return uint64_t(std::min(hi, along - 1)) - lo + 1;
}

struct Span {
    bool vertical;
    uint32_t a, b, fixed;
};

std::string Describe(const Span &s) {
    return std::string(s.vertical ? "VLine" : "HLine") + " " + std::to_string(int32_t(s.a)) + ".." +
           std::to_string(int32_t(s.b)) + " at " + std::to_string(int32_t(s.fixed));
}

// Draws the span with counting kernels on a display cleared to black, in white, and checks the
// work and the pixels.
void ExpectSpanWorkBounded(GuardedDisplay &d, const Span &s) {
    const uint64_t expected = s.vertical ? SpanOnDisplay(s.a, s.b, s.fixed, d.height(), d.width())
                                         : SpanOnDisplay(s.a, s.b, s.fixed, d.width(), d.height());
    for (bool blend : {true, false}) {
        SCOPED_TRACE(Describe(s) + (blend ? ", blended" : ", solid"));
        d.Fill(0);
        ASSERT_TRUE(d.Install());
        InstallCounting(d, blend);
        if (s.vertical) {
            Tavrine_VLine(d.surface(), s.fixed, s.a, s.b, 255, 255, 255);
        } else {
            Tavrine_HLine(d.surface(), s.a, s.b, s.fixed, 255, 255, 255);
        }
        EXPECT_LE(g_work.visited(), expected + kConstantWork);
        EXPECT_EQ(d.CountNot(0), expected);
        EXPECT_TRUE(d.GuardsIntact());
    }
}

TEST(BoundedWork, SpansCostTheirOnDisplayPixels) {
    GuardedDisplay d(240, 320);
    const Span cases[] = {
        {false, 0, 0xFFFFFFFF, 5},           // to the largest coordinate
        {false, 0xFFFFFFFF, 0, 319},         // the same, ends swapped
        {false, 0x80000000, 0x7FFFFFFF, 3},  // both halves of the coordinate range
        {false, 0u - 100u, 100, 0},          // from below zero
        {false, 230, 250, 7},                // past the right edge
        {false, 240, 0xFFFFFFFF, 1},         // entirely off to the right
        {false, 5, 5, 320},                  // below the display
        {false, 0, 0xFFFFFFFF, 0xFFFFFFFF},  // above it
        {true, 7, 0, 0xFFFFFFFF},
        {true, 239, 0xFFFFFFFF, 0x80000000},
        {true, 0, 0u - 1000u, 400},
        {true, 240, 0, 0xFFFFFFFF},
        {true, 0xFFFFFFFF, 0, 10},
    };
    for (const Span &s : cases)
        ExpectSpanWorkBounded(d, s);
}

TEST(BoundedWork, WildSpansOnOtherLayouts) {
    GuardedDisplay mirrored(61, 47, TAVRINE_FORMAT_555, -2, 122);
    GuardedDisplay rotated(30, 40, TAVRINE_FORMAT_565, -80, 2);
    std::mt19937 rng(6);
    for (GuardedDisplay *d : {&mirrored, &rotated}) {
        for (int i = 0; i < 400; ++i) {
            const bool vertical = i % 2 != 0;
            const uint32_t along = vertical ? d->height() : d->width();
            const uint32_t across = vertical ? d->width() : d->height();
            const uint32_t a = WildCoordinate(rng, along), b = WildCoordinate(rng, along);
            ExpectSpanWorkBounded(*d, {vertical, a, b, WildCoordinate(rng, across)});
        }
    }
}

struct Line {
    uint32_t x0, y0, x1, y1;
};

std::string Describe(const Line &l) {
    return "Line (" + std::to_string(int32_t(l.x0)) + "," + std::to_string(int32_t(l.y0)) + ")-(" +
           std::to_string(int32_t(l.x1)) + "," + std::to_string(int32_t(l.y1)) + ")";
}

// Draws the line with the counting kernel; returns the pixels that landed on the display after
// checking that the pixels visited besides them are at most the constant.
uint64_t LineWorkBounded(GuardedDisplay &d, const Line &l, bool blend) {
    SCOPED_TRACE(Describe(l) + (blend ? ", blended" : ", solid"));
    d.Fill(0);
    EXPECT_TRUE(d.Install());
    InstallCounting(d, blend);
    Tavrine_Line(d.surface(), l.x0, l.y0, l.x1, l.y1, 255, 255, 255);
    // Lines plot each pixel once, so the pixels that changed are the ones that landed.
    const uint64_t landed = d.CountNot(0);
    EXPECT_LE(g_work.visited(), landed + kConstantWork);
    EXPECT_TRUE(d.GuardsIntact());
    return landed;
}

TEST(BoundedWork, LinesCostTheirOnDisplayPixels) {
    GuardedDisplay d(240, 320);
    const struct {
        Line line;
        uint64_t onDisplay;
    } cases[] = {
        {{0u - 1000000000u, 5, 1000000000, 5}, 240},              // a row, far past both ends
        {{7, 0x7FFFFFFF, 7, 0x80000000}, 320},                    // a column, 2^32 - 1 steps
        {{0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF}, 240},  // the diagonal
        {{0u - 5u, 10, 20, 10}, 21},                              // in from the left
        {{239, 319, 0xFFFFFFFF, 0xFFFFFFFF}, 319},                // out through the corner
        {{0x7FFFFFFF, 0, 0x7FFFFFFF, 0xFFFFFFFF}, 0},             // far off to the right
        {{0u - 2000000000u, 0u - 10u, 2000000000, 0u - 10u}, 0},  // just above
        {{0u - 7u, 0u - 700000000u, 0u - 7u, 700000000}, 0},      // just left
        {{100, 100, 100, 100}, 0},                                // no steps at all
    };
    for (const auto &c : cases) {
        for (bool blend : {false, true})
            EXPECT_EQ(LineWorkBounded(d, c.line, blend), c.onDisplay);
    }
}

// Lines with ends anywhere, half of them made to pass through a point p well inside the display:
// their ends mirror each other about p, so the middle step of the walk plots p itself and the
// bound cannot be met by drawing nothing.
TEST(BoundedWork, WildLinesOnOtherLayouts) {
    GuardedDisplay mirrored(61, 47, TAVRINE_FORMAT_555, -2, 122);
    GuardedDisplay rotated(30, 40, TAVRINE_FORMAT_565, -80, 2);
    std::mt19937 rng(13);
    int through = 0;
    for (GuardedDisplay *d : {&mirrored, &rotated}) {
        for (int i = 0; i < 600; ++i) {
            Line l = {WildCoordinate(rng, d->width()), WildCoordinate(rng, d->height()),
                      WildCoordinate(rng, d->width()), WildCoordinate(rng, d->height())};
            bool mirroredEnds = i % 2 == 0;
            if (mirroredEnds) {
                const int64_t px = 2 + rng() % (d->width() - 4);
                const int64_t py = 2 + rng() % (d->height() - 4);
                const int64_t x1 = 2 * px - int32_t(l.x0), y1 = 2 * py - int32_t(l.y0);
                // Ends that would leave the 32-bit range, and a line from p to itself, do not
                // pass through p.
                mirroredEnds = x1 >= INT32_MIN && x1 <= INT32_MAX && y1 >= INT32_MIN &&
                               y1 <= INT32_MAX && (int32_t(l.x0) != px || int32_t(l.y0) != py);
                l.x1 = uint32_t(int32_t(std::clamp<int64_t>(x1, INT32_MIN, INT32_MAX)));
                l.y1 = uint32_t(int32_t(std::clamp<int64_t>(y1, INT32_MIN, INT32_MAX)));
            }
            const uint64_t drawn = LineWorkBounded(*d, l, i % 4 < 2);
            if (mirroredEnds) {
                EXPECT_GT(drawn, 0u) << Describe(l);
                ++through;
            }
        }
    }
    EXPECT_GT(through, 400);
}

// Any radius; centres and radii from near the display to four billion pixels off it.
TEST(BoundedWork, CirclesCostAtMostAPassPerPlotThatLands) {
    GuardedDisplay packed(240, 320);
    GuardedDisplay rotated(30, 40, TAVRINE_FORMAT_555, -80, 2);
    std::mt19937 rng(21);
    uint64_t landed = 0;
    for (GuardedDisplay *d : {&packed, &rotated}) {
        for (int i = 0; i < 600; ++i) {
            uint32_t cx = WildCoordinate(rng, d->width());
            uint32_t cy = WildCoordinate(rng, d->height());
            uint32_t radius;
            switch (i % 3) {
                case 0: {
                    // A radius that reaches from the centre back to the display, give or take a
                    // little.
                    radius = uint32_t(std::abs(int64_t(int32_t(cx))) + int64_t(rng() % 64));
                    break;
                }
                case 1:
                    radius = rng() % 2 ? uint32_t(rng()) : 0u - 1u - rng() % 1000;
                    break;
                default: {
                    // A huge radius whose arc runs through a point of the display: the point lies
                    // the radius away from the centre along an axis, or on the diagonal.
                    radius = rng() % 2 ? uint32_t(rng()) | 0x80000000u : 0u - 1u - rng() % 1000;
                    // Two pixels in from the edges: on the diagonal the arc passes within a
                    // pixel of the point, not through it.
                    const uint32_t px = 2 + rng() % (d->width() - 4);
                    const uint32_t py = 2 + rng() % (d->height() - 4);
                    const uint32_t diagonal = uint32_t(double(radius) / std::sqrt(2.0));
                    switch (rng() % 5) {
                        case 0:
                            cx = px - radius, cy = py;
                            break;
                        case 1:
                            cx = px + radius, cy = py;
                            break;
                        case 2:
                            cx = px, cy = py - radius;
                            break;
                        case 3:
                            cx = px, cy = py + radius;
                            break;
                        default:
                            cx = px - diagonal, cy = py + diagonal;
                            break;
                    }
                    break;
                }
            }
            for (bool blend : {false, true}) {
                SCOPED_TRACE("circle at (" + std::to_string(int32_t(cx)) + "," +
                             std::to_string(int32_t(cy)) + ") radius " + std::to_string(radius));
                d->Fill(0);
                ASSERT_TRUE(d->Install());
                InstallCounting(*d, blend);
                Tavrine_Circle(d->surface(), cx, cy, radius, 255, 255, 255);
                // A clipped kernel writes only what lands.
                EXPECT_LE(g_work.visited(), 8 * g_work.written + 8);
                EXPECT_TRUE(d->GuardsIntact());
                landed += g_work.written;
                if (i % 3 == 2) {
                    EXPECT_GT(g_work.written, 0u);
                }
            }
        }
    }
    EXPECT_GT(landed, 0u);
}

}  // namespace
