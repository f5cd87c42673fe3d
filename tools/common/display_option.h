// The --display option shared by the tools and the demo: WIDTHxHEIGHT:565|555 for a memory
// display, and for the demo a turn of it or a device.
#pragma once

#include <cstdint>
#include <string>

namespace tavrine_tools {

struct DisplayChoice {
    uint32_t width = 0, height = 0;
    uint32_t formatFlags = 0;  // TAVRINE_FORMAT_565 or TAVRINE_FORMAT_555
    uint32_t rotation = 0;     // degrees clockwise, for TavrineHost_SetRotation
    // A device named as TAVRINE_DISPLAY names it ("fbdev:/dev/fb1:rotate=90", "drm"), for
    // TavrineHost_UseDisplay; empty for a memory display.
    std::string device = {};
};

// Reads "320x240:565" or "320x240:555" (a size of at least 1x1). Returns false, with `error`
// saying what is wrong, for anything else.
bool ParseDisplayOption(const std::string &text, DisplayChoice &out, std::string &error);

// Reads what ParseDisplayOption does, optionally followed by ":rotate=90" (or 0, 180, 270), or a
// device: "fbdev" or "drm", each optionally followed by ":PATH" and ":OPTION"s, which the library
// reads (TavrineHost_UseDisplay). Returns false, with `error` saying what is wrong, for anything
// else.
bool ParseDisplaySource(const std::string &text, DisplayChoice &out, std::string &error);

// The display the library chose at load from TAVRINE_DISPLAY, which the tools take when no
// --display is given, as any Tavrine program would. False when the variable is not set. When
// what it names could not be used, the library has said so and chosen its default memory display,
// and that is the one described. Call before anything else chooses a display. `where` is
// "memory display" or the device's name as TAVRINE_DISPLAY gives it, which `device` and
// out.device hold too ("" for a memory display).
bool EnvironmentDisplay(DisplayChoice &out, std::string &where, std::string &device);

// "320x240 5-6-5", for messages.
std::string Describe(const DisplayChoice &display);

// Reads a whole number from 1 to `max` (for --frames, --scale). False for anything else.
bool ParseCount(const std::string &text, uint32_t max, uint32_t &out);

}  // namespace tavrine_tools
