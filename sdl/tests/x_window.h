// The X side of the window tests, apart from them so that Xlib's macros (None, Bool, Status)
// stay out of the test code.
#pragma once

#include <string>

struct SDL_Window;

// The X window behind an SDL window, or 0 when it is not an X window.
unsigned long X11WindowOf(SDL_Window *window);

// Sends WM_DELETE_WINDOW to the X window `windowId` on $DISPLAY, as a window manager does when the
// user clicks the close button. Returns false when the display cannot be opened.
bool SendCloseRequest(unsigned long windowId);

// The X window on $DISPLAY titled `title`, among the screen's top-level windows (there is no
// window manager to add frames), or 0 when there is none yet.
unsigned long FindWindowNamed(const std::string &title);
