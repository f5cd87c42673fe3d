// Turned blits, through the turned blit kernel of the current draw mode.
#include "core/mode_kernels.h"
#include "core/state.h"
#include "image/blit_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<RotatedBlitWriter> kBlitRotatedKernels = MakeModeTable<RotatedBlitWriter>(
    []<class Format, bool Clipped, bool Blend>() -> RotatedBlitWriter {
        return &WriteBlitRotated<Format, Clipped, Blend>;
    });

}  // namespace tavrine

extern "C" void Tavrine_BlitRotated(uint16_t *surface, uint32_t cx, uint32_t cy,
                                    const TavrineImage *image, int32_t angle, uint32_t scale,
                                    uint32_t flags) {
    tavrine::g_state.mode->writeBlitRotated(surface, cx, cy, image, angle, scale, flags);
}
