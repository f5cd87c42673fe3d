// tavrine-show: draws a BMP or PCX image through the library onto a display of a chosen size and
// format, and writes a PNG of how it looks there (or shows it in a window).
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "display_option.h"
#include "image_header.h"
#include "png_output.h"
#include "tavrine.h"
#include "tavrine_host.h"
#ifdef TAVRINE_HAVE_SDL
#include "tavrine_sdl.h"
#endif

namespace {

using namespace tavrine_tools;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

void PrintUsage(std::FILE *to) {
    std::fputs(
        "usage: tavrine-show [--display WxH:565|555] [--out FILE.png] [--window [--scale N]]\n"
        "                    IMAGE.bmp|IMAGE.pcx\n"
        "Draws a 24-bit BMP or an 8-bit PCX image through Tavrine onto a display of the given\n"
        "size and format (default: the image's size, 5-6-5) and writes a PNG of how it looks\n"
        "there: to FILE.png, or to IMAGE.png in the current directory. --window shows it in a\n"
        "window at N times its size (default 2) until the window is closed; it writes a PNG only\n"
        "when --out is given.\n",
        to);
}

int Fail(const std::string &message) {
    std::fprintf(stderr, "tavrine-show: %s\n", message.c_str());
    return kFailed;
}

int UsageError(const std::string &message) {
    std::fprintf(stderr, "tavrine-show: %s\n", message.c_str());
    PrintUsage(stderr);
    return kUsage;
}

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
    std::string image, out, displayText;
    bool window = false;
    uint32_t scale = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--display" && hasValue) {
            displayText = argv[++i];
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--scale" && hasValue) {
            if (!ParseCount(argv[++i], 64, scale)) {
                return UsageError(std::string("--scale wants a whole number from 1 to 64, not \"") +
                                  argv[i] + "\"");
            }
        } else if (arg == "--window") {
            window = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option or missing value: " + arg);
        } else if (image.empty()) {
            image = arg;
        } else {
            return UsageError("one image at a time (got " + image + " and " + arg + ")");
        }
    }
    if (image.empty()) return UsageError("no image given");

    ImageHeader header;
    std::string error;
    if (!ReadImageHeader(image, header, error)) return Fail(error);

    DisplayChoice display{header.width, header.height, TAVRINE_FORMAT_565};
    if (!displayText.empty() && !ParseDisplayOption(displayText, display, error)) {
        return UsageError("--display " + error);
    }
#ifdef TAVRINE_HAVE_SDL
    TavrineSdlWindow *shown = nullptr;
    if (window) {
        const std::string title = "tavrine-show " + image;
        shown = TavrineSdl_Open(title.c_str(), display.width, display.height, display.formatFlags,
                                scale);
        if (shown == nullptr) return Fail(TavrineSdl_LastError());
    }
#else
    if (window) return Fail("this build has no window: SDL2 (libsdl2-dev) was not found");
#endif
    if (!window &&
        !TavrineHost_UseMemoryDisplay(display.width, display.height, display.formatFlags)) {
        return Fail("cannot make a " + Describe(display) + " display (" + TavrineHost_LastError() +
                    "); choose a smaller one with --display");
    }

    uint16_t *screen = nullptr;
    Tavrine_BeginDraw(&screen);
    Tavrine_ClearScreen(screen, 0, 0, 0);
    const int32_t drawn = header.kind == ImageKind::kBmp ? Tavrine_LoadBMP(image.c_str(), screen)
                                                         : Tavrine_LoadPCX(image.c_str(), screen);
    Tavrine_EndDraw(&screen, 0);
    if (drawn == 0) return Fail(image + ": the library could not read it");

    const bool writePng = !window || !out.empty();
    if (out.empty()) out = DefaultOutput(image);
    if (writePng) {
        TavrineDisplayProperties props{};
        TavrineHost_GetDisplayProperties(&props);
        error = WriteDisplayPng(out, screen, props);
        if (!error.empty()) return Fail(error);
        std::printf("tavrine-show: %s (%ux%u %s) on a %s display: wrote %s\n", image.c_str(),
                    unsigned(header.width), unsigned(header.height), KindName(header.kind),
                    Describe(display).c_str(), out.c_str());
    }
#ifdef TAVRINE_HAVE_SDL
    if (shown != nullptr) {
        std::printf("tavrine-show: showing %s at %ux; close the window to quit\n", image.c_str(),
                    unsigned(scale));
        std::fflush(stdout);
        const timespec pause = {0, 20 * 1000 * 1000};
        while (TavrineSdl_WindowClosed(shown) == 0)
            nanosleep(&pause, nullptr);
        TavrineSdl_Close(shown);
    }
#endif
    return 0;
}
