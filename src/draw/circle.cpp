// Circle outlines, through the circle kernel of the current draw mode; the clipped walk's choice
// of passes is in circle_passes.cpp.
#include <cstdint>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "draw/circle_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<CircleWriter> kCircleKernels =
    MakeModeTable<CircleWriter>([]<class Format, bool Clipped, bool Blend>() -> CircleWriter {
        if constexpr (Clipped) return &WriteCircleClipped<Format, Blend>;
        return &WriteCircleDirect<Format, Blend>;
    });

}  // namespace tavrine

extern "C" void Tavrine_Circle(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius,
                               uint32_t r, uint32_t g, uint32_t b) {
    tavrine::g_state.mode->writeCircle(surface, cx, cy, radius, uint8_t(r), uint8_t(g), uint8_t(b));
}
