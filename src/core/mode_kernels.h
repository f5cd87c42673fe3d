// The kernels that depend on the draw mode, as the state record holds them. The core only walks
// these entries; the pixels' and spans' table (src/modes) and each call's own table (in the
// call's file under src/draw or src/image) fill them for every format and mode, and the mode
// setter (src/modes) installs them.
//
// Two words name the modes throughout: a clipped mode (DM_CLIP) rejects pixels off the display,
// a direct mode (DM_NOCLIP) writes every pixel where its coordinates point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pixel_format.h"
#include "core/pixel_runs.h"
#include "core/state.h"
#include "tavrine.h"

namespace tavrine {

// Span kernels: the same pixels as a loop of writePixel calls from the smaller end to the larger,
// with the clip (if any) resolved once per span instead of once per pixel. They take the channels
// as the calls do (only the low byte counts), so that a call is one jump to its kernel. (Their
// types, HSpanWriter and VSpanWriter, are in core/state.h, with the writer's.)

// Line kernels: the pixels of the line walk, in walk order, each as writePixel writes it. The
// clipped modes first cut the walk down to the steps that land on the display.
using LineWriter = void (*)(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                            uint8_t r, uint8_t g, uint8_t b);

// Circle kernels: the plots of the midpoint walk, repeats included, in walk order, each as
// writePixel writes it. The clipped modes walk only the passes that can land on the display.
using CircleWriter = void (*)(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius,
                              uint8_t r, uint8_t g, uint8_t b);

// Filled rectangle kernels: every pixel from the smaller x to the larger and the smaller y to the
// larger, each once, row by row as a loop of writePixel calls would write them. The clipped modes
// cut the rectangle to the clip box first.
using RectWriter = void (*)(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                            uint32_t r, uint32_t g, uint32_t b);

// Filled circle kernels: on each row the pixels from the leftmost to the rightmost point the
// circle kernel plots there, each once. (Same arguments as CircleWriter.)
using DiscWriter = void (*)(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius, uint8_t r,
                            uint8_t g, uint8_t b);

// Filled triangle kernels: the pixels whose centres lie inside, by the top-left rule, each once.
using TriangleWriter = void (*)(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1,
                                uint32_t y1, uint32_t x2, uint32_t y2, uint8_t r, uint8_t g,
                                uint8_t b);

// Text kernels: the set cells of each character's glyph, row by row, left to right, each as
// writePixel would write it.
using TextWriter = void (*)(uint16_t *surface, const char *text, uint32_t x, uint32_t y, uint8_t r,
                            uint8_t g, uint8_t b);

// Row kernel: pixels (x, y) to (x + count - 1, y) from `count` blue, green, red byte triples, the
// same pixels as a loop of writePixel calls from left to right. Images are drawn a row at a time.
using RowWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y, const uint8_t *bgr,
                           uint32_t count);

// Packed row kernel: the same pixels from `count` colours already packed in the display's format,
// as the solid modes' row kernel writes the triples that pack to them. The blended modes have
// none (null): they blend a triple's full components, which the packed colour has lost.
using PackedRowWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y, const uint16_t *pixels,
                                 uint32_t count);

// Mask kernel: a coverage mask drawn in one colour, each pixel laid at its coverage (CoverPixel),
// the same pixels as a loop over the mask's rows and columns would write.
using MaskWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y, const uint8_t *mask,
                            uint32_t width, uint32_t height, uint32_t pitch, uint32_t r, uint32_t g,
                            uint32_t b);

// Blit kernels: an image's pixels laid over the display by the coverage rule (an alpha plane's
// bytes as coverage, or full coverage), the same pixels as a loop over the destination rectangle
// that samples the image for each pixel and writes it.
using BlitWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y, const TavrineImage *image,
                            uint32_t sx, uint32_t sy, uint32_t w, uint32_t h, uint32_t flags);
using ScaledBlitWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                  const TavrineImage *image, uint32_t flags);
using RotatedBlitWriter = void (*)(uint16_t *surface, uint32_t cx, uint32_t cy,
                                   const TavrineImage *image, int32_t angle, uint32_t scale,
                                   uint32_t flags);

