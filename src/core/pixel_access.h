// Pixel addressing and the per-pixel write and blend that every kernel is built from.
#pragma once

#include <cstdint>

#include "core/pixel_format.h"
#include "core/state.h"

namespace tavrine {

// Index of pixel (x, y) in 16-bit units. The pitches are halved with an arithmetic shift so that
// negative pitches keep their sign, and the sum wraps in 32 bits like the coordinates do.
inline uint32_t PixelIndex(uint32_t x, uint32_t y) {
    const uint32_t xStep = uint32_t(g_state.display.xPitch >> 1);
    const uint32_t yStep = uint32_t(g_state.display.yPitch >> 1);
    return x * xStep + y * yStep;
}

inline uint16_t *PixelAt(uint16_t *surface, uint32_t index) {
    return surface + int32_t(index);
}

// Whether (x, y) lies in the clip box, where the clipped modes draw: one compare per axis, the
// coordinate's distance from the box's near edge against the box's size (a coordinate before the
// edge wraps to a large distance).
inline bool InClip(uint32_t x, uint32_t y) {
    const ClipBox &c = g_state.clip;
    return x - c.left < c.right - c.left && y - c.top < c.bottom - c.top;
}

// The same on one axis, for kernels that cut a run: the run lo..hi (lo <= hi) cut to the box's
// first..last, false when nothing of it is left.
inline bool CutToClip(uint32_t &lo, uint32_t &hi, uint32_t first, uint32_t end) {
    if (hi < first || lo >= end) return false;
    lo = lo < first ? first : lo;
    hi = hi < end - 1 ? hi : end - 1;
    return true;
}

// The blend divides by 256 while the two weights add up to 255: with alpha 255 every nonzero
// component comes out one lower than it went in.
//
// The new colour's share, component * alpha, is the same for every pixel a call blends, so it is
// taken once. Because the weights add up to 255 the whole sum is at most 255 * 255 and fits in 16
// bits, which is what lets a run of blends work in 16-bit vector lanes.
struct BlendColour {
    uint16_t r, g, b;  // component * alpha
    uint8_t inverseAlpha;
};

inline BlendColour MakeBlendColour(uint8_t r, uint8_t g, uint8_t b, uint32_t alpha,
                                   uint32_t inverseAlpha) {
    return BlendColour{uint16_t(r * alpha), uint16_t(g * alpha), uint16_t(b * alpha),
                       uint8_t(inverseAlpha)};
}

// The arithmetic is the same in any unsigned type of 16 bits or more, as no sum reaches 2^16.
// Loops over many pixels take 16-bit lanes, which the vectoriser packs 16 to a register; single
// pixels take 32-bit ones, which keep the scalar code clear of partial-register writes.
template <class Lane>
[[gnu::always_inline]] inline Lane BlendComponent(Lane weighted, Lane old, Lane inverseAlpha) {
    return Lane(Lane(weighted + old * inverseAlpha) >> 8);  // at most 254
}

template <class Format, class Lane = uint32_t>
[[gnu::always_inline]] inline uint16_t BlendPixel(uint16_t old, const BlendColour &c) {
    Lane oldR, oldG, oldB;
    Format::Unpack(old, oldR, oldG, oldB);
    return Format::Pack(BlendComponent<Lane>(c.r, oldR, c.inverseAlpha),
                        BlendComponent<Lane>(c.g, oldG, c.inverseAlpha),
                        BlendComponent<Lane>(c.b, oldB, c.inverseAlpha));
}

// Pixels of their own weight: a coverage mask's, or an image's alpha. Coverage c (0 to 255) is
// blended by the factor c * alpha / 255, rounded to nearest ((c * alpha + 127) / 255), with the
// library's blend rule; in the solid modes alpha is 255 and the factor is c itself. Coverage 0
// leaves the pixel as it was in every mode, and coverage of `storeFrom` or more stores the new
// pixel as it is: 255 in the solid modes, 256 (never) in the blended ones, which blend even an
// opaque pixel by the blend factor, as they blend every other write.
struct Coverage {
    uint16_t alpha;      // the blend factor of the mode: 255 when solid
    uint16_t storeFrom;  // 255 when solid, 256 when blended
};

template <bool Blend>
inline Coverage CoverageOfMode() {
    return Blend ? Coverage{g_state.alpha, 256} : Coverage{255, 255};
}

// (c * alpha + 127) / 255 for c and alpha bytes, in any unsigned lane of 16 bits or more: the
// sum is at most 65152, where (x + 1 + (x >> 8)) >> 8 is x / 255 exactly and nothing passes 2^16.
template <class Lane>
[[gnu::always_inline]] inline Lane CoverageFactor(Lane coverage, Lane alpha) {
    const Lane x = Lane(coverage * alpha + 127);
    return Lane(Lane(x + 1 + (x >> 8)) >> 8);
}

// `old` with a new pixel of components (r, g, b), packed as `stored`, laid over it at `coverage`.
// Written without branches, so that loops over many pixels vectorise.
template <class Format, class Lane = uint32_t>
[[gnu::always_inline]] inline uint16_t CoverPixel(uint16_t old, Lane r, Lane g, Lane b,
                                                  uint16_t stored, Lane coverage,
                                                  const Coverage &mode) {
    const Lane f = CoverageFactor<Lane>(coverage, mode.alpha);
    const Lane inverse = Lane(255 - f);
    Lane oldR, oldG, oldB;
    Format::Unpack(old, oldR, oldG, oldB);
    const uint16_t blended = Format::Pack(BlendComponent<Lane>(Lane(r * f), oldR, inverse),
                                          BlendComponent<Lane>(Lane(g * f), oldG, inverse),
                                          BlendComponent<Lane>(Lane(b * f), oldB, inverse));
    // Selected with masks rather than conditions, which the vectoriser takes more readily.
    const uint16_t store = uint16_t(0u - uint16_t(coverage >= mode.storeFrom));
    const uint16_t keep = uint16_t(0u - uint16_t(coverage == 0));
    const uint16_t drawn = uint16_t((blended & ~store) | (stored & store));
    return uint16_t((drawn & ~keep) | (old & keep));
}

// An image pixel over `old` at `coverage`.
template <class Format, class Lane = uint32_t>
[[gnu::always_inline]] inline uint16_t CoverWithPixel(uint16_t old, uint16_t pixel, Lane coverage,
                                                      const Coverage &mode) {
    Lane r, g, b;
    Format::Unpack(pixel, r, g, b);
    return CoverPixel<Format, Lane>(old, r, g, b, pixel, coverage, mode);
}

// A blend changes each field of the old pixel according to that field alone, so for one colour
// and blend factor it can be tabulated: three lookups per pixel in place of the arithmetic, for
// long runs the arithmetic cannot be vectorised on (columns, lines). The tables are made with
// BlendPixel itself, one entry per value of the field with the other fields zero.
template <class Format>
class BlendTables {
  public:
    explicit BlendTables(const BlendColour &c) {
        Fill(red_, Format::kRed, c);
        Fill(green_, Format::kGreen, c);
        Fill(blue_, Format::kBlue, c);
    }

