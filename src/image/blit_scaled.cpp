// Scaled blits, through the scaled blit kernel of the current draw mode.
#include "core/mode_kernels.h"
#include "core/state.h"
#include "image/blit_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<ScaledBlitWriter> kBlitScaledKernels = MakeModeTable<ScaledBlitWriter>(
    []<class Format, bool Clipped, bool Blend>() -> ScaledBlitWriter {
        return &WriteBlitScaled<Format, Clipped, Blend>;
    });

}  // namespace tavrine

extern "C" void Tavrine_BlitScaled(uint16_t *surface, uint32_t x, uint32_t y, uint32_t w,
                                   uint32_t h, const TavrineImage *image, uint32_t flags) {
    tavrine::g_state.mode->writeBlitScaled(surface, x, y, w, h, image, flags);
}
