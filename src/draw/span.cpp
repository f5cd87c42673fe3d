// Horizontal and vertical spans, through the span kernels of the current draw mode (kept in the
// state record beside the pixel writer).
#include "core/mode_kernels.h"
#include "core/state.h"
#include "tavrine.h"

using tavrine::g_state;

extern "C" {

void Tavrine_HLine(uint16_t *surface, uint32_t x0, uint32_t x1, uint32_t y, uint32_t r, uint32_t g,
                   uint32_t b) {
    g_state.writeHSpan(surface, x0, x1, y, r, g, b);
}

void Tavrine_VLine(uint16_t *surface, uint32_t x, uint32_t y0, uint32_t y1, uint32_t r, uint32_t g,
                   uint32_t b) {
    g_state.writeVSpan(surface, x, y0, y1, r, g, b);
}

}  // extern "C"
