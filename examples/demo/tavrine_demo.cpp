// tavrine-demo: a frame loop that uses every call of the library, on the memory display by
// default, then writes the last frame as a PNG and says how fast the frames came.
//
// Each frame: a clear, a BMP and a PCX image loaded from file, lines, circles, pixels set and
// read back (a magnifier), hue bars of spans coloured through the HSL and HSV conversions, a
// blended overlay, text in the built-in font, a border drawn unchecked, and the load meter.
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "display_option.h"
#include "png_output.h"
#include "tavrine.h"
#include "tavrine_host.h"
#include "tool_window.h"

namespace {

using namespace tavrine_tools;

constexpr double kPi = 3.14159265358979323846;

// The scene is laid out in cells of this size, as many to a row as the display is wide.
constexpr uint32_t kCellWidth = 104, kCellHeight = 84, kImageWidth = 96, kImageHeight = 64;
constexpr uint32_t kMeterRows = 4;  // the load meter's rows at the top
constexpr uint32_t kTop = 14;       // below the load meter and the title
constexpr uint32_t kCells = 6;

struct Options : CommonOptions {
    Options() {
        out = "tavrine-demo.png";
        display = "320x240:565";
    }
    uint32_t frames = 300;
    bool framesGiven = false;
    std::string images;
};

void PrintUsage(std::FILE *to) {
    std::fputs(
        "usage: tavrine-demo [--frames N] [--out FILE.png] [--display DISPLAY]\n"
        "                    [--window [--scale N]] [--images DIR]\n"
        "Runs a frame loop that uses every Tavrine call for N frames (default 300; in a window,\n"
        "until it is closed unless --frames is given), then writes the last frame to FILE.png\n"
        "(default tavrine-demo.png) and prints the frame rate. DISPLAY is a memory display,\n"
        "WxH:565 or WxH:555 (default 320x240:565), optionally turned with :rotate=90, 180 or\n"
        "270; a frame-buffer device, fbdev or fbdev:/dev/fbN; or a DRM card, drm or\n"
        "drm:/dev/dri/cardN. Devices take TAVRINE_DISPLAY's options after the path:\n"
        ":rotate=90|180|270, :565 or :555 (the format drawn in where the device leaves it\n"
        "open) and :vsync. In a window or on a device the frames are paced at 60 a second, so\n"
        "that the load meter shows how much of each frame the drawing takes.\n"
        "The images demo.bmp and demo.pcx are looked for in DIR, next to the program, and in\n"
        "../share/tavrine beside it.\n",
        to);
}

constexpr Program kDemo("tavrine-demo", PrintUsage);

// Where demo.bmp and demo.pcx are: --images, else beside the program (the build tree), else
// where an installation puts them.
std::string FindImages(const std::string &given, std::string &looked) {
    std::vector<std::filesystem::path> places;
    if (!given.empty()) {
        places.push_back(given);
    } else {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) {
            places.push_back(self.parent_path());
            places.push_back(self.parent_path().parent_path() / "share" / "tavrine");
        }
    }
    for (const auto &place : places) {
        looked += (looked.empty() ? "" : ", ") + place.string();
        std::error_code error;
        if (std::filesystem::exists(place / "demo.bmp", error) &&
            std::filesystem::exists(place / "demo.pcx", error)) {
            return place.string();
        }
    }
    return "";
}

struct Rgb {
    unsigned char r, g, b;
};

struct Cell {
    uint32_t x, y;  // top-left corner
};

Cell CellAt(uint32_t index, const TavrineDisplayProperties &d) {
    const uint32_t perRow = d.width >= kCellWidth + 4 ? (d.width - 4) / kCellWidth : 1;
    const uint32_t x = 4 + index % perRow * kCellWidth, y = kTop + index / perRow * kCellHeight;
    return {x, y};
}

// Everything drawn in one frame. `frame` counts from 0.
class Scene {
  public:
    Scene(const TavrineDisplayProperties &display, std::string bmp, std::string pcx)
        : d_(display), bmp_(std::move(bmp)), pcx_(std::move(pcx)) {
        Tavrine_GetVersion(version_);
        // The two base colours whose hues cycle: an orange through HSL, a teal through HSV.
        Tavrine_RGB2HSL(255, 140, 0, &orange_[0], &orange_[1], &orange_[2]);
        Tavrine_RGB2HSV(0, 200, 170, &teal_[0], &teal_[1], &teal_[2]);
    }

