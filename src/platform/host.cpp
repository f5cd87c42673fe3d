// The Linux host: display sources (the library's own memory buffer, the application's, or a
// frame-buffer device), the tick counter, and the calls applications use to choose between them.
#include <time.h>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/display_api.h"
#include "core/state.h"
#include "platform/display_source.h"
#include "tavrine_host.h"

namespace tavrine::platform {
namespace {

DisplaySource g_source = {};

uint32_t MonotonicTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncated to 32 bits on purpose: frame timing works with differences modulo 2^32.
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

uint32_t (*g_ticks)() = MonotonicTicks;

// Long enough for a device path and a system error text on one line.
char g_hostError[320] = "";

void FreeMemoryBuffer(DisplaySource &source) {
    std::free(source.frameBuffer);
}

constexpr std::string_view kDefaultDisplay = "memory:240x320:565";

bool ParseDimension(std::string_view &text, char terminator, uint32_t &out) {
    const char *end = text.data() + text.size();
    auto [next, error] = std::from_chars(text.data(), end, out);
    if (error != std::errc() || next == text.data()) return false;
    text.remove_prefix(size_t(next - text.data()));
    if (terminator != '\0') {
        if (text.empty() || text.front() != terminator) return false;
        text.remove_prefix(1);
    }
    return true;
}

// "memory:WIDTHxHEIGHT:565" or ":555".
bool ParseMemoryDisplay(std::string_view text, uint32_t &width, uint32_t &height,
                        uint32_t &format) {
    constexpr std::string_view kPrefix = "memory:";
    if (text.substr(0, kPrefix.size()) != kPrefix) return false;
    text.remove_prefix(kPrefix.size());
    if (!ParseDimension(text, 'x', width) || !ParseDimension(text, ':', height)) return false;
    if (text == "565") {
        format = TAVRINE_FORMAT_565;
    } else if (text == "555") {
        format = TAVRINE_FORMAT_555;
    } else {
        return false;
    }
    return true;
}

constexpr std::string_view kFramebufferPrefix = "fbdev";
constexpr const char *kDefaultFramebuffer = "/dev/fb0";

// Builds the source TAVRINE_DISPLAY names: "memory:WxH:565|555", "fbdev" (/dev/fb0) or
// "fbdev:PATH". Returns false with the reason in the host error.
bool MakeSourceFromName(const char *value, DisplaySource &out) {
    const std::string_view name = value;
    if (name == kFramebufferPrefix) return MakeFramebufferSource(kDefaultFramebuffer, out);
    if (name.substr(0, kFramebufferPrefix.size() + 1) == "fbdev:") {
        return MakeFramebufferSource(value + kFramebufferPrefix.size() + 1, out);
    }
    uint32_t width = 0, height = 0, format = 0;
    if (!ParseMemoryDisplay(name, width, height, format)) {
        SetHostError("not memory:WIDTHxHEIGHT:565 or :555, fbdev or fbdev:/dev/fbN");
        return false;
    }
    return MakeMemorySource(width, height, format, out);
}

// The value comes from the environment: show it without letting control bytes reach a terminal.
void ReportBadDisplay(const char *value) {
    char shown[128];
    CopyPrintable(value, shown, sizeof shown);
    std::fprintf(stderr,
                 "tavrine: TAVRINE_DISPLAY=\"%s\" is not a usable display (%s); using %.*s\n",
                 shown, g_hostError, int(kDefaultDisplay.size()), kDefaultDisplay.data());
}

}  // namespace

void SetHostError(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_hostError, sizeof g_hostError, format, args);
    va_end(args);
}

void ClearHostError() {
    g_hostError[0] = '\0';
}

void CopyPrintable(const char *text, char *out, size_t size) {
    if (size == 0) return;
    if (text == nullptr) text = "(null)";
    constexpr std::string_view kCut = "...";
    size_t n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
        if (n + 1 == size) {
            // Out of room: end on the marker, overwriting the last characters copied.
            if (size > kCut.size()) kCut.copy(out + size - 1 - kCut.size(), kCut.size());
            break;
        }
        out[n++] = *p >= 0x20 && *p < 0x7F ? char(*p) : '?';
    }
    out[n] = '\0';
}

