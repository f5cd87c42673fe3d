// The --display, --frames and --scale values the tools accept, and everything they refuse.
#include <gtest/gtest.h>

#include <string>

#include "display_option.h"
#include "tavrine_host.h"

using tavrine_tools::DisplayChoice;
using tavrine_tools::ParseCount;
using tavrine_tools::ParseDisplayOption;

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
