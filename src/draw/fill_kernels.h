// The kernels of the filled shapes, one per format, clip and blend: rectangles, circles and
// triangles, each drawn as one span per row (or, for a rectangle on a display whose columns lie in
// memory, one per column), each span through the run kernels where its pixels lie next to each
// other in memory.
//
// The clipped kernels cut every shape to the clip box before walking it: only the rows of the
// shape that meet the box are visited, and each row is cut to the box, so a shape costs a few
// operations per row of the box it spans plus its pixels, whatever its coordinates. The direct
// kernels draw rectangles where their coordinates point, as spans do; circles and triangles, whose
// area grows with the square of their coordinates, are cut to the display instead (a shape that
// lies on the display, as the direct modes ask, is drawn whole).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/pixel_access.h"
#include "core/pixel_runs.h"
#include "core/run_loops.h"
#include "core/state.h"
#include "core/write_policy.h"
#include "draw/circle_walk.h"

namespace tavrine {

// Calls spans(emit) once, which calls emit(index, count) for each run of `count` pixels (at least
// one) from pixel index `index`, `step` units apart, and writes each run in the colour: a run over
// consecutive memory goes to the run kernels whole; any other is walked with the put the policy
// chose once for the whole shape (about `pixels` pixels), a solid one as a strided fill.
template <class Format, bool Blend, class Spans>
void WriteRuns(uint16_t *surface, uint32_t step, uint8_t r, uint8_t g, uint8_t b, uint64_t pixels,
               Spans spans) {
    using Policy = WritePolicy<Format, Blend>;
    if (step == 1 || step == UINT32_MAX) {
        spans([&](uint32_t index, uint64_t count) {
            const PixelRun run(index, step, count);
            if (run.consecutive()) {
                Policy::WriteConsecutive(surface + run.lowest(), run.count, r, g, b);
                return;
            }
            // Only a direct mode asks for a run whose index wraps.
            Policy::WriteEach(r, g, b, run.count,
                              [&](auto put) { ForEachPixelOfRun<false>(surface, run, put); });
        });
        return;
    }
    Policy::WriteEach(r, g, b, pixels, [&]<class Put>(Put put) {
        spans([&](uint32_t index, uint64_t count) {
            const PixelRun run(index, step, count);
            if constexpr (std::is_same_v<Put, StorePixel>) {
                if (run.fits()) {
                    FillStrided(surface + run.first, run.stride, run.count, put.value);
                    return;
                }
            }
            ForEachPixelOfRun<false>(surface, run, put);
        });
    });
}

// A rough count of a shape's pixels, for the policy's choice of put: it need only tell a few
// dozen from more.
inline uint64_t ShapePixels(uint64_t rows, uint64_t columns) {
    return std::min<uint64_t>(rows, 1u << 16) * std::min<uint64_t>(columns, 1u << 16);
}

template <class Format, bool Clipped, bool Blend>
void WriteFillRect(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                   uint32_t r, uint32_t g, uint32_t b) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if constexpr (Clipped) {
        const ClipBox &c = g_state.clip;
        if (!CutToClip(x0, x1, c.left, c.right) || !CutToClip(y0, y1, c.top, c.bottom)) return;
    }
    const uint64_t width = uint64_t(x1 - x0) + 1, height = uint64_t(y1 - y0) + 1;
    const uint32_t xStep = uint32_t(g_state.display.xPitch >> 1);
    const uint32_t yStep = uint32_t(g_state.display.yPitch >> 1);
    const uint8_t cr = uint8_t(r), cg = uint8_t(g), cb = uint8_t(b);
    // Whole rows of a display whose rows lie back to back: one run.
    if (xStep == 1 && uint64_t(yStep) == width && height <= (uint64_t(1) << 31)) {
        const PixelRun run(PixelIndex(x0, y0), 1, width * height);
        if (run.fits()) {
            WritePolicy<Format, Blend>::WriteConsecutive(surface + run.first, run.count, cr, cg,
                                                         cb);
            return;
        }
    }
    // Rows that lie in memory, none of whose pixels' indices wraps: a run a row, a pointer
    // stepped from one to the next.
    if (xStep == 1 && BoxFitsIndex(x0, y0, x1, y1)) {
        WritePolicy<Format, Blend>::WriteConsecutiveRows(
            surface + WideIndex(x0, y0), g_state.display.yPitch >> 1, height, width, cr, cg, cb);
        return;
    }
    // A display whose columns lie in memory (turned) is filled a column at a time.
    if ((yStep == 1 || yStep == UINT32_MAX) && xStep != 1 && xStep != UINT32_MAX) {
        WriteRuns<Format, Blend>(surface, yStep, cr, cg, cb, ShapePixels(width, height),
                                 [&](auto emit) {
                                     for (uint64_t i = 0; i < width; ++i)
                                         emit(PixelIndex(x0 + uint32_t(i), y0), height);
                                 });
        return;
    }
    WriteRuns<Format, Blend>(surface, xStep, cr, cg, cb, ShapePixels(height, width),
                             [&](auto emit) {
                                 for (uint64_t i = 0; i < height; ++i)
                                     emit(PixelIndex(x0, y0 + uint32_t(i)), width);
                             });
}

