// Filled rectangles and rectangle outlines, through the kernels of the current draw mode.
#include <cstdint>
#include <utility>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "draw/fill_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<RectWriter> kFillRectKernels =
    MakeModeTable<RectWriter>([]<class Format, bool Clipped, bool Blend>() -> RectWriter {
        return &WriteFillRect<Format, Clipped, Blend>;
    });

}  // namespace tavrine

using tavrine::g_state;

extern "C" {

void Tavrine_FillRect(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                      uint32_t r, uint32_t g, uint32_t b) {
    g_state.mode->writeFillRect(surface, x0, y0, x1, y1, r, g, b);
}

// The top and bottom rows whole, then the two columns between them, so that every pixel of the
// outline (a corner too) is drawn once, however thin the rectangle.
void Tavrine_Rect(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t r,
                  uint32_t g, uint32_t b) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const tavrine::ModeKernels &mode = *g_state.mode;
    mode.writeHSpan(surface, x0, x1, y0, r, g, b);
    if (y1 == y0) return;
    mode.writeHSpan(surface, x0, x1, y1, r, g, b);
    if (y1 - y0 < 2) return;
    mode.writeVSpan(surface, x0, y0 + 1, y1 - 1, r, g, b);
    if (x1 != x0) mode.writeVSpan(surface, x1, y0 + 1, y1 - 1, r, g, b);
}

}  // extern "C"
