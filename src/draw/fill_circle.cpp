// Filled circles, through the disc kernel of the current draw mode.
#include <cstdint>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "draw/fill_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<DiscWriter> kFillCircleKernels =
    MakeModeTable<DiscWriter>([]<class Format, bool Clipped, bool Blend>() -> DiscWriter {
        return &WriteFillCircle<Format, Clipped, Blend>;
    });

}  // namespace tavrine

extern "C" void Tavrine_FillCircle(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius,
                                   uint32_t r, uint32_t g, uint32_t b) {
    tavrine::g_state.mode->writeFillCircle(surface, cx, cy, radius, uint8_t(r), uint8_t(g),
                                           uint8_t(b));
}
