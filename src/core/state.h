// The one process-wide state record and the slot types through which every pixel is packed,
// unpacked, written and read.
#pragma once

#include <cstddef>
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
// Only the low byte of each component counts, as in the calls.
using PixelWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y, uint32_t r, uint32_t g,
                             uint32_t b);
using PixelReader = void (*)(uint16_t *surface, uint32_t x, uint32_t y, uint8_t *r, uint8_t *g,
                             uint8_t *b);
// Spans of a row, x0..x1 in either order, and of a column, y0..y1 (mode_kernels.h).
using HSpanWriter = void (*)(uint16_t *surface, uint32_t x0, uint32_t x1, uint32_t y, uint32_t r,
                             uint32_t g, uint32_t b);
using VSpanWriter = void (*)(uint16_t *surface, uint32_t x, uint32_t y0, uint32_t y1, uint32_t r,
                             uint32_t g, uint32_t b);

struct ModeKernels;
struct FormatKernels;

// The part of the display that the clipped modes draw on, half-open: left <= x < right and
// top <= y < bottom. Kept in step with the display record, so a kernel clips with four compares.
struct ClipBox {
    uint32_t left, top, right, bottom;
};

// The clip box again, by its corner pixels, inclusive: left <= x <= lastX and top <= y <= lastY.
// The kernels of spans and columns clip with it by compares against memory alone, with no
// difference to work out in a register. Empty, it is {1, 1, 0, 0}, which nothing lies within.
struct ClipCorners {
    uint32_t left, top, lastX, lastY;
};

// The clip rectangle the application set, corners inclusive and in order (x0 <= x1, y0 <= y1);
// the whole coordinate range when none is set. The clip box is this cut to what is drawn on.
struct ClipRect {
    uint32_t x0, y0, x1, y1;
};

struct LibraryState {
    DisplayInfo display;
    PixelPacker packPixel;
    PixelUnpacker unpackPixel;
    PixelWriter writePixel;
    PixelReader readPixel;
    // The mode's row and column spans, here as well as in `mode`, so that Tavrine_HLine and
    // Tavrine_VLine are one jump through memory, as Tavrine_SetPixel is, with no load of the
    // mode's entry first.
    HSpanWriter writeHSpan;
    VSpanWriter writeVSpan;
    uint32_t frameStartTick;
    int32_t frameTime;
    uint8_t modeCode;
    uint8_t inverseAlpha;
    uint8_t alpha;

    // The kernels of every drawing call in the current format and mode (mode_kernels.h); the
    // writer, reader and spans above are this entry's. Set with them, so that every call follows
    // the same format and mode.
    const ModeKernels *mode;
    const FormatKernels *format;

    // Where the clipped modes may draw: the whole display unless the application narrowed it.
    // Empty, it is all zero, so that one compare of y against `bottom` rejects every pixel.
    ClipBox clip;
    ClipCorners corners;
    // Pixels from one to the one below (the display record's yPitch in pixels), at the width of
    // an address, so that the row kernels multiply by it as it is loaded. Kept in step with the
    // record, as the clip box is.
    ptrdiff_t rowStep;
    ClipRect clipRect;

    // `display` is the record of what the drawing calls draw on: the display's own, or while
    // the application draws on an image of its own (a target), that image's. `screen` is always
    // the display's, which frame bracketing and the load meter concern.
    DisplayInfo screen;
    bool onTarget;

    // The rows of the display that have memory behind them, half-open: every row normally; a
    // strip of them when the host draws the frame a strip at a time. Nothing is drawn, cleared or
    // read outside them on the display (a target is the application's, and has all its rows).
    uint32_t bandTop, bandBottom;
    // The colour key of the keyed blits, 0xRRGGBB; packed in the display's format at each blit,
    // so that it follows a change of format.
    uint32_t colourKey;
};

// Zero at load except the blend factor, which starts opaque, and the colour key, which starts
// as magenta (255, 0, 255).
//
// The library's own globals are declared hidden, as they are defined: a declaration of default
// visibility makes the compiler of a shared library reach the variable through the global offset
// table, one more load on every call (two instructions where the linker relaxes it, as it does
// here: a lea, then the load from it). The calls of a pixel or a span are a few dozen instructions,
// so that is felt.
[[gnu::visibility("hidden")]] extern LibraryState g_state;

// Fills the record from the display: geometry, pixel format, and the clipped solid mode. Runs on
// every load notification. Always returns 1.
int LibraryInit();

// Reads the display record again when only the part of the same display that is drawn on has
// changed (it was turned, or a viewport was set): the format and the draw mode stay, in the kernels
// for the new layout.
void ReadDisplayGeometry();

// Recomputes the clip box (and its corners, and the row step) from the display record and the
// clip rectangle; called whenever either changes.
void UpdateClip();

// Limits the display to its rows top <= y < bottom (SetBand(0, UINT32_MAX): all of them), for
// every drawing call until the next SetBand. Kept across start-ups, since it is the host's.
void SetBand(uint32_t top, uint32_t bottom);

// Whether the display is drawn on with only part of its rows: then every mode is clipped, the
// direct ones to the band alone.
bool BandNarrowed();

// The clip rectangle that cuts nothing, as a load leaves it.
inline constexpr ClipRect kWholeClipRect = {0, 0, UINT32_MAX, UINT32_MAX};

}  // namespace tavrine
