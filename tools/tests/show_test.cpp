// tavrine-show run as a user runs it: the PNG shows the image as the chosen display holds it, and
// every file it cannot show gets a clear message, a non-zero exit and no PNG.
#include <gtest/gtest.h>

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
    EXPECT_EQ(r.out,
              "tavrine-show: photo.BMP (9x6 24-bit BMP) on a 9x6 5-6-5 display: wrote photo.png\n");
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
        EXPECT_NE(r.out.find("(23x13 8-bit PCX, 256 colours) on a 30x20 5-"), std::string::npos)
            << r.out;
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
    Bytes twoBit = tavrine_test::BmpFile(tavrine_test::RandomPicture(4, 4, 1));
    tavrine_test::PutLe16(twoBit, 28, 2);
    Write("two.bmp", twoBit);
    // An OS/2 1.x header (12 bytes: 16-bit sizes) of 16 bits a pixel.
    Bytes os2 = tavrine_test::BmpFile(tavrine_test::RandomPicture(4, 4, 1));
    tavrine_test::PutLe32(os2, 14, 12);
    tavrine_test::PutLe16(os2, 24, 16);
    Write("os2.bmp", os2);
    // 8 bits a pixel, so a palette of 256 entries, which the file is too short for.
    Bytes eightBit = tavrine_test::BmpFile(tavrine_test::RandomPicture(4, 4, 1));
    tavrine_test::PutLe16(eightBit, 28, 8);
    tavrine_test::PutLe32(eightBit, 10, 0);  // the pixels after the palette
    Write("eight.bmp", eightBit);
    Bytes ten(300, 0);
    ten[0] = 10;
    ten[1] = 200;
    Write("ten.bin", ten);
    Bytes packed = tavrine_test::BmpFile(tavrine_test::RandomPicture(4, 4, 1));
    tavrine_test::PutLe32(packed, 30, 1);
    Write("rle.bmp", packed);
    Write("short.bmp", Bytes{'B', 'M', 0, 0, 0, 0});
    Write("empty.bmp", tavrine_test::BmpFile(Picture{0, 5, {}}));
    const tavrine_test::PcxPalette palette = tavrine_test::TestPalette();
    Bytes pcx = tavrine_test::PcxFile({0, 0, 3, 1, 4}, {0xC4, 5, 0xC4, 7}, palette);
    Write("short.pcx", Bytes(pcx.begin(), pcx.begin() + 500));
    pcx[65] = 2;
    Write("planes.pcx", pcx);
    const Bytes fine = tavrine_test::BmpFile(tavrine_test::RandomPicture(4, 4, 1));
    Write("fine.bmp", fine);
    fs::create_directory(dir_ / "folder.bmp");

    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"missing.bmp"}, 1, "tavrine-show: cannot open missing.bmp: No such file or directory\n"},
        {{"folder.bmp"}, 1, "tavrine-show: cannot read folder.bmp: Is a directory\n"},
        {{"notes.txt"}, 1, "tavrine-show: notes.txt: not a BMP or PCX image\n"},
        {{"two.bmp"},
         1,
         "tavrine-show: two.bmp: a 2-bit BI_RGB BMP (40-byte header); Tavrine draws 1-, 4- and "
         "8-bit BMPs with a palette"},
        {{"os2.bmp"}, 1, "tavrine-show: os2.bmp: an OS/2 1.x 16-bit BMP; Tavrine draws"},
        {{"eight.bmp"},
         1,
         "tavrine-show: eight.bmp: a BMP file cut short inside its header, masks or palette\n"},
        {{"ten.bin"}, 1, "tavrine-show: ten.bin: not a BMP or PCX image\n"},
        {{"rle.bmp"},
         1,
         "tavrine-show: rle.bmp: a 24-bit BI_RLE8 BMP (40-byte header); Tavrine draws"},
        {{"short.bmp"}, 1, "tavrine-show: short.bmp: a BMP file cut short inside its header\n"},
        {{"empty.bmp"}, 1, "tavrine-show: empty.bmp: the BMP image is empty (0x5)\n"},
        {{"short.pcx"},
         1,
         "tavrine-show: short.pcx: a PCX file too short for its header and palette\n"},
        {{"planes.pcx"},
         1,
         "tavrine-show: planes.pcx: a PCX of 2 planes of 8 bits; Tavrine draws one plane of 1, "
         "2, 4 or 8 bits, 2 to 4 planes of 1 bit, and 3 or 4 planes of 8 bits\n"},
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

// Each file's variant is named; where the library will draw less than the header promises, a
// warning says so on standard error and the PNG is still written.
TEST_F(ShowTest, NamesTheVariantAndWarnsWhatIsNotDrawn) {
    const auto variant = [](const std::string &name) {
        return tavrine_test::ReadFileBytes(tavrine_test::TestDataPath("variants/" + name));
    };
    const Bytes rle = variant("im_rle8.bmp"), planes = variant("im_rgb24.pcx");
    Bytes noMarker = tavrine_test::ReadFileBytes(tavrine_test::TestDataPath("imagemagick.pcx"));
    ASSERT_GT(noMarker.size(), 769u);
    noMarker[noMarker.size() - 769] = 0;
    const struct {
        const char *name;
        Bytes bytes;
        std::string variant;
        std::string warning;  // empty: none
    } cases[] = {
        {"os2.bmp", variant("im_os2_pal4.bmp"), "OS/2 4-bit BMP, 16 colours", ""},
        {"rle.bmp", rle, "8-bit RLE8 BMP, 256 colours", ""},
        {"cut_rle.bmp", Bytes(rle.begin(), rle.end() - 40), "8-bit RLE8 BMP, 256 colours",
         "the file's pixel data ends before the image does; the rest of the image is not drawn"},
        {"alpha.bmp", variant("im_4444.bmp"), "16-bit A4R4G4B4 BMP with alpha", ""},
        {"down.bmp", variant("made_565_top_down.bmp"), "16-bit R5G6B5 BMP, top-down", ""},
        {"small.pcx", variant("nb_planes1.pcx"), "1-bit PCX, 2 colours", ""},
        {"sixteen.pcx", variant("nb_planes4.pcx"), "PCX of 4 1-bit planes, 16 colours", ""},
        {"rgba.pcx", variant("im_rgba32.pcx"), "32-bit PCX, 4 planes with alpha", ""},
        {"cut.pcx", Bytes(planes.begin(), planes.begin() + 400), "24-bit PCX, 3 planes",
         "the file's pixel data ends before the image does; the rest of the image is not drawn"},
        {"marker.pcx", noMarker, "8-bit PCX, 256 colours",
         "no palette marker (byte 12) before the last 768 bytes; they are taken as the palette "
         "all the same"},
    };
    for (const auto &c : cases) {
        Write(c.name, c.bytes);
        const Result r = Run({"--out", "out.png", c.name});
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "tavrine-show: " + std::string(c.name) + " (23x13 " + c.variant +
                             ") on a 23x13 5-6-5 display: wrote out.png\n");
        EXPECT_EQ(r.err, c.warning.empty() ? std::string()
                                           : "tavrine-show: warning: " + std::string(c.name) +
                                                 ": " + c.warning + "\n");
        PngPicture png;
        EXPECT_TRUE(ReadPng((dir_ / "out.png").string(), png)) << c.name;
        fs::remove(dir_ / "out.png");
    }
}

TEST_F(ShowTest, HelpGoesToStandardOutput) {
    const Result r = Run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: tavrine-show [--display WxH:565|555]", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

}  // namespace