    // False when an image could not be read.
    bool Draw(uint16_t *s, uint32_t frame) {
        Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
        const Rgb background = HsvCycle(frame / 2, 140, 48);
        Tavrine_ClearScreen(s, background.r, background.g, background.b);

        if (!Images()) return false;
        Lines(s, CellAt(2, d_), frame);
        Circles(s, CellAt(3, d_), frame);
        Magnifier(s, CellAt(4, d_), frame);
        Stars(s, CellAt(5, d_), frame);
        const uint32_t barsY = CellAt(kCells - 1, d_).y + kCellHeight + 2;
        HueBars(s, barsY, frame);
        Overlay(s, frame);
        Labels(s, barsY, frame);
        Border(s);
        return true;
    }

  private:
    Rgb HslCycle(uint32_t shift, uint32_t s, uint32_t l) const {
        Rgb c;
        Tavrine_HSL2RGB((orange_[0] + shift) & 255, s, l, &c.r, &c.g, &c.b);
        return c;
    }
    Rgb HsvCycle(uint32_t shift, uint32_t s, uint32_t v) const {
        Rgb c;
        Tavrine_HSV2RGB((teal_[0] + shift) & 255, s, v, &c.r, &c.g, &c.b);
        return c;
    }

    // Images load with their top-left corner at (0, 0) of the surface they are given, so each
    // is loaded into a viewport at its cell, which also cuts it at the display's edge.
    bool Images() {
        const Cell cells[] = {CellAt(0, d_), CellAt(1, d_)};
        const std::string *files[] = {&bmp_, &pcx_};
        int32_t (*const loaders[])(const char *, uint16_t *) = {Tavrine_LoadBMP, Tavrine_LoadPCX};
        bool read = true;
        for (int i = 0; i < 2; ++i) {
            uint16_t *at =
                TavrineHost_SetViewport(cells[i].x, cells[i].y, kImageWidth, kImageHeight);
            if (at != nullptr && loaders[i](files[i]->c_str(), at) == 0) read = false;
        }
        TavrineHost_ResetViewport();
        return read;
    }

    // A turning star of spokes, joined at their tips into a polygon.
    void Lines(uint16_t *s, const Cell &c, uint32_t frame) {
        constexpr int kSpokes = 12;
        const int cx = int(c.x + kImageWidth / 2), cy = int(c.y + kImageHeight / 2);
        int lastX = 0, lastY = 0;
        for (int i = 0; i <= kSpokes; ++i) {
            const double angle = frame * 0.03 + i * 2 * kPi / kSpokes;
            const double radius = i % 2 == 0 ? 30 : 16;
            const int x = cx + int(std::lround(radius * std::cos(angle)));
            const int y = cy + int(std::lround(radius * std::sin(angle)));
            const Rgb colour = HsvCycle(frame * 2 + uint32_t(i) * 20, 255, 255);
            if (i < kSpokes) Tavrine_Line(s, cx, cy, x, y, colour.r, colour.g, colour.b);
            if (i > 0) Tavrine_Line(s, lastX, lastY, x, y, 255, 255, 255);
            lastX = x;
            lastY = y;
        }
    }

    // Rings that grow out from the middle, and one circle cut by the display's corner.
    void Circles(uint16_t *s, const Cell &c, uint32_t frame) {
        const uint32_t cx = c.x + kImageWidth / 2, cy = c.y + kImageHeight / 2;
        for (uint32_t ring = 0; ring < 6; ++ring) {
            const uint32_t radius = (ring * 6 + frame / 2) % 36;
            const Rgb colour = HslCycle(ring * 40 + frame, 255, 128);
            Tavrine_Circle(s, cx, cy, radius, colour.r, colour.g, colour.b);
        }
        Tavrine_Circle(s, d_.width - 1, d_.height - 1, 30 + frame % 10, 255, 255, 0);
    }

    // Reads a patch of the photograph back pixel by pixel and draws it three times larger.
    void Magnifier(uint16_t *s, const Cell &c, uint32_t frame) {
        const Cell photo = CellAt(0, d_);
        constexpr uint32_t kZoom = 3, kPatchWidth = kImageWidth / kZoom,
                           kPatchHeight = kImageHeight / kZoom;
        const uint32_t sx = photo.x + (frame % (kImageWidth - kPatchWidth));
        const uint32_t sy = photo.y + 24;
        for (uint32_t y = 0; y < kPatchHeight; ++y) {
            for (uint32_t x = 0; x < kPatchWidth; ++x) {
                unsigned char r = 0, g = 0, b = 0;
                Tavrine_GetPixel(s, sx + x, sy + y, &r, &g, &b);
                for (uint32_t row = 0; row < kZoom; ++row) {
                    Tavrine_HLine(s, c.x + x * kZoom, c.x + x * kZoom + kZoom - 1,
                                  c.y + y * kZoom + row, r, g, b);
                }
            }
        }
        // Where the patch comes from.
        Tavrine_HLine(s, sx, sx + kPatchWidth - 1, sy - 1, 255, 255, 0);
        Tavrine_HLine(s, sx, sx + kPatchWidth - 1, sy + kPatchHeight, 255, 255, 0);
    }