    uint16_t Blend(uint16_t old) const {
        return uint16_t(red_[FieldOf(old, Format::kRed)] | green_[FieldOf(old, Format::kGreen)] |
                        blue_[FieldOf(old, Format::kBlue)]);
    }

  private:
    static unsigned FieldOf(uint16_t p, PixelField f) {
        return (unsigned(p) >> f.shift) & ((1u << f.bits) - 1);
    }

    template <unsigned N>
    static void Fill(uint16_t (&table)[N], PixelField f, const BlendColour &c) {
        const unsigned mask = (N - 1) << f.shift;
        for (unsigned v = 0; v < N; ++v) {
            table[v] = uint16_t(BlendPixel<Format>(uint16_t(v << f.shift), c) & mask);
        }
    }

    uint16_t red_[1u << Format::kRed.bits];
    uint16_t green_[1u << Format::kGreen.bits];
    uint16_t blue_[1u << Format::kBlue.bits];
};

// Index of pixel (x, y) in 64 bits, for coordinates taken as signed: where it really lies, which
// PixelIndex (32 bits) agrees with whenever the result fits in 32 signed bits.
inline int64_t WideIndex(int64_t x, int64_t y) {
    return x * (g_state.display.xPitch >> 1) + y * (g_state.display.yPitch >> 1);
}

inline bool FitsIndex(int64_t index) {
    return index >= INT32_MIN && index <= INT32_MAX;
}

// Whether every pixel of the box from (x0, y0) to (x1, y1) has an index that needs no
// wrap-around. The index is linear in x and y, so the four corners decide it; a kernel whose
// pixels all lie in such a box can address them by offsets from any one of them.
inline bool BoxFitsIndex(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return FitsIndex(WideIndex(x0, y0)) && FitsIndex(WideIndex(x1, y0)) &&
           FitsIndex(WideIndex(x0, y1)) && FitsIndex(WideIndex(x1, y1));
}

// Whether the display is laid out in rows: one pixel to the right is the next 16-bit unit, and
// no pixel on the display has an index that wraps. A clipped span along a row is then one run of
// consecutive pixels from its left end, wherever it lies on the display.
inline bool RowLayout() {
    const DisplayInfo &d = g_state.display;
    return (d.xPitch >> 1) == 1 && d.width != 0 && d.height != 0 &&
           BoxFitsIndex(0, 0, int64_t(d.width) - 1, int64_t(d.height) - 1);
}

// A run of `count` pixels (at least one) from `index`, `step` units apart: a span, a column, a
// line of the clear. Its pixels are those of a per-pixel loop that adds `step` to the index with
// 32-bit wrap-around. |count - 1| < 2^32 and |stride| <= 2^31, so the last offset fits in 64 bits.
struct PixelRun {
    uint32_t index, step;
    uint64_t count;
    int64_t first, stride, last;  // offsets of the first and last pixel, and the step between

