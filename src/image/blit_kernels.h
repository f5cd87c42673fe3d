// The blit kernels: an image in memory laid over the display, copied, scaled or turned. Each works
// out, once per call, which destination rows and columns land (the clipped modes cut them to the
// clip box first, so the work is the pixels that land, whatever the arguments), gathers each
// row's source pixels where they are not already one run of memory, and lays the row through the
// run kernels (core/image_rows.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/image_rows.h"
#include "core/pixel_access.h"
#include "core/state.h"
#include "tavrine.h"

namespace tavrine {

// How one call's pixels meet the display: the kind of run, the coverage rule of the mode and the
// colour key packed in the display's format.
template <class Format, bool Blend>
struct ImageLay {
    ImageRunKind kind;
    ImageBlend blend;
    bool flipX, flipY, alpha;  // the flags, and whether the image has an alpha plane

    ImageLay(const TavrineImage &image, uint32_t flags)
        : flipX((flags & TAVRINE_BLIT_FLIP_X) != 0),
          flipY((flags & TAVRINE_BLIT_FLIP_Y) != 0),
          alpha(image.alpha != nullptr) {
        const uint32_t key = g_state.colourKey;
        const bool keyed = (flags & TAVRINE_BLIT_KEY) != 0;
        blend = ImageBlend{CoverageOfMode<Blend>(),
                           Format::Pack(uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)),
                           uint16_t(keyed ? 0xFFFF : 0)};
        if (image.alpha != nullptr) {
            kind = ImageRunKind::kAlpha;
        } else if (Blend) {
            kind = ImageRunKind::kBlend;
        } else {
            kind = keyed ? ImageRunKind::kKeyedCopy : ImageRunKind::kCopy;
        }
    }
};

// Source pixels gathered a chunk at a time: a flipped row, or a scaled or turned one's samples.
struct ImageChunk {
    uint16_t pixels[kImageChunk];
    uint8_t alpha[kImageChunk];
};

// ---- Blit ------------------------------------------------------------------------------------

// Whether `rows` rows of `count` pixels from `first` and from `src`, both `step` apart, share
// memory: an image that is part of the display, blitted onto the display.
inline bool SpansMeet(const uint16_t *first, const uint16_t *src, ptrdiff_t step, size_t count,
                      size_t rows) {
    const uintptr_t d = reinterpret_cast<uintptr_t>(first), s = reinterpret_cast<uintptr_t>(src);
    const uintptr_t extent = uintptr_t(ptrdiff_t(rows - 1) * (step < 0 ? -step : step)) +
                             count,  // in pixels, from the lowest row's first
        bytes = extent * sizeof(uint16_t);
    const uintptr_t dLow = step < 0 ? d - (bytes - count * sizeof(uint16_t)) : d;
    const uintptr_t sLow = step < 0 ? s - (bytes - count * sizeof(uint16_t)) : s;
    return dLow < sLow + bytes && sLow < dLow + bytes;
}

// The rows copied as if all were read before any was written, when the two sides share memory
// with the same step between rows: each row moved whole (memmove), walking the rows from the end
// the destination lies towards, so that no row is written before it is read.
inline void MoveRows(uint16_t *first, const uint16_t *src, ptrdiff_t step, size_t count,
                     size_t rows) {
    const bool backwards =
        (reinterpret_cast<uintptr_t>(first) > reinterpret_cast<uintptr_t>(src)) == (step > 0);
    for (size_t k = 0; k < rows; ++k) {
        const ptrdiff_t j = ptrdiff_t(backwards ? rows - 1 - k : k) * step;
        std::memmove(first + j, src + j, count * sizeof(uint16_t));
    }
}

