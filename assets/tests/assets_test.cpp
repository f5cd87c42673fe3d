// tavrine-assets: PNG and JPEG files decoded as the tools that wrote them decode them (the .pam
// beside each file; data/README.md says how each was made), packed as the library packs a colour;
// files refused with a reason; fonts drawn as FreeType renders them, blended by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/image_files.h"
#include "tavrine.h"
#include "tavrine_assets.h"
#include "tavrine_host.h"

using tavrine_test::Bytes;
using tavrine_test::ReadFileBytes;
using tavrine_test::TempFile;

namespace {

std::string DataPath(const std::string &name) {
    const char *dir = std::getenv("TAVRINE_ASSETS_TEST_DATA");
    return std::string(dir ? dir : "assets/tests/data") + "/" + name;
}

// The core's test files, beside the companion's.
std::string CoreDataPath(const std::string &name) {
    return DataPath("../../../tests/data/" + name);
}

struct Rgba {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;  // four a pixel
    const uint8_t *at(uint32_t x, uint32_t y) const { return &bytes[4 * (size_t(y) * width + x)]; }
};

std::optional<Rgba> ReadPam(const std::string &path) {
    const Bytes bytes = ReadFileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const size_t end = text.find("ENDHDR\n");
    Rgba p;
    unsigned depth = 0, maxval = 0;
    if (end == std::string::npos ||
        std::sscanf(text.c_str(), "P7 WIDTH %u HEIGHT %u DEPTH %u MAXVAL %u", &p.width, &p.height,
                    &depth, &maxval) != 4 ||
        depth != 4 || maxval != 255 || bytes.size() != end + 7 + size_t(p.width) * p.height * 4) {
        return std::nullopt;
    }
    p.bytes.assign(bytes.begin() + ptrdiff_t(end + 7), bytes.end());
    return p;
}

// A memory display of the format, and what the library stores for (r, g, b) on it: the pixel
// Tavrine_SetPixel writes, read back from the frame buffer.
class Display {
  public:
    Display(uint32_t width, uint32_t height, uint32_t format) : width_(width) {
        EXPECT_TRUE(TavrineHost_UseMemoryDisplay(width, height, format));
        Tavrine_BeginDraw(&screen_);
        Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    }
    uint16_t Packed(const uint8_t *rgb) {
        Tavrine_SetPixel(screen_, 0, 0, rgb[0], rgb[1], rgb[2]);
        return screen_[0];
    }
    uint16_t *screen() { return screen_; }
    uint16_t at(uint32_t x, uint32_t y) const { return screen_[x + size_t(y) * width_]; }

