// tavrine-demo run as a user runs it: it draws its frames, leaves a PNG of the display where it
// says, and refuses what it cannot use with a message and a non-zero exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "png_reader.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

using Result = tavrine_tools_test::ToolResult;

class DemoTest : public tavrine_tools_test::ToolTest {
  protected:
    Result Run(const std::string &args) { return RunCommand(TAVRINE_DEMO " " + args); }
};

TEST_F(DemoTest, DrawsItsFramesAndSaysWhereTheLastOneIs) {
    const struct {
        const char *display;
        const char *described;
        uint32_t width, height;
        size_t colours;  // at least this many different colours in the frame
    } cases[] = {
        // Images, hue bars and text: far more than a handful of colours.
        {"", "320x240 5-6-5", 320, 240, 300},
        {"--display 240x320:555", "240x320 5-5-5", 240, 320, 300},
        // Too small for the images: they are cut at the display's edge like the rest.
        {"--display 97x61:565", "97x61 5-6-5", 97, 61, 100},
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

TEST_F(DemoTest, WritesWhereItIsTold) {
    const Result r = Run("--frames 1 --out last.png --images " TAVRINE_DEMO_IMAGES);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "last.png"));
    EXPECT_FALSE(fs::exists(dir_ / "tavrine-demo.png"));
}

TEST_F(DemoTest, RefusesWhatItCannotUse) {
    const struct {
        const char *args;
        int exitCode;
        const char *message;
    } cases[] = {
        {"--display 320x240", 2, "tavrine-demo: --display \"320x240\" is not WIDTHxHEIGHT:565"},
        {"--frames 0", 2, "tavrine-demo: --frames wants a whole number from 1, not \"0\"\n"},
        {"--frames", 2, "tavrine-demo: unknown option or missing value: --frames\n"},
        {"--fps 30", 2, "tavrine-demo: unknown option or missing value: --fps\n"},
        {"--images /nonexistent", 1,
         "tavrine-demo: demo.bmp and demo.pcx are not in /nonexistent\n"},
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

}  // namespace
