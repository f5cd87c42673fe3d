// Circle outlines: the midpoint walk over one octant, mirrored eight ways.
//
// Points where octants meet are plotted once per octant that reaches them, so in the blended
// modes they blend more than once; the walk keeps that rather than tracking which points it has
// already drawn.
#include <cstdint>

#include "core/state.h"
#include "tavrine.h"

using tavrine::g_state;

extern "C" void Tavrine_Circle(uint16_t *surface, uint32_t cx, uint32_t cy, uint32_t radius,
                               uint32_t r, uint32_t g, uint32_t b) {
    const uint8_t r8 = uint8_t(r), g8 = uint8_t(g), b8 = uint8_t(b);
    const auto plot = [&](uint32_t x, uint32_t y) {
        g_state.writePixel(surface, x, y, r8, g8, b8);
    };
    // Coordinates wrap like every unsigned coordinate: points above or left of the surface reach
    // the writer as large values. The decision term is tested as a signed number but kept in
    // unsigned arithmetic, so for radii near 2^31 and beyond it wraps rather than overflows.
    // The walk ends whatever it holds: i rises every pass and y never does.
    uint32_t i = 0, y = radius;
    uint32_t d = 1u - radius;
    for (;;) {
        plot(cx + i, cy + y);
        plot(cx - i, cy + y);
        plot(cx + i, cy - y);
        plot(cx - i, cy - y);
        plot(cx + y, cy + i);
        plot(cx - y, cy + i);
        plot(cx + y, cy - i);
        plot(cx - y, cy - i);
        if (y <= i) break;
        if (int32_t(d) < 0) {
            d += 2u * i + 3u;
        } else {
            d += 2u * (i - y) + 5u;
            --y;
        }
        ++i;
    }
}