// The commonest blit, an opaque copy (no key, no alpha plane, no mirror left to right) whose
// columns and rows do not wrap round the 32-bit coordinates, onto a display laid out in rows:
// the part that lands is one rectangle, cut to the clip box in the clipped modes, and goes to the
// run kernels' copy in one call. It is what the general path below does for it, with no
// per-axis runs or row callbacks to set up, which were a fifth of a 64 x 64 sprite's
// instructions. False when the blit is not of that kind; w and h are already cut to the image.
template <bool Clipped, bool Blend>
inline bool CopyBlitRect(uint16_t *surface, uint32_t x, uint32_t y, const TavrineImage &image,
                         uint32_t sx, uint32_t sy, uint32_t w, uint32_t h, uint32_t flags) {
    if (Blend || image.alpha != nullptr || (flags & (TAVRINE_BLIT_KEY | TAVRINE_BLIT_FLIP_X)) != 0)
        return false;
    uint64_t x0 = x, y0 = y, x1 = x0 + w, y1 = y0 + h;  // half-open
    if (x1 > uint64_t(1) << 32 || y1 > uint64_t(1) << 32) return false;
    if constexpr (Clipped) {
        const ClipBox &clip = g_state.clip;
        x0 = std::max<uint64_t>(x0, clip.left);
        y0 = std::max<uint64_t>(y0, clip.top);
        x1 = std::min<uint64_t>(x1, clip.right);
        y1 = std::min<uint64_t>(y1, clip.bottom);
    }
    if (x0 >= x1 || y0 >= y1) return true;  // nothing lands
    if ((g_state.display.xPitch >> 1) != 1 ||
        !BoxFitsIndex(int64_t(x0), int64_t(y0), int64_t(x1 - 1), int64_t(y1 - 1))) {
        return false;
    }
    // Destination row j (from y0) shows image row sy + (y0 - y) + j, or with the rows mirrored
    // sy + h - 1 - ((y0 - y) + j).
    const bool flipY = (flags & TAVRINE_BLIT_FLIP_Y) != 0;
    const uint64_t top = sy + (flipY ? h - 1 - (y0 - y) : y0 - y);
    const ptrdiff_t pitch = ptrdiff_t(image.pitch), srcStep = flipY ? -pitch : pitch;
    uint16_t *first = surface + WideIndex(int64_t(x0), int64_t(y0));
    const uint16_t *src = image.pixels + (size_t(top) * image.pitch + sx + size_t(x0 - x));
    const size_t count = size_t(x1 - x0), rows = size_t(y1 - y0);
    if (srcStep == g_state.rowStep && SpansMeet(first, src, srcStep, count, rows)) {
        MoveRows(first, src, srcStep, count, rows);
    } else {
        CopyRect(first, g_state.rowStep, src, srcStep, count, rows);
    }
    return true;
}

