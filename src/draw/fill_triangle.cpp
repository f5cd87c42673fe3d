// Filled triangles, through the triangle kernel of the current draw mode.
#include <cstdint>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "draw/fill_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<TriangleWriter> kFillTriangleKernels =
    MakeModeTable<TriangleWriter>([]<class Format, bool Clipped, bool Blend>() -> TriangleWriter {
        return &WriteFillTriangle<Format, Clipped, Blend>;
    });

}  // namespace tavrine

extern "C" void Tavrine_FillTriangle(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1,
                                     uint32_t y1, uint32_t x2, uint32_t y2, uint32_t r, uint32_t g,
                                     uint32_t b) {
    tavrine::g_state.mode->writeFillTriangle(surface, x0, y0, x1, y1, x2, y2, uint8_t(r),
                                             uint8_t(g), uint8_t(b));
}
