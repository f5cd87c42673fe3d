// What the BMP and PCX loaders have in common, as one table over the two: files that cannot be
// opened, files too short to hold what must be read first, files cut anywhere, images larger than
// the display, every draw mode, random files, the files of common tools, and that every file is
// closed. What only one format has lives in its own test file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/image_files.h"
#include "tavrine.h"
#include "tavrine_host.h"

using namespace tavrine_test;

namespace {

struct NamedFile {
    std::string what;
    Bytes bytes;
};

struct FileAndResult {
    Bytes bytes;
    int32_t result;  // what the loader returns for it
};

struct LoaderCase {
    const char *name;
    const char *extension;
    Loader load;
    Reference reference;
    // Files shorter than this are refused with 0: what must be read first is not all there.
    size_t shortestFile;
    // Random colours the format can hold, and a picture made into an ordinary file of the format.
    Picture (*picture)(uint32_t width, uint32_t height, uint32_t seed);
    Bytes (*file)(const Picture &);
    // A whole file, every shorter start of which is refused.
    Bytes (*wholeFile)();
    // Files to cut at every length from shortestFile on.
    std::vector<NamedFile> (*filesToCut)();
    // Random files, the way the format's random-file test has always made them, and its seed.
    Bytes (*randomFile)(std::mt19937 &rng);
    uint32_t randomSeed;
    // Files of common tools in tests/data, each of which decodes to picture.ppm.
    std::vector<const char *> toolFiles;
    // Files of each kind the loader meets (whole, refused, odd), opened again and again.
    std::vector<FileAndResult> (*filesToClose)();
};

// Test names and failure messages show the format.
void PrintTo(const LoaderCase &c, std::ostream *out) {
    *out << c.name;
}

// ---- BMP -------------------------------------------------------------------------------------

Bytes BmpOfPicture(const Picture &p) {
    return BmpFile(p);
}

Bytes WholeBmp() {
    return BmpFile(RandomPicture(3, 3, 3));
}

std::vector<NamedFile> BmpFilesToCut() {
    // 5 x 4: rows of 15 pixel bytes and one byte of padding; in both row orders and in the larger
    // header's layout.
    const Picture p = RandomPicture(5, 4, 11);
    return {{"bottom-up", BmpFile(p)},
            {"top-down", BmpFile(p, BmpOptions().TopDown())},
            {"124-byte header", BmpFile(p, BmpOptions().InfoHeader(124))}};
}

Bytes RandomBmp(std::mt19937 &rng) {
    const Picture p = RandomPicture(rng() % 24, rng() % 20, rng());
    BmpOptions o;
    o.infoHeaderBytes = rng() % 2 ? 124 : 40;
    o.topDown = rng() % 2;
    o.gapBytes = rng() % 3 == 0 ? rng() % 9 : 0;
    Bytes file = BmpFile(p, o);
    if (rng() % 3 == 0) file.resize(54 + rng() % (file.size() - 53));
    return file;
}

std::vector<FileAndResult> BmpFilesToClose() {
    const Bytes whole = BmpFile(RandomPicture(9, 9, 9));
    return {{whole, 1},
            {Bytes(whole.begin(), whole.begin() + 20), 0},    // a short header
            {Bytes(whole.begin(), whole.begin() + 100), 1}};  // short pixels
}

const LoaderCase kBmp = {
    .name = "BMP",
    .extension = "bmp",
    .load = Tavrine_LoadBMP,
    .reference = ReferenceBmp,
    .shortestFile = 54,
    .picture = RandomPicture,
    .file = BmpOfPicture,
    .wholeFile = WholeBmp,
    .filesToCut = BmpFilesToCut,
    .randomFile = RandomBmp,
    .randomSeed = 4242,
    .toolFiles = {"imagemagick.bmp", "netpbm.bmp", "pillow.bmp"},
    .filesToClose = BmpFilesToClose,
};

// ---- PCX -------------------------------------------------------------------------------------

// Colours of the test palette, in short runs, so that a picture encodes to runs and singles.
Picture PalettePicture(uint32_t width, uint32_t height, uint32_t seed) {
    std::mt19937 rng(seed);
    const PcxPalette palette = TestPalette();
    Picture p{width, height, {}};
    const size_t size = size_t(width) * height;
    while (p.pixels.size() < size) {
        const Rgb c = palette[rng() % 256];
        for (uint32_t k = 1 + rng() % 4; k > 0; --k)
            p.pixels.push_back(c);
    }
    p.pixels.resize(size);
    return p;
}

// As the common writers store it: lines of an even number of bytes, each encoded on its own.
Bytes PcxOfPicture(const Picture &p) {
    const PcxPalette palette = TestPalette();
    const uint32_t bytesPerLine = (p.width + 1) & ~1u;
    Bytes stream;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < bytesPerLine; ++x) {
            const Rgb c = x < p.width ? p.at(x, y) : palette[0];
            stream.push_back(
                uint8_t(std::find(palette.begin(), palette.end(), c) - palette.begin()));
        }
    }
    return PcxFile(PcxWindow(uint16_t(p.width), uint16_t(p.height), uint16_t(bytesPerLine)),
                   PcxEncode(stream, bytesPerLine), palette);
}

