// tavrine-show run as a user runs it: the PNG shows the image as the chosen display holds it, and
// every file it cannot show gets a clear message, a non-zero exit and no PNG.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "png_output.h"
#include "png_reader.h"
#include "support/image_files.h"
#include "tool_run.h"

using tavrine_test::Bytes;
using tavrine_test::Picture;
using tavrine_tools::Rgb8;
using tavrine_tools::WidenPixel;
using tavrine_tools_test::PngPicture;
using tavrine_tools_test::ReadPng;

namespace {

namespace fs = std::filesystem;

// The scratch directory is the tool's working directory.
class ShowTest : public tavrine_tools_test::ToolTest {
  protected:
    std::string Write(const std::string &name, const Bytes &bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    using Result = tavrine_tools_test::ToolResult;

    // Runs tavrine-show with `args` in the scratch directory.
    Result Run(const std::vector<std::string> &args) {
        std::string command = TAVRINE_SHOW;
        for (const std::string &a : args)
            command += " '" + a + "'";
        return RunCommand(command);
    }

    // The PNGs the tool left in the scratch directory.
    std::vector<std::string> Pngs() const {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(dir_)) {
            if (entry.path().extension() == ".png") found.push_back(entry.path().filename());
        }
        return found;
    }
};

// What a display pixel packed from `c` shows.
Rgb8 Shown(const tavrine_test::Rgb &c, uint32_t format) {
    const uint16_t pixel = format == TAVRINE_FORMAT_555
                               ? tavrine_test::Rgb555(c.r >> 3, c.g >> 3, c.b >> 3)
                               : tavrine_test::Rgb565(c.r >> 3, c.g >> 2, c.b >> 3);
    return WidenPixel(pixel, format);
}

// Expects the PNG to show `p` from (0, 0) on a display of the PNG's size, black beyond it.
void ExpectShows(const std::string &pngPath, const Picture &p, uint32_t width, uint32_t height,
                 uint32_t format) {
    PngPicture png;
    ASSERT_TRUE(ReadPng(pngPath, png)) << pngPath;
    ASSERT_EQ(png.width, width);
    ASSERT_EQ(png.height, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb8 want =
                x < p.width && y < p.height ? Shown(p.at(x, y), format) : Rgb8{0, 0, 0};
            ASSERT_EQ(png.at(x, y), want) << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(ShowTest, BmpOnItsOwnSizeByDefault) {
    Picture p = tavrine_test::RandomPicture(9, 6, 3);
    p.pixels[0] = {255, 255, 255};  // white must come out white
    Write("photo.BMP", tavrine_test::BmpFile(p));
    const Result r = Run({"photo.BMP"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "tavrine-show: photo.BMP (9x6 BMP) on a 9x6 5-6-5 display: wrote photo.png\n");
    ExpectShows((dir_ / "photo.png").string(), p, 9, 6, TAVRINE_FORMAT_565);
    PngPicture png;
    ASSERT_TRUE(ReadPng((dir_ / "photo.png").string(), png));
    EXPECT_EQ(png.at(0, 0), (Rgb8{255, 255, 255}));
}

// The committed PCX files decode to picture.ppm (tests/data/README.md).
TEST_F(ShowTest, PcxOnALargerDisplayInEitherFormat) {
    const std::optional<Picture> p =
        tavrine_test::ReadPpm(tavrine_test::TestDataPath("picture.ppm"));
    ASSERT_TRUE(p.has_value());
    for (uint32_t format : {TAVRINE_FORMAT_555, TAVRINE_FORMAT_565}) {
        const std::string display =
            std::string("30x20:") + (format == TAVRINE_FORMAT_555 ? "555" : "565");
        const Result r = Run(
            {"--display", display, "--out", "shown.png", tavrine_test::TestDataPath("pillow.pcx")});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("(23x13 PCX) on a 30x20 5-"), std::string::npos) << r.out;
        ExpectShows((dir_ / "shown.png").string(), *p, 30, 20, format);
    }
}

TEST_F(ShowTest, ImageLargerThanTheDisplayIsCut) {
    const Picture p = tavrine_test::RandomPicture(40, 30, 4);
    const std::string bmp = Write("big.bmp", tavrine_test::BmpFile(p));
    const Result r = Run({bmp, "--display", "10x5:555"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ExpectShows((dir_ / "big.png").string(), p, 10, 5, TAVRINE_FORMAT_555);
}

TEST_F(ShowTest, SaysWhyItCannotShowAFile) {
    Write("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    Bytes eightBit = tavrine_test::BmpFile(tavrine_test::RandomPicture(4, 4, 1));
    tavrine_test::PutLe16(eightBit, 28, 8);
    Write("eight.bmp", eightBit);
    Bytes packed = tavrine_test::BmpFile(tavrine_test::RandomPicture(4, 4, 1));
    tavrine_test::PutLe32(packed, 30, 1);
    Write("rle.bmp", packed);
    Write("short.bmp", Bytes{'B', 'M', 0, 0, 0, 0});
    Write("empty.bmp", tavrine_test::BmpFile(Picture{0, 5, {}}));
    const tavrine_test::PcxPalette palette = tavrine_test::TestPalette();
    Bytes pcx = tavrine_test::PcxFile({0, 0, 3, 1, 4}, {0xC4, 5, 0xC4, 7}, palette);
    Write("short.pcx", Bytes(pcx.begin(), pcx.begin() + 500));
    pcx[65] = 4;
    Write("planes.pcx", pcx);
    const Bytes fine = tavrine_test::BmpFile(tavrine_test::RandomPicture(4, 4, 1));
    Write("fine.bmp", fine);
    fs::create_directory(dir_ / "folder.bmp");
    ASSERT_EQ(mkfifo((dir_ / "pipe.bmp").c_str(), 0600), 0);

    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"missing.bmp"}, 1, "tavrine-show: cannot open missing.bmp: No such file or directory\n"},
        {{"folder.bmp"}, 1, "tavrine-show: cannot read folder.bmp: Is a directory\n"},
        // Nobody writes to it, so an open that waited would wait for ever.
        {{"pipe.bmp"}, 1, "tavrine-show: cannot read pipe.bmp: not a regular file\n"},
        {{"/dev/zero"}, 1, "tavrine-show: cannot read /dev/zero: not a regular file\n"},
        {{"notes.txt"}, 1, "tavrine-show: notes.txt: not a BMP or PCX image\n"},
        {{"eight.bmp"},
         1,
         "tavrine-show: eight.bmp: a 8-bit BMP; only 24-bit uncompressed BMP images can be "
         "drawn\n"},
        {{"rle.bmp"},
         1,
         "tavrine-show: rle.bmp: a 24-bit BMP with compression 1; only 24-bit uncompressed BMP "
         "images can be drawn\n"},
        {{"short.bmp"}, 1, "tavrine-show: short.bmp: a BMP file cut short inside its header\n"},
        {{"empty.bmp"}, 1, "tavrine-show: empty.bmp: the BMP image is empty (0x5)\n"},
        {{"short.pcx"},
         1,
         "tavrine-show: short.pcx: a PCX file too short for its header and palette\n"},
        {{"planes.pcx"},
         1,
         "tavrine-show: planes.pcx: a PCX of 4 plane(s) of 8 bits; only 8-bit single-plane PCX "
         "images can be drawn\n"},
        {{"fine.bmp", "--out", "/nonexistent/dir/x.png"},
         1,
         "tavrine-show: cannot write /nonexistent/dir/x.png: "},
        {{"fine.bmp", "--display", "99999x99999:565"},
         1,
         "tavrine-show: cannot make a 99999x99999 5-6-5 display (memory display: 99999x99999 is "
         "too large); choose a smaller one with --display\n"},
        {{}, 2, "tavrine-show: no image given\nusage: tavrine-show"},
        {{"fine.bmp", "--display", "320x240"},
         2,
         "tavrine-show: --display \"320x240\" is not WIDTHxHEIGHT:565 or WIDTHxHEIGHT:555"},
        {{"fine.bmp", "--frames", "3"},
         2,
         "tavrine-show: unknown option or missing value: --frames\nusage:"},
        {{"fine.bmp", "--out"}, 2, "tavrine-show: unknown option or missing value: --out\n"},
        {{"fine.bmp", "--window", "--scale", "0"},
         2,
         "tavrine-show: --scale wants a whole number from 1 to 64, not \"0\"\n"},
        {{"fine.bmp", "notes.txt"},
         2,
         "tavrine-show: one image at a time (got fine.bmp and notes.txt)\n"},
    };
    for (const auto &c : cases) {
        const std::string label = c.args.empty() ? "(no arguments)" : c.args[0];
        const Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << label << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << label << ": " << r.err;
        EXPECT_EQ(r.out, "") << label;
        EXPECT_EQ(Pngs(), std::vector<std::string>{}) << label;
    }
}

TEST_F(ShowTest, HelpGoesToStandardOutput) {
    const Result r = Run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: tavrine-show [--display WxH:565|555]", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

}  // namespace
