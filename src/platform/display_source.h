// A display source: the record it reports, the frame buffer it hands out, and how to let go of
// what it owns when another source takes its place.
#pragma once

#include <cstddef>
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
    // What release needs besides the frame buffer (a mapping and its descriptor); owned by the
    // source.
    void *context;
};

// Makes `source` the current display, releases the previous one and delivers a load
// notification.
void InstallSource(const DisplaySource &source);

// Releases the current source (at unload).
void ReleaseSource();

// A library-owned zeroed frame buffer. Returns false, touching nothing, for a zero size or one
// that cannot be addressed or allocated.
bool MakeMemorySource(uint32_t width, uint32_t height, uint32_t formatFlags, DisplaySource &out);

// Opens the Linux frame-buffer device at `path`, checks that the library can draw on it and maps
// it (fbdev.cpp). Returns false, with nothing left open and the reason in the host error.
bool MakeFramebufferSource(const char *path, DisplaySource &out);

// Reads TAVRINE_DISPLAY and installs what it names, or the default memory display.
void InstallSourceFromEnvironment();

// The one-line reason the last display choice failed, "" after one that succeeded; what
// TavrineHost_LastError returns. Set with printf-style arguments.
void SetHostError(const char *format, ...) __attribute__((format(printf, 1, 2)));
void ClearHostError();

// Copies `text` (which may be null) into `out` for a one-line message: bytes that are not
// printable ASCII become '?', and a text too long for `out` is cut short with "...".
void CopyPrintable(const char *text, char *out, size_t size);

// Runs the library's start-up on a load notification; always reports success.
int LibraryEntry();

}  // namespace tavrine::platform