// Header and palette only: 896 bytes, the palette also read as the data.
Bytes WholePcx() {
    Bytes file = PcxFile(PcxWindow(4, 4, 4), {}, TestPalette());
    file.erase(file.begin() + 128);
    return file;
}

std::vector<NamedFile> PcxFilesToCut() {
    // Every cut leaves a file whose last 768 bytes are taken as its palette.
    std::mt19937 rng(17);
    const Bytes stream = RandomStream(10, 6, rng);
    return {{"9 x 6, runs across lines",
             PcxFile(PcxWindow(9, 6, 10), PcxEncode(stream, 10, &rng), TestPalette())}};
}

Bytes RandomPcx(std::mt19937 &rng) {
    const uint16_t width = uint16_t(rng() % 24), height = uint16_t(rng() % 20);
    const uint16_t bytesPerLine = uint16_t(width + rng() % 3);
    const uint16_t xmin = uint16_t(rng() % 3 == 0 ? rng() : 0);
    const uint16_t ymin = uint16_t(rng() % 3 == 0 ? rng() : 0);
    const PcxHeader header{xmin, ymin, uint16_t(xmin + width - 1), uint16_t(ymin + height - 1),
                           bytesPerLine};
    const Bytes stream = RandomStream(bytesPerLine, height, rng);
    Bytes encoded = PcxEncode(stream, bytesPerLine, rng() % 2 ? &rng : nullptr);
    // Sometimes more data than the image holds, or less.
    if (rng() % 4 == 0) encoded.insert(encoded.end(), {0xFF, uint8_t(rng()), 0xC7, 1});
    if (rng() % 4 == 0) encoded.resize(rng() % (encoded.size() + 1));
    return PcxFile(header, encoded, TestPalette());
}

std::vector<FileAndResult> PcxFilesToClose() {
    const Bytes whole = PcxFile(PcxWindow(4, 4, 4), {0xD0, 3}, TestPalette());
    return {{whole, 1},
            {Bytes(whole.begin(), whole.begin() + 300), 0},     // too short
            {PcxFile({5, 0, 2, 3, 4}, {}, TestPalette()), 1}};  // a negative width
}

const LoaderCase kPcx = {
    .name = "PCX",
    .extension = "pcx",
    .load = Tavrine_LoadPCX,
    .reference = ReferencePcx,
    .shortestFile = 128 + 768,
    .picture = PalettePicture,
    .file = PcxOfPicture,
    .wholeFile = WholePcx,
    .filesToCut = PcxFilesToCut,
    .randomFile = RandomPcx,
    .randomSeed = 2718,
    .toolFiles = {"imagemagick.pcx", "netpbm.pcx", "pillow.pcx"},
    .filesToClose = PcxFilesToClose,
};

// ---- The tests -------------------------------------------------------------------------------

class Loader : public DrawStateTest, public testing::WithParamInterface<LoaderCase> {
  protected:
    const LoaderCase &format() const { return GetParam(); }
    void ExpectLikeReference(const Bytes &file, const std::string &what) const {
        ExpectSameAsReferenceEverywhere(file, format().load, format().reference, what);
    }
};

TEST_P(Loader, UnreadableFilesReturnZeroAndDrawNothing) {
    const std::string missing = testing::TempDir() + "tavrine_no_such_file." + format().extension;
    for (const char *path : {missing.c_str(), static_cast<const char *>(nullptr), "/"}) {
        GuardedDisplay d(8, 8);
        ASSERT_TRUE(d.Install());
        d.Fill(0x1234);
        EXPECT_EQ(format().load(path, d.surface()), 0) << (path ? path : "null");
        EXPECT_EQ(d.CountNot(0x1234), 0u);
        EXPECT_TRUE(d.GuardsIntact());
    }
}

