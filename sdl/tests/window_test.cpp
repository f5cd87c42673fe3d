// The window on a real X server: a screenshot of it, taken by xwd from outside the process, shows
// the frame buffer of the last Tavrine_EndDraw at the chosen scale and in the display's format,
// and a close request from the window manager's side is reported, not fatal.
// The tests start their own X server (x_server.h).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tavrine.h"
#include "tavrine_host.h"
#include "tavrine_sdl.h"
#include "x_server.h"
#include "x_window.h"

namespace {

const testing::Environment *const g_xServer =
    testing::AddGlobalTestEnvironment(new tavrine_x_test::PrivateXServer);

using tavrine_x_test::Screenshot;
using tavrine_x_test::TakeScreenshot;

// Every screen pixel shows its frame-buffer pixel: the top bits of each 8-bit channel are the
// pixel's field, however the window widened it. Returns the number of pixels that differ.
size_t CountMismatches(const Screenshot &shot, const std::vector<uint16_t> &frame, uint32_t width,
                       uint32_t scale, bool is555, std::string &first) {
    size_t bad = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const uint16_t p = frame[size_t(y / int(scale)) * width + size_t(x / int(scale))];
            const unsigned fields[3] = {is555 ? (p >> 10) & 31u : p >> 11u,
                                        is555 ? (p >> 5) & 31u : (p >> 5) & 63u, p & 31u};
            const unsigned shifts[3] = {3, is555 ? 3u : 2u, 3};
            const unsigned char *rgb = &shot.rgb[(size_t(y) * shot.width + x) * 3];
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && unsigned(rgb[c] >> shifts[c]) == fields[c];
            if (!same && bad++ == 0) {
                char text[128];
                std::snprintf(text, sizeof text, "(%d, %d) shows %d %d %d for pixel 0x%04x", x, y,
                              rgb[0], rgb[1], rgb[2], p);
                first = text;
            }
        }
    }
    return bad;
}

// Draws random 16-bit values straight into the frame buffer and ends the frame.
std::vector<uint16_t> DrawRandomFrame(uint32_t width, uint32_t height, std::mt19937 &random) {
    uint16_t *screen = nullptr;
    Tavrine_BeginDraw(&screen);
    std::vector<uint16_t> frame(size_t(width) * height);
    for (uint16_t &p : frame)
        p = uint16_t(random());
    std::copy(frame.begin(), frame.end(), screen);
    Tavrine_EndDraw(&screen, 0);
    return frame;
}

TEST(Window, ShowsEachFrameAtItsScaleInTheDisplaysFormat) {
    SKIP_WITHOUT_X();
    const struct {
        uint32_t width, height, format, scale;
    } cases[] = {
        {64, 48, TAVRINE_FORMAT_565, 1},
        {40, 30, TAVRINE_FORMAT_565, 3},
        {50, 20, TAVRINE_FORMAT_555, 2},
        {37, 23, TAVRINE_FORMAT_555, 1},  // an odd width: rows of an odd number of pixels
    };
    std::mt19937 random(8);
    for (const auto &c : cases) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.format == TAVRINE_FORMAT_555 ? ":555" : ":565") + " x" +
                                  std::to_string(c.scale);
        TavrineSdlWindow *window =
            TavrineSdl_Open("window test", c.width, c.height, c.format, c.scale);
        ASSERT_NE(window, nullptr) << TavrineSdl_LastError();
        TavrineDisplayProperties p{};
        ASSERT_EQ(TavrineHost_GetDisplayProperties(&p), 1);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.yPitch, int32_t(2 * c.width));
        EXPECT_EQ(p.formatFlags, c.format);
        const unsigned long id = X11WindowOf(TavrineSdl_GetSdlWindow(window));
        ASSERT_NE(id, 0u) << label;

        // Two frames: the window shows the second, and only once that frame has ended.
        DrawRandomFrame(c.width, c.height, random);
        const std::vector<uint16_t> shown = DrawRandomFrame(c.width, c.height, random);
        uint16_t *screen = nullptr;
        Tavrine_BeginDraw(&screen);
        Tavrine_ClearScreen(screen, 255, 255, 255);  // drawn, but its frame has not ended

        Screenshot shot;
        ASSERT_TRUE(TakeScreenshot(id, shot)) << label;
        EXPECT_EQ(shot.width, int(c.width * c.scale)) << label;
        EXPECT_EQ(shot.height, int(c.height * c.scale)) << label;
        std::string first;
        EXPECT_EQ(
            CountMismatches(shot, shown, c.width, c.scale, c.format == TAVRINE_FORMAT_555, first),
            0u)
            << label << ": first at " << first;

        Tavrine_EndDraw(&screen, 0);
        ASSERT_TRUE(TakeScreenshot(id, shot)) << label;
        const std::vector<uint16_t> white(shown.size(),
                                          c.format == TAVRINE_FORMAT_555 ? 0x7FFF : 0xFFFF);
        EXPECT_EQ(
            CountMismatches(shot, white, c.width, c.scale, c.format == TAVRINE_FORMAT_555, first),
            0u)
            << label << ": first at " << first;
        TavrineSdl_Close(window);
    }
}