template <class Format, bool Clipped, bool Blend>
void WriteBlit(uint16_t *surface, uint32_t x, uint32_t y, const TavrineImage *image, uint32_t sx,
               uint32_t sy, uint32_t w, uint32_t h, uint32_t flags) {
    if (image == nullptr || image->pixels == nullptr) return;
    if (sx >= image->width || sy >= image->height) return;
    w = std::min(w, image->width - sx);
    h = std::min(h, image->height - sy);
    if (CopyBlitRect<Clipped, Blend>(surface, x, y, *image, sx, sy, w, h, flags)) return;
    const ClipBox &clip = g_state.clip;
    const AxisRuns columns = AxisRunsOf<Clipped>(x, w, clip.left, clip.right);
    const AxisRuns rows = AxisRunsOf<Clipped>(y, h, clip.top, clip.bottom);
    if (columns.n == 0) return;
    const ImageLay<Format, Blend> lay(*image, flags);
    const bool flipX = lay.flipX, flipY = lay.flipY, alpha = lay.alpha;
    ImageChunk chunk;
    // The usual case, a display laid out in rows and no mirror left to right: every row of the
    // part that lands goes to the run kernel whole, straight from the image.
    if (!flipX) {
        ForwardRows dest[2][2];
        bool forward = true;
        for (unsigned k = 0; k < rows.n && forward; ++k) {
            for (unsigned c = 0; c < columns.n && forward; ++c) {
                forward =
                    RowsAreForward(uint32_t(x + columns.first[c]), uint32_t(y + rows.first[k]),
                                   columns.count[c], rows.count[k], dest[k][c]);
            }
        }
        if (forward) {
            for (unsigned k = 0; k < rows.n; ++k) {
                for (unsigned c = 0; c < columns.n; ++c) {
                    const uint64_t i0 = columns.first[c], j0 = rows.first[k];
                    LayImageRows<Format>(
                        surface, dest[k][c], columns.count[c], rows.count[k], lay.kind, lay.blend,
                        [&](uint64_t j, const uint8_t *&alphas) {
                            const uint64_t row = sy + (flipY ? h - 1 - (j0 + j) : j0 + j);
                            const size_t at = size_t(row) * image->pitch + sx + size_t(i0);
                            if (alpha) alphas = image->alpha + at;
                            return image->pixels + at;
                        });
                }
            }
            return;
        }
    }
    for (unsigned k = 0; k < rows.n; ++k) {
        for (uint64_t j = rows.first[k], end = j + rows.count[k]; j < end; ++j) {
            const uint64_t row = sy + (flipY ? h - 1 - j : j);
            const size_t line = size_t(row) * image->pitch + sx;
            const uint16_t *pixels = image->pixels + line;
            const uint8_t *alphas = alpha ? image->alpha + line : nullptr;
            const uint32_t dy = uint32_t(y + j);
            for (unsigned c = 0; c < columns.n; ++c) {
                const uint64_t i0 = columns.first[c], count = columns.count[c];
                if (!flipX) {
                    LayImageRow<Format>(surface, uint32_t(x + i0), dy, pixels + i0,
                                        alphas == nullptr ? nullptr : alphas + i0, count, lay.kind,
                                        lay.blend);
                    continue;
                }
                // Destination column i shows source column w - 1 - i.
                for (uint64_t done = 0; done < count;) {
                    const uint32_t n = uint32_t(std::min<uint64_t>(count - done, kImageChunk));
                    const uint64_t from = w - 1 - (i0 + done);
                    for (uint32_t m = 0; m < n; ++m) {
                        chunk.pixels[m] = pixels[from - m];
                        if (alpha) chunk.alpha[m] = alphas[from - m];
                    }
                    LayImageRow<Format>(surface, uint32_t(x + i0 + done), dy, chunk.pixels,
                                        chunk.alpha, n, lay.kind, lay.blend);
                    done += n;
                }
            }
        }
    }
}

// ---- Scaled blit -----------------------------------------------------------------------------

// floor(a * b / c) and the remainder, for a < c < 2^34 and b < 2^32, in 64-bit arithmetic: the
// product may need 66 bits, so b is taken in two halves of 16 bits.
struct Quotient {
    uint64_t q, r;
};

inline Quotient MulDiv(uint64_t a, uint64_t b, uint64_t c) {
    const uint64_t high = a * (b >> 16);  // < 2^50
    const uint64_t q1 = high / c, r1 = high % c;
    const uint64_t low = (r1 << 16) + a * (b & 0xFFFF);  // < 2^51
    return Quotient{(q1 << 16) + low / c, low % c};
}

// A quotient and its remainder walked along a row or column, floor(n / denominator) for n going
// up by a fixed step, without a division per pixel.
template <class Int>
class QuotientWalk {
  public:
    QuotientWalk(Quotient start, Quotient step, Int denominator)
        : denominator_(denominator),
          stepQ_(Int(step.q)),
          stepR_(Int(step.r)),
          q_(Int(start.q)),
          r_(Int(start.r)) {}
    Int Source() const { return q_; }
    void Next() {
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= denominator_) {
            r_ -= denominator_;
            ++q_;
        }
    }

  private:
    Int denominator_, stepQ_, stepR_;
    Int q_, r_;
};

