// tavrine-demo run as a user runs it: it draws its frames, leaves a PNG of the display where it
// says, and refuses what it cannot use with a message and a non-zero exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "demo_images.h"
#include "png_reader.h"
#include "tavrine.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

#define HINT "Try 'tavrine-demo --help' for more information.\n"

using Result = tavrine_tools_test::ToolResult;

class DemoTest : public tavrine_tools_test::ToolTest {
  protected:
    // A demo that hangs fails its test (status 124) instead of stopping the test run.
    Result Run(const std::string &args) {
        return RunCommand("timeout 60 " TAVRINE_DEMO " " + args);
    }
};

TEST_F(DemoTest, DrawsItsFramesAndSaysWhereTheLastOneIs) {
    const struct {
        const char *display;
        const char *described;
        uint32_t width, height;
        size_t colours;  // at least this many different colours in the frame
    } cases[] = {
        // Images, hue bars and text: far more than a handful of colours, on every common
        // display (where each part goes is demo_layout_test's).
        {"", "320x240 5-6-5", 320, 240, 300},
        {"--display 240x320:555", "240x320 5-5-5", 240, 320, 300},
        {"--display 128x128:555", "128x128 5-5-5", 128, 128, 200},
        {"--display 160x128:565", "160x128 5-6-5", 160, 128, 200},
        {"--display 128x160:555", "128x160 5-5-5", 128, 160, 200},
        {"--display 176x220:565", "176x220 5-6-5", 176, 220, 300},
        {"--display 640x480:555", "640x480 5-5-5", 640, 480, 300},
        {"--display 1280x720:565", "1280x720 5-6-5", 1280, 720, 300},
        // Too small for the images: the rest is cut at the display's edge.
        {"--display 97x61:565", "97x61 5-6-5", 97, 61, 5},
        // A portrait buffer turned for a landscape picture.
        {"--display 240x320:565:rotate=90", "320x240 5-6-5", 320, 240, 300},
    };
    for (const auto &c : cases) {
        const Result r = Run(std::string("--frames 3 ") + c.display);
        EXPECT_EQ(r.exitCode, 0) << c.display << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.display;
        const std::string first =
            std::string("tavrine-demo: 3 frames on a ") + c.described + " memory display in ";
        EXPECT_EQ(r.out.rfind(first, 0), 0u) << r.out;
        EXPECT_NE(r.out.find(" frames per second\n"), std::string::npos) << r.out;
        const std::string png = (dir_ / "tavrine-demo.png").string();
        EXPECT_NE(r.out.find("tavrine-demo: the last frame is in " + png + "\n"), std::string::npos)
            << r.out;

        tavrine_tools_test::PngPicture picture;
        ASSERT_TRUE(tavrine_tools_test::ReadPng(png, picture)) << c.display;
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        std::set<std::tuple<int, int, int>> colours;
        for (const auto &p : picture.pixels)
            colours.insert({p.r, p.g, p.b});
        EXPECT_GE(colours.size(), c.colours) << c.display;
        EXPECT_EQ(colours.count({255, 255, 255}), 1u) << c.display;
        fs::remove(png);
    }
}

TEST_F(DemoTest, CountsItsFramesInWords) {
    const Result r = Run("--frames 1 --unpaced");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("tavrine-demo: 1 frame on a 320x240 5-6-5 memory display in ", 0), 0u)
        << r.out;
}

TEST_F(DemoTest, TellsItsVersionAndHowToUseIt) {
    char library[15];
    Tavrine_GetVersion(library);
    Result r = Run("--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("tavrine-demo (Tavrine) " TAVRINE_PACKAGE_VERSION "\nlibrary: ") +
                         library +
                         "\nCopyright (c) 2026 The Tavrine developers.\n"
                         "Released under the MIT licence: free to use, change and pass on, with "
                         "no\nwarranty of any kind.\n");
    r = Run("--frames 5 --help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Usage: tavrine-demo [OPTION]...\n", 0), 0u) << r.out;
    for (const char *named : {"\n  --frames N  ", "\n  --unpaced  ", "\n  --out FILE.png  ",
                              "\n  --display DISPLAY  ", "\n  --window  ", "\n  --scale N  ",
                              "\n  --images DIR  ", "\n  --version  ", "\n  TAVRINE_DISPLAY  "}) {
        EXPECT_NE(r.out.find(named), std::string::npos) << named;
    }
    EXPECT_FALSE(fs::exists(dir_ / "tavrine-demo.png"));
}

