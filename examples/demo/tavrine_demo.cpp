// tavrine-demo: a frame loop that uses every call of the library, on the memory display by
// default, then writes the last frame as a PNG and says how fast the frames came.
//
// Each frame (demo_scene.h, which the bare-metal examples draw too): a clear, a BMP and a PCX
// picture, loaded from file once onto images and blitted, lines, circles, pixels set and read
// back from the picture (a magnifier), hue bars of spans coloured through the HSL and HSV
// conversions, a blended band in a panel of its own, sprites (keyed and flipped, with alpha,
// turned) made by drawing onto images, a picture read once from file into an image of the size
// the file gives and scaled as a sprite, and filled shapes, each cut to its box by the clip
// rectangle, text in the built-in font (larger on large displays), a border drawn in a direct
// mode, a circle cut by the display's corner, and the load meter. Where each goes follows from
// the display's size (demo_layout.h).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "demo_images.h"
#include "demo_layout.h"
#include "demo_scene.h"
#include "display_option.h"
#include "png_output.h"
#include "tavrine.h"
#include "tavrine_host.h"
#include "tool_window.h"

namespace {

using namespace tavrine_tools;

using tavrine_demo::Layout;

// At 60 a second, 19 days of frames: more is surely a slip of the keyboard.
constexpr uint32_t kMostFrames = 100000000;

struct Options : CommonOptions {
    Options() {
        out = "tavrine-demo.png";
        display = "320x240:565";
    }
    uint32_t frames = 300;
    bool framesGiven = false;
    bool unpaced = false;
    std::string images;
};

void PrintHelp(std::FILE *to) {
    std::fputs(
        "Usage: tavrine-demo [OPTION]...\n"
        "Runs a frame loop that uses every Tavrine call, laid out to fit the display, then\n"
        "writes the last frame as a PNG and prints the frame rate.\n"
        "\n"
        "The frames come 60 a second, so that the load meter across the top shows the share of\n"
        "each frame that the drawing takes. The exit status is 0 when the frames were drawn and\n"
        "written, 1 when they could not be (a one-line message says why), and 2 when the\n"
        "command line is wrong.\n"
        "\n"
        "Options:\n"
        "  --frames N             draw N frames, 1 to 100000000 (default: 300; in a window,\n"
        "                         until it is closed)\n"
        "  --unpaced              draw the frames back to back, as fast as they come\n"
        "  --out FILE.png         write the last frame to FILE.png, replacing what is there;\n"
        "                         the name ends in .png, or is a device such as /dev/stdout\n"
        "                         (default: tavrine-demo.png)\n"
        "  --display DISPLAY      a memory display, WxH:565 or WxH:555, optionally turned with\n"
        "                         :rotate=90, 180 or 270; a frame-buffer device, fbdev or\n"
        "                         fbdev:/dev/fbN; or a DRM card, drm or drm:/dev/dri/cardN.\n"
        "                         Devices take the options of TAVRINE_DISPLAY after the path:\n"
        "                         :rotate=90|180|270, :565 or :555, :vsync (default: the\n"
        "                         display TAVRINE_DISPLAY names, else 320x240:565)\n"
        "  --window               show the display in a window\n"
        "  --scale N              the window's scale, 1 to 64 (default: the largest up to 4\n"
        "                         at which the window fits the screen)\n"
        "  --images DIR           where the demo's images are (default: beside the program,\n"
        "                         then ../share/tavrine from it)\n"
        "  -h, --help             show this help and exit\n"
        "  --version              show the version of tavrine-demo and of the library, and exit\n"
        "\n",
        to);
    PrintEnvironmentHelp(to);
    std::fputs(
        "Examples:\n"
        "  tavrine-demo\n"
        "                         300 frames on a 320x240 5-6-5 display, then tavrine-demo.png\n"
        "  tavrine-demo --display 160x128:555 --frames 60 --out small.png\n"
        "                         60 frames on a 160x128 5-5-5 display, then small.png\n"
        "  tavrine-demo --window --unpaced\n"
        "                         in a window, as fast as it goes, until it is closed\n",
        to);
}

constexpr Program kDemo("tavrine-demo", PrintHelp);

// Whether `place` holds every picture of demo_images.h; `missing` names the first that is not.
bool HasImages(const std::filesystem::path &place, std::string &missing) {
    for (const tavrine_demo::ImageSize size : tavrine_demo::kImageSizes) {
        for (const char *extension : {"bmp", "pcx"}) {
            std::error_code error;
            missing = tavrine_demo::ImageName(size, extension);
            if (!std::filesystem::exists(place / missing, error)) return false;
        }
    }
    return true;
}

// Where the pictures are: --images, else images/ beside the program (the build tree), else where
// an installation puts them. "" when in none of those, with `looked` saying where it looked.
std::string FindImages(const std::string &given, std::string &looked) {
    std::vector<std::filesystem::path> places;
    if (!given.empty()) {
        places.push_back(given);
    } else {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) {
            places.push_back(self.parent_path() / "images");
            places.push_back(self.parent_path().parent_path() / "share" / "tavrine");
        }
    }
    std::string missing;
    for (const auto &place : places) {
        if (HasImages(place, missing)) return place.string();
        looked += (looked.empty() ? "" : ", ") + place.string() + " (no " + missing + ")";
    }
    return "";
}