// The source pixel of each destination pixel along one axis of a scaled blit: destination pixel i
// of `length` samples the source at the centre of i, that is source pixel
// floor((2i + 1) * extent / (2 * length)), exactly.
inline QuotientWalk<uint64_t> AxisSampler(uint64_t first, uint32_t extent, uint64_t length) {
    const uint64_t denominator = 2 * length, step = 2 * uint64_t(extent);
    return QuotientWalk<uint64_t>(MulDiv(2 * first + 1, extent, denominator),
                                  Quotient{step / denominator, step % denominator}, denominator);
}

template <class Format, bool Clipped, bool Blend>
void WriteBlitScaled(uint16_t *surface, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                     const TavrineImage *image, uint32_t flags) {
    if (image == nullptr || image->pixels == nullptr) return;
    const uint32_t width = image->width, height = image->height;
    if (width == 0 || height == 0) return;
    const ClipBox &clip = g_state.clip;
    const AxisRuns columns = AxisRunsOf<Clipped>(x, w, clip.left, clip.right);
    const AxisRuns rows = AxisRunsOf<Clipped>(y, h, clip.top, clip.bottom);
    if (columns.n == 0 || rows.n == 0) return;
    const ImageLay<Format, Blend> lay(*image, flags);
    const bool flipX = lay.flipX, flipY = lay.flipY, alpha = lay.alpha;
    uint32_t sourceX[kImageChunk];
    ImageChunk chunk;
    // A chunk of columns at a time, their source columns worked out once for all rows.
    for (unsigned c = 0; c < columns.n; ++c) {
        for (uint64_t done = 0; done < columns.count[c];) {
            const uint64_t i0 = columns.first[c] + done;
            const uint32_t n = uint32_t(std::min<uint64_t>(columns.count[c] - done, kImageChunk));
            QuotientWalk<uint64_t> across = AxisSampler(i0, width, w);
            for (uint32_t m = 0; m < n; ++m, across.Next())
                sourceX[m] = uint32_t(flipX ? width - 1 - across.Source() : across.Source());
            uint64_t gathered = UINT64_MAX;  // no image row is gathered in the chunk yet
            for (unsigned k = 0; k < rows.n; ++k) {
                QuotientWalk<uint64_t> down = AxisSampler(rows.first[k], height, h);
                // An opaque copy onto rows laid out forwards samples straight into the display,
                // and a row that samples the same image row as the one above copies it.
                ForwardRows dest;
                if (lay.kind == ImageRunKind::kCopy &&
                    RowsAreForward(uint32_t(x + i0), uint32_t(y + rows.first[k]), n, rows.count[k],
                                   dest)) {
                    uint16_t *line = surface + dest.first;
                    const uint16_t *above = nullptr;
                    // Only rows that do not share memory keep what was written to them (a
                    // display whose rows are closer than its width has them overlap).
                    const bool apart =
                        uint64_t(dest.rowStep < 0 ? -dest.rowStep : dest.rowStep) >= n;
                    for (uint64_t j = 0; j < rows.count[k]; ++j, down.Next()) {
                        const uint64_t row = flipY ? height - 1 - down.Source() : down.Source();
                        if (row == gathered && above != nullptr && apart) {
                            CopyRow(line, above, n);
                        } else {
                            const uint16_t *pixels = image->pixels + size_t(row) * image->pitch;
                            for (uint32_t m = 0; m < n; ++m)
                                line[m] = pixels[sourceX[m]];
                        }
                        gathered = row;
                        above = line;
                        line += dest.rowStep;
                    }
                    gathered = UINT64_MAX;  // the chunk buffer holds no row
                    continue;
                }
                for (uint64_t j = rows.first[k], end = j + rows.count[k]; j < end;
                     ++j, down.Next()) {
                    const uint64_t row = flipY ? height - 1 - down.Source() : down.Source();
                    // Enlarged, consecutive rows sample the same source row: gathered once.
                    if (row != gathered) {
                        gathered = row;
                        const size_t line = size_t(row) * image->pitch;
                        const uint16_t *pixels = image->pixels + line;
                        for (uint32_t m = 0; m < n; ++m)
                            chunk.pixels[m] = pixels[sourceX[m]];
                        if (alpha) {
                            const uint8_t *alphas = image->alpha + line;
                            for (uint32_t m = 0; m < n; ++m)
                                chunk.alpha[m] = alphas[sourceX[m]];
                        }
                    }
                    LayImageRow<Format>(surface, uint32_t(x + i0), uint32_t(y + j), chunk.pixels,
                                        chunk.alpha, n, lay.kind, lay.blend);
                }
            }
            done += n;
        }
    }
}

