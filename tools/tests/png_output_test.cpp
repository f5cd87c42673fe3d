// PNGs of a display: every field widened by bit replication, read through the display's pitches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "png_output.h"
#include "png_reader.h"
#include "support/guarded_display.h"

using tavrine_test::GuardedDisplay;
using tavrine_tools::Rgb8;
using tavrine_tools::WidenPixel;
using tavrine_tools::WriteDisplayPng;
using tavrine_tools_test::PngPicture;
using tavrine_tools_test::ReadPng;

namespace {

std::string TempPng(const char *name) {
    return testing::TempDir() + "tavrine_" + std::to_string(getpid()) + "_" + name + ".png";
}

TEST(WidenPixel, RepeatsTheTopBitsOfEachField) {
    const struct {
        uint16_t pixel;
        uint32_t format;
        Rgb8 shown;
    } cases[] = {
        {0xFFFF, TAVRINE_FORMAT_565, {255, 255, 255}},
        {0x0000, TAVRINE_FORMAT_565, {0, 0, 0}},
        {0xF800, TAVRINE_FORMAT_565, {255, 0, 0}},
        {0x07E0, TAVRINE_FORMAT_565, {0, 255, 0}},
        {0x001F, TAVRINE_FORMAT_565, {0, 0, 255}},
        // Fields 1, 1, 1: 00001 -> 00001000, 000001 -> 00000100.
        {0x0821, TAVRINE_FORMAT_565, {8, 4, 8}},
        // Fields 16, 32, 16: 10000 -> 10000100, 100000 -> 10000010.
        {0x8410, TAVRINE_FORMAT_565, {132, 130, 132}},
        // Fields 21, 42, 10: 10101 -> 10101101, 101010 -> 10101010, 01010 -> 01010010.
        {0xAD4A, TAVRINE_FORMAT_565, {173, 170, 82}},
        {0x7FFF, TAVRINE_FORMAT_555, {255, 255, 255}},
        {0xFFFF, TAVRINE_FORMAT_555, {255, 255, 255}},  // bit 15 means nothing
        {0x8000, TAVRINE_FORMAT_555, {0, 0, 0}},
        {0x7C00, TAVRINE_FORMAT_555, {255, 0, 0}},
        {0x03E0, TAVRINE_FORMAT_555, {0, 255, 0}},
        // Fields 16, 1, 21.
        {0x4035, TAVRINE_FORMAT_555, {132, 8, 173}},
        // Any word but 0x40 is 5-6-5, as the library draws it.
        {0x8410, 0x60, {132, 130, 132}},
        {0x8410, 0, {132, 130, 132}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WidenPixel(c.pixel, c.format), c.shown)
            << std::hex << c.pixel << " format " << c.format;
    }
}

// A display holding every 16-bit value once, written and read back by libpng.
TEST(WriteDisplayPng, WritesEveryPixelValueAsItShows) {
    for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
        GuardedDisplay d(256, 256, format);
        for (uint32_t v = 0; v < 65536; ++v)
            d.at(v % 256, v / 256) = uint16_t(v);
        const std::string path = TempPng("every_value");
        ASSERT_EQ(WriteDisplayPng(path, d.surface(), d.props()), "");
        PngPicture png;
        ASSERT_TRUE(ReadPng(path, png));
        std::remove(path.c_str());
        ASSERT_EQ(png.width, 256u);
        ASSERT_EQ(png.height, 256u);
        const bool is555 = format == TAVRINE_FORMAT_555;
        for (uint32_t v = 0; v < 65536; ++v) {
            const Rgb8 c = png.at(v % 256, v / 256);
            ASSERT_EQ(c, WidenPixel(uint16_t(v), format)) << std::hex << v;
            // The top bits are the field, whatever fills the bits below.
            ASSERT_EQ(c.r >> 3, int(is555 ? v >> 10 & 31 : v >> 11)) << std::hex << v;
            ASSERT_EQ(c.g >> (is555 ? 3 : 2), int(is555 ? v >> 5 & 31 : v >> 5 & 63));
            ASSERT_EQ(c.b >> 3, int(v & 31)) << std::hex << v;
        }
    }
}