// The picture the scaled sprite shows: the BMP file of ScaledPictureSize's size, read whole into
// an image of the size the file gives. Left out (pixels NULL), so that the figure is scaled
// instead, when it cannot be read.
struct ScaledPicture {
    std::vector<uint16_t> pixels;
    TavrineImage image{};
};
void ReadScaledPicture(const std::string &images, const Layout &layout, ScaledPicture &out) {
    const std::string file =
        images + "/" + tavrine_demo::ImageName(tavrine_demo::ScaledPictureSize(layout), "bmp");
    uint32_t w = 0, h = 0;
    // No larger than the demo makes, so that a damaged header cannot ask for a huge buffer.
    const tavrine_demo::ImageSize largest = std::end(tavrine_demo::kImageSizes)[-1];
    if (Tavrine_ImageSize(file.c_str(), &w, &h) == 0 || w == 0 || h == 0 || w > largest.width ||
        h > largest.height)
        return;
    out.pixels.assign(size_t(w) * h, 0);
    out.image = {out.pixels.data(), nullptr, w, h, w};
    if (Tavrine_LoadImage(file.c_str(), &out.image) == 0) {
        out.pixels.clear();
        out.image = {};
    }
}

// The panels' pictures, drawn from their files onto the scene's images.
struct PictureFiles {
    std::string bmp, pcx;
};
int32_t LoadPictureFile(int picture, uint16_t *surface, void *user) {
    const PictureFiles &files = *static_cast<const PictureFiles *>(user);
    return picture == 0 ? Tavrine_LoadBMP(files.bmp.c_str(), surface)
                        : Tavrine_LoadPCX(files.pcx.c_str(), surface);
}