  private:
    uint32_t width_;
    uint16_t *screen_ = nullptr;
};

constexpr uint16_t kUntouched = 0x5A5A;

// Loads the file into an image with a pitch wider than it, on each format, and expects every
// pixel packed as the library packs the reference's colour and its alpha; the padding untouched.
void ExpectDecodesAs(const std::string &file, const std::string &reference) {
    SCOPED_TRACE(file);
    const std::optional<Rgba> want = ReadPam(DataPath(reference));
    ASSERT_TRUE(want.has_value()) << reference;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(TavrineAssets_ImageSize(file.c_str(), &w, &h), 1) << TavrineAssets_LastError();
    EXPECT_EQ(w, want->width);
    EXPECT_EQ(h, want->height);
    for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
        Display d(4, 4, format);
        const uint32_t pitch = w + 3;
        std::vector<uint16_t> pixels(size_t(pitch) * h, kUntouched);
        std::vector<uint8_t> alpha(pixels.size(), 0x5A);
        const TavrineImage image = {pixels.data(), alpha.data(), w, h, pitch};
        ASSERT_EQ(TavrineAssets_LoadImage(file.c_str(), &image), 1) << TavrineAssets_LastError();
        size_t wrong = 0;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < pitch; ++x) {
                const size_t i = x + size_t(y) * pitch;
                if (x >= w) {
                    wrong += pixels[i] != kUntouched || alpha[i] != 0x5A;
                    continue;
                }
                const uint8_t *c = want->at(x, y);
                if (pixels[i] != d.Packed(c) || alpha[i] != c[3]) {
                    if (wrong++ == 0) {
                        ADD_FAILURE() << "(" << x << ", " << y << ") is " << pixels[i] << "/"
                                      << int(alpha[i]) << ", expected " << d.Packed(c) << "/"
                                      << int(c[3]) << ", format " << format;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << "format " << format;
    }
}

class AssetImage : public testing::TestWithParam<const char *> {};

TEST_P(AssetImage, DecodesAsTheToolsDo) {
    ExpectDecodesAs(DataPath(GetParam()), std::string(GetParam()) + ".pam");
}

const char *const kImages[] = {
    // PNG: every colour type and bit depth, tRNS, interlaced.
    "pil_rgb8.png", "pil_rgba8.png", "pil_grey8.png", "pil_grey1.png", "pil_pal4.png",
    "pil_pal8_trns.png", "pil_greya8.png", "pil_grey16_any.png", "im_rgb16.png", "im_rgba16.png",
    "im_grey16.png", "im_greya16.png", "im_grey2.png", "im_grey4.png", "im_rgba8_interlaced.png",
    "im_rgb16_interlaced.png", "im_pal_interlaced.png",
    // JPEG: baseline and progressive, grey, subsampled or not, every EXIF orientation.
    "pil_baseline.jpg", "pil_progressive.jpg", "pil_grey.jpg", "pil_444.jpg", "im_422.jpg",
    "pil_exif2.jpg", "pil_exif3.jpg", "pil_exif4.jpg", "pil_exif5.jpg", "pil_exif6.jpg",
    "pil_exif7.jpg", "pil_exif8.jpg"};

std::string ImageName(const testing::TestParamInfo<const char *> &info) {
    std::string name = info.param;
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, AssetImage, testing::ValuesIn(kImages), ImageName);

TEST(AssetImages, BmpsWithAnEmbeddedPngOrJpegAreDecodedHere) {
    for (const char *bmp : {"made_png.bmp", "made_jpeg.bmp"}) {
        ExpectDecodesAs(CoreDataPath(std::string("variants/") + bmp), std::string(bmp) + ".pam");
    }
}

TEST(AssetImages, BmpAndPcxGoToTheLibrarysDecoders) {
    const std::string bmp = CoreDataPath("pillow.bmp"), pcx = CoreDataPath("pillow.pcx");
    for (const std::string &file : {bmp, pcx}) {
        uint32_t w = 0, h = 0;
        std::vector<uint16_t> got(23 * 13, kUntouched);
        const TavrineImage image = {got.data(), nullptr, 23, 13, 23};
        ASSERT_EQ(TavrineAssets_ImageSize(file.c_str(), &w, &h), 1) << TavrineAssets_LastError();
        EXPECT_EQ(w, 23u);
        EXPECT_EQ(h, 13u);
        std::vector<uint16_t> want(got.size(), kUntouched);
        const TavrineImage core = {want.data(), nullptr, 23, 13, 23};
        ASSERT_EQ(Tavrine_LoadImage(file.c_str(), &core), 1);
        ASSERT_EQ(TavrineAssets_LoadImage(file.c_str(), &image), 1) << TavrineAssets_LastError();
        EXPECT_EQ(got, want);
    }
}

TEST(AssetImages, AnImageSmallerThanThePictureGetsItsTopLeftCorner) {
    const std::string file = DataPath("pil_rgba8.png");
    std::vector<uint16_t> whole(23 * 13), part(10 * 4, kUntouched);
    std::vector<uint8_t> alpha(part.size(), 7);
    const TavrineImage all = {whole.data(), nullptr, 23, 13, 23};
    const TavrineImage corner = {part.data(), alpha.data(), 7, 4, 10};
    ASSERT_EQ(TavrineAssets_LoadImage(file.c_str(), &all), 1);
    ASSERT_EQ(TavrineAssets_LoadImage(file.c_str(), &corner), 1);
    const std::optional<Rgba> want = ReadPam(file + ".pam");
    ASSERT_TRUE(want.has_value());
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 10; ++x) {
            EXPECT_EQ(part[x + y * 10], x < 7 ? whole[x + y * 23] : kUntouched) << x << "," << y;
            EXPECT_EQ(alpha[x + y * 10], x < 7 ? want->at(x, y)[3] : 7) << x << "," << y;
        }
    }
}

// The CRC a PNG chunk carries, over its type and data at bytes [from, to), big-endian into `at`.
void PutCrc(Bytes &png, size_t from, size_t to, size_t at) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = from; i < to; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc = ~crc;
    for (int k = 0; k < 4; ++k)
        png[at + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
}

