// A bare-metal program for qemu-system-arm's emulated Cortex-M boards, as a panel with memory of
// its own is driven: the microcontroller holds a strip of 16 rows of the 240 x 320 panel (7680
// bytes), and the strip host draws each frame of the demo's scene (examples/demo/demo_scene.h,
// what tavrine-demo draws on Linux, its pictures linked in) a strip at a time. The panel is played
// by a picture in the emulator's RAM: each flushed run of rows is widened to 8-bit red, green and
// blue into it, and at the end it is written over semihosting into strip.ppm in the emulator's
// working directory (`pnmtopng strip.ppm > strip.png`). Dirty rows are tracked: the first frame
// sends every row, the same frame again none, and the next frame only the rows that changed (the
// program prints each count).
//   qemu-system-arm -M mps2-an385 -nographic -monitor none -serial none
//     -semihosting-config enable=on,target=native -kernel tavrine_strip_dump.elf
// (one command line).
#include <stddef.h>
#include <stdint.h>

#include "demo_pictures.h"
#include "demo_scene.h"
#include "semihosting.h"
#include "tavrine.h"
#include "tavrine_baremetal.h"

namespace {

constexpr uint32_t kWidth = 240, kHeight = 320, kStripRows = 16;
constexpr size_t kHeaderSize = 15;  // "P6\n240 320\n255\n"
uint16_t g_strip[kWidth * kStripRows];
uint64_t g_hashes[kHeight];
uint8_t g_frame[kWidth * kHeight * 3];  // the panel's memory

// The scene's images: its two pictures, sprites and larger texts (SceneMemoryFor says how much a
// layout takes; 240 x 320 takes less), and the picture its scaled sprite shows.
uint16_t g_scenePixels[16 * 1024];
uint8_t g_sceneAlpha[4 * 1024];
uint16_t g_scaledPixels[72 * 48];

// What the panel does with a run of rows: keeps them, here widened (repeating the top bits, so
// that white stays white).
void Flush(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const uint16_t *pixels,
           void *) {
    uint8_t *out = g_frame + (size_t(y) * kWidth + x) * 3;
    for (uint32_t i = 0; i < width * height; ++i) {
        const uint32_t p = pixels[i], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        *out++ = uint8_t(r << 3 | r >> 2);
        *out++ = uint8_t(g << 2 | g >> 4);
        *out++ = uint8_t(b << 3 | b >> 2);
    }
}

struct Frame {
    tavrine_demo::Scene *scene;
    uint32_t number;
};

// The whole frame, whichever strip is being drawn: the calls keep to the strip's rows.
void Draw(uint16_t *s, void *user) {
    const Frame &frame = *static_cast<const Frame *>(user);
    frame.scene->Draw(s, frame.number);
}

}  // namespace

int main() {
    if (TavrineStrip_UseDisplay(kWidth, kHeight, TAVRINE_FORMAT_565, g_strip, kStripRows, Flush,
                                nullptr) != 1) {
        return 1;
    }
    const tavrine_demo::Layout layout = tavrine_demo::LayOutScene(kWidth, kHeight);
    const tavrine_demo::SceneMemorySize need = tavrine_demo::SceneMemoryFor(layout);
    if (need.pixels > sizeof g_scenePixels / 2 || need.alpha > sizeof g_sceneAlpha) {
        SemihostWrite("no room for the scene\n");
        return 1;
    }
    tavrine_demo::Scene scene(layout, kWidth, kHeight, false,
                              {g_scenePixels, need.pixels, g_sceneAlpha, need.alpha});
    TavrineImage scaled{};
    if (!StartDemoScene(scene, layout, g_scaledPixels, sizeof g_scaledPixels / 2, scaled)) {
        SemihostWrite("cannot read the demo's pictures\n");
        return 1;
    }

    TavrineStrip_TrackDirtyRows(g_hashes, kHeight);
    for (const uint32_t number : {0u, 0u, 1u}) {
        Frame frame{&scene, number};
        const int32_t rows = TavrineStrip_DrawFrame(Draw, &frame, 0);
        SemihostWrite("rows sent: ");
        SemihostWriteNumber(uint32_t(rows));
        SemihostWrite("\n");
    }
    const int32_t dump = SemihostOpenForWriting("strip.ppm");
    if (dump < 0) {
        SemihostWrite("cannot open strip.ppm\n");
        return 1;
    }
    SemihostWriteFile(dump, "P6\n240 320\n255\n", kHeaderSize);
    SemihostWriteFile(dump, g_frame, sizeof g_frame);
    SemihostClose(dump);
    return 0;
}
