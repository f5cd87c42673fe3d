// The line and circle walks done the plain way, for tests that compare the library's kernels with
// them: every step of the walk, in order, with nothing skipped.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "tavrine.h"

namespace tavrine_test {

// The line walk done the plain way: every step plotted with Tavrine_SetPixel, nothing skipped, so
// in a clipped mode the writer drops whatever lands off the display.
inline void PlainLine(uint16_t *s, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t r,
                      uint32_t g, uint32_t b) {
    const int64_t ax = int32_t(x0), ay = int32_t(y0), bx = int32_t(x1), by = int32_t(y1);
    const uint64_t dx = uint64_t(std::abs(bx - ax)), dy = uint64_t(std::abs(by - ay));
    const int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int64_t x = ax, y = ay;
    if (dx > dy) {
        uint64_t err = dx >> 1;
        for (uint64_t i = 0; i < dx; ++i) {
            x += sx;
            err += dy;
            if (err > dx) {
                err -= dx;
                y += sy;
            }
            Tavrine_SetPixel(s, uint32_t(x), uint32_t(y), r, g, b);
        }
    } else {
        uint64_t err = dy >> 1;
        for (uint64_t i = 0; i < dy; ++i) {
            err += dx;
            if (err > dy) {
                x += sx;
                err -= dy;
            }
            y += sy;
            Tavrine_SetPixel(s, uint32_t(x), uint32_t(y), r, g, b);
        }
    }
}

// The midpoint walk with an exact decision term, calling pass(i, y) for every pass in order, or
// for passes 0..last when the walk is longer.
template <class Pass>
void WalkPasses(uint32_t radius, Pass pass, int64_t last = INT64_MAX) {
    int64_t i = 0, y = radius, d = 1 - int64_t(radius);
    for (;;) {
        pass(i, y);
        if (y <= i || i == last) break;
        if (d < 0) {
            d += 2 * i + 3;
        } else {
            d += 2 * (i - y) + 5;
            --y;
        }
        ++i;
    }
}

// The same walk as it is usually written, with the decision term held in 32 bits, wrapping. Up
// to a radius of 2^30 the term never wraps where it is tested, so this is the exact walk; above,
// it need not be (the first radius whose walk it leaves is 2^30 + 43693).
template <class Pass>
void WalkPasses32(uint32_t radius, Pass pass, int64_t last = INT64_MAX) {
    uint32_t i = 0, y = radius, d = 1u - radius;
    for (;;) {
        pass(int64_t(i), int64_t(y));
        if (y <= i || i == last) break;
        if (int32_t(d) < 0) {
            d += 2u * i + 3u;
        } else {
            d += 2u * (i - y) + 5u;
            --y;
        }
        ++i;
    }
}

// The eight points of a pass, as offsets from the centre, in plotting order.
struct PassPoints {
    int64_t xs[8], ys[8];
};
inline PassPoints PointsOf(int64_t i, int64_t y) {
    return {{i, -i, i, -i, y, -y, y, -y}, {y, y, -y, -y, i, i, -i, -i}};
}

// Every plot of the walk in order, wrapped coordinates included.
template <class Plot>
void WalkCircle(uint32_t cx, uint32_t cy, uint32_t radius, Plot plot) {
    WalkPasses(radius, [&](int64_t i, int64_t y) {
        const PassPoints p = PointsOf(i, y);
        for (int k = 0; k < 8; ++k)
            plot(uint32_t(cx + p.xs[k]), uint32_t(cy + p.ys[k]));
    });
}

}  // namespace tavrine_test
