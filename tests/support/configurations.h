// The display layouts, formats and draw modes the comparison tests sweep, and the step each of
// their draws repeats: install a display, set the mode, draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "support/guarded_display.h"
#include "tavrine.h"
#include "tavrine_host.h"

namespace tavrine_test {

struct Layout {
    uint32_t w, h;
    int32_t xPitch, yPitch;
};

// Ordinary, mirrored, rotated and padded.
inline constexpr Layout kLayouts[] = {
    {37, 23, 2, 74}, {37, 23, -2, 74}, {23, 37, -74, 2}, {19, 9, 2, 48}};

inline constexpr uint32_t kFormats[] = {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555};

inline constexpr int32_t kClippedModes[] = {DM_CLIP | DM_SOLID, DM_CLIP | DM_ALPHA};
inline constexpr int32_t kAllModes[] = {DM_CLIP | DM_SOLID, DM_CLIP | DM_ALPHA,
                                        DM_NOCLIP | DM_SOLID, DM_NOCLIP | DM_ALPHA};

struct Configuration {
    Layout layout;
    uint32_t format;
    int32_t mode;

    bool clips() const { return (mode & DM_CLIP) != 0; }
    // A fresh display of this layout and format.
    GuardedDisplay Display() const {
        return GuardedDisplay(layout.w, layout.h, format, layout.xPitch, layout.yPitch);
    }
};

// Calls fn(configuration) for every layout, then format, then mode, in that nesting, and stops at
// the first fatal failure as a test body with the loops written out would.
template <class Fn>
void ForEachConfiguration(std::span<const Layout> layouts, std::span<const int32_t> modes, Fn fn) {
    for (const Layout &layout : layouts) {
        for (uint32_t format : kFormats) {
            for (int32_t mode : modes) {
                fn(Configuration{layout, format, mode});
                if (testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// Makes `d` the display, sets `mode` and calls draw(surface). False when the display is refused.
template <class Draw>
bool DrawOn(GuardedDisplay &d, int32_t mode, Draw draw) {
    if (!d.Install()) return false;
    Tavrine_SetDrawMode(mode);
    draw(d.surface());
    return true;
}

}  // namespace tavrine_test