// TAVRINE_DISPLAY chooses the display when --display does not.
// What could not be written is a failure, even when it is only the help.
TEST_F(DemoTest, FailsWhenItsOutputCannotBeWritten) {
    for (const char *args : {"--help", "--version", "--frames 1 --unpaced"}) {
        const Result r = RunCommand(TAVRINE_DEMO " " + std::string(args) + " >/dev/full");
        EXPECT_EQ(r.exitCode, 1) << args;
        EXPECT_EQ(r.err, "tavrine-demo: cannot write to standard output: No space left on device\n")
            << args;
    }
}

TEST_F(DemoTest, TakesTheDisplayThatTavrineDisplayNames) {
    Result r = RunCommand("TAVRINE_DISPLAY=memory:130x70:555 " TAVRINE_DEMO " --frames 1");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("tavrine-demo: 1 frame on a 130x70 5-5-5 memory display", 0), 0u)
        << r.out;
    r = RunCommand("TAVRINE_DISPLAY=memory:130x70:555 " TAVRINE_DEMO
                   " --frames 1 --display 90x60:565");
    EXPECT_EQ(r.out.rfind("tavrine-demo: 1 frame on a 90x60 5-6-5 memory display", 0), 0u) << r.out;
}

// At 60 frames a second the drawing takes a small share of each frame, and the load meter (rows 1
// and 2, from x = 1) shows that share rather than a full bar. A small display keeps the drawing
// far below the 8 ms that would fill half of the bar. The meter measures wall time, so a machine
// busy enough to take the processor away for a whole frame can fill it once: a meter that reads
// right shows a short bar in one of three runs, one that always reads full never does.
TEST_F(DemoTest, PacedFramesLeaveTheLoadMeterShort) {
    const tavrine_tools::Rgb8 white{255, 255, 255};
    std::vector<uint32_t> lengths;
    for (int run = 0; run < 3; ++run) {
        const Result r = Run("--frames 4 --display 200x150:565");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        tavrine_tools_test::PngPicture picture;
        ASSERT_TRUE(tavrine_tools_test::ReadPng((dir_ / "tavrine-demo.png").string(), picture));
        ASSERT_EQ(picture.at(1, 2), white) << "the bar starts at x = 1";
        uint32_t length = 0;
        while (length + 1 < picture.width && picture.at(length + 1, 1) == white)
            ++length;
        lengths.push_back(length);
        if (length < (picture.width - 2) / 2) return;
    }
    ADD_FAILURE() << "the bar was " << lengths[0] << ", " << lengths[1] << " and " << lengths[2]
                  << " pixels long in three runs, half of the display or more";
}

TEST_F(DemoTest, WritesWhereItIsTold) {
    const Result r = Run("--frames 1 --out last.png --images " TAVRINE_DEMO_IMAGES);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "last.png"));
    EXPECT_FALSE(fs::exists(dir_ / "tavrine-demo.png"));
}

