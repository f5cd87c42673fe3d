// The Linux host: display sources (the library's own memory buffer or the application's), the
// tick counter, and the calls applications use to choose between them.
#include <time.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/state.h"
#include "platform/display_api.h"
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

void FreeMemoryBuffer(DisplaySource &source) { std::free(source.frameBuffer); }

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

// The value comes from the environment: show it without letting control bytes reach a terminal.
void ReportBadDisplay(const char *value) {
    std::fputs("tavrine: TAVRINE_DISPLAY=\"", stderr);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(value); *p != 0; ++p) {
        std::fputc(*p >= 0x20 && *p < 0x7F ? *p : '?', stderr);
    }
    std::fprintf(stderr, "\" is not a usable display; using %.*s\n", int(kDefaultDisplay.size()),
                 kDefaultDisplay.data());
}

}  // namespace

bool MakeMemorySource(uint32_t width, uint32_t height, uint32_t formatFlags, DisplaySource &out) {
    if (width == 0 || height == 0) return false;
    // Every pixel index must fit the 32-bit signed arithmetic that addresses pixels, and the
    // y pitch its 32-bit field.
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels > uint64_t(INT32_MAX) || uint64_t(width) * 2 > uint64_t(INT32_MAX)) return false;
    auto *buffer = static_cast<uint16_t *>(std::calloc(size_t(pixels), sizeof(uint16_t)));
    if (buffer == nullptr) return false;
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
    uint32_t width = 0, height = 0, format = 0;
    DisplaySource source{};
    if (value != nullptr && ParseMemoryDisplay(value, width, height, format) &&
        MakeMemorySource(width, height, format, source)) {
        InstallSource(source);
        return;
    }
    if (value != nullptr) ReportBadDisplay(value);
    ParseMemoryDisplay(kDefaultDisplay, width, height, format);
    if (MakeMemorySource(width, height, format, source)) {
        InstallSource(source);
    } else {
        // No memory for even the default display: start up on an empty record; every checked
        // write is then off the display.
        InstallSource(DisplaySource{});
    }
}

DisplayInfo GetDisplayProperties() {
    const TavrineDisplayProperties &p = g_source.props;
    return DisplayInfo{p.width, p.height, p.xPitch, p.yPitch, p.bitsPerPixel, p.formatFlags};
}

uint16_t *BeginDraw() { return g_source.frameBuffer; }

void EndDraw() {
    if (g_source.present != nullptr) g_source.present(g_source.user, g_source.frameBuffer);
}

uint32_t Ticks() { return g_ticks(); }

}  // namespace tavrine::platform

using namespace tavrine::platform;

extern "C" {

int TavrineHost_UseMemoryDisplay(uint32_t width, uint32_t height, uint32_t formatFlags) {
    DisplaySource source{};
    if (!MakeMemorySource(width, height, formatFlags, source)) return 0;
    InstallSource(source);
    return 1;
}

int TavrineHost_UseExternalDisplay(const TavrineDisplayProperties *props, uint16_t *frameBuffer,
                                   TavrinePresentFn present, void *user) {
    if (props == nullptr || props->width == 0 || props->height == 0) return 0;
    InstallSource(DisplaySource{
        .props = *props,
        .frameBuffer = frameBuffer,
        .present = present,
        .user = user,
        .release = nullptr,
    });
    return 1;
}

void TavrineHost_Notify(void) { LibraryEntry(); }

int TavrineHost_GetDisplayProperties(TavrineDisplayProperties *out) {
    if (out == nullptr) return 0;
    *out = g_source.props;
    return 1;
}

void TavrineHost_SetTickSource(uint32_t (*ticks)(void)) {
    g_ticks = ticks != nullptr ? ticks : MonotonicTicks;
}

}  // extern "C"
