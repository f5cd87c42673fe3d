// Where the decoders hand their rows: the display, through the current draw mode's row kernel, or
// an image in memory, packed in the display's format with its alpha bytes beside it. Either way
// the decoder learns once how many columns and rows can be seen, decodes only those, and hands
// over a stretch of a row at a time: the choice between the two is made once a stretch, never
// per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "image/pixel_chunk.h"
#include "tavrine.h"

namespace tavrine {

struct RowSink {
    RowWriter write;              // the display's row kernel; null for an image
    PackedRowWriter writePacked;  // its kernel for packed colours; null in the blended modes
    uint16_t *surface;            // the display's surface, or the image's pixels
    uint32_t width, height;       // the columns and rows that can be seen
    // An image: its pixels' packer, its alpha plane (or null) and its pitch in pixels.
    void (*pack)(uint16_t *first, const uint8_t *bgr, size_t count);
    uint8_t *alpha;
    size_t pitch;

    // `count` opaque pixels from (x, y) rightwards, x + count <= width and y < height.
    void Row(uint32_t x, uint32_t y, const uint8_t *bgr, uint32_t count) const {
        if (count == 0) return;
        if (write != nullptr) {
            write(surface, x, y, bgr, count);
            return;
        }
        const size_t at = size_t(y) * pitch + x;
        pack(surface + at, bgr, count);
        if (alpha != nullptr) std::memset(alpha + at, 0xFF, count);
    }

    // Whether the sink takes colours already packed in the display's format (PackedRow): an
    // image does, and the display in the solid modes.
    bool TakesPacked() const { return write == nullptr || writePacked != nullptr; }

    // `count` opaque pixels packed in the display's format, as Row takes their triples. Only
    // where TakesPacked().
    void PackedRow(uint32_t x, uint32_t y, const uint16_t *pixels, uint32_t count) const {
        if (count == 0) return;
        if (write != nullptr) {
            writePacked(surface, x, y, pixels, count);
            return;
        }
        const size_t at = size_t(y) * pitch + x;
        std::memcpy(surface + at, pixels, size_t(count) * sizeof(uint16_t));
        if (alpha != nullptr) std::memset(alpha + at, 0xFF, count);
    }

    // The first `count` pixels of a chunk from (x, y). With `masked`, the chunk's alpha bytes
    // count: on the display a pixel of alpha 0 keeps the display's pixel and any other is drawn
    // as the mode draws it; an image takes every pixel, and the alpha bytes as they are.
    void Chunk(uint32_t x, uint32_t y, const PixelChunk &chunk, uint32_t count, bool masked) const {
        if (write != nullptr) {
            DrawChunk(write, surface, x, y, chunk, count, masked);
            return;
        }
        if (count == 0) return;
        const size_t at = size_t(y) * pitch + x;
        pack(surface + at, chunk.bgr, count);
        if (alpha == nullptr) return;
        if (masked) {
            std::memcpy(alpha + at, chunk.shown, count);
        } else {
            std::memset(alpha + at, 0xFF, count);
        }
    }
};

// The display, clipped to its size as the loaders always were. Out of line, beside the row
// kernels' table (row_sink.cpp), so that only a program that loads onto the display has them.
RowSink DisplaySink(uint16_t *surface);

inline RowSink ImageSink(const TavrineImage &image) {
    return RowSink{nullptr,     nullptr,      image.pixels,
                   image.width, image.height, g_state.format->packRow,
                   image.alpha, image.pitch};
}

}  // namespace tavrine
