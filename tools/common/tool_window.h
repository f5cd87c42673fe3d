// The window the tools can show their display in. Builds without SDL2 have none: opening one
// then fails with a message saying so.
#pragma once

#include <cstdint>
#include <string>

#include "display_option.h"

struct TavrineSdlWindow;

namespace tavrine_tools {

class ToolWindow {
  public:
    ToolWindow() = default;
    ToolWindow(const ToolWindow &) = delete;
    ToolWindow &operator=(const ToolWindow &) = delete;
    ~ToolWindow() { Close(); }

    // The largest scale up to which the window is made to fit the screen when none is chosen.
    static constexpr uint32_t kLargestFittingScale = 4;

    // Opens a window `scale` times the display's size (0: the largest scale up to
    // kLargestFittingScale at which it fits the screen) and makes the display shown in it the
    // library's display. False, with `error` saying why, when it cannot.
    bool Open(const std::string &title, const DisplayChoice &display, uint32_t scale,
              std::string &error);
    bool IsOpen() const { return window_ != nullptr; }
    // The scale of the open window.
    uint32_t scale() const { return scale_; }
    // True once the user has asked to close the open window; false when none is open.
    bool ClosedByUser();
    // Closes the window, if one is open; the display becomes a memory display of its size.
    void Close();

  private:
    TavrineSdlWindow *window_ = nullptr;
    uint32_t scale_ = 0;
};

}  // namespace tavrine_tools