// Where a filled circle or triangle may land: the clip box in a clipped mode, the display in a
// direct one; in signed 64-bit coordinates, inclusive.
struct ShapeBounds {
    int64_t left, top, right, bottom;
    bool empty() const { return left > right || top > bottom; }
};

template <bool Clipped>
ShapeBounds BoundsOfShapes() {
    if constexpr (Clipped) {
        const ClipBox &c = g_state.clip;
        return {c.left, c.top, int64_t(c.right) - 1, int64_t(c.bottom) - 1};
    } else {
        return {0, 0, int64_t(g_state.display.width) - 1, int64_t(g_state.display.height) - 1};
    }
}

// The span of row y from column a to column b, cut to the bounds; true when part of it is left.
inline bool CutSpan(const ShapeBounds &box, int64_t &a, int64_t &b) {
    a = std::max(a, box.left);
    b = std::min(b, box.right);
    return a <= b;
}

// Up to this radius a filled circle's row widths fit a byte each, and a table of them on the
// stack is small.
inline constexpr uint32_t kTabulatedDiscRadius = 255;

// A run this short is stored where it is met: the run kernels' call and set-up cost more than its
// few stores.
inline constexpr int64_t kShortDiscRow = 64;

// `count` (1 .. kShortDiscRow - 1) pixels from `p`: two blocks of 32, 16, 8, 4 or 2 pixels, one
// from each end, overlapping where the count is no power of two. A small disc's rows are all
// this short, so each is a compare or two and two stores, not a loop.
[[gnu::always_inline]] inline void StoreShortRun(uint16_t *p, int64_t count, uint16_t value) {
    const size_t n = size_t(count);
    if (n >= 16) {
        if (n >= 32) {
            run_loops::FillEnds<32>(p, n, value);
        } else {
            run_loops::FillEnds<16>(p, n, value);
        }
    } else {
        run_loops::FillShort(p, n, value);
    }
}