// A PNG's header chunk claiming the given size, with a correct CRC, and nothing after it.
Bytes PngClaiming(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        png.insert(png.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    png.insert(png.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    PutCrc(png, 12, 29, 29);
    return png;
}

TEST(AssetImages, RefusesWhatItCannotDecodeAndSaysWhy) {
    Bytes jpeg = ReadFileBytes(DataPath("pil_baseline.jpg"));
    // The frame header's height and width, at 65000 x 65000.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = 0xFD;
            jpeg[i + 6] = jpeg[i + 8] = 0xE8;
            break;
        }
    }
    const Bytes png = ReadFileBytes(DataPath("pil_rgb8.png"));
    const TempFile hugePng(PngClaiming(100000, 100000)), hugeJpeg(jpeg);
    const TempFile cutPng(Bytes(png.begin(), png.begin() + ptrdiff_t(png.size() / 2)));
    // The last byte of the image data changed: found (by the chunk's CRC, or zlib's checksum)
    // only once every row has been decoded. And the same byte, zlib's Adler-32 checksum, moved
    // into an image data chunk of its own with a right CRC: found by that checksum alone, read
    // only after the last row.
    Bytes late = png, checksum;
    for (size_t i = 8; i + 8 <= late.size();) {
        const size_t length = size_t(late[i]) << 24 | size_t(late[i + 1]) << 16 |
                              size_t(late[i + 2]) << 8 | late[i + 3];
        if (std::memcmp(&late[i + 4], "IDAT", 4) == 0 && length > 4 &&
            i + 12 + length <= late.size()) {
            late[i + 8 + length - 1] ^= 0x55;
            // ... data[0, length - 4) CRC | 0 0 0 4 IDAT adler CRC ...
            const size_t end = i + 8 + length - 4;
            checksum.assign(late.begin(), late.begin() + ptrdiff_t(end));
            checksum.insert(checksum.end(), {0, 0, 0, 0, 0, 0, 0, 4, 'I', 'D', 'A', 'T'});
            checksum.insert(checksum.end(), late.begin() + ptrdiff_t(end),
                            late.begin() + ptrdiff_t(end + 4));
            checksum.insert(checksum.end(), {0, 0, 0, 0});
            checksum.insert(checksum.end(), late.begin() + ptrdiff_t(end + 8), late.end());
            for (int k = 0; k < 4; ++k)
                checksum[i + size_t(k)] = uint8_t((length - 4) >> (24 - 8 * k));
            PutCrc(checksum, i + 4, end, end);
            PutCrc(checksum, end + 8, end + 16, end + 16);
            break;
        }
        i += 12 + length;
    }
    ASSERT_NE(late, png);
    ASSERT_EQ(checksum.size(), late.size() + 12);
    const TempFile damagedPng(late), badChecksumPng(checksum);
    const TempFile text(Bytes{'h', 'e', 'l', 'l', 'o'});
    const TempFile empty(Bytes{});
    const std::string dir = testing::TempDir();
    const struct {
        std::string path;
        std::string why;  // in the reason
    } cases[] = {
        {DataPath("no such file.png"), "cannot open"},
        {dir, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {text.path(), "not a PNG, JPEG, BMP or PCX image"},
        {empty.path(), "not a PNG, JPEG, BMP or PCX image"},
        {hugePng.path(), "100000x100000 is more pixels than the cap"},
        {hugeJpeg.path(), "65000x65000 is more pixels than the cap"},
        {cutPng.path(), "the PNG cannot be decoded"},
        {damagedPng.path(), "the PNG cannot be decoded"},
        {badChecksumPng.path(), "the PNG cannot be decoded"},
        {DataPath("im_cmyk.jpg"), "the JPEG cannot be decoded"},
    };
    for (const auto &c : cases) {
        std::vector<uint16_t> pixels(4, kUntouched);
        const TavrineImage image = {pixels.data(), nullptr, 2, 2, 2};
        EXPECT_EQ(TavrineAssets_LoadImage(c.path.c_str(), &image), 0) << c.path;
        EXPECT_NE(std::string(TavrineAssets_LastError()).find(c.why), std::string::npos)
            << c.path << ": " << TavrineAssets_LastError();
        EXPECT_EQ(pixels, std::vector<uint16_t>(4, kUntouched)) << c.path;
    }
    // What is wrong with the image given.
    const std::string file = DataPath("pil_rgb8.png");
    std::vector<uint16_t> pixels(23 * 13);
    EXPECT_EQ(TavrineAssets_LoadImage(file.c_str(), nullptr), 0);
    const TavrineImage noPixels = {nullptr, nullptr, 23, 13, 23};
    EXPECT_EQ(TavrineAssets_LoadImage(file.c_str(), &noPixels), 0);
    const TavrineImage narrow = {pixels.data(), nullptr, 23, 13, 22};
    EXPECT_EQ(TavrineAssets_LoadImage(file.c_str(), &narrow), 0);
    EXPECT_NE(std::string(TavrineAssets_LastError()).find("pitch"), std::string::npos);
    // The sizes are told from the headers, before the cap.
    uint32_t w = 1, h = 1;
    EXPECT_EQ(TavrineAssets_ImageSize(hugePng.path(), &w, &h), 1);
    EXPECT_EQ(w, 100000u);
    EXPECT_EQ(TavrineAssets_ImageSize(text.path(), &w, &h), 0);
    EXPECT_EQ(w, 100000u) << "a refusal leaves the outputs as they were";
}

TEST(AssetImages, TheCallerSetsThePixelCap) {
    const std::string file = DataPath("pil_baseline.jpg");
    std::vector<uint16_t> pixels(23 * 13);
    const TavrineImage image = {pixels.data(), nullptr, 23, 13, 23};
    TavrineAssets_SetMaxPixels(23 * 13 - 1);
    EXPECT_EQ(TavrineAssets_LoadImage(file.c_str(), &image), 0);
    TavrineAssets_SetMaxPixels(23 * 13);
    EXPECT_EQ(TavrineAssets_LoadImage(file.c_str(), &image), 1) << TavrineAssets_LastError();
    TavrineAssets_SetMaxPixels(0);
    EXPECT_EQ(TavrineAssets_LoadImage(file.c_str(), &image), 1);
}

// Every prefix of PNGs and a JPEG: decoded or refused, never read past (the sanitizer build
// checks), and a refusal leaves the image as it was, also where the PNG's rows are decoded one
// by one and the damage comes after some of them (not interlaced, of 8 and 16 bits a sample).
TEST(AssetImages, FilesCutAtEveryLengthAreDecodedOrRefused) {
    for (const char *name :
         {"im_rgba8_interlaced.png", "pil_rgb8.png", "im_rgba16.png", "pil_progressive.jpg"}) {
        const Bytes whole = ReadFileBytes(DataPath(name));
        for (size_t cut = 0; cut < whole.size(); cut += 7) {
            const TempFile f(Bytes(whole.begin(), whole.begin() + ptrdiff_t(cut)));
            std::vector<uint16_t> pixels(23 * 13, kUntouched);
            const TavrineImage image = {pixels.data(), nullptr, 23, 13, 23};
            if (TavrineAssets_LoadImage(f.path(), &image) == 0) {
                EXPECT_EQ(pixels, std::vector<uint16_t>(23 * 13, kUntouched)) << name << cut;
                EXPECT_STRNE(TavrineAssets_LastError(), "");
            }
        }
    }
}

// ---- Fonts -----------------------------------------------------------------------------------

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(AssetFonts, OpensEveryKindAndRefusesTheRest) {
    for (const std::string &path :
         {DataPath("test8.bdf"), DataPath("test8.pcf"), DataPath("test8.psf"),
          DataPath("test8x6.psfu"), DataPath("test8x6.psfu.gz"), std::string(kDejaVu)}) {
        TavrineAssetsFont *font = TavrineAssets_OpenFont(path.c_str(), 16);
        EXPECT_NE(font, nullptr) << path << ": " << TavrineAssets_LastError();
        TavrineAssets_CloseFont(font);
    }
    const TempFile text(Bytes{'h', 'e', 'l', 'l', 'o'});
    Bytes psf = ReadFileBytes(DataPath("test8x6.psfu"));
    const TempFile cutPsf(Bytes(psf.begin(), psf.begin() + 40));
    psf[28] = 200;  // a width its glyph size does not hold
    const TempFile badPsf(psf);
    for (const std::string &path :
         {std::string(text.path()), std::string(cutPsf.path()), std::string(badPsf.path()),
          DataPath("missing.ttf"), testing::TempDir()}) {
        EXPECT_EQ(TavrineAssets_OpenFont(path.c_str(), 16), nullptr) << path;
        EXPECT_STRNE(TavrineAssets_LastError(), "") << path;
    }
    EXPECT_EQ(TavrineAssets_OpenFont(kDejaVu, 0), nullptr);
    EXPECT_EQ(TavrineAssets_OpenFont(kDejaVu, 1025), nullptr);
    TavrineAssets_CloseFont(nullptr);
}

TEST(AssetFonts, MeasuresAdvancesAndLines) {
    TavrineAssetsFont *psf = TavrineAssets_OpenFont(DataPath("test8x6.psfu").c_str(), 8);
    ASSERT_NE(psf, nullptr);
    uint32_t w = 0, h = 0;
    EXPECT_EQ(TavrineAssets_MeasureText(psf, "AVg", &w, &h), 1);
    EXPECT_EQ(w, 18u);
    EXPECT_EQ(h, 8u);
    EXPECT_EQ(TavrineAssets_MeasureText(psf, "A\nAVgA\n", &w, &h), 1);
    EXPECT_EQ(w, 24u);
    EXPECT_EQ(h, 24u) << "three lines, the last empty";
    EXPECT_EQ(TavrineAssets_MeasureText(psf, "", &w, &h), 1);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(TavrineAssets_MeasureText(nullptr, "A", &w, &h), 0);
    EXPECT_EQ(TavrineAssets_MeasureText(psf, nullptr, &w, &h), 0);
    TavrineAssets_CloseFont(psf);
}

// Invalid UTF-8 lays out as U+FFFD, each maximal bad prefix one character; a sequence cut by the
// terminating zero reads nothing past it (the buffer ends there: AddressSanitizer would see it).
TEST(AssetFonts, InvalidUtf8IsTheReplacementCharacter) {
    TavrineAssetsFont *font = TavrineAssets_OpenFont(kDejaVu, 16);
    ASSERT_NE(font, nullptr);
    const struct {
        const char *bad, *same;
    } cases[] = {
        {"a\x80z", "a\xEF\xBF\xBDz"},                  // a stray continuation byte
        {"a\xC3(z", "a\xEF\xBF\xBD(z"},                // a lead byte without its follower
        {"a\xC0\xAFz", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},  // overlong
        {"a\xED\xA0\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},  // a surrogate
        {"a\xF4\x90\x80\x80z",
         "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},  // past U+10FFFF
        {"a\xE2\x82z", "a\xEF\xBF\xBDz"},                        // cut short
        {"\xC3\xA9\xE2\x82\xAC", "é€"},                          // valid
    };
    for (const auto &c : cases) {
        uint32_t w1 = 0, h1 = 0, w2 = 1, h2 = 1;
        TavrineAssets_MeasureText(font, c.bad, &w1, &h1);
        TavrineAssets_MeasureText(font, c.same, &w2, &h2);
        EXPECT_EQ(w1, w2) << c.bad;
        EXPECT_EQ(h1, h2) << c.bad;
    }
    for (const char *tail : {"\xE2\x82", "\xF0", "\xF0\x9F\x98"}) {
        const size_t n = std::strlen(tail) + 1;
        std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), tail, n);
        uint32_t w = 0;
        EXPECT_EQ(TavrineAssets_MeasureText(font, exact.get(), &w, nullptr), 1);
        EXPECT_GT(w, 0u);
    }
    TavrineAssets_CloseFont(font);
}

// What the bitmap test fonts hold (data/make_assets.py): 6 x 8 cells, '#' set.
const char *const kGlyphA[8] = {"..#...", ".#.#..", "#...#.", "#####.",
                                "#...#.", "#...#.", "......", "......"};

TEST(AssetFonts, BitmapFontsDrawTheirGlyphsAsTheyAre) {
    for (const char *name :
         {"test8x6.psfu", "test8x6.psfu.gz", "test8.psf", "test8.bdf", "test8.pcf"}) {
        SCOPED_TRACE(name);
        TavrineAssetsFont *font = TavrineAssets_OpenFont(DataPath(name).c_str(), 8);
        ASSERT_NE(font, nullptr) << TavrineAssets_LastError();
        Display d(40, 20, TAVRINE_FORMAT_565);
        Tavrine_ClearScreen(d.screen(), 0, 0, 0);
        // Two lines of A, the second one line height (8) below the first.
        ASSERT_EQ(TavrineAssets_DrawText(d.screen(), font, "A\nA", 3, 2, 255, 255, 255), 1);
        const uint32_t lineHeight = 8;
        // The bitmap fonts' ascent is their glyphs' top: each cell starts at the line's y.
        for (uint32_t line = 0; line < 2; ++line) {
            for (uint32_t row = 0; row < 8; ++row) {
                for (uint32_t col = 0; col < 6; ++col) {
                    const bool set = kGlyphA[row][col] == '#';
                    EXPECT_EQ(d.at(3 + col, 2 + line * lineHeight + row), set ? 0xFFFF : 0)
                        << line << " " << row << " " << col;
                }
            }
        }
        TavrineAssets_CloseFont(font);
    }
}

// FreeType's rendering of the same glyphs, at the pen positions the text's advances and kerning
// give, blended by hand: c = 0 leaves the pixel, 255 stores the colour, any other c blends
// (new * c + old * (255 - c)) >> 8 with the old pixel read back.
TEST(AssetFonts, TrueTypeTextIsFreeTypesRenderingBlended) {
    const char *text = "AVAWAY Tavrine, wörld! 0123 To\nfly";
    for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
        Display got(320, 60, format);
        Tavrine_ClearScreen(got.screen(), 20, 40, 60);
        TavrineAssetsFont *font = TavrineAssets_OpenFont(kDejaVu, 16);
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(TavrineAssets_DrawText(got.screen(), font, text, 5, 7, 250, 200, 10), 1);
        std::vector<uint16_t> drawn(got.screen(), got.screen() + 320 * 60);
        // Drawn again with the cache warm: the same pixels.
        Tavrine_ClearScreen(got.screen(), 20, 40, 60);
        TavrineAssets_DrawText(got.screen(), font, text, 5, 7, 250, 200, 10);
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), got.screen()));
        TavrineAssets_CloseFont(font);

        Tavrine_ClearScreen(got.screen(), 20, 40, 60);
        FT_Library library;
        FT_Face face;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, kDejaVu, 0, &face), 0);
        FT_Set_Pixel_Sizes(face, 0, 16);
        ASSERT_TRUE(FT_HAS_KERNING(face));
        const int64_t ascent = (face->size->metrics.ascender + 63) >> 6;
        const int64_t lineHeight = (face->size->metrics.height + 63) >> 6;
        int64_t pen = 0, line = 0;
        FT_UInt previous = 0;
        bool kerned = false;
        for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s != 0;) {
            uint32_t c = *s++;
            if (c >= 0xC0) c = (c & 0x1F) << 6 | (*s++ & 0x3F);  // the text's one é-like pair
            if (c == '\n') {
                pen = 0, previous = 0, ++line;
                continue;
            }
            const FT_UInt index = FT_Get_Char_Index(face, c);
            if (previous != 0) {
                FT_Vector k{};
                FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
                kerned = kerned || k.x != 0;
                pen += k.x;
            }
            ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER), 0);
            const FT_Bitmap &bm = face->glyph->bitmap;
            const int64_t gx = 5 + ((pen + 32) >> 6) + face->glyph->bitmap_left;
            const int64_t gy = 7 + ascent + line * lineHeight - face->glyph->bitmap_top;
            for (uint32_t y = 0; y < bm.rows; ++y) {
                for (uint32_t x = 0; x < bm.width; ++x) {
                    const unsigned cov = bm.buffer[y * uint32_t(bm.pitch) + x];
                    const uint32_t px = uint32_t(gx + x), py = uint32_t(gy + y);
                    if (cov == 0) continue;
                    if (cov == 255) {
                        Tavrine_SetPixel(got.screen(), px, py, 250, 200, 10);
                        continue;
                    }
                    unsigned char r = 0, g = 0, b = 0;
                    Tavrine_GetPixel(got.screen(), px, py, &r, &g, &b);
                    Tavrine_SetPixel(got.screen(), px, py, (250 * cov + r * (255 - cov)) >> 8,
                                     (200 * cov + g * (255 - cov)) >> 8,
                                     (10 * cov + b * (255 - cov)) >> 8);
                }
            }
            pen += face->glyph->advance.x;
            previous = index;
        }
        EXPECT_TRUE(kerned) << "the text has pairs the font kerns";
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        size_t differ = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            differ += drawn[i] != got.screen()[i];
        EXPECT_EQ(differ, 0u) << "format " << format;
    }
}

}  // namespace
