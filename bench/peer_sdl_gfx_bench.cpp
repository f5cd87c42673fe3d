// SDL2_gfx doing Tavrine's work through SDL's software renderer on a 16-bit surface of the same
// size and format: pixels, spans, lines, circles and text, opaque (alpha 255) and blended
// (alpha 128).
#include <SDL2_gfxPrimitives.h>
#include <SDL2_rotozoom.h>

#include "peer_sdl.h"

namespace bench {
namespace {

// Runs `draw` once per iteration on the target's renderer and waits for it to reach the pixels.
template <class Draw>
Body OnRenderer(const Format &f, const Geometry &g, Draw draw) {
    return [&f, &g, draw](benchmark::State &state) {
        SdlTarget &t = Target(f, g);
        // The glyph cache belongs to whichever renderer drew text last: start it afresh.
        gfxPrimitivesSetFont(nullptr, 0, 0);
        Loop(state, [&] {
            draw(t.renderer);
            SDL_RenderFlush(t.renderer);
        });
    };
}

// The sprite turned by 30 degrees with rotozoomSurface (nearest pixel, into a new 32-bit
// surface, as it always makes one) and copied onto the display: the peer's way to draw a turned
// sprite. The copy is unblended, which is the cheapest way to land its box.
Body Rotozoom(const Format &f, const Geometry &g) {
    return [&f, &g](benchmark::State &state) {
        SdlTarget &t = Target(f, g);
        const Sprite &sprite = SpriteOf(f);
        SDL_Surface *src = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t *>(sprite.argb.data()), int(kSpriteSide), int(kSpriteSide), 32,
            int(4 * kSpriteSide), SDL_PIXELFORMAT_ARGB8888);
        if (src == nullptr) std::abort();
        const double degrees = -360.0 * kTurn / 65536;  // rotozoom turns anticlockwise
        Loop(state, [&] {
            SDL_Surface *turned = rotozoomSurface(src, degrees, 1.0, SMOOTHING_OFF);
            if (turned == nullptr) std::abort();
            SDL_SetSurfaceBlendMode(turned, SDL_BLENDMODE_NONE);
            SDL_Rect dst = {(int(g.width) - turned->w) / 2, (int(g.height) - turned->h) / 2,
                            turned->w, turned->h};
            SDL_BlitSurface(turned, nullptr, t.surface, &dst);
            SDL_FreeSurface(turned);
        });
        SDL_FreeSurface(src);
    };
}

void RegisterGfx(const Format &f, const Geometry &g) {
    Register("SpriteRotated", "sdl_gfx", f, g, Unit::kPixels, double(kSpriteSide) * kSpriteSide,
             Rotozoom(f, g));
    const uint32_t w = g.width, h = g.height;
    for (const FillColour &c : kFillColours) {
        if (*c.suffix == '\0') continue;  // the benchmark colour's, with the blended ones below
        Register(std::string("HLineFull") + c.suffix, "sdl_gfx", f, g, Unit::kPixels, double(w) * h,
                 OnRenderer(f, g, [w, h, c](SDL_Renderer *r) {
                     for (uint32_t y = 0; y < h; ++y)
                         hlineRGBA(r, 0, Sint16(w - 1), Sint16(y), c.red, c.green, c.blue, 255);
                 }));
    }
    for (const bool blend : {false, true}) {
        const std::string suffix = blend ? "Blend" : "";
        const Uint8 a = blend ? kAlpha : 255;
        const std::vector<Point> points = RandomPixels(g);
        Register("SetPixel" + suffix, "sdl_gfx", f, g, Unit::kCalls, kPixelBatch,
                 OnRenderer(f, g, [points, a](SDL_Renderer *r) {
                     for (const Point &p : points) {
                         pixelRGBA(r, Sint16(p.x), Sint16(p.y), kRed, kGreen, kBlue, a);
                     }
                 }));
        Register("HLineFull" + suffix, "sdl_gfx", f, g, Unit::kPixels, double(w) * h,
                 OnRenderer(f, g, [w, h, a](SDL_Renderer *r) {
                     for (uint32_t y = 0; y < h; ++y) {
                         hlineRGBA(r, 0, Sint16(w - 1), Sint16(y), kRed, kGreen, kBlue, a);
                     }
                 }));
        Register("HLineShort" + suffix, "sdl_gfx", f, g, Unit::kPixels, double(kShortLength) * h,
                 OnRenderer(f, g, [starts = ShortStarts(g, true), a](SDL_Renderer *r) {
                     for (uint32_t y = 0; y < starts.size(); ++y) {
                         const auto x = Sint16(starts[y]);
                         hlineRGBA(r, x, Sint16(x + kShortLength - 1), Sint16(y), kRed, kGreen,
                                   kBlue, a);
                     }
                 }));
        Register("VLineFull" + suffix, "sdl_gfx", f, g, Unit::kPixels, double(w) * h,
                 OnRenderer(f, g, [w, h, a](SDL_Renderer *r) {
                     for (uint32_t x = 0; x < w; ++x) {
                         vlineRGBA(r, Sint16(x), 0, Sint16(h - 1), kRed, kGreen, kBlue, a);
                     }
                 }));
        Register("VLineShort" + suffix, "sdl_gfx", f, g, Unit::kPixels, double(kShortLength) * w,
                 OnRenderer(f, g, [starts = ShortStarts(g, false), a](SDL_Renderer *r) {
                     for (uint32_t x = 0; x < starts.size(); ++x) {
                         const auto y = Sint16(starts[x]);
                         vlineRGBA(r, Sint16(x), y, Sint16(y + kShortLength - 1), kRed, kGreen,
                                   kBlue, a);
                     }
                 }));
        for (const bool longOnes : {false, true}) {
            const std::vector<Segment> lines = longOnes ? LongLines(g) : ShortLines(g);
            Register(std::string(longOnes ? "LineLong" : "LineShort") + suffix, "sdl_gfx", f, g,
                     Unit::kCalls, double(lines.size()),
                     OnRenderer(f, g, [lines, a](SDL_Renderer *r) {
                         for (const Segment &s : lines) {
                             lineRGBA(r, Sint16(s.a.x), Sint16(s.a.y), Sint16(s.b.x), Sint16(s.b.y),
                                      kRed, kGreen, kBlue, a);
                         }
                     }));
        }
        for (const uint32_t radius : kRadii) {
            Register("Circle" + std::to_string(radius) + suffix, "sdl_gfx", f, g, Unit::kCalls, 1,
                     OnRenderer(f, g, [w, h, radius, a](SDL_Renderer *r) {
                         circleRGBA(r, Sint16(w / 2), Sint16(h / 2), Sint16(radius), kRed, kGreen,
                                    kBlue, a);
                     }));
        }
        for (const uint32_t radius : kRadii) {
            Register("FillCircle" + std::to_string(radius) + suffix, "sdl_gfx", f, g, Unit::kCalls,
                     1, OnRenderer(f, g, [w, h, radius, a](SDL_Renderer *r) {
                         filledCircleRGBA(r, Sint16(w / 2), Sint16(h / 2), Sint16(radius), kRed,
                                          kGreen, kBlue, a);
                     }));
        }
        const std::vector<Point> c = TriangleCorners(g);
        Register("FillTriangle" + suffix, "sdl_gfx", f, g, Unit::kCalls, 1,
                 OnRenderer(f, g, [c, a](SDL_Renderer *r) {
                     filledTrigonRGBA(r, Sint16(c[0].x), Sint16(c[0].y), Sint16(c[1].x),
                                      Sint16(c[1].y), Sint16(c[2].x), Sint16(c[2].y), kRed, kGreen,
                                      kBlue, a);
                 }));
        Register("Text" + suffix, "sdl_gfx", f, g, Unit::kCalls, 1,
                 OnRenderer(f, g, [h, a](SDL_Renderer *r) {
                     stringRGBA(r, 0, Sint16(h / 2), kText, kRed, kGreen, kBlue, a);
                 }));
    }
}

void RegisterSdlGfx() {
    for (const Geometry &g : kGeometries) {
        for (const Format &f : kFormats)
            RegisterGfx(f, g);
    }
}

const Registrar kRegistrar(&RegisterSdlGfx);

}  // namespace
}  // namespace bench
