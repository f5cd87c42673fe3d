// The one process-wide state record and the slot types through which every pixel is packed,
// unpacked, written and read.
#pragma once

#include <cstdint>

namespace tavrine {

// Copy of what the display reports, in the display's own order.
struct DisplayInfo {
    uint32_t width;
    uint32_t height;
    int32_t xPitch;        // bytes to the right-hand neighbour
    int32_t yPitch;        // bytes to the pixel below
    int32_t bitsPerPixel;  // kept, never consulted: pixels are always 16 bits
    uint32_t formatFlags;
};

using PixelPacker = void (*)(uint16_t *out, uint8_t r, uint8_t g, uint8_t b);
using PixelUnpacker = void (*)(uint16_t pixel, uint8_t *r, uint8_t *g, uint8_t *b);
using PixelWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y, uint8_t r, uint8_t g,
                             uint8_t b);
using PixelReader = void (*)(uint16_t *surface, uint32_t x, uint32_t y, uint8_t *r, uint8_t *g,
                             uint8_t *b);

// Span kernels: the same pixels as a loop of writePixel calls from the smaller end to the larger,
// with the clip (if any) resolved once per span instead of once per pixel.
using HSpanWriter = void (*)(uint16_t *surface, uint32_t x0, uint32_t x1, uint32_t y, uint8_t r,
                             uint8_t g, uint8_t b);
using VSpanWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y0, uint32_t y1, uint8_t r,
                             uint8_t g, uint8_t b);

// Line kernels: the pixels of the line walk, in walk order, each through writePixel. The checked
// modes first cut the walk down to the steps that land on the display.
using LineWriter = void (*)(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                            uint8_t r, uint8_t g, uint8_t b);

// Circle kernels: the plots of the midpoint walk, repeats included, in walk order, each through
// writePixel. The checked modes walk only the passes that can land on the display.
using CircleWriter = void (*)(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius,
                              uint8_t r, uint8_t g, uint8_t b);

// Text kernels: the set cells of each character's glyph, row by row, left to right, each as
// writePixel would write it.
using TextWriter = void (*)(uint16_t *surface, const char *text, uint32_t x, uint32_t y, uint8_t r,
                            uint8_t g, uint8_t b);

// Row kernel: pixels (x, y) to (x + count - 1, y) from `count` blue, green, red byte triples, the
// same pixels as a loop of writePixel calls from left to right. Images are drawn a row at a time.
using RowWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y, const uint8_t *bgr,
                           uint32_t count);

// Everything that depends on the draw mode, for one pixel format.
struct ModeKernels {
    PixelWriter writePixel;
    PixelReader readPixel;
    HSpanWriter writeHSpan;
    VSpanWriter writeVSpan;
    LineWriter writeLine;
    CircleWriter writeCircle;
    TextWriter writeText;
    RowWriter writeRow;
};

// The kernels of one pixel format: its packer and unpacker, and one entry per draw mode, indexed
// by bit 0 (clip) and bit 1 (blend) of ModeIndex().
struct FormatKernels {
    PixelPacker pack;
    PixelUnpacker unpack;
    ModeKernels modes[4];
};

struct LibraryState {
    DisplayInfo display;
    PixelPacker packPixel;
    PixelUnpacker unpackPixel;
    PixelWriter writePixel;
    PixelReader readPixel;
    uint32_t frameStartTick;
    int32_t frameTime;
    uint8_t modeCode;
    uint8_t inverseAlpha;
    uint8_t alpha;

    // Kernels of the drawing calls, chosen with the slots above so that every call follows the
    // same format and mode.
    HSpanWriter writeHSpan;
    VSpanWriter writeVSpan;
    LineWriter writeLine;
    CircleWriter writeCircle;
    TextWriter writeText;
    RowWriter writeRow;
    const FormatKernels *format;
};

// Zero at load except the blend factor, which starts opaque.
extern LibraryState g_state;

// Fills the record from the display: geometry, pixel format, and the bounds-checked solid mode.
// Runs on every load notification. Always returns 1.
int LibraryInit();

}  // namespace tavrine
