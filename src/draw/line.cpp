// Lines, through the line kernel of the current draw mode; the walk's arithmetic is in
// line_walk.cpp.
#include <cstdint>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "draw/line_kernels.h"
#include "tavrine.h"

namespace tavrine {

constexpr ModeTable<LineWriter> kLineKernels =
    MakeModeTable<LineWriter>([]<class Format, bool Clipped, bool Blend>() -> LineWriter {
        if constexpr (Clipped) return &WriteLineClipped<Format, Blend>;
        return &WriteLineDirect<Format, Blend>;
    });

}  // namespace tavrine

extern "C" void Tavrine_Line(uint16_t *surface, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                             uint32_t r, uint32_t g, uint32_t b) {
    tavrine::g_state.mode->writeLine(surface, x0, y0, x1, y1, uint8_t(r), uint8_t(g), uint8_t(b));
}