// ---- Turned blit -----------------------------------------------------------------------------

// The sine and cosine of a turn, in 1/65536 parts of a turn, as 16.16 fixed-point numbers worked
// out in integers alone, so that every processor gets the same ones: exact at the quarter turns
// (0 and +-65536), and elsewhere within a unit of the last place.
struct TurnTrig {
    int64_t cos, sin;
};

// sin(pi/2 * t / 16384) for t in 0..16384, as 16.16: a Taylor series in 2.30 fixed point (eight
// terms leave an error below 2^-36 at pi/2), rounded to 16 fractional bits.
inline int64_t QuarterSine(uint32_t t) {
    if (t == 0) return 0;
    if (t >= 16384) return 65536;
    constexpr int64_t kHalfPi = 1686629713;  // pi/2 * 2^30, rounded
    const int64_t x = int64_t(t) * kHalfPi / 16384;
    const int64_t x2 = x * x >> 30;
    int64_t term = x, sum = x;
    for (int64_t k = 1; k <= 8; ++k) {
        term = -(term * x2 >> 30) / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return (sum + (1 << 13)) >> 14;
}

inline TurnTrig TrigOfTurn(uint32_t angle) {
    const uint32_t quadrant = (angle >> 14) & 3, t = angle & 0x3FFF;
    const int64_t s = QuarterSine(t), c = QuarterSine(16384 - t);
    switch (quadrant) {
        case 0:
            return {c, s};
        case 1:
            return {-s, c};
        case 2:
            return {-c, -s};
        default:
            return {s, -c};
    }
}

// floor(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// The offsets d of a row at which a + b * d lies in [0, limit): [lo, hi], empty when lo > hi.
struct OffsetRange {
    int64_t lo, hi;
};

inline OffsetRange WhereInside(int64_t a, int64_t b, int64_t limit, OffsetRange within) {
    if (b == 0) return (a >= 0 && a < limit) ? within : OffsetRange{1, 0};
    const OffsetRange r = b > 0 ? OffsetRange{-FloorDiv(a, b), FloorDiv(limit - 1 - a, b)}
                                : OffsetRange{FloorDiv(a - limit, -b) + 1, FloorDiv(a, -b)};
    return {std::max(r.lo, within.lo), std::min(r.hi, within.hi)};
}

// One axis of the source position along a destination row of a turned blit,
// floor(numerator / denominator) with the numerator going up by `step` a pixel.
inline QuotientWalk<int64_t> TurnSampler(int64_t numerator, int64_t step, int64_t denominator) {
    const int64_t q = FloorDiv(numerator, denominator), stepQ = FloorDiv(step, denominator);
    return QuotientWalk<int64_t>(Quotient{uint64_t(q), uint64_t(numerator - q * denominator)},
                                 Quotient{uint64_t(stepQ), uint64_t(step - stepQ * denominator)},
                                 denominator);
}

// Images of this many pixels a side and more are not turned: below it every quantity of the
// sampling fits in 64 bits for every angle and scale.
inline constexpr uint32_t kMaxTurnedSide = uint32_t(1) << 24;

template <class Format, bool Clipped, bool Blend>
void WriteBlitRotated(uint16_t *surface, uint32_t cx, uint32_t cy, const TavrineImage *image,
                      int32_t angle, uint32_t scale, uint32_t flags) {
    if (image == nullptr || image->pixels == nullptr || scale == 0) return;
    const int64_t width = image->width, height = image->height;
    if (width == 0 || height == 0 || width >= kMaxTurnedSide || height >= kMaxTurnedSide) return;
    const TurnTrig trig = TrigOfTurn(uint32_t(angle));
    const int64_t c = trig.cos, s = trig.sin, sc = scale;
    // Destination pixel (cx + dx, cy + dy) shows source pixel
    //   (floor(((dx * c + dy * s) * 2 + width * sc) / (2 * sc)),
    //    floor(((dy * c - dx * s) * 2 + height * sc) / (2 * sc))):
    // its centre turned back about (cx, cy)'s and scaled down, about the image's centre.
    const int64_t denominator = 2 * sc;
    // Half the turned image's extent on each axis, in destination pixels, rounded up with room
    // to spare for the sine and cosine, whose squares add up to 1 within 2^-15; offsets are read
    // as signed 32-bit, so at most 2^31 - 1 either way. Only the rows and columns within it are
    // looked at, and of each row only the run that lands.
    const auto half = [&](int64_t along, int64_t across) {
        const int64_t extent = (std::abs(along) * width + std::abs(across) * height + 65535) >> 16;
        const int64_t pixels = extent * sc >> 17;
        return std::min<int64_t>(pixels + (pixels >> 14) + 2, INT32_MAX);
    };
    const int64_t ex = half(c, s), ey = half(s, c);
    const ClipBox &clip = g_state.clip;
    const AxisRuns rows = AxisRunsOf<Clipped>(uint32_t(cy - uint32_t(ey)), uint64_t(2 * ey + 1),
                                              clip.top, clip.bottom);
    const AxisRuns columns = AxisRunsOf<Clipped>(uint32_t(cx - uint32_t(ex)), uint64_t(2 * ex + 1),
                                                 clip.left, clip.right);
    if (columns.n == 0) return;
    const ImageLay<Format, Blend> lay(*image, flags);
    const bool flipX = lay.flipX, flipY = lay.flipY, alpha = lay.alpha;
    ImageChunk chunk;
    for (unsigned k = 0; k < rows.n; ++k) {
        for (uint64_t j = rows.first[k], end = j + rows.count[k]; j < end; ++j) {
            const int64_t dy = int64_t(j) - ey;
            // The source's x and y numerators at dx = 0, and their steps per pixel.
            const int64_t ax = 2 * dy * s + width * sc, bx = 2 * c;
            const int64_t ay = 2 * dy * c + height * sc, by = -2 * s;
            for (unsigned m = 0; m < columns.n; ++m) {
                const OffsetRange run = {int64_t(columns.first[m]) - ex,
                                         int64_t(columns.first[m] + columns.count[m] - 1) - ex};
                const OffsetRange inX = WhereInside(ax, bx, width * denominator, run);
                const OffsetRange in = WhereInside(ay, by, height * denominator, inX);
                if (in.lo > in.hi) continue;
                QuotientWalk<int64_t> sx = TurnSampler(ax + bx * in.lo, bx, denominator);
                QuotientWalk<int64_t> sy = TurnSampler(ay + by * in.lo, by, denominator);
                for (int64_t d = in.lo; d <= in.hi;) {
                    const uint32_t n = uint32_t(std::min<int64_t>(in.hi - d + 1, kImageChunk));
                    for (uint32_t q = 0; q < n; ++q, sx.Next(), sy.Next()) {
                        const int64_t u = flipX ? width - 1 - sx.Source() : sx.Source();
                        const int64_t v = flipY ? height - 1 - sy.Source() : sy.Source();
                        const size_t at = size_t(v) * image->pitch + size_t(u);
                        chunk.pixels[q] = image->pixels[at];
                        if (alpha) chunk.alpha[q] = image->alpha[at];
                    }
                    LayImageRow<Format>(surface, uint32_t(cx + uint32_t(d)),
                                        uint32_t(cy + uint32_t(dy)), chunk.pixels, chunk.alpha, n,
                                        lay.kind, lay.blend);
                    d += n;
                }
            }
        }
    }
}

}  // namespace tavrine
