// Blits of images in memory, through the blit kernel of the current draw mode, and the colour key
// the blits leave out.
#include "core/mode_kernels.h"
#include "core/state.h"
#include "image/blit_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<BlitWriter> kBlitKernels =
    MakeModeTable<BlitWriter>([]<class Format, bool Clipped, bool Blend>() -> BlitWriter {
        return &WriteBlit<Format, Clipped, Blend>;
    });

}  // namespace tavrine

using tavrine::g_state;

extern "C" {

void Tavrine_SetColourKey(uint32_t r, uint32_t g, uint32_t b) {
    g_state.colourKey = (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

void Tavrine_Blit(uint16_t *surface, uint32_t x, uint32_t y, const TavrineImage *image, uint32_t sx,
                  uint32_t sy, uint32_t w, uint32_t h, uint32_t flags) {
    g_state.mode->writeBlit(surface, x, y, image, sx, sy, w, h, flags);
}

}  // extern "C"
