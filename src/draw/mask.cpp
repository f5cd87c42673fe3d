// Coverage masks in one colour, through the mask kernel of the current draw mode.
#include "core/mode_kernels.h"
#include "core/state.h"
#include "draw/mask_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<MaskWriter> kMaskKernels =
    MakeModeTable<MaskWriter>([]<class Format, bool Clipped, bool Blend>() -> MaskWriter {
        return &WriteMask<Format, Clipped, Blend>;
    });

}  // namespace tavrine

extern "C" void Tavrine_DrawMask(uint16_t *surface, uint32_t x, uint32_t y, const uint8_t *mask,
                                 uint32_t width, uint32_t height, uint32_t pitch, uint32_t r,
                                 uint32_t g, uint32_t b) {
    tavrine::g_state.mode->writeMask(surface, x, y, mask, width, height, pitch, r, g, b);
}
