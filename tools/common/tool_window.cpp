// Opens, watches and closes the tools' window through tavrine-sdl, when the build has it.
#include "tool_window.h"

#ifdef TAVRINE_HAVE_SDL
#include "tavrine_sdl.h"
#endif

namespace tavrine_tools {

#ifdef TAVRINE_HAVE_SDL

bool ToolWindow::Open(const std::string &title, const DisplayChoice &display, uint32_t scale,
                      std::string &error) {
    Close();
    if (scale == 0) {
        scale = TavrineSdl_FittingScale(display.width, display.height, kLargestFittingScale);
    }
    window_ =
        TavrineSdl_Open(title.c_str(), display.width, display.height, display.formatFlags, scale);
    if (window_ == nullptr) error = TavrineSdl_LastError();
    scale_ = window_ != nullptr ? scale : 0;
    return window_ != nullptr;
}

bool ToolWindow::ClosedByUser() {
    return window_ != nullptr && TavrineSdl_WindowClosed(window_);
}

void ToolWindow::Close() {
    TavrineSdl_Close(window_);
    window_ = nullptr;
    scale_ = 0;
}

#else

bool ToolWindow::Open(const std::string &, const DisplayChoice &, uint32_t, std::string &error) {
    error = "this build has no window: SDL2 (libsdl2-dev) was not found";
    return false;
}

bool ToolWindow::ClosedByUser() {
    return false;
}

void ToolWindow::Close() {}

#endif

}  // namespace tavrine_tools