// The scaled sprite reads one of the BMP pictures itself, so emptying that file changes the frame
// and nothing else; the demo goes on with its figure. Emptying the panel's picture is refused.
TEST_F(DemoTest, ScaledSpriteShowsAPictureFileOrTheFigureWithoutIt) {
    const fs::path images = dir_ / "images";
    fs::copy(TAVRINE_DEMO_IMAGES, images);
    const std::string args = "--frames 1 --display 320x240:565 --images " + images.string();
    const auto frame = [&](tavrine_tools_test::PngPicture &picture) {
        const Result r = Run(args);
        return r.exitCode == 0 &&
               tavrine_tools_test::ReadPng((dir_ / "tavrine-demo.png").string(), picture);
    };
    tavrine_tools_test::PngPicture whole;
    ASSERT_TRUE(frame(whole));
    int changed = 0, refused = 0;
    for (const tavrine_demo::ImageSize size : tavrine_demo::kImageSizes) {
        const fs::path file = images / tavrine_demo::ImageName(size, "bmp");
        const fs::path kept = dir_ / "kept.bmp";
        fs::copy_file(file, kept, fs::copy_options::overwrite_existing);
        fs::resize_file(file, 0);
        tavrine_tools_test::PngPicture broken;
        if (!frame(broken)) {
            ++refused;
        } else {
            ASSERT_EQ(broken.pixels.size(), whole.pixels.size());
            // Below the load meter, whose length is the drawing's time.
            const size_t meter = size_t(4) * whole.width;
            if (!std::equal(whole.pixels.begin() + meter, whole.pixels.end(),
                            broken.pixels.begin() + meter))
                ++changed;
        }
        fs::copy_file(kept, file, fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(refused, 1);
}

TEST_F(DemoTest, RefusesWhatItCannotUse) {
    const struct {
        const char *args;
        int exitCode;
        const char *message;
    } cases[] = {
        {"--display 320x240", 2, "tavrine-demo: --display \"320x240\" is not WIDTHxHEIGHT:565"},
        {"--frames 0", 2,
         "tavrine-demo: --frames wants a whole number from 1 to 100000000, not \"0\"\n" HINT},
        {"--frames 100000001", 2,
         "tavrine-demo: --frames wants a whole number from 1 to 100000000, not \"100000001\"\n"},
        {"--out last.jpg", 2,
         "tavrine-demo: --out last.jpg: the picture is written as PNG; give a name ending in "
         ".png (or a device, such as /dev/stdout)\n" HINT},
        {"--out=tavrine-demo", 2, "tavrine-demo: --out tavrine-demo: the picture is written"},
        {"--frames", 2, "tavrine-demo: --frames needs a value\n" HINT},
        {"--fps 30", 2, "tavrine-demo: unknown option --fps\n" HINT},
        {"--unpaced=yes", 2, "tavrine-demo: --unpaced takes no value\n" HINT},
        {"--scale 3", 2, "tavrine-demo: --scale is the window's scale; it needs --window\n" HINT},
        {"last.png", 2, "tavrine-demo: unexpected argument last.png\n" HINT},
        {"-- --frames 3", 2, "tavrine-demo: unexpected argument --frames\n" HINT},
        // Found before the first frame: at 60 a second these frames would take 19 days.
        {"--frames 100000000 --out /nonexistent/dir/x.png", 1,
         "tavrine-demo: cannot write /nonexistent/dir/x.png: No such file or directory\n"},
        {"--images /nonexistent", 1,
         "tavrine-demo: the demo's images are not in /nonexistent (no demo-24x16.bmp)\n"},
        {"--display fbdev:/dev/null", 1,
         "tavrine-demo: fbdev: /dev/null: not a frame-buffer device: "},
        {"--display fbdev --window", 2, "tavrine-demo: --window shows a memory-sized display"},
        {"--display drm:/dev/null", 1, "tavrine-demo: drm: /dev/null: not a DRM card: "},
        {"--display 320x240:565:rotate=45", 2,
         "tavrine-demo: --display \"320x240:565:rotate=45\": the rotation is 0, 90, 180 or 270"},
        {"--display 99999x99999:565", 1,
         "tavrine-demo: cannot make the display: memory display: 99999x99999 is too large\n"},
        {"--frames 2 --out /nonexistent/dir/x.png", 1,
         "tavrine-demo: cannot write /nonexistent/dir/x.png: "},
    };
    for (const auto &c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(DemoTest, AWindowWithNoScreenToShowItFailsAtOnce) {
    const Result r = RunCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "
        "timeout 60 " TAVRINE_DEMO " --window");
    EXPECT_EQ(r.exitCode, 1) << r.err;
#ifdef TAVRINE_HAVE_SDL
    // Our reason alone: nothing of SDL's drivers looking for a screen comes before it.
    EXPECT_EQ(r.err,
              "tavrine-demo: tavrine-sdl: no display to open a window on (DISPLAY and "
              "WAYLAND_DISPLAY are not set); SDL_VIDEODRIVER=offscreen opens one that shows "
              "nothing\n");
#else
    EXPECT_EQ(r.err, "tavrine-demo: this build has no window: SDL2 (libsdl2-dev) was not found\n");
#endif
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir_ / "tavrine-demo.png"));
}

}  // namespace