bool MakeMemorySource(uint32_t width, uint32_t height, uint32_t formatFlags, DisplaySource &out) {
    if (width == 0 || height == 0) {
        SetHostError("memory display: zero width or height");
        return false;
    }
    // Every pixel index must fit the 32-bit signed arithmetic that addresses pixels, and the
    // y pitch its 32-bit field.
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels > uint64_t(INT32_MAX) || uint64_t(width) * 2 > uint64_t(INT32_MAX)) {
        SetHostError("memory display: %ux%u is too large", unsigned(width), unsigned(height));
        return false;
    }
    auto *buffer = static_cast<uint16_t *>(std::calloc(size_t(pixels), sizeof(uint16_t)));
    if (buffer == nullptr) {
        SetHostError("memory display: out of memory for %ux%u", unsigned(width), unsigned(height));
        return false;
    }
    out = DisplaySource{
        .props = {.width = width,
                  .height = height,
                  .xPitch = 2,
                  .yPitch = int32_t(width * 2),
                  .bitsPerPixel = 16,
                  .formatFlags = formatFlags},
        .frameBuffer = buffer,
        .present = nullptr,
        .user = nullptr,
        .release = FreeMemoryBuffer,
        .context = nullptr,
    };
    return true;
}

void ReleaseSource() {
    if (g_source.release != nullptr) g_source.release(g_source);
    g_source = DisplaySource{};
}

void InstallSource(const DisplaySource &source) {
    ReleaseSource();
    g_source = source;
    LibraryEntry();
}

void InstallSourceFromEnvironment() {
    const char *value = std::getenv("TAVRINE_DISPLAY");
    DisplaySource source{};
    ClearHostError();
    if (value != nullptr) {
        if (MakeSourceFromName(value, source)) {
            InstallSource(source);
            return;
        }
        // The reason stays in the host error for the application to read.
        ReportBadDisplay(value);
    }
    uint32_t width = 0, height = 0, format = 0;
    ParseMemoryDisplay(kDefaultDisplay, width, height, format);
    if (MakeMemorySource(width, height, format, source)) {
        InstallSource(source);
    } else {
        // No memory for even the default display: start up on an empty record; every clipped
        // write is then off the display.
        InstallSource(DisplaySource{});
    }
}

DisplayInfo GetDisplayProperties() {
    const TavrineDisplayProperties &p = g_source.props;
    return DisplayInfo{p.width, p.height, p.xPitch, p.yPitch, p.bitsPerPixel, p.formatFlags};
}

uint16_t *BeginDraw() {
    return g_source.frameBuffer;
}

void EndDraw() {
    if (g_source.present != nullptr) g_source.present(g_source.user, g_source.frameBuffer);
}

uint32_t Ticks() {
    return g_ticks();
}

// The ELF loader's hooks live beside the display record they install: a static link keeps only
// the archive members that something references, and every program that draws references this
// one, since the core reads the display record from it.
namespace {

__attribute__((constructor)) void OnProcessAttach() {
    InstallSourceFromEnvironment();
}

__attribute__((destructor)) void OnProcessDetach() {
    LibraryEntry();
    ReleaseSource();
}

}  // namespace

}  // namespace tavrine::platform

using namespace tavrine::platform;

extern "C" {

int TavrineHost_UseMemoryDisplay(uint32_t width, uint32_t height, uint32_t formatFlags) {
    DisplaySource source{};
    if (!MakeMemorySource(width, height, formatFlags, source)) return 0;
    InstallSource(source);
    ClearHostError();
    return 1;
}

int TavrineHost_UseExternalDisplay(const TavrineDisplayProperties *props, uint16_t *frameBuffer,
                                   TavrinePresentFn present, void *user) {
    if (props == nullptr) {
        SetHostError("external display: no display record");
        return 0;
    }
    if (props->width == 0 || props->height == 0) {
        SetHostError("external display: zero width or height");
        return 0;
    }
    InstallSource(DisplaySource{
        .props = *props,
        .frameBuffer = frameBuffer,
        .present = present,
        .user = user,
        .release = nullptr,
        .context = nullptr,
    });
    ClearHostError();
    return 1;
}

int TavrineHost_UseFramebufferDevice(const char *path) {
    DisplaySource source{};
    if (!MakeFramebufferSource(path, source)) return 0;
    InstallSource(source);
    ClearHostError();
    return 1;
}

const char *TavrineHost_LastError(void) {
    return g_hostError;
}

void TavrineHost_Notify(void) {
    LibraryEntry();
}

int TavrineHost_GetDisplayProperties(TavrineDisplayProperties *out) {
    if (out == nullptr) return 0;
    *out = g_source.props;
    return 1;
}

void TavrineHost_SetTickSource(uint32_t (*ticks)(void)) {
    g_ticks = ticks != nullptr ? ticks : MonotonicTicks;
}

}  // extern "C"