    // A field of single pixels drifting left, nearer ones faster and brighter.
    void Stars(uint16_t *s, const Cell &c, uint32_t frame) {
        uint32_t seed = 12345;
        for (int i = 0; i < 90; ++i) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t depth = 1 + (seed >> 8) % 3;
            const uint32_t x =
                ((seed >> 12) % kImageWidth + kImageWidth * 4 - frame * depth % kImageWidth) %
                kImageWidth;
            const uint32_t y = (seed >> 20) % kImageHeight;
            const uint32_t v = 85 * depth;
            Tavrine_SetPixel(s, c.x + x, c.y + y, v, v, v);
        }
    }

    // Two full-width bars of one-pixel columns, their hues from the two colour models.
    void HueBars(uint16_t *s, uint32_t y, uint32_t frame) {
        for (uint32_t x = 4; x + 4 < d_.width; ++x) {
            const uint32_t shift = (x - 4) * 256 / (d_.width - 8) + frame;
            const Rgb hsl = HslCycle(shift, 255, 128);
            Tavrine_VLine(s, x, y, y + 9, hsl.r, hsl.g, hsl.b);
            const Rgb hsv = HsvCycle(shift, 255, 255);
            Tavrine_VLine(s, x, y + 12, y + 21, hsv.r, hsv.g, hsv.b);
        }
    }

    // A translucent band sweeping down over the first row of cells, its opacity breathing.
    void Overlay(uint16_t *s, uint32_t frame) {
        const uint32_t top = kTop + (frame * 2) % (kImageHeight + 8);
        const uint32_t alpha = 96 + uint32_t(64 * (1 + std::sin(frame * 0.05)));
        Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
        Tavrine_SetAlpha(alpha);
        for (uint32_t y = top; y < top + 14; ++y)
            Tavrine_HLine(s, 2, d_.width - 3, y, 255, 255, 255);
        Tavrine_SetAlpha(255);
        char text[32];
        std::snprintf(text, sizeof text, "ALPHA %u", unsigned(alpha));
        Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
        Tavrine_PrintString(s, text, 8, top + 5, 0, 0, 96);
    }

    void Labels(uint16_t *s, uint32_t barsY, uint32_t frame) {
        const Rgb title = HslCycle(frame, 255, 160);
        char text[64];
        std::snprintf(text, sizeof text, "%s demo", version_);
        Tavrine_PrintString(s, text, 4, 7, title.r, title.g, title.b);
        // The meter is the bar across the top: how much of the last frame period this frame's
        // drawing took (all of it, when frames come back to back).
        constexpr char kMeter[] = "top: load meter";
        const uint32_t meterWidth = 6 * (sizeof kMeter - 1);
        if (d_.width > meterWidth + 4) {
            Tavrine_PrintString(s, kMeter, d_.width - meterWidth - 4, 7, 255, 255, 255);
        }
        static const char *const kNames[kCells] = {"BMP 24-bit", "PCX 8-bit",   "Lines",
                                                   "Circles",    "GetPixel x3", "SetPixel"};
        for (uint32_t i = 0; i < kCells; ++i) {
            const Cell c = CellAt(i, d_);
            Tavrine_PrintString(s, kNames[i], c.x, c.y + kImageHeight + 4, 255, 255, 255);
        }
        std::snprintf(text, sizeof text, "HSL  HSV  frame %u  %ux%u %s", unsigned(frame),
                      unsigned(d_.width), unsigned(d_.height),
                      d_.formatFlags == TAVRINE_FORMAT_555 ? "5-5-5" : "5-6-5");
        Tavrine_PrintString(s, text, 4, barsY + 26, 255, 255, 255);
    }

    // The display's edge, drawn unchecked: every pixel of it is known to be on the display.
    void Border(uint16_t *s) {
        if (d_.width < 2 || d_.height <= kMeterRows) return;
        const uint32_t right = d_.width - 1, bottom = d_.height - 1;
        Tavrine_SetDrawMode(DM_NOCLIP | DM_SOLID);
        Tavrine_HLine(s, 0, right, bottom, 128, 128, 128);
        Tavrine_VLine(s, 0, kMeterRows, bottom, 128, 128, 128);
        Tavrine_VLine(s, right, kMeterRows, bottom, 128, 128, 128);
        Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    }

    TavrineDisplayProperties d_;
    std::string bmp_, pcx_;
    char version_[15];
    unsigned char orange_[3], teal_[3];
};

