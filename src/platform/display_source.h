// A display source: the record it reports, the frame buffer it hands out, and how to let go of
// what it owns when another source takes its place.
#pragma once

#include <cstdint>

#include "tavrine_host.h"

namespace tavrine::platform {

struct DisplaySource {
    TavrineDisplayProperties props;
    uint16_t *frameBuffer;
    TavrinePresentFn present;
    void *user;
    // Called once when the source is replaced or the library unloads; null when nothing is owned.
    void (*release)(DisplaySource &source);
};

// Makes `source` the current display, releases the previous one and delivers a load
// notification.
void InstallSource(const DisplaySource &source);

// Releases the current source (at unload).
void ReleaseSource();

// A library-owned zeroed frame buffer. Returns false, touching nothing, for a zero size or one
// that cannot be addressed or allocated.
bool MakeMemorySource(uint32_t width, uint32_t height, uint32_t formatFlags, DisplaySource &out);

// Reads TAVRINE_DISPLAY and installs what it names, or the default memory display.
void InstallSourceFromEnvironment();

// Runs the library's start-up on a load notification; always reports success.
int LibraryEntry();

}  // namespace tavrine::platform
