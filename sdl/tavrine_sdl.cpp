// The window: an SDL streaming texture in the display's own 16-bit format, filled from the frame
// buffer at the end of every frame and drawn at an integer scale.
#include "tavrine_sdl.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

struct TavrineSdlWindow {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *texture;
    uint16_t *frameBuffer;
    TavrineDisplayProperties props;
    bool closed;
};

namespace {

char g_lastError[256] = "";

void SetError(const char *format, ...) __attribute__((format(printf, 1, 2)));
void SetError(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_lastError, sizeof g_lastError, format, args);
    va_end(args);
}

// Large enough for any screen, small enough that every size stays far from int's limits.
constexpr uint32_t kMaxWindowSide = 16384;

void Draw(TavrineSdlWindow &w) {
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
}

void HandleEvents(TavrineSdlWindow &w) {
    const Uint32 id = SDL_GetWindowID(w.window);
    const bool wasClosed = w.closed;
    SDL_Event event;
    bool exposed = false;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            w.closed = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.windowID == id) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) w.closed = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
        }
    }
    if (w.closed) {
        if (!wasClosed) SDL_HideWindow(w.window);
    } else if (exposed) {
        Draw(w);
    }
}

// The external display's present callback: runs at the end of every Tavrine_EndDraw.
void Present(void *user, const uint16_t *frameBuffer) {
    auto &w = *static_cast<TavrineSdlWindow *>(user);
    HandleEvents(w);
    if (w.closed || frameBuffer == nullptr) return;
    SDL_UpdateTexture(w.texture, nullptr, frameBuffer, int(w.props.yPitch));
    Draw(w);
}

void Destroy(TavrineSdlWindow *w) {
    if (w->texture != nullptr) SDL_DestroyTexture(w->texture);
    if (w->renderer != nullptr) SDL_DestroyRenderer(w->renderer);
    if (w->window != nullptr) SDL_DestroyWindow(w->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::free(w->frameBuffer);
    delete w;
}

}  // namespace

extern "C" {

TavrineSdlWindow *TavrineSdl_Open(const char *title, uint32_t width, uint32_t height,
                                  uint32_t formatFlags, uint32_t scale) {
    if (width == 0 || height == 0 || scale == 0) {
        SetError("tavrine-sdl: zero size or scale (%ux%u at scale %u)", unsigned(width),
                 unsigned(height), unsigned(scale));
        return nullptr;
    }
    if (uint64_t(width) * scale > kMaxWindowSide || uint64_t(height) * scale > kMaxWindowSide) {
        SetError("tavrine-sdl: a %ux%u display at scale %u is larger than %ux%u", unsigned(width),
                 unsigned(height), unsigned(scale), unsigned(kMaxWindowSide),
                 unsigned(kMaxWindowSide));
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetError("tavrine-sdl: cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    // No exception may leave a C call.
    auto *w = new (std::nothrow) TavrineSdlWindow{};
    if (w == nullptr) {
        SetError("tavrine-sdl: out of memory");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->props = TavrineDisplayProperties{
        .width = width,
        .height = height,
        .xPitch = 2,
        .yPitch = int32_t(width * 2),
        .bitsPerPixel = 16,
        .formatFlags = formatFlags,
    };
    w->frameBuffer = static_cast<uint16_t *>(std::calloc(size_t(width) * height, sizeof(uint16_t)));
    const int windowWidth = int(width * scale), windowHeight = int(height * scale);
    w->window =
        SDL_CreateWindow(title != nullptr ? title : "Tavrine", SDL_WINDOWPOS_UNDEFINED,
                         SDL_WINDOWPOS_UNDEFINED, windowWidth, windowHeight, SDL_WINDOW_SHOWN);
    if (w->window != nullptr) w->renderer = SDL_CreateRenderer(w->window, -1, 0);
    // The library draws 5-5-5 for exactly this word and 5-6-5 for every other.
    const Uint32 textureFormat =
        formatFlags == TAVRINE_FORMAT_555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    if (w->renderer != nullptr) {
        w->texture = SDL_CreateTexture(w->renderer, textureFormat, SDL_TEXTUREACCESS_STREAMING,
                                       int(width), int(height));
    }
    if (w->frameBuffer == nullptr || w->texture == nullptr) {
        SetError("tavrine-sdl: cannot open a %dx%d window: %s", windowWidth, windowHeight,
                 w->frameBuffer == nullptr ? "out of memory" : SDL_GetError());
        Destroy(w);
        return nullptr;
    }
    // Whole pixels only: sharp edges at the chosen scale, letterboxed if the window manager
    // makes the window larger.
    SDL_SetTextureScaleMode(w->texture, SDL_ScaleModeNearest);
    SDL_RenderSetLogicalSize(w->renderer, int(width), int(height));
    SDL_RenderSetIntegerScale(w->renderer, SDL_TRUE);
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);

    if (TavrineHost_UseExternalDisplay(&w->props, w->frameBuffer, Present, w) == 0) {
        SetError("tavrine-sdl: %s", TavrineHost_LastError());
        Destroy(w);
        return nullptr;
    }
    Present(w, w->frameBuffer);
    g_lastError[0] = '\0';
    return w;
}

int TavrineSdl_WindowClosed(TavrineSdlWindow *window) {
    if (window == nullptr) return 1;
    HandleEvents(*window);
    return window->closed ? 1 : 0;
}

void TavrineSdl_Close(TavrineSdlWindow *window) {
    if (window == nullptr) return;
    // The library must not keep drawing into, or presenting from, what goes away here.
    if (TavrineHost_UseMemoryDisplay(window->props.width, window->props.height,
                                     window->props.formatFlags) == 0) {
        // No memory for a display of that size: one pixel of our own keeps clipped drawing safe.
        static uint16_t lastResort;
        static const TavrineDisplayProperties kOnePixel = {1, 1, 2, 2, 16, TAVRINE_FORMAT_565};
        TavrineHost_UseExternalDisplay(&kOnePixel, &lastResort, nullptr, nullptr);
    }
    Destroy(window);
}

SDL_Window *TavrineSdl_GetSdlWindow(TavrineSdlWindow *window) {
    return window != nullptr ? window->window : nullptr;
}

const char *TavrineSdl_LastError(void) {
    return g_lastError;
}

}  // extern "C"