// The rows of a solid disc of radius <= kTabulatedDiscRadius whose half-widths are `widths`, on a
// display in rows, cut to `box` (inside the display) and to rows first..last: rows t above and
// below the centre share their columns, so each pair is cut once and its two rows written
// together, from offsets a row's pitch times its row, without the general index arithmetic. The
// colour comes packed and everything else by value, so that the loop keeps it all in registers:
// a disc of radius 4 is a handful of stores, and the call's own work is most of its cost.
template <class Format>
void WriteSolidDiscRows(uint16_t *surface, const ShapeBounds box, int64_t x, int64_t y,
                        int64_t first, int64_t last, const uint8_t *widths, uint32_t radius,
                        uint16_t value) {
    const int64_t pitch = g_state.display.yPitch >> 1;
    const auto write = [ surface, pitch, value ](int64_t row, int64_t a, int64_t count)
        __attribute__((always_inline)) {
        uint16_t *p = surface + (row * pitch + a);
        if (count >= kShortDiscRow) {
            FillPixels(p, size_t(count), value);
        } else {
            StoreShortRun(p, count, value);
        }
    };
    // Only the distances from the centre whose rows meet first..last.
    const int64_t nearest = y < first ? first - y : y > last ? y - last : 0;
    const int64_t farthest = std::min<int64_t>(std::max(y - first, last - y), radius);
    for (int64_t t = nearest; t <= farthest; ++t) {
        int64_t a = x - widths[t], c = x + widths[t];
        if (!CutSpan(box, a, c)) continue;
        const int64_t count = c - a + 1;
        if (y - t >= first) write(y - t, a, count);
        if (t != 0 && y + t <= last) write(y + t, a, count);
    }
}

// Row t rows from the centre spans the outline's leftmost to rightmost point on that row
// (CircleClosedForm::HalfWidth). The centre is read as signed, as the line reads its ends, and
// the shape is cut to the bounds where it really lies, so no row or column wraps onto another.
template <class Format, bool Clipped, bool Blend>
void WriteFillCircle(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius, uint8_t r,
                     uint8_t g, uint8_t b) {
    const ShapeBounds box = BoundsOfShapes<Clipped>();
    const int64_t x = int32_t(cx), y = int32_t(cy), extent = radius;
    const int64_t first = std::max(y - extent, box.top), last = std::min(y + extent, box.bottom);
    if (box.empty() || first > last || x + extent < box.left || x - extent > box.right) return;
    const uint32_t xStep = uint32_t(g_state.display.xPitch >> 1);
    if (radius == 0) {
        WriteRuns<Format, Blend>(surface, xStep, r, g, b, 1,
                                 [&](auto emit) { emit(PixelIndex(uint32_t(x), uint32_t(y)), 1); });
        return;
    }
    const uint64_t rows = uint64_t(last - first) + 1;
    if (radius <= kTabulatedDiscRadius) {
        // The outline's half-width of every row, from the walk itself, in a table on the stack
        // (only its first radius + 1 entries are used, so only they are cleared).
        uint8_t widths[kTabulatedDiscRadius + 1];
        std::fill_n(widths, radius + 1, uint8_t(0));
        ForPasses(FirstPass(radius), UINT32_MAX, [&](uint32_t i, uint32_t yy) {
            widths[i] = std::max(widths[i], uint8_t(yy));
            widths[yy] = std::max(widths[yy], uint8_t(i));
        });
        if constexpr (!Blend) {
            if (xStep == 1 && RowLayout()) {
                WriteSolidDiscRows<Format>(surface, box, x, y, first, last, widths, radius,
                                           Format::Pack(r, g, b));
                return;
            }
        }
        // Otherwise the rows in order, each through the runs.
        WriteRuns<Format, Blend>(
            surface, xStep, r, g, b, ShapePixels(rows, 2 * uint64_t(radius)), [&](auto emit) {
                for (int64_t row = first; row <= last; ++row) {
                    const int64_t w = widths[row >= y ? row - y : y - row];
                    int64_t a = x - w, c = x + w;
                    if (CutSpan(box, a, c)) {
                        emit(PixelIndex(uint32_t(a), uint32_t(row)), uint64_t(c - a) + 1);
                    }
                }
            });
        return;
    }
    const CircleClosedForm walk(radius);
    WriteRuns<Format, Blend>(
        surface, xStep, r, g, b, ShapePixels(rows, 2 * uint64_t(radius)), [&](auto emit) {
            // Rows t and -t from the centre, each where it lies among the rows drawn.
            const auto rowPair = [&](int64_t t, int64_t w) {
                for (const int64_t row : {y - t, y + t}) {
                    int64_t a = x - w, c = x + w;
                    if (row >= first && row <= last && CutSpan(box, a, c))
                        emit(PixelIndex(uint32_t(a), uint32_t(row)), uint64_t(c - a) + 1);
                    if (t == 0) break;
                }
            };
            if (2 * rows < uint64_t(radius)) {
                // Few of the circle's rows are drawn: each from the closed form.
                for (int64_t row = first; row <= last; ++row) {
                    const uint64_t t = uint64_t(row >= y ? row - y : y - row);
                    const int64_t w = int64_t(walk.HalfWidth(t));
                    int64_t a = x - w, c = x + w;
                    if (CutSpan(box, a, c))
                        emit(PixelIndex(uint32_t(a), uint32_t(row)), uint64_t(c - a) + 1);
                }
                return;
            }
            // Most of them: the walk itself, in about as many passes as rows. Pass i gives row i
            // the pass's y (with the closed form near the end, where a pass's y may be i too),
            // and the last pass of each y gives row y its i, for the rows past the last pass.
            const int64_t lastPass = walk.lastPass();
            const int64_t lastY = walk.At(uint64_t(lastPass)).y;
            int64_t previousI = 0, previousY = radius;
            ForPasses(FirstPass(radius), UINT32_MAX, [&](uint32_t i, uint32_t yy) {
                if (int64_t(yy) < previousY && previousY > lastPass) rowPair(previousY, previousI);
                previousI = i;
                previousY = yy;
                rowPair(i, i < lastY ? int64_t(yy) : int64_t(walk.HalfWidth(i)));
            });
        });
}