// Everything that depends on the draw mode, as installed in the state record for the current
// format and mode. The writer, reader and spans come from the format's own entries (below); each
// other slot from the table of the calls that use it, when the program has those calls.
struct ModeKernels {
    PixelWriter writePixel;
    PixelReader readPixel;
    HSpanWriter writeHSpan;
    VSpanWriter writeVSpan;
    LineWriter writeLine;
    CircleWriter writeCircle;
    TextWriter writeText;
    RowWriter writeRow;
    PackedRowWriter writePackedRow;
    MaskWriter writeMask;
    RectWriter writeFillRect;
    DiscWriter writeFillCircle;
    TriangleWriter writeFillTriangle;
    BlitWriter writeBlit;
    ScaledBlitWriter writeBlitScaled;
    RotatedBlitWriter writeBlitRotated;
};

// What every program draws with (the single pixels, and the spans that the load meter and the
// outlines are made of), for one pixel format and draw mode.
struct PixelKernels {
    PixelWriter writePixel;
    PixelReader readPixel;
    HSpanWriter writeHSpan;
    VSpanWriter writeVSpan;
};

// The kernels of one pixel format: its packer and unpacker, and one entry per draw mode, indexed
// by ModeIndex(), for a display of any layout and for one laid out in rows (RowLayout()), where
// the clipped modes' row spans take a shorter path. `index` is the format's row in every
// ModeTable.
struct FormatKernels {
    PixelPacker pack;
    PixelUnpacker unpack;
    // Rows of blue, green, red triples packed into an image in memory, through the run kernels.
    void (*packRow)(uint16_t *first, const uint8_t *bgr, size_t count);
    PixelKernels modes[4];
    PixelKernels rowModes[4];
    // The run kernel set's row span in this format, for the row modes' empty slot.
    HSpanWriter RunKernels::*rowSpan;
    unsigned index;
};

// One slot's kernels for both formats (5-6-5 first) and the four modes (by ModeIndex()). Each
// table is defined in the object file of the calls that use the slot and nowhere else, so that a
// program links a call's kernels only when it links the call; the mode setter refers to the
// tables weakly, and fills the slots of the tables that are there.
template <class Kernel>
struct ModeTable {
    Kernel kernels[2][4];
};

// A table made of Pick<Format, Clipped, Blend>(), the kernel of one format and mode.
template <class Kernel, class Pick>
constexpr ModeTable<Kernel> MakeModeTable(Pick pick) {
    return {{{pick.template operator()<Format565, false, false>(),
              pick.template operator()<Format565, true, false>(),
              pick.template operator()<Format565, false, true>(),
              pick.template operator()<Format565, true, true>()},
             {pick.template operator()<Format555, false, false>(),
              pick.template operator()<Format555, true, false>(),
              pick.template operator()<Format555, false, true>(),
              pick.template operator()<Format555, true, true>()}}};
}

// The calls' tables, each with the calls that use it (and nothing else in its object file that
// other calls need): the circle, the line, the text, the loaders' rows on the display, the mask,
// the filled shapes and the three blits.
extern const ModeTable<CircleWriter> kCircleKernels;
extern const ModeTable<LineWriter> kLineKernels;
extern const ModeTable<TextWriter> kTextKernels;
extern const ModeTable<RowWriter> kRowKernels;
extern const ModeTable<PackedRowWriter> kPackedRowKernels;
extern const ModeTable<MaskWriter> kMaskKernels;
extern const ModeTable<RectWriter> kFillRectKernels;
extern const ModeTable<DiscWriter> kFillCircleKernels;
extern const ModeTable<TriangleWriter> kFillTriangleKernels;
extern const ModeTable<BlitWriter> kBlitKernels;
extern const ModeTable<ScaledBlitWriter> kBlitScaledKernels;
extern const ModeTable<RotatedBlitWriter> kBlitRotatedKernels;

// Canonical mode codes, as recorded in LibraryState::modeCode.
inline constexpr uint8_t kModeClippedSolid = DM_CLIP | DM_SOLID;
inline constexpr uint8_t kModeDirectSolid = DM_NOCLIP | DM_SOLID;

// Bit 0 clipped, bit 1 blended.
constexpr unsigned ModeIndex(uint8_t code) {
    return ((code & DM_CLIP) ? 1u : 0u) | ((code & DM_ALPHA) ? 2u : 0u);
}

// Provided by the mode table.
const FormatKernels &Kernels565();
const FormatKernels &Kernels555();

// Stores the kernels of `code` (one of the canonical codes) for the current format and the
// display's layout; again whenever the layout changes.
void InstallMode(uint8_t code);

}  // namespace tavrine
