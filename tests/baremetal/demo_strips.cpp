// The demo's scene (examples/demo/demo_scene.h) through the strip host, on the emulated boards and
// on the build machine alike (both link the bare-metal host layer): at each display size the demo
// is made for, in both formats, for strips of one row, a few rows, heights that do not divide the
// display's and the whole height, the frames reach the panel byte for byte as the same frames
// drawn on a display in memory, and nothing is written outside the strip buffer. The pictures are
// the demo's own, embedded (embedded_files.h). Prints "demo strips: ok" or the failures, and fails
// the program on any.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "board_output.h"
#include "demo_pictures.h"
#include "demo_scene.h"
#include "tavrine.h"
#include "tavrine_baremetal.h"

namespace {

using tavrine_demo::Layout;
using tavrine_demo::Scene;
using tavrine_demo::ShortText;

// Landscape and portrait, the small panels, and a display whose texts are drawn twice as large
// (on an image, then scaled), each in strips of one row, a few, heights that divide none of the
// displays' and the whole height (kWhole). The boards get fewer: every strip draws the whole
// scene, and the emulator runs it many times slower.
constexpr uint32_t kWhole = UINT32_MAX;
struct Display {
    uint32_t width, height;
    uint32_t strips[5];  // rows a strip, up to the first 0
};
#if defined(__linux__)
constexpr Display kDisplays[] = {
    {320, 240, {1, 3, 16, 37, kWhole}}, {240, 320, {1, 3, 16, 37, kWhole}},
    {160, 128, {1, 3, 16, 37, kWhole}}, {128, 160, {1, 3, 16, 37, kWhole}},
    {800, 480, {1, 3, 16, 37, kWhole}},
};
#else
constexpr Display kDisplays[] = {
    {240, 320, {1, 16, 37, kWhole}},
    {160, 128, {1, 16, 37, kWhole}},
    {800, 480, {16, 37, kWhole}},
};
#endif
constexpr size_t kMostPixels = 800 * 480;
constexpr size_t kSceneMemory = 64 * 1024;
// The first frame, and one where every moving part has moved (and the band's text is another).
constexpr uint32_t kFrames[] = {0, 45};
constexpr uint32_t kFormats[] = {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555};
constexpr uint16_t kGuard = 0xA5C3;
constexpr size_t kGuardUnits = 32;

uint16_t g_reference[kMostPixels];
uint16_t g_strip[kMostPixels + 2 * kGuardUnits];
uint16_t g_scenePixels[kSceneMemory];
uint8_t g_sceneAlpha[kSceneMemory / 4];
uint16_t g_scaledPixels[96 * 64];

// The panel: rows as they are flushed, compared at once with the memory display's (a board has
// no room for a copy of the panel besides). They must come in order, each once.
struct Panel {
    uint32_t width, height;
    uint32_t nextRow;    // the first row not yet flushed
    bool outOfOrder;     // a run outside the panel, or not the next rows
    uint32_t differsAt;  // the first pixel flushed unlike the memory display's; UINT32_MAX: none
};

void Flush(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const uint16_t *pixels,
           void *user) {
    Panel &p = *static_cast<Panel *>(user);
    if (x != 0 || width != p.width || height == 0 || y != p.nextRow || height > p.height - y) {
        p.outOfOrder = true;
        return;
    }
    p.nextRow = y + height;
    const size_t first = size_t(y) * width, count = size_t(height) * width;
    const uint16_t *differs = std::mismatch(pixels, pixels + count, g_reference + first).first;
    if (differs != pixels + count && p.differsAt == UINT32_MAX)
        p.differsAt = uint32_t(first + size_t(differs - pixels));
}

struct FrameArgs {
    Scene *scene;
    uint32_t frame;
};

void DrawStrip(uint16_t *surface, void *user) {
    const FrameArgs &args = *static_cast<const FrameArgs *>(user);
    args.scene->Draw(surface, args.frame);
}

bool GuardsIntact(size_t units) {
    for (size_t i = 0; i < kGuardUnits; ++i) {
        if (g_strip[i] != kGuard || g_strip[kGuardUnits + units + i] != kGuard) return false;
    }
    return true;
}

// "240x320 5-6-5, frame 45, strips of 16 rows"
ShortText CaseName(const Display &d, uint32_t format, uint32_t frame, uint32_t rows) {
    ShortText name;
    name += d.width;
    name += "x";
    name += d.height;
    name += format == TAVRINE_FORMAT_555 ? " 5-5-5" : " 5-6-5";
    name += ", frame ";
    name += frame;
    if (rows != 0) {
        name += ", strips of ";
        name += rows;
        name += rows == 1 ? " row" : " rows";
    }
    return name;
}

void DisplayCases(const Display &d, uint32_t format, uint32_t &frames) {
    const bool is555 = format == TAVRINE_FORMAT_555;
    const size_t pixels = size_t(d.width) * d.height;
    const Layout l = tavrine_demo::LayOutScene(d.width, d.height);
    const tavrine_demo::SceneMemorySize need = tavrine_demo::SceneMemoryFor(l);
    const tavrine_demo::SceneMemory memory{g_scenePixels, kSceneMemory, g_sceneAlpha,
                                           sizeof g_sceneAlpha};
    const ShortText display = CaseName(d, format, 0, 0);
    if (need.pixels > kSceneMemory || need.alpha > sizeof g_sceneAlpha || pixels > kMostPixels) {
        Check(false, "no room for the scene of", display.c_str());
        return;
    }
    for (const uint32_t frame : kFrames) {
        const TavrineDisplayProperties props = {d.width, d.height, 2, int32_t(d.width * 2),
                                                16,      format};
        TavrineHost_UseExternalDisplay(&props, g_reference, nullptr, nullptr);
        TavrineImage scaled{};
        {
            Scene scene(l, d.width, d.height, is555, memory);
            if (!StartDemoScene(scene, l, g_scaledPixels, std::size(g_scaledPixels), scaled)) {
                Check(false, "the demo's pictures not read", display.c_str());
                return;
            }
            uint16_t *s = Tavrine_BeginDraw(nullptr);
            scene.Draw(s, frame);
            Tavrine_EndDraw(&s, 1);
        }
        for (const uint32_t asked : d.strips) {
            if (asked == 0) break;
            const uint32_t rows = std::min(asked, d.height);
            const ShortText name = CaseName(d, format, frame, rows);
            std::fill(std::begin(g_strip), std::end(g_strip), kGuard);
            Panel panel{d.width, d.height, 0, false, UINT32_MAX};
            if (TavrineStrip_UseDisplay(d.width, d.height, format, g_strip + kGuardUnits, rows,
                                        Flush, &panel) != 1) {
                Check(false, "strip display refused", name.c_str());
                continue;
            }
            // The images drawn again on the strip host's display, outside any frame.
            Scene scene(l, d.width, d.height, is555, memory);
            if (!StartDemoScene(scene, l, g_scaledPixels, std::size(g_scaledPixels), scaled)) {
                Check(false, "the demo's pictures not read", name.c_str());
                return;
            }
            FrameArgs args{&scene, frame};
            Check(TavrineStrip_DrawFrame(DrawStrip, &args, 1) == int32_t(d.height),
                  "not every row flushed", name.c_str());
            Check(!panel.outOfOrder && panel.nextRow == d.height,
                  "rows flushed outside the panel, out of order or not all", name.c_str());
            Check(GuardsIntact(size_t(rows) * d.width), "written outside the strip", name.c_str());
            if (panel.differsAt != UINT32_MAX) {
                Check(false, "the panel differs from the memory display:", name.c_str());
                ShortText where = "  first at (";
                where += panel.differsAt % d.width;
                where += ", ";
                where += panel.differsAt / d.width;
                where += ")\n";
                Emit(where.c_str());
            }
            ++frames;
        }
    }
}

}  // namespace

int main() {
    uint32_t frames = 0;
    for (const Display &d : kDisplays) {
        for (const uint32_t format : kFormats)
            DisplayCases(d, format, frames);
    }
    ShortText done = "demo strips: ";
    done += frames;
    done += " frames compared\n";
    Emit(done.c_str());
    Emit(g_failures == 0 ? "demo strips: ok\n" : "demo strips: FAILED\n");
    return g_failures == 0 ? 0 : 1;
}