// One edge of a triangle, from its upper end down to its lower one, and where it crosses the
// centre line of each row it spans: Column() is the first column whose pixel centre lies on or
// right of it, ceil(x - 1/2) for the crossing x. Kept exactly as a quotient and remainder, stepped
// a row at a time (docs/design.md derives it). Every quantity stays below 2^35 in magnitude for
// ends of 32-bit signed coordinates.
struct TriangleEdge {
    int64_t ax, ay, dy;  // dy > 0
    int64_t dq, dr;      // dx = dq * dy + dr, 0 <= dr < dy
    int64_t q0, r0;      // row 0 of the edge: dx + dy - 1 = q0 * 2dy + r0, 0 <= r0 < 2dy
    int64_t q, rem;      // the current row: Column() = ax + q

    TriangleEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
        : ax(x0), ay(y0), dy(y1 - y0), dq(0), dr(0), q0(0), r0(0), q(0), rem(0) {
        const int64_t dx = x1 - x0;
        dq = FloorDivide(dx, dy);
        dr = dx - dq * dy;
        q0 = FloorDivide(dx + dy - 1, 2 * dy);
        r0 = dx + dy - 1 - q0 * 2 * dy;
    }

    static int64_t FloorDivide(int64_t n, int64_t d) {  // d > 0
        const int64_t q = n / d;
        return q - (n % d < 0 ? 1 : 0);
    }

    // Moves to row `row` (ay <= row < ay + dy): with t = row - ay, the numerator
    // dx(2t + 1) - dy + 2dy - 1 = q0 * 2dy + r0 + t(dq * 2dy + 2dr), where dr * t = a * dy + b.
    void StartAt(int64_t row) {
        const uint64_t t = uint64_t(row - ay);
        const uint64_t product = uint64_t(dr) * t;  // both below 2^32
        const int64_t a = int64_t(product / uint64_t(dy)), b = int64_t(product % uint64_t(dy));
        const int64_t carry = r0 + 2 * b;
        q = dq * int64_t(t) + q0 + a + carry / (2 * dy);
        rem = carry % (2 * dy);
    }

    void NextRow() {
        q += dq;
        rem += 2 * dr;
        if (rem >= 2 * dy) {
            rem -= 2 * dy;
            ++q;
        }
    }

