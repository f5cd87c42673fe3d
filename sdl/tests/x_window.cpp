// The X side of the window tests.
#include "x_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

unsigned long X11WindowOf(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.window;
}

bool SendCloseRequest(unsigned long windowId) {
    Display *x = XOpenDisplay(nullptr);
    if (x == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowId;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, windowId, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

unsigned long FindWindowNamed(const std::string &title) {
    Display *x = XOpenDisplay(nullptr);
    if (x == nullptr) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char *name = nullptr;
            if (XFetchName(x, children[i], &name) != 0 && name != nullptr) {
                if (title == name) found = children[i];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
    }
    XCloseDisplay(x);
    return found;
}