void Sleep(std::chrono::nanoseconds duration) {
    if (duration <= std::chrono::nanoseconds(0)) return;
    const timespec pause = {time_t(duration.count() / 1000000000),
                            long(duration.count() % 1000000000)};
    nanosleep(&pause, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        int status = 0;
        const OptionRead read = ReadCommonOption(kDemo, argc, argv, i, o, status);
        if (read == OptionRead::kExit) return status;
        if (read == OptionRead::kRead) continue;
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            if (!ParseCount(argv[++i], 100000000, o.frames)) {
                return kDemo.UsageError(
                    std::string("--frames wants a whole number from 1, not \"") + argv[i] + "\"");
            }
            o.framesGiven = true;
        } else if (arg == "--images" && hasValue) {
            o.images = argv[++i];
        } else {
            return kDemo.UsageError("unknown option or missing value: " + arg);
        }
    }

    std::string looked;
    const std::string images = FindImages(o.images, looked);
    if (images.empty()) return kDemo.Fail("demo.bmp and demo.pcx are not in " + looked);

    // The display: a device, a window, or (the default) memory.
    DisplayChoice choice;
    std::string error;
    if (!ParseDisplaySource(o.display, choice, error))
        return kDemo.UsageError("--display " + error);
    const bool device = !choice.device.empty();
    if (device && o.window)
        return kDemo.UsageError("--window shows a memory-sized display, not " + choice.device);
    std::string where = "memory display";
    ToolWindow window;
    if (o.window) {
        if (!window.Open("tavrine-demo", choice, o.scale, error)) return kDemo.Fail(error);
        where = "window";
    }
    if (device) {
        if (!TavrineHost_UseDisplay(choice.device.c_str()))
            return kDemo.Fail(TavrineHost_LastError());
        where = choice.device;
    } else if (!o.window &&
               !TavrineHost_UseMemoryDisplay(choice.width, choice.height, choice.formatFlags)) {
        return kDemo.Fail(std::string("cannot make the display: ") + TavrineHost_LastError());
    }
    if (choice.rotation != 0 && !TavrineHost_SetRotation(choice.rotation))
        return kDemo.Fail(TavrineHost_LastError());
    TavrineDisplayProperties props{};
    TavrineHost_GetDisplayProperties(&props);
    choice.width = props.width;
    choice.height = props.height;
    choice.formatFlags = props.formatFlags;

    // A window or a screen is paced to 60 frames a second, so that the load meter shows the
    // share of each frame the drawing takes; memory frames come as fast as they can.
    const bool paced = o.window || device;
    const bool untilClosed = o.window && !o.framesGiven;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1000000000 / 60);

    Scene scene(props, images + "/demo.bmp", images + "/demo.pcx");
    uint16_t *screen = nullptr;
    uint32_t frame = 0;
    const Clock::time_point start = Clock::now();
    for (; untilClosed || frame < o.frames; ++frame) {
        if (window.ClosedByUser()) break;
        Tavrine_BeginDraw(&screen);
        if (screen == nullptr) return kDemo.Fail("the display has no frame buffer");
        if (!scene.Draw(screen, frame)) return kDemo.Fail("cannot read the images in " + images);
        Tavrine_EndDraw(&screen, 1);
        if (paced) Sleep(start + period * (frame + 1) - Clock::now());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    error = frame == 0 ? "no frame was drawn" : WriteDisplayPng(o.out, screen, props);
    window.Close();
    if (!error.empty()) return kDemo.Fail(error);
    std::error_code ignored;
    const std::string shown = std::filesystem::absolute(o.out, ignored).string();
    std::printf("tavrine-demo: %u frames on a %s %s in %.3f s: %.1f frames per second\n",
                unsigned(frame), Describe(choice).c_str(), where.c_str(), seconds,
                seconds > 0 ? frame / seconds : 0.0);
    std::printf("tavrine-demo: the last frame is in %s\n",
                shown.empty() ? o.out.c_str() : shown.c_str());
    return 0;
}
