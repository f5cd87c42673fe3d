// A C++ application built against the installed library through find_package(Tavrine). It hands
// the library its own frame buffer with padded rows, draws a few frames and checks what the
// present callback received.
#include <tavrine.h>
#include <tavrine_host.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const uint32_t kWidth = 32;
const uint32_t kHeight = 24;
const uint32_t kRowUnits = 40;  // 8 units of padding after every row
const uint16_t kPadding = 0xabcd;
const int kFrames = 3;

struct Presented {
    int frames = 0;
    const uint16_t *frameBuffer = nullptr;
};

void Present(void *user, const uint16_t *frameBuffer) {
    Presented *presented = static_cast<Presented *>(user);
    ++presented->frames;
    presented->frameBuffer = frameBuffer;
}

int failures = 0;

void Expect(bool ok, const std::string &what) {
    if (!ok) {
        std::fprintf(stderr, "%s\n", what.c_str());
        ++failures;
    }
}

void ExpectPixel(const std::vector<uint16_t> &buffer, uint32_t x, uint32_t y, uint16_t expected,
                 const std::string &what) {
    const uint16_t actual = buffer[y * kRowUnits + x];
    char text[96];
    std::snprintf(text, sizeof text, ": pixel (%u, %u) is %04x, expected %04x", unsigned(x),
                  unsigned(y), unsigned(actual), unsigned(expected));
    Expect(actual == expected, what + text);
}

}  // namespace

int main() {
    std::vector<uint16_t> buffer(kRowUnits * kHeight, kPadding);
    TavrineDisplayProperties props = {kWidth, kHeight,           2, int32_t(kRowUnits * 2),
                                      16,     TAVRINE_FORMAT_565};
    Presented presented;
    if (!TavrineHost_UseExternalDisplay(&props, buffer.data(), Present, &presented)) {
        std::fprintf(stderr, "the external display was refused\n");
        return 1;
    }

    uint16_t *screen = nullptr;
    for (int frame = 0; frame < kFrames; ++frame) {
        Tavrine_BeginDraw(&screen);
        Tavrine_ClearScreen(screen, 0, 0, 0);
        // -1 in the caller's arithmetic: the clipped span stops at the right edge.
        Tavrine_HLine(screen, 0, 0xffffffffu, uint32_t(frame), 255, 255, 0);
        Tavrine_EndDraw(&screen, 0);
    }

    Expect(screen == buffer.data(), "Tavrine_BeginDraw did not hand out the caller's buffer");
    Expect(presented.frames == kFrames, "present was not called once per frame");
    Expect(presented.frameBuffer == buffer.data(), "present did not receive the caller's buffer");
    ExpectPixel(buffer, 0, kFrames - 1, 0xffe0, "last frame's span");
    ExpectPixel(buffer, kWidth - 1, kFrames - 1, 0xffe0, "last frame's span");
    ExpectPixel(buffer, 0, 0, 0x0000, "earlier frames cleared");
    ExpectPixel(buffer, kWidth - 1, kHeight - 1, 0x0000, "clear");
    // The clear and the span keep to the display's own pixels.
    ExpectPixel(buffer, kWidth, kFrames - 1, kPadding, "row padding");
    ExpectPixel(buffer, kRowUnits - 1, kHeight - 1, kPadding, "row padding");

    unsigned char r = 0, g = 0, b = 0;
    Tavrine_GetPixel(screen, 3, kFrames - 1, &r, &g, &b);
    Expect(r == 248 && g == 252 && b == 0, "yellow does not read back as (248, 252, 0)");

    char version[15];
    Tavrine_GetVersion(version);
    Expect(std::string(version) == "Tavrine V0.35A", "unexpected version text");
    if (failures == 0) std::printf("c++ consumer: %s, %d frames checked\n", version, kFrames);
    return failures == 0 ? 0 : 1;
}
