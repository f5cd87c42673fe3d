// The coverage-mask kernel: one colour laid over the display through an 8-bit mask, each pixel at
// its coverage (CoverPixel), through the run kernels. The clipped modes cut the mask to the clip
// box first, so the work is the pixels that land. A mask that lands as one rectangle of forward
// rows (a glyph, nearly always) is one kernel call; the others go a row at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/image_rows.h"
#include "core/pixel_access.h"
#include "core/state.h"

namespace tavrine {

template <class Format, bool Clipped, bool Blend>
void WriteMask(uint16_t *surface, uint32_t x, uint32_t y, const uint8_t *mask, uint32_t width,
               uint32_t height, uint32_t pitch, uint32_t r, uint32_t g, uint32_t b) {
    if (mask == nullptr) return;
    const ClipBox &clip = g_state.clip;
    const AxisRuns columns = AxisRunsOf<Clipped>(x, width, clip.left, clip.right);
    const AxisRuns rows = AxisRunsOf<Clipped>(y, height, clip.top, clip.bottom);
    if (columns.n == 0) return;
    const MaskColour colour{uint16_t(r & 0xFF), uint16_t(g & 0xFF), uint16_t(b & 0xFF),
                            Format::Pack(uint8_t(r), uint8_t(g), uint8_t(b)),
                            CoverageOfMode<Blend>()};
    ForwardRows forward{};
    if (rows.n == 1 && columns.n == 1 &&
        RowsAreForward(uint32_t(x + columns.first[0]), uint32_t(y + rows.first[0]),
                       columns.count[0], rows.count[0], forward)) {
        MaskRect<Format>(surface + forward.first, ptrdiff_t(forward.rowStep),
                         mask + size_t(rows.first[0]) * pitch + size_t(columns.first[0]), pitch,
                         size_t(columns.count[0]), size_t(rows.count[0]), colour);
        return;
    }
    for (unsigned k = 0; k < rows.n; ++k) {
        for (uint64_t j = rows.first[k], end = j + rows.count[k]; j < end; ++j) {
            const uint8_t *line = mask + size_t(j) * pitch;
            for (unsigned c = 0; c < columns.n; ++c) {
                const uint64_t i = columns.first[c];
                LayMaskRow<Format>(surface, uint32_t(x + i), uint32_t(y + j), line + size_t(i),
                                   columns.count[c], colour);
            }
        }
    }
}

}  // namespace tavrine
