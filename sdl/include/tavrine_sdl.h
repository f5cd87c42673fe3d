/*
 * tavrine-sdl: a desktop window for Tavrine, built on SDL2.
 *
 * TavrineSdl_Open makes a new display in the 5-6-5 or 5-5-5 format and shows it in a window at an
 * integer scale: every Tavrine_EndDraw presents the frame just drawn, in the display's own pixel
 * format (no conversion on the library's side). Closing the window is reported through
 * TavrineSdl_WindowClosed, never by ending the program.
 *
 *     TavrineSdlWindow *window = TavrineSdl_Open("game", 320, 240, TAVRINE_FORMAT_565, 2);
 *     while (window != NULL && !TavrineSdl_WindowClosed(window)) {
 *         Tavrine_BeginDraw(&screen);
 *         ...
 *         Tavrine_EndDraw(&screen, 1);   // the window shows this frame
 *     }
 *     TavrineSdl_Close(window);
 *
 * The window handles the SDL events of the process while it is open (SDL turns Ctrl+C into a
 * close request). Calls are made from the thread that draws, like every Tavrine call.
 *
 * Presenting waits for the screen's next refresh (vsync), so a loop like the one above runs at the
 * screen's rate; SDL_RENDER_VSYNC=0 in the environment (or as an SDL hint) presents at once.
 */
#ifndef TAVRINE_SDL_H
#define TAVRINE_SDL_H

#include <stdint.h>

#include "tavrine_host.h"

#if defined(__GNUC__)
#define TAVRINE_SDL_API __attribute__((visibility("default")))
#else
#define TAVRINE_SDL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TavrineSdlWindow TavrineSdlWindow;
struct SDL_Window;

/* Opens a window of (width * scale) x (height * scale) pixels titled `title` (NULL: "Tavrine")
 * and makes a width x height display shown in it the library's display, as
 * TavrineHost_UseExternalDisplay does: x pitch 2, y pitch 2 * width, 16 bits per pixel, the
 * format word as given (TAVRINE_FORMAT_555 shows 5-5-5 pixels, any other word 5-6-5, as the
 * library draws them). The display starts black. Returns NULL, with the previous display kept and
 * TavrineSdl_LastError saying why, when SDL cannot open the window, a size or the scale is zero
 * or too large, or there is no screen to show it on: with neither an X nor a Wayland display, SDL
 * would fall back on a driver that draws off screen, where no one could see or close the window.
 * Such a driver is used only when asked for by name (SDL_VIDEODRIVER=offscreen, as tests do). */
TAVRINE_SDL_API TavrineSdlWindow *TavrineSdl_Open(const char *title, uint32_t width,
                                                  uint32_t height, uint32_t formatFlags,
                                                  uint32_t scale);

/* Handles the window's pending events (a window uncovered is drawn again) and returns 1 once the
 * user has asked to close it, 0 before. A closed window is hidden; drawing and presenting go on
 * harmlessly until TavrineSdl_Close. NULL counts as closed. */
TAVRINE_SDL_API int TavrineSdl_WindowClosed(TavrineSdlWindow *window);

/* Closes the window (NULL does nothing). The library's display becomes a memory display of the same
 * size and format, so drawing after this stays harmless; choose another display afterwards if
 * needed. */
TAVRINE_SDL_API void TavrineSdl_Close(TavrineSdlWindow *window);

/* The largest scale from 1 to `largest` at which TavrineSdl_Open's window for a width x height
 * display fits the usable area of the first screen, leaving room for a window manager's frame;
 * 1 when none does or when there is no screen to ask. For a default scale:
 *     TavrineSdl_Open("game", 320, 240, TAVRINE_FORMAT_565, TavrineSdl_FittingScale(320, 240, 4));
 */
TAVRINE_SDL_API uint32_t TavrineSdl_FittingScale(uint32_t width, uint32_t height, uint32_t largest);

/* The SDL window, for what this library does not offer (an icon, a position). */
TAVRINE_SDL_API struct SDL_Window *TavrineSdl_GetSdlWindow(TavrineSdlWindow *window);

/* Why the last TavrineSdl_Open failed, as one line; "" after one that succeeded. */
TAVRINE_SDL_API const char *TavrineSdl_LastError(void);

#ifdef __cplusplus
}
#endif

#endif /* TAVRINE_SDL_H */