TEST(Window, ReportsACloseRequestAndKeepsDrawingSafe) {
    SKIP_WITHOUT_X();
    TavrineSdlWindow *window = TavrineSdl_Open(nullptr, 32, 24, TAVRINE_FORMAT_565, 2);
    ASSERT_NE(window, nullptr) << TavrineSdl_LastError();
    EXPECT_EQ(TavrineSdl_WindowClosed(window), 0);
    uint16_t *windowBuffer = nullptr;
    Tavrine_BeginDraw(&windowBuffer);
    Tavrine_EndDraw(&windowBuffer, 1);
    EXPECT_EQ(TavrineSdl_WindowClosed(window), 0);

    ASSERT_TRUE(SendCloseRequest(X11WindowOf(TavrineSdl_GetSdlWindow(window))));
    // The request travels through the X server; wait for it, up to ten seconds.
    int closed = 0;
    for (int i = 0; i < 1000 && closed == 0; ++i) {
        closed = TavrineSdl_WindowClosed(window);
        if (closed == 0) SDL_Delay(10);
    }
    ASSERT_EQ(closed, 1);
    EXPECT_NE(SDL_GetWindowFlags(TavrineSdl_GetSdlWindow(window)) & SDL_WINDOW_HIDDEN, 0u);

    // Frames after the request still draw and present without harm.
    uint16_t *screen = nullptr;
    for (int frame = 0; frame < 3; ++frame) {
        Tavrine_BeginDraw(&screen);
        EXPECT_EQ(screen, windowBuffer);
        Tavrine_ClearScreen(screen, 0, 0, 255);
        Tavrine_EndDraw(&screen, 1);
    }
    EXPECT_EQ(TavrineSdl_WindowClosed(window), 1);

    TavrineSdl_Close(window);
    TavrineDisplayProperties p{};
    ASSERT_EQ(TavrineHost_GetDisplayProperties(&p), 1);
    EXPECT_EQ(p.width, 32u);
    EXPECT_EQ(p.height, 24u);
    EXPECT_EQ(p.formatFlags, TAVRINE_FORMAT_565);
    Tavrine_BeginDraw(&screen);
    EXPECT_NE(screen, nullptr);
    EXPECT_NE(screen, windowBuffer);
    Tavrine_SetPixel(screen, 31, 23, 255, 255, 255);
    Tavrine_EndDraw(&screen, 1);
}

// Presenting waits for the screen's refresh unless SDL_RENDER_VSYNC=0 says otherwise. SDL's
// software renderer (the sanitizer builds use it, see CMakeLists.txt) reports vsync whatever it
// is told, so there only the request is seen.
TEST(Window, PresentsAtTheScreensRefreshUnlessToldNot) {
    SKIP_WITHOUT_X();
    for (const char *vsync : {static_cast<const char *>(nullptr), "0"}) {
        if (vsync != nullptr) setenv("SDL_RENDER_VSYNC", vsync, 1);
        TavrineSdlWindow *window = TavrineSdl_Open("vsync", 16, 16, TAVRINE_FORMAT_565, 1);
        unsetenv("SDL_RENDER_VSYNC");
        ASSERT_NE(window, nullptr) << TavrineSdl_LastError();
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(TavrineSdl_GetSdlWindow(window)), &info), 0);
        const bool software = std::string(info.name) == "software";
        if (vsync == nullptr || !software) {
            EXPECT_EQ((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, vsync == nullptr)
                << info.name << ", SDL_RENDER_VSYNC=" << (vsync != nullptr ? vsync : "(not set)");
        }
        TavrineSdl_Close(window);
    }
}

// The largest scale whose window fits the screen's usable area with room for a frame around it
// (16 pixels across, 48 down), and 1 when not even that fits.
TEST(Window, FittingScaleIsTheLargestThatFitsTheScreen) {
    SKIP_WITHOUT_X();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &screen), 0) << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const auto fits = [&](uint32_t width, uint32_t height, uint32_t scale) {
        return int64_t(width) * scale <= screen.w - 16 && int64_t(height) * scale <= screen.h - 48;
    };
    const struct {
        uint32_t width, height, largest;
    } cases[] = {
        {320, 240, 4}, {400, 300, 4},  {128, 160, 4},  {16, 16, 64},
        {160, 128, 1}, {20000, 10, 4}, {10, 20000, 4},
    };
    for (const auto &c : cases) {
        const uint32_t scale = TavrineSdl_FittingScale(c.width, c.height, c.largest);
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  " up to " + std::to_string(c.largest);
        ASSERT_GE(scale, 1u) << label;
        ASSERT_LE(scale, c.largest) << label;
        EXPECT_TRUE(scale == 1 || fits(c.width, c.height, scale)) << label << ": " << scale;
        EXPECT_TRUE(scale == c.largest || !fits(c.width, c.height, scale + 1))
            << label << ": " << scale;
    }
    // Nothing to fit.
    EXPECT_EQ(TavrineSdl_FittingScale(0, 10, 4), 1u);
    EXPECT_EQ(TavrineSdl_FittingScale(10, 10, 0), 1u);
}

