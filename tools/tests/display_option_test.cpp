// The --display, --frames and --scale values the tools accept, and everything they refuse.
#include <gtest/gtest.h>

#include <string>

#include "display_option.h"
#include "tavrine_host.h"

using tavrine_tools::DisplayChoice;
using tavrine_tools::ParseCount;
using tavrine_tools::ParseDisplayOption;
using tavrine_tools::ParseDisplaySource;

namespace {

TEST(DisplayOption, ReadsSizeAndFormat) {
    const struct {
        const char *text;
        uint32_t width, height, format;
    } good[] = {
        {"320x240:565", 320, 240, TAVRINE_FORMAT_565},
        {"320x240:555", 320, 240, TAVRINE_FORMAT_555},
        {"1x1:565", 1, 1, TAVRINE_FORMAT_565},
        {"4294967295x7:555", 4294967295u, 7, TAVRINE_FORMAT_555},
    };
    for (const auto &g : good) {
        DisplayChoice d;
        std::string error;
        ASSERT_TRUE(ParseDisplayOption(g.text, d, error)) << g.text << ": " << error;
        EXPECT_EQ(d.width, g.width) << g.text;
        EXPECT_EQ(d.height, g.height) << g.text;
        EXPECT_EQ(d.formatFlags, g.format) << g.text;
    }
}

TEST(DisplayOption, RefusesAnythingElseWithTheReason) {
    for (const char *text :
         {"", "320x240", "320x240:", "320x240:444", "320x240:5650", "0x240:565", "320x0:565",
          "-320x240:565", "+320x240:565", "320X240:565", "320x240:565 ", " 320x240:565",
          "4294967296x1:565", "320*240:565", "x240:565", "320x:565", "320x240x2:565"}) {
        DisplayChoice d{9, 9, 9};
        std::string error;
        EXPECT_FALSE(ParseDisplayOption(text, d, error)) << '"' << text << '"';
        EXPECT_EQ(error, std::string("\"") + text +
                             "\" is not WIDTHxHEIGHT:565 or WIDTHxHEIGHT:555 (e.g. 320x240:565)");
        EXPECT_EQ(d.width, 9u) << "left as it was";
    }
}

// The demo's --display also takes a turn of a memory display, and devices, which it names to the
// library as they are written.
TEST(DisplaySource, ReadsMemoryDisplaysTurnedAndDevices) {
    const struct {
        const char *text;
        uint32_t width, height, format, rotation;
        const char *device;
    } good[] = {
        {"320x240:565", 320, 240, TAVRINE_FORMAT_565, 0, ""},
        {"240x320:555:rotate=90", 240, 320, TAVRINE_FORMAT_555, 90, ""},
        {"240x320:565:rotate=270", 240, 320, TAVRINE_FORMAT_565, 270, ""},
        {"fbdev", 0, 0, 0, 0, "fbdev"},
        {"fbdev:/dev/fb1:rotate=90:vsync", 0, 0, 0, 0, "fbdev:/dev/fb1:rotate=90:vsync"},
        {"drm", 0, 0, 0, 0, "drm"},
        {"drm:/dev/dri/card1:555", 0, 0, 0, 0, "drm:/dev/dri/card1:555"},
    };
    for (const auto &g : good) {
        DisplayChoice d;
        std::string error;
        ASSERT_TRUE(ParseDisplaySource(g.text, d, error)) << g.text << ": " << error;
        EXPECT_EQ(d.width, g.width) << g.text;
        EXPECT_EQ(d.height, g.height) << g.text;
        EXPECT_EQ(d.formatFlags, g.format) << g.text;
        EXPECT_EQ(d.rotation, g.rotation) << g.text;
        EXPECT_EQ(d.device, g.device) << g.text;
    }
    const struct {
        const char *text;
        const char *error;
    } bad[] = {
        {"320x240:565:rotate=45",
         "\"320x240:565:rotate=45\": the rotation is 0, 90, 180 or 270 degrees"},
        {"320x240:565:rotate=",
         "\"320x240:565:rotate=\": the rotation is 0, 90, 180 or 270 degrees"},
        {"320x240:565:rotate=90x", "\"320x240:565:rotate=90x\": the rotation is 0, 90"},
        {"320x240:rotate=90", "\"320x240:rotate=90\" is not WIDTHxHEIGHT:565 or WIDTHxHEIGHT:555"},
        {"320x240",
         "\"320x240\" is not WIDTHxHEIGHT:565 or WIDTHxHEIGHT:555 (e.g. 320x240:565) "
         "with an optional :rotate=90|180|270, nor fbdev[:PATH][:OPTION]... or "
         "drm[:PATH][:OPTION]..."},
        {"fbdevice", "\"fbdevice\" is not WIDTHxHEIGHT"},
        {"drm0", "\"drm0\" is not WIDTHxHEIGHT"},
        {"window", "\"window\" is not WIDTHxHEIGHT"},
    };
    for (const auto &b : bad) {
        DisplayChoice d{9, 9, 9, 9, "kept"};
        std::string error;
        EXPECT_FALSE(ParseDisplaySource(b.text, d, error)) << b.text;
        EXPECT_EQ(error.rfind(b.error, 0), 0u) << b.text << ": " << error;
        EXPECT_EQ(d.device, "kept") << "left as it was";
    }
}

TEST(CountOption, ReadsWholeNumbersUpToTheLimit) {
    const struct {
        const char *text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"1", true, 1},    {"64", true, 64}, {"65", false, 0},          {"0", false, 0},
        {"", false, 0},    {"-1", false, 0}, {"2x", false, 0},          {" 2", false, 0},
        {"1e3", false, 0}, {"007", true, 7}, {"99999999999", false, 0},
    };
    for (const auto &c : cases) {
        uint32_t value = 12345;
        EXPECT_EQ(ParseCount(c.text, 64, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345u) << '"' << c.text << '"';
    }
}

}  // namespace