void Sleep(std::chrono::nanoseconds duration) {
    if (duration <= std::chrono::nanoseconds(0)) return;
    const timespec pause = {time_t(duration.count() / 1000000000),
                            long(duration.count() % 1000000000)};
    nanosleep(&pause, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    std::vector<std::string> operands;
    int status = 0;
    enum OwnId { kFrames = 256, kImages, kUnpaced };
    const std::vector<ProgramOption> own = {
        {"frames", true, kFrames}, {"images", true, kImages}, {"unpaced", false, kUnpaced}};
    const auto readOwn = [&o](int id, const char *value) -> std::string {
        if (id == kFrames) {
            if (!ParseCount(value, kMostFrames, o.frames)) {
                return "--frames wants a whole number from 1 to " + std::to_string(kMostFrames) +
                       ", not \"" + value + "\"";
            }
            o.framesGiven = true;
        } else if (id == kImages) {
            o.images = value;
        } else {
            o.unpaced = true;
        }
        return "";
    };
    if (ReadCommandLine(kDemo, argc, argv, own, readOwn, o, operands, status) ==
        CommandLine::kExit) {
        return status;
    }
    if (!operands.empty()) return kDemo.UsageError("unexpected argument " + operands[0]);

    // The display: a frame-buffer device, a window, or (the default) memory; TAVRINE_DISPLAY
    // chooses when --display does not, and is read before anything chooses another.
    DisplayChoice choice;
    std::string where = "memory display", device, error;
    const bool fromEnvironment = !o.displayGiven && EnvironmentDisplay(choice, where, device);
    if (!fromEnvironment) {
        if (!ParseDisplaySource(o.display, choice, error))
            return kDemo.UsageError("--display " + error);
        if (!choice.device.empty() && o.window)
            return kDemo.UsageError("--window shows a memory-sized display, not " + choice.device);
    }

    std::string looked;
    const std::string images = FindImages(o.images, looked);
    if (images.empty()) return kDemo.Fail("the demo's images are not in " + looked);

    // Opened before the frames, so that a path that cannot be written is found at once.
    PngFile png;
    error = png.Open(o.out, PngFile::IfExists::kReplace);
    if (!error.empty()) return kDemo.Fail(error);

    ToolWindow window;
    if (o.window) {
        // Presenting waits for the screen's refresh unless the frames are to run flat out.
        if (o.unpaced) setenv("SDL_RENDER_VSYNC", "0", 1);
        if (!window.Open("tavrine-demo", choice, o.scale, error)) return kDemo.Fail(error);
        where = "window";
    } else if (!fromEnvironment && !choice.device.empty()) {
        if (!TavrineHost_UseDisplay(choice.device.c_str()))
            return kDemo.Fail(TavrineHost_LastError());
        where = choice.device;
    } else if (!fromEnvironment &&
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

    const bool untilClosed = o.window && !o.framesGiven;
    if (untilClosed) {
        std::printf(
            "tavrine-demo: showing a %s display in a window at scale %u; close the "
            "window to stop\n",
            Describe(choice).c_str(), unsigned(window.scale()));
        std::fflush(stdout);
    }
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1000000000 / 60);

    // The scene's images, whose sizes follow from the layout.
    const Layout layout = tavrine_demo::LayOutScene(props.width, props.height);
    const tavrine_demo::SceneMemorySize need = tavrine_demo::SceneMemoryFor(layout);
    std::vector<uint16_t> scenePixels(need.pixels);
    std::vector<uint8_t> sceneAlpha(need.alpha);
    tavrine_demo::Scene scene(
        layout, props.width, props.height, props.formatFlags == TAVRINE_FORMAT_555,
        {scenePixels.data(), scenePixels.size(), sceneAlpha.data(), sceneAlpha.size()});
    PictureFiles files{images + "/" + tavrine_demo::ImageName(layout.image, "bmp"),
                       images + "/" + tavrine_demo::ImageName(layout.image, "pcx")};
    if (!scene.LoadPictures(LoadPictureFile, &files))
        return kDemo.Fail("cannot read the images in " + images);
    ScaledPicture scaled;
    if (layout.spriteSide >= 4) ReadScaledPicture(images, layout, scaled);
    if (scaled.image.pixels != nullptr) scene.SetScaledPicture(&scaled.image);
    uint16_t *screen = nullptr;
    uint32_t frame = 0;
    const Clock::time_point start = Clock::now();
    for (; untilClosed || frame < o.frames; ++frame) {
        if (window.ClosedByUser()) break;
        Tavrine_BeginDraw(&screen);
        if (screen == nullptr) return kDemo.Fail("the display has no frame buffer");
        scene.Draw(screen, frame);
        Tavrine_EndDraw(&screen, 1);
        if (!o.unpaced) Sleep(start + period * (frame + 1) - Clock::now());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    error = frame == 0 ? "no frame was drawn" : png.Write(screen, props);
    window.Close();
    if (!error.empty()) return kDemo.Fail(error);
    std::error_code ignored;
    const std::string shown = std::filesystem::absolute(o.out, ignored).string();
    std::printf("tavrine-demo: %u %s on a %s %s in %.3f s: %.1f frames per second\n",
                unsigned(frame), frame == 1 ? "frame" : "frames", Describe(choice).c_str(),
                where.c_str(), seconds, seconds > 0 ? frame / seconds : 0.0);
    std::printf("tavrine-demo: the last frame is in %s\n",
                shown.empty() ? o.out.c_str() : shown.c_str());
    return kDemo.FinishOutput();
}
