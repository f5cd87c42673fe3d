// Horizontal and vertical span kernels. A span is clipped once to the clip box (in the clipped
// modes) and then walked without further checks, so a span with one end at 2^32 - 1 costs one
// display row, not four billion rejected pixels. The pixels written, and their order, are those
// of a writePixel loop from the smaller end to the larger.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/pixel_access.h"
#include "core/state.h"
#include "core/write_policy.h"

namespace tavrine {

// Writes the PixelRun of `count` pixels from `index`, `step` apart, in one colour: a run over
// consecutive memory, forwards or backwards, goes to the run kernels whole, and so does a solid
// run at any other step (a column) whose indices do not wrap; a blended one is walked pixel by
// pixel. (The run is made here, from values that arrive in registers.)
template <class Format, bool Blend>
void WritePixelRun(uint16_t *surface, uint32_t index, uint32_t step, uint64_t count, uint8_t r,
                   uint8_t g, uint8_t b) {
    const PixelRun run(index, step, count);
    using Policy = WritePolicy<Format, Blend>;
    if (run.consecutive()) {
        Policy::WriteConsecutive(surface + run.lowest(), run.count, r, g, b);
        return;
    }
    Policy::WriteEach(r, g, b, run.count, [&]<class Put>(Put put) {
        if constexpr (std::is_same_v<Put, StorePixel>) {
            if (run.fits()) {
                FillStrided(surface + run.first, run.stride, run.count, put.value);
                return;
            }
        }
        if (Policy::CheapPut(run.count)) {
            ForEachPixelOfRun<true>(surface, run, put);
        } else {
            ForEachPixelOfRun<false>(surface, run, put);
        }
    });
}

template <class Format, bool Clipped, bool Blend>
void WriteHSpan(uint16_t *surface, uint32_t x0, uint32_t x1, uint32_t y, uint32_t r, uint32_t g,
                uint32_t b) {
    if (x0 > x1) std::swap(x0, x1);
    if constexpr (Clipped) {
        const ClipBox &c = g_state.clip;
        if (y - c.top >= c.bottom - c.top || !CutToClip(x0, x1, c.left, c.right)) return;
    }
    WritePixelRun<Format, Blend>(surface, PixelIndex(x0, y), uint32_t(g_state.display.xPitch >> 1),
                                 uint64_t(x1 - x0) + 1, uint8_t(r), uint8_t(g), uint8_t(b));
}

// The span x0..x1 (either order) of row y on a display in rows (RowLayout), cut to the clip box:
// its first pixel and its length, found without the index arithmetic and checks that other
// layouts need; false when nothing of it is left.
// The clip is by the box's corners and the pitch the state's row step, both as they are loaded:
// compares against memory, and one multiplication, with no difference or shift worked out first
// (a full-width row of a small display is a few dozen instructions besides its stores).
[[gnu::always_inline]] inline bool CutRowSpan(uint16_t *surface, uint32_t x0, uint32_t x1,
                                              uint32_t y, uint16_t *&first, size_t &count) {
    if (x0 > x1) std::swap(x0, x1);
    const ClipCorners &c = g_state.corners;
    if (y < c.top || y > c.lastY) return false;
    const uint32_t lo = std::max(x0, c.left), hi = std::min(x1, c.lastX);
    if (lo > hi) return false;
    first = surface + (ptrdiff_t(y) * g_state.rowStep + lo);
    count = size_t(hi - lo) + 1;
    return true;
}

// The solid WriteHSpan in a clipped mode on a display in rows (RowLayout), with `fill` (one of
// run_loops' fills, as a function object) for its stores. Each run kernel set builds its own
// kernel from this (RunKernels::rowSpan565 and rowSpan555), the set's fill inlined (or, in the
// AVX2 set, reached by a direct jump), and the mode setter installs the set's: a full-width row
// of a small display is then one function from the call to its last store, with no load of the
// fill's address, second function head or argument shuffle in between.
template <class Format, class Fill>
[[gnu::always_inline]] inline void WriteSolidRowSpan(uint16_t *surface, uint32_t x0, uint32_t x1,
                                                     uint32_t y, uint32_t r, uint32_t g, uint32_t b,
                                                     Fill fill) {
    uint16_t *first;
    size_t count;
    // On x86-64 the colour is packed before anything else, and the empty asm keeps the compiler
    // from moving that later: with its three components (one of them on the stack) dead before
    // the clip, the kernel needs no callee-saved register and so no pushes and pops, a tenth of
    // its instructions. A full-width span on a small display is a few dozen instructions besides
    // its stores, and on a busy processor its time grows with them. Elsewhere the order is the
    // compiler's: on the Cortex-M0+, with fewer registers, the same order made a 240-pixel span
    // cost one more step of the instruction counts (40).
    // (The components as the calls take them: Pack keeps the low byte of r and g by its masks,
    // and b's is taken here, with no narrowing of each to a byte first.)
    uint16_t value = Format::Pack(r, g, b & 0xFFu);
#if defined(__x86_64__)
    asm("" : "+r"(value));
#endif
    if (!CutRowSpan(surface, x0, x1, y, first, count)) return;
    fill(first, count, value);
}

// A fill of a kernel set's own as a function object for WriteSolidRowSpan: a direct call, made
// a jump as the span's last act.
template <void (*SetFill)(uint16_t *first, size_t count, uint16_t value)>
struct CallFill {
    void operator()(uint16_t *first, size_t count, uint16_t value) const {
        SetFill(first, count, value);
    }
};

// WriteSolidRowSpan with the fill Fill (a function object type), as a kernel set lists it.
template <class Format, class Fill>
void WriteRowSpanWith(uint16_t *surface, uint32_t x0, uint32_t x1, uint32_t y, uint32_t r,
                      uint32_t g, uint32_t b) {
    WriteSolidRowSpan<Format>(surface, x0, x1, y, r, g, b, Fill{});
}

// The blended WriteHSpan in a clipped mode on a display in rows (RowLayout): the run starts at
// the left end's offset (CutRowSpan).
template <class Format>
void WriteRowSpanBlend(uint16_t *surface, uint32_t x0, uint32_t x1, uint32_t y, uint32_t r,
                       uint32_t g, uint32_t b) {
    uint16_t *first;
    size_t count;
    if (!CutRowSpan(surface, x0, x1, y, first, count)) return;
    WritePolicy<Format, true>::WriteConsecutive(first, count, uint8_t(r), uint8_t(g), uint8_t(b));
}

template <class Format, bool Clipped, bool Blend>
void WriteVSpan(uint16_t *surface, uint32_t x, uint32_t y0, uint32_t y1, uint32_t r, uint32_t g,
                uint32_t b) {
    if (y0 > y1) std::swap(y0, y1);
    if constexpr (Clipped) {
        const ClipBox &c = g_state.clip;
        if (x - c.left >= c.right - c.left || !CutToClip(y0, y1, c.top, c.bottom)) return;
    }
    WritePixelRun<Format, Blend>(surface, PixelIndex(x, y0), uint32_t(g_state.display.yPitch >> 1),
                                 uint64_t(y1 - y0) + 1, uint8_t(r), uint8_t(g), uint8_t(b));
}

// WriteVSpan in the clipped solid mode on a display in rows (RowLayout) whose columns are stored
// in place (StoreColumnsInPlace, chosen when the mode is installed): no index of the display
// wraps, so a column cut to the clip box is one run from its top end's offset. A column too short
// for the run kernels to shape its traffic (kShortestPlannedColumn) is stored here, without the
// general path's run arithmetic and its two further calls: at 1920 x 1080 a column of 16 took
// 1.4 times a walk through row pointers through WriteVSpan, and 1.1 times here.
// As in WriteSolidRowSpan, the colour is packed first on x86-64, so that its components are dead
// before the clip and the kernel needs no register saved on the stack: each one saved is one more
// store queued behind the column's misses, and its load back waits with them (columns of 16 took
// 1.12 times the row pointers' walk with five saved, 1.06 with none).
template <class Format>
void WriteRowColumn(uint16_t *surface, uint32_t x, uint32_t y0, uint32_t y1, uint32_t r, uint32_t g,
                    uint32_t b) {
    uint16_t value = Format::Pack(uint8_t(r), uint8_t(g), uint8_t(b));
#if defined(__x86_64__)
    asm("" : "+r"(value));
#endif
    // By the clip box's corners (CutRowSpan), with compares against memory alone.
    const ClipCorners &c = g_state.corners;
    if (x < c.left || x > c.lastX) return;
    const uint32_t lo = std::max(std::min(y0, y1), c.top), hi = std::min(std::max(y0, y1), c.lastY);
    if (lo > hi) return;
    const ptrdiff_t stride = g_state.rowStep;
    uint16_t *p = surface + (ptrdiff_t(lo) * stride + x);
    size_t count = size_t(hi - lo) + 1;
    if (count >= kShortestPlannedColumn) {
        FillStrided(p, stride, count, value);
        return;
    }
    for (; count >= 4; count -= 4, p += 4 * stride) {
        p[0] = value;
        p[stride] = value;
        p[2 * stride] = value;
        p[3 * stride] = value;
    }
    for (; count != 0; --count, p += stride)
        *p = value;
}

}  // namespace tavrine
