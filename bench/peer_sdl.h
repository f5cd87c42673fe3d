// A 16-bit SDL surface over a benchmark frame buffer, with a software renderer drawing into it,
// shared by the SDL2 and SDL2_gfx benchmarks.
#pragma once

#include <SDL.h>

#include "bench_support.h"

namespace bench {

struct SdlTarget {
    Frame frame;
    SDL_Surface *surface;
    SDL_Renderer *renderer;
    SdlTarget(const Geometry &g, const Format &f);
};

// The target of this format and geometry, its frame buffer reset to the pattern. Each lives until
// the program ends: SDL2_gfx keeps its glyph textures across calls, tied to the renderer that made
// them.
SdlTarget &Target(const Format &f, const Geometry &g);

// SDL's name for the display format.
Uint32 SdlFormat(const Format &f);

// SDL2_image loading the file `path()` names and SDL converting it to the display format, one
// iteration each (peer_sdl_image_bench.cpp).
Body SdlImageLoad(const Format &f, const std::string &(*path)(const Geometry &), const Geometry &g);

}  // namespace bench
