// tavrine-show: draws a BMP or PCX image through the library onto a display of a chosen size and
// format, and writes a PNG of how it looks there (or shows it in a window).
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "command_line.h"
#include "display_option.h"
#include "image_header.h"
#include "png_output.h"
#include "tavrine.h"
#include "tavrine_host.h"
#include "tool_window.h"

namespace {

using namespace tavrine_tools;

void PrintUsage(std::FILE *to) {
    std::fputs(
        "usage: tavrine-show [--display WxH:565|555] [--out FILE.png] [--window [--scale N]]\n"
        "                    IMAGE.bmp|IMAGE.pcx\n"
        "Draws a BMP or PCX image through Tavrine onto a display of the given\n"
        "size and format (default: the image's size, 5-6-5) and writes a PNG of how it looks\n"
        "there: to FILE.png, or to IMAGE.png in the current directory. --window shows it in a\n"
        "window at N times its size (default 2) until the window is closed; it writes a PNG only\n"
        "when --out is given.\n",
        to);
}

constexpr Program kShow("tavrine-show", PrintUsage);

// IMAGE.bmp -> IMAGE.png in the current directory; a name without a .bmp or .pcx ending keeps it
// and gains .png, so the input is never the output.
std::string DefaultOutput(const std::string &image) {
    std::string name = image.substr(image.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        const std::string ending = name.substr(dot);
        if (strcasecmp(ending.c_str(), ".bmp") == 0 || strcasecmp(ending.c_str(), ".pcx") == 0) {
            name.erase(dot);
        }
    }
    return name + ".png";
}

}  // namespace

int main(int argc, char **argv) {
    std::string image;
    CommonOptions o;
    for (int i = 1; i < argc; ++i) {
        int status = 0;
        const OptionRead read = ReadCommonOption(kShow, argc, argv, i, o, status);
        if (read == OptionRead::kExit) return status;
        if (read == OptionRead::kRead) continue;
        const std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-') {
            return kShow.UsageError("unknown option or missing value: " + arg);
        } else if (image.empty()) {
            image = arg;
        } else {
            return kShow.UsageError("one image at a time (got " + image + " and " + arg + ")");
        }
    }
    if (image.empty()) return kShow.UsageError("no image given");

    ImageHeader header;
    std::string error;
    if (!ReadImageHeader(image, header, error)) return kShow.Fail(error);
    for (const std::string &warning : header.warnings)
        std::fprintf(stderr, "tavrine-show: warning: %s: %s\n", image.c_str(), warning.c_str());

    DisplayChoice display{header.width, header.height, TAVRINE_FORMAT_565};
    if (!o.display.empty() && !ParseDisplayOption(o.display, display, error)) {
        return kShow.UsageError("--display " + error);
    }
    ToolWindow window;
    if (o.window && !window.Open("tavrine-show " + image, display, o.scale, error)) {
        return kShow.Fail(error);
    }
    if (!o.window &&
        !TavrineHost_UseMemoryDisplay(display.width, display.height, display.formatFlags)) {
        return kShow.Fail("cannot make a " + Describe(display) + " display (" +
                          TavrineHost_LastError() + "); choose a smaller one with --display");
    }

    uint16_t *screen = nullptr;
    Tavrine_BeginDraw(&screen);
    Tavrine_ClearScreen(screen, 0, 0, 0);
    const int32_t drawn = header.kind == ImageKind::kBmp ? Tavrine_LoadBMP(image.c_str(), screen)
                                                         : Tavrine_LoadPCX(image.c_str(), screen);
    Tavrine_EndDraw(&screen, 0);
    if (drawn == 0) return kShow.Fail(image + ": the library could not read it");

    const bool writePng = !o.window || !o.out.empty();
    if (o.out.empty()) o.out = DefaultOutput(image);
    if (writePng) {
        TavrineDisplayProperties props{};
        TavrineHost_GetDisplayProperties(&props);
        error = WriteDisplayPng(o.out, screen, props);
        if (!error.empty()) return kShow.Fail(error);
        std::printf("tavrine-show: %s (%ux%u %s) on a %s display: wrote %s\n", image.c_str(),
                    unsigned(header.width), unsigned(header.height), header.variant.c_str(),
                    Describe(display).c_str(), o.out.c_str());
    }
    if (window.IsOpen()) {
        std::printf("tavrine-show: showing %s at %ux; close the window to quit\n", image.c_str(),
                    unsigned(o.scale));
        std::fflush(stdout);
        const timespec pause = {0, 20 * 1000 * 1000};
        while (!window.ClosedByUser())
            nanosleep(&pause, nullptr);
        window.Close();
    }
    return 0;
}