    int64_t Column() const { return ax + q; }
};

// The sign of a * b - c * d for |a|, |b|, |c|, |d| < 2^32: each product's magnitude fits 64
// unsigned bits, though the difference may not fit 64 signed ones.
inline int CompareProducts(int64_t a, int64_t b, int64_t c, int64_t d) {
    const auto sign = [](int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    const auto magnitude = [](int64_t v) { return uint64_t(v < 0 ? -v : v); };
    const int s1 = sign(a) * sign(b), s2 = sign(c) * sign(d);
    if (s1 != s2) return s1 > s2 ? 1 : -1;
    const uint64_t m1 = magnitude(a) * magnitude(b), m2 = magnitude(c) * magnitude(d);
    if (m1 == m2) return 0;
    return (m1 > m2) == (s1 > 0) ? 1 : -1;
}

// The pixels whose centres lie inside, by the top-left rule. The corners are integers and the
// centres half-integers, so no row's centre line passes through a corner or along an edge: each
// row inside meets exactly one edge on the left and one on the right, and takes the columns from
// the left edge's Column() up to the right edge's, that one excluded. Two triangles that share an
// edge compute its crossings alike, so each pixel of the edge goes to exactly one of them.
template <class Format, bool Clipped, bool Blend>
void WriteFillTriangle(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                       uint32_t x2, uint32_t y2, uint8_t r, uint8_t g, uint8_t b) {
    struct Corner {
        int64_t x, y;
    };
    Corner p[3] = {
        {int32_t(x0), int32_t(y0)}, {int32_t(x1), int32_t(y1)}, {int32_t(x2), int32_t(y2)}};
    if (p[1].y < p[0].y) std::swap(p[0], p[1]);
    if (p[2].y < p[1].y) std::swap(p[1], p[2]);
    if (p[1].y < p[0].y) std::swap(p[0], p[1]);
    const ShapeBounds box = BoundsOfShapes<Clipped>();
    // Rows y0 .. y2 - 1 have their centres inside the corners' rows.
    const int64_t first = std::max(p[0].y, box.top), last = std::min(p[2].y - 1, box.bottom);
    if (box.empty() || first > last) return;
    // Which side of the long edge (top to bottom corner) the middle corner lies on.
    const int side =
        CompareProducts(p[1].x - p[0].x, p[2].y - p[0].y, p[2].x - p[0].x, p[1].y - p[0].y);
    if (side == 0) return;  // no area
    const uint32_t xStep = uint32_t(g_state.display.xPitch >> 1);
    const int64_t columns = std::max({p[0].x, p[1].x, p[2].x}) - std::min({p[0].x, p[1].x, p[2].x});
    WriteRuns<Format, Blend>(
        surface, xStep, r, g, b, ShapePixels(uint64_t(last - first) + 1, uint64_t(columns) / 2),
        [&](auto emit) {
            TriangleEdge longEdge(p[0].x, p[0].y, p[2].x, p[2].y);
            const auto part = [&](const Corner &top, const Corner &bottom) {
                const int64_t from = std::max(first, top.y), to = std::min(last, bottom.y - 1);
                if (from > to) return;
                TriangleEdge shortEdge(top.x, top.y, bottom.x, bottom.y);
                TriangleEdge &left = side > 0 ? longEdge : shortEdge;
                TriangleEdge &right = side > 0 ? shortEdge : longEdge;
                longEdge.StartAt(from);
                shortEdge.StartAt(from);
                for (int64_t row = from; row <= to; ++row) {
                    int64_t a = left.Column(), c = right.Column() - 1;
                    if (CutSpan(box, a, c)) {
                        emit(PixelIndex(uint32_t(a), uint32_t(row)), uint64_t(c - a) + 1);
                    }
                    longEdge.NextRow();
                    shortEdge.NextRow();
                }
            };
            part(p[0], p[1]);
            part(p[1], p[2]);
        });
}

}  // namespace tavrine
