// String printing in the built-in font, through the text kernel of the current draw mode.
#include "core/mode_kernels.h"
#include "core/state.h"
#include "draw/text_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<TextWriter> kTextKernels =
    MakeModeTable<TextWriter>([]<class Format, bool Clipped, bool Blend>() -> TextWriter {
        return &WriteText<Format, Clipped, Blend>;
    });

}  // namespace tavrine

extern "C" void Tavrine_PrintString(uint16_t *surface, const char *text, uint32_t x, uint32_t y,
                                    uint32_t r, uint32_t g, uint32_t b) {
    tavrine::g_state.mode->writeText(surface, text, x, y, uint8_t(r), uint8_t(g), uint8_t(b));
}