// Restores the variables a test changes, whatever it does.
class SavedEnvironment {
  public:
    explicit SavedEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string &name : names_) {
            const char *value = std::getenv(name.c_str());
            values_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~SavedEnvironment() {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (values_[i].has_value()) {
                setenv(names_[i].c_str(), values_[i]->c_str(), 1);
            } else {
                unsetenv(names_[i].c_str());
            }
        }
    }

  private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> values_;
};

// Without an X or a Wayland display SDL would open the window on its offscreen driver, where it
// could never be seen or closed: the window refuses, unless that driver is asked for by name.
TEST(Window, RefusesToOpenWhereNoOneCouldSeeIt) {
    const SavedEnvironment saved({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(TavrineHost_UseMemoryDisplay(7, 5, TAVRINE_FORMAT_555), 1);
    ASSERT_EQ(TavrineSdl_Open("nowhere", 10, 10, TAVRINE_FORMAT_565, 1), nullptr);
    const std::string error = TavrineSdl_LastError();
    EXPECT_EQ(error.rfind("tavrine-sdl: no display to open a window on (DISPLAY and "
                          "WAYLAND_DISPLAY are not set); SDL_VIDEODRIVER=",
                          0),
              0u)
        << error;
    TavrineDisplayProperties p{};
    ASSERT_EQ(TavrineHost_GetDisplayProperties(&p), 1);
    EXPECT_EQ(p.width, 7u) << "the previous display is kept";
    EXPECT_EQ(TavrineSdl_FittingScale(10, 10, 4), 1u);
    EXPECT_EQ(TavrineSdl_LastError(), error) << "the question leaves the reason alone";

    for (const char *asked : {"offscreen", "x11,offscreen", "OFFSCREEN"}) {
        setenv("SDL_VIDEODRIVER", asked, 1);
        TavrineSdlWindow *window = TavrineSdl_Open("off screen", 10, 10, TAVRINE_FORMAT_565, 1);
        ASSERT_NE(window, nullptr) << asked << ": " << TavrineSdl_LastError();
        EXPECT_STREQ(TavrineSdl_LastError(), "");
        uint16_t *screen = nullptr;
        Tavrine_BeginDraw(&screen);
        Tavrine_SetPixel(screen, 9, 9, 255, 255, 255);
        Tavrine_EndDraw(&screen, 1);
        EXPECT_EQ(TavrineSdl_WindowClosed(window), 0);
        TavrineSdl_Close(window);
    }
}

// These need no X server: the window refuses before it opens anything.
TEST(Window, RefusesUnusableSizesAndKeepsThePreviousDisplay) {
    const struct {
        uint32_t width, height, scale;
        const char *videoDriver;  // null: leave SDL's choice alone
        const char *reason;
    } cases[] = {
        {0, 10, 1, nullptr, "zero size or scale"},
        {10, 0, 1, nullptr, "zero size or scale"},
        {10, 10, 0, nullptr, "zero size or scale"},
        {20000, 10, 1, nullptr, "larger than 16384x16384"},
        {1000, 1000, 17, nullptr, "at scale 17 is larger"},
        {0x10000, 0x10000, 0x10000, nullptr, "larger than"},
        {10, 10, 1, "no-such-driver", "cannot start SDL video"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(TavrineHost_UseMemoryDisplay(7, 5, TAVRINE_FORMAT_555), 1);
        const char *saved = std::getenv("SDL_VIDEODRIVER");
        const std::string previousDriver = saved != nullptr ? saved : "";
        if (c.videoDriver != nullptr) setenv("SDL_VIDEODRIVER", c.videoDriver, 1);
        EXPECT_EQ(TavrineSdl_Open("refused", c.width, c.height, TAVRINE_FORMAT_565, c.scale),
                  nullptr)
            << c.reason;
        if (c.videoDriver != nullptr) {
            if (saved != nullptr) {
                setenv("SDL_VIDEODRIVER", previousDriver.c_str(), 1);
            } else {
                unsetenv("SDL_VIDEODRIVER");
            }
        }
        EXPECT_NE(std::string(TavrineSdl_LastError()).find(c.reason), std::string::npos)
            << TavrineSdl_LastError();
        TavrineDisplayProperties p{};
        ASSERT_EQ(TavrineHost_GetDisplayProperties(&p), 1);
        EXPECT_EQ(p.width, 7u) << c.reason;
        EXPECT_EQ(p.formatFlags, TAVRINE_FORMAT_555) << c.reason;
    }
    TavrineSdl_Close(nullptr);
    EXPECT_EQ(TavrineSdl_WindowClosed(nullptr), 1);
}

}  // namespace
