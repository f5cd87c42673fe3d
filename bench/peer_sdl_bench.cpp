// SDL2 doing Tavrine's work on a 16-bit surface of the same size and format: the clear and solid
// spans with SDL_FillRect, and a BMP loaded with SDL_LoadBMP and converted to the display format.
#include <map>
#include <utility>

#include "peer_sdl.h"

namespace bench {

SdlTarget::SdlTarget(const Geometry &g, const Format &f) : frame(g, f) {
    surface = SDL_CreateRGBSurfaceWithFormatFrom(frame.pixels(), int(g.width), int(g.height), 16,
                                                 frame.pitch(), SdlFormat(f));
    renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer == nullptr) std::abort();
}

SdlTarget &Target(const Format &f, const Geometry &g) {
    static std::map<std::pair<const Format *, const Geometry *>, SdlTarget *> targets;
    SdlTarget *&t = targets[{&f, &g}];
    if (t == nullptr) t = new SdlTarget(g, f);
    // Each benchmark finds the pattern, as a new Frame has it.
    t->frame.Reset();
    return *t;
}

Uint32 SdlFormat(const Format &f) {
    return f.flags == TAVRINE_FORMAT_555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
}

namespace {

Body Fill(const Format &f, const Geometry &g, std::vector<SDL_Rect> rects,
          const FillColour &c = kFillColours[0]) {
    return [&f, &g, rects, c](benchmark::State &state) {
        SdlTarget &t = Target(f, g);
        const Uint32 colour = SDL_MapRGB(t.surface->format, c.red, c.green, c.blue);
        Loop(state, [&] {
            for (const SDL_Rect &r : rects)
                SDL_FillRect(t.surface, &r, colour);
        });
    };
}

void RegisterFills(const Format &f, const Geometry &g) {
    const int w = int(g.width), h = int(g.height), n = int(kShortLength);
    std::vector<SDL_Rect> rows, shortRows, columns, shortColumns;
    for (int y = 0; y < h; ++y) {
        rows.push_back({0, y, w, 1});
        shortRows.push_back({int(ShortStart(uint32_t(y), g.width)), y, n, 1});
    }
    for (int x = 0; x < w; ++x) {
        columns.push_back({x, 0, 1, h});
        shortColumns.push_back({x, int(ShortStart(uint32_t(x), g.height)), 1, n});
    }
    for (const FillColour &c : kFillColours) {
        Register(std::string("Clear") + c.suffix, "sdl", f, g, Unit::kPixels, double(w) * h,
                 Fill(f, g, {{0, 0, w, h}}, c));
        Register(std::string("HLineFull") + c.suffix, "sdl", f, g, Unit::kPixels, double(w) * h,
                 Fill(f, g, rows, c));
    }
    Register("HLineShort", "sdl", f, g, Unit::kPixels, double(n) * h, Fill(f, g, shortRows));
    Register("VLineFull", "sdl", f, g, Unit::kPixels, double(w) * h, Fill(f, g, columns));
    Register("VLineShort", "sdl", f, g, Unit::kPixels, double(n) * w, Fill(f, g, shortColumns));
    for (const FillBox &b : FillBoxes(g)) {
        Register(b.op, "sdl", f, g, Unit::kPixels, double(b.w) * b.h,
                 Fill(f, g, {{int(b.x), int(b.y), int(b.w), int(b.h)}}));
    }
}

void RegisterLoad(const Format &f, const Geometry &g) {
    Register("LoadBMP", "sdl", f, g, Unit::kCalls, 1, [&f, &g](benchmark::State &state) {
        const std::string &path = BmpFile(g);
        const Uint32 format = SdlFormat(f);
        Loop(state, [&] {
            SDL_Surface *image = SDL_LoadBMP(path.c_str());
            SDL_Surface *converted = SDL_ConvertSurfaceFormat(image, format, 0);
            if (converted == nullptr) state.SkipWithError("SDL_LoadBMP failed");
            SDL_FreeSurface(converted);
            SDL_FreeSurface(image);
        });
    });
}

// The sprite as SDL surfaces over the benchmark's own pixels: 16 bits in the display's format
// (copied, or with the colour key) and ARGB8888 (blended onto the display).
SDL_Surface *SpriteSurface(const Format &f, bool keyed) {
    const Sprite &sprite = SpriteOf(f);
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint16_t *>(sprite.pixels.data()), int(kSpriteSide), int(kSpriteSide), 16,
        int(2 * kSpriteSide), SdlFormat(f));
    if (s == nullptr) std::abort();
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    if (keyed) {
        SDL_SetColorKey(s, SDL_TRUE,
                        SDL_MapRGB(s->format, sprite.keyRed, sprite.keyGreen, sprite.keyBlue));
    }
    return s;
}

SDL_Surface *ArgbSpriteSurface(const Format &f) {
    const Sprite &sprite = SpriteOf(f);
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t *>(sprite.argb.data()), int(kSpriteSide), int(kSpriteSide), 32,
        int(4 * kSpriteSide), SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) std::abort();
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

Body BlitBody(const Format &f, const Geometry &g, SDL_Surface *(*make)(const Format &),
              uint32_t side, bool scaled) {
    return [&f, &g, make, side, scaled](benchmark::State &state) {
        SdlTarget &t = Target(f, g);
        SDL_Surface *sprite = make(f);
        const SDL_Rect at = {int(g.width - side) / 2, int(g.height - side) / 2, int(side),
                             int(side)};
        Loop(state, [&] {
            SDL_Rect dst = at;  // SDL clips it in place
            if (scaled) {
                SDL_BlitScaled(sprite, nullptr, t.surface, &dst);
            } else {
                SDL_BlitSurface(sprite, nullptr, t.surface, &dst);
            }
        });
        SDL_FreeSurface(sprite);
    };
}

void RegisterSprites(const Format &f, const Geometry &g) {
    const double pixels = double(kSpriteSide) * kSpriteSide;
    const auto plain = [](const Format &f) { return SpriteSurface(f, false); };
    const auto keyed = [](const Format &f) { return SpriteSurface(f, true); };
    Register("Sprite", "sdl", f, g, Unit::kPixels, pixels,
             BlitBody(f, g, plain, kSpriteSide, false));
    Register("SpriteKey", "sdl", f, g, Unit::kPixels, pixels,
             BlitBody(f, g, keyed, kSpriteSide, false));
    Register("SpriteAlpha", "sdl", f, g, Unit::kPixels, pixels,
             BlitBody(f, g, ArgbSpriteSurface, kSpriteSide, false));
    Register("SpriteScaled", "sdl", f, g, Unit::kPixels, double(kScaledSide) * kScaledSide,
             BlitBody(f, g, plain, kScaledSide, true));
}

void RegisterSdl() {
    for (const Geometry &g : kGeometries) {
        for (const Format &f : kFormats) {
            RegisterFills(f, g);
            RegisterLoad(f, g);
            RegisterSprites(f, g);
        }
    }
}

const Registrar kRegistrar(&RegisterSdl);

}  // namespace
}  // namespace bench