    PixelRun(uint32_t index, uint32_t step, uint64_t count)
        : index(index),
          step(step),
          count(count),
          first(int32_t(index)),
          stride(int32_t(step)),
          last(first + int64_t(count - 1) * stride) {}

    // No pixel's index wraps: every pixel lies at its offset from the surface.
    bool fits() const { return FitsIndex(last); }
    // The pixels lie back to back in memory, forwards or backwards, from lowest().
    bool consecutive() const { return fits() && (stride == 1 || stride == -1); }
    int64_t lowest() const { return first < last ? first : last; }
};

// Calls put(pixel) for every pixel of `run`, in order. While no index wraps the walk moves an
// offset; with Unroll, four pixels to a turn of the loop, for puts that cost a store and little
// else: a loop of one store runs at half speed whenever its few bytes straddle a fetch boundary.
// A run whose index wraps (a direct mode lets the caller ask for one) is walked as the per-pixel
// loop walks it.
template <bool Unroll, class Put>
inline void ForEachPixelOfRun(uint16_t *surface, const PixelRun &run, Put put) {
    const uint64_t count = run.count;
    if (!run.fits()) {
        uint32_t index = run.index;
        for (uint64_t i = 0; i < count; ++i, index += run.step)
            put(PixelAt(surface, index));
        return;
    }
    const int64_t stride = run.stride;
    int64_t offset = run.first;
    uint64_t i = 0;
    if constexpr (Unroll) {
        for (; i + 4 <= count; i += 4, offset += 4 * stride) {
            put(surface + offset);
            put(surface + (offset + stride));
            put(surface + (offset + 2 * stride));
            put(surface + (offset + 3 * stride));
        }
    }
    for (; i < count; ++i, offset += stride)
        put(surface + offset);
}

}  // namespace tavrine
