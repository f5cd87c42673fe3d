// libpng driven over a PNG held in memory. libpng reports every error by longjmp, so its calls
// are kept in png_reader.cpp, written as C: no frame that a jump leaves holds a C++ object. What
// the caller does with the rows (its buffers, its checks, its reasons) runs between libpng's
// calls, through the functions given here, never inside them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrine_assets {

enum : size_t { kPngWhyBytes = 200 };

// What went wrong, in libpng's words, and whether the header itself could be read.
struct PngTrouble {
    bool headerRead;
    char why[kPngWhyBytes];
};

// Where a decode's rows go. `start` learns the size and the channels (3: red, green, blue; 4 with
// alpha) and returns memory for `rows` rows of width x channels bytes (1, or every row of an
// interlaced picture), or null to stop (having said why); `row` gets each finished row top-down,
// in memory the next row may reuse.
struct PngRowTarget {
    void *context;
    uint8_t *(*start)(void *context, uint32_t width, uint32_t height, unsigned channels,
                      uint32_t rows);
    void (*row)(void *context, uint32_t y, const uint8_t *rgba);
};

// The size in the header; false with `trouble` filled when it cannot be read.
bool PngReadSize(const uint8_t *data, size_t size, uint32_t *width, uint32_t *height,
                 PngTrouble *trouble);

// Every row as 8-bit RGB or RGBA: palettes and low bit depths expanded, tRNS turned into alpha,
// 16-bit samples cut to their top 8 bits, interlaced passes put together. False when the target
// stopped or the file is damaged (`trouble` says how), rows possibly delivered before.
bool PngReadRows(const uint8_t *data, size_t size, const PngRowTarget *target, PngTrouble *trouble);

}  // namespace tavrine_assets