TEST_P(Loader, FileShorterThanWhatItMustReadFirstReturnsZero) {
    const Bytes whole = format().wholeFile();
    ASSERT_GE(whole.size(), format().shortestFile);
    for (size_t cut = 0; cut < format().shortestFile; ++cut) {
        const TempFile f(Bytes(whole.begin(), whole.begin() + cut));
        for (int32_t mode : kEveryMode) {
            GuardedDisplay d(8, 8);
            ASSERT_TRUE(d.Install());
            Tavrine_SetDrawMode(mode);
            EXPECT_EQ(format().load(f.path(), d.surface()), 0) << cut;
            EXPECT_EQ(d.CountNot(0), 0u) << cut;
        }
    }
}

TEST_P(Loader, TruncatedFileDrawsWhatItHolds) {
    for (const NamedFile &file : format().filesToCut()) {
        for (size_t cut = format().shortestFile; cut <= file.bytes.size(); ++cut) {
            ExpectLikeReference(Bytes(file.bytes.begin(), file.bytes.begin() + cut),
                                file.what + ", cut at " + std::to_string(cut));
        }
    }
}

// Larger than the display across, down, or both: in the checked and the direct solid mode only
// the part on the display is drawn, and the bytes of the rest are still consumed, so every
// following row is read from its right place.
TEST_P(Loader, LargeImageIsClippedAndKeepsItsRowsInPlace) {
    const struct {
        uint32_t width, height, seed;
    } sizes[] = {{300, 4, 7}, {5, 400, 8}, {300, 400, 9}};
    for (const auto &size : sizes) {
        const Picture p = format().picture(size.width, size.height, size.seed);
        const TempFile f(format().file(p));
        for (int32_t mode : {DM_CLIP | DM_SOLID, DM_NOCLIP | DM_SOLID}) {
            SCOPED_TRACE(testing::Message()
                         << size.width << "x" << size.height << ", mode " << mode);
            GuardedDisplay d(240, 320), want(240, 320);
            for (uint32_t y = 0; y < std::min(p.height, 320u); ++y)
                for (uint32_t x = 0; x < std::min(p.width, 240u); ++x) {
                    const Rgb c = p.at(x, y);
                    want.at(x, y) = Rgb565(c.r >> 3, c.g >> 2, c.b >> 3);
                }
            ASSERT_TRUE(d.Install());
            Tavrine_SetDrawMode(mode);
            ASSERT_EQ(format().load(f.path(), d.surface()), 1);
            EXPECT_TRUE(SamePixels(d, want));
            EXPECT_TRUE(d.GuardsIntact());
        }
    }
}

// An ordinary file drawn in every mode, both formats and every display shape is what drawing its
// picture pixel by pixel gives.
TEST_P(Loader, EveryModeDrawsThePictureAsSetPixelWould) {
    const Picture p = format().picture(17, 13, 99);
    const TempFile f(format().file(p));
    ExpectDrawsPicture(format().load, f.path(), p);
}

TEST_P(Loader, MatchesPixelByPixelDrawingOnRandomFiles) {
    std::mt19937 rng(format().randomSeed);
    for (int i = 0; i < 200; ++i) {
        const Bytes file = format().randomFile(rng);
        ExpectSameAsReferenceOnSomeDisplay(file, format().load, format().reference, rng,
                                           "random file " + std::to_string(i));
    }
}

TEST_P(Loader, DrawsWhatCommonToolsDecode) {
    const std::optional<Picture> p = ReadPpm(TestDataPath("picture.ppm"));
    ASSERT_TRUE(p.has_value());
    for (const char *name : format().toolFiles) {
        ExpectDrawsPicture(format().load, TestDataPath(name), *p);
    }
}

TEST_P(Loader, ClosesEveryFile) {
    const std::vector<FileAndResult> files = format().filesToClose();
    std::vector<std::unique_ptr<TempFile>> temps;
    for (const FileAndResult &f : files)
        temps.push_back(std::make_unique<TempFile>(f.bytes));
    GuardedDisplay d(8, 8);
    ASSERT_TRUE(d.Install());
    const size_t before = OpenFileCount();
    for (int i = 0; i < 50; ++i) {
        for (size_t k = 0; k < files.size(); ++k) {
            EXPECT_EQ(format().load(temps[k]->path(), d.surface()), files[k].result) << k;
        }
        EXPECT_EQ(format().load("/", d.surface()), 0);
    }
    EXPECT_EQ(OpenFileCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Image, Loader, testing::Values(kBmp, kPcx),
                         [](const testing::TestParamInfo<LoaderCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