TEST(WriteDisplayPng, ReadsThroughTheDisplaysPitches) {
    const struct {
        const char *what;
        uint32_t width, height;
        int32_t xPitch, yPitch;
    } layouts[] = {
        {"back to back", 7, 5, 2, 14}, {"padded rows", 7, 5, 2, 22},     {"mirrored", 7, 5, -2, 14},
        {"upside down", 7, 5, 2, -14}, {"a quarter turn", 7, 5, -10, 2},
    };
    for (const auto &l : layouts) {
        GuardedDisplay d(l.width, l.height, TAVRINE_FORMAT_565, l.xPitch, l.yPitch);
        for (uint32_t y = 0; y < l.height; ++y) {
            for (uint32_t x = 0; x < l.width; ++x)
                d.at(x, y) = uint16_t(0x1234 * (x + 8 * y + 1));
        }
        const std::string path = TempPng("pitches");
        ASSERT_EQ(WriteDisplayPng(path, d.surface(), d.props()), "") << l.what;
        PngPicture png;
        ASSERT_TRUE(ReadPng(path, png)) << l.what;
        std::remove(path.c_str());
        ASSERT_EQ(png.width, l.width) << l.what;
        for (uint32_t y = 0; y < l.height; ++y) {
            for (uint32_t x = 0; x < l.width; ++x) {
                EXPECT_EQ(png.at(x, y), WidenPixel(d.at(x, y), TAVRINE_FORMAT_565))
                    << l.what << " (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(WriteDisplayPng, SaysWhyItCannotWrite) {
    GuardedDisplay d(4, 4);
    const std::string error = WriteDisplayPng("/nonexistent/dir/out.png", d.surface(), d.props());
    EXPECT_EQ(error.rfind("cannot write /nonexistent/dir/out.png: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(WriteDisplayPng(TempPng("null"), nullptr, d.props()),
              "the display has no frame buffer");
}

// What a file holds, or nullopt when there is none.
std::optional<std::string> Contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file is opened before the frames are drawn: whatever is there stays as it was until the
// picture is written over it, is never touched when it is to be refused, and a file that was
// opened but not finished is removed again, unless it was there before.
TEST(PngFile, LeavesWhatIsThereUntilThePictureIsWritten) {
    GuardedDisplay d(3, 2);
    d.at(2, 1) = 0xFFFF;
    const std::string path = TempPng("png_file");
    std::ofstream(path) << "before";

    {
        tavrine_tools::PngFile png;
        bool exists = false;
        EXPECT_EQ(png.Open(path, tavrine_tools::PngFile::IfExists::kRefuse, &exists),
                  path + " already exists");
        EXPECT_TRUE(exists);
    }
    EXPECT_EQ(Contents(path), "before");
    {
        tavrine_tools::PngFile png;
        ASSERT_EQ(png.Open(path, tavrine_tools::PngFile::IfExists::kReplace), "");
        EXPECT_EQ(Contents(path), "before") << "opened, not yet written";
    }
    EXPECT_EQ(Contents(path), "before") << "a file that was there is never removed";
    {
        tavrine_tools::PngFile png;
        ASSERT_EQ(png.Open(path, tavrine_tools::PngFile::IfExists::kReplace), "");
        ASSERT_EQ(png.Write(d.surface(), d.props()), "");
    }
    PngPicture picture;
    ASSERT_TRUE(ReadPng(path, picture));
    EXPECT_EQ(picture.width, 3u);
    EXPECT_EQ(picture.at(2, 1), (Rgb8{255, 255, 255}));
    EXPECT_EQ(picture.at(1, 1), (Rgb8{0, 0, 0}));
    std::remove(path.c_str());

    {
        tavrine_tools::PngFile png;
        bool exists = true;
        ASSERT_EQ(png.Open(path, tavrine_tools::PngFile::IfExists::kRefuse, &exists), "");
        EXPECT_FALSE(exists);
        EXPECT_EQ(Contents(path), "") << "made at once";
    }
    EXPECT_EQ(Contents(path), std::nullopt) << "made, never finished, removed";
    {
        tavrine_tools::PngFile png;
        ASSERT_EQ(png.Open(path, tavrine_tools::PngFile::IfExists::kRefuse), "");
        ASSERT_EQ(png.Write(d.surface(), d.props()), "");
    }
    EXPECT_TRUE(ReadPng(path, picture)) << "finished, kept";
    std::remove(path.c_str());
}

TEST(PngFile, SaysAtOnceWhyAPathCannotBeWritten) {
    const std::string dir = testing::TempDir();
    const struct {
        std::string path, why;
    } cases[] = {
        {"/nonexistent/dir/out.png", "No such file or directory"},
        {dir, "Is a directory"},
        {"/dev/null/out.png", "Not a directory"},
    };
    for (const auto &c : cases) {
        tavrine_tools::PngFile png;
        EXPECT_EQ(png.Open(c.path, tavrine_tools::PngFile::IfExists::kReplace),
                  "cannot write " + c.path + ": " + c.why);
    }
}

// A device that takes no more bytes: the reason comes from the system, and nothing is left.
TEST(PngFile, ReportsAFullDevice) {
    GuardedDisplay d(64, 64);
    tavrine_tools::PngFile png;
    ASSERT_EQ(png.Open("/dev/full", tavrine_tools::PngFile::IfExists::kReplace), "");
    EXPECT_EQ(png.Write(d.surface(), d.props()), "cannot write /dev/full: No space left on device");
}

}  // namespace
