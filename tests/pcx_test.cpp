// The PCX loader: what it draws from ordinary files, and that no file makes it draw anywhere but
// on the image's own rectangle of the display or keep going longer than the file lasts. What it
// shares with the BMP loader is tested over both in loader_test.cpp.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/image_files.h"
#include "support/variant_files.h"
#include "tavrine.h"
#include "tavrine_host.h"

using namespace tavrine_test;

namespace {

class LoadPCX : public DrawStateTest {};

void ExpectLikeReference(const Bytes &file, const std::string &what) {
    ExpectSameAsReferenceEverywhere(file, Tavrine_LoadPCX, ReferencePcx, what);
}

PcxHeader Window(uint16_t width, uint16_t height, uint16_t bytesPerLine) {
    return {0, 0, uint16_t(width - 1), uint16_t(height - 1), bytesPerLine};
}

TEST_F(LoadPCX, DrawsTheDecodedIndicesAtColumnAndRow) {
    using Drawn = std::tuple<uint32_t, uint32_t, uint8_t>;  // x, y, palette index
    const struct {
        const char *what;
        PcxHeader header;
        Bytes data;
        std::vector<Drawn> drawn;
    } cases[] = {
        {"two runs, one per line",
         PcxWindow(4, 2, 4),
         {0xC4, 5, 0xC4, 7},
         {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}, {3, 0, 5}, {0, 1, 7}, {1, 1, 7}, {2, 1, 7}, {3, 1, 7}}},
        {"the last byte of each line is not drawn",
         PcxWindow(3, 2, 4),
         {1, 2, 3, 4, 5, 6, 7, 8},
         {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {0, 1, 5}, {1, 1, 6}, {2, 1, 7}}},
        {"indices of 192 and more as runs of one",
         PcxWindow(2, 1, 2),
         {0xC1, 0xC5, 0xC1, 0xFF},
         {{0, 0, 0xC5}, {1, 0, 0xFF}}},
        {"a run carries on into the next line",
         PcxWindow(3, 2, 3),
         {0xC4, 9, 0xC2, 10},
         {{0, 0, 9}, {1, 0, 9}, {2, 0, 9}, {0, 1, 9}, {1, 1, 10}, {2, 1, 10}}},
        {"an empty run still takes its index",
         PcxWindow(2, 1, 2),
         {0xC0, 5, 3, 4},
         {{0, 0, 3}, {1, 0, 4}}},
        {"drawn from column 0 whatever xmin and ymin say",
         {10, 5, 19, 5, 10},
         {0xCA, 9},
         {{0, 0, 9}, {1, 0, 9}, {2, 0, 9}, {3, 0, 9}, {4, 0, 9}, {5, 0, 9}, {6, 0, 9}, {7, 0, 9}}},
        {"height 0", {0, 1, 3, 0, 4}, {0xC8, 5}, {}},
        {"bytes per line 0", {0, 0, 3, 1, 0}, {0xC8, 5}, {}},
        {"width 0", {1, 0, 0, 1, 4}, {0xC8, 5}, {}},
        {"a run past the last line stops there",
         PcxWindow(3, 2, 3),
         {0xFF, 6},
         {{0, 0, 6}, {1, 0, 6}, {2, 0, 6}, {0, 1, 6}, {1, 1, 6}, {2, 1, 6}}},
        {"a width beyond the line",
         {0, 0, 9, 1, 2},
         {1, 2, 3, 4},
         {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}}},
    };
    const PcxPalette pal = TestPalette();
    for (const auto &c : cases) {
        const Bytes file = PcxFile(c.header, c.data, pal);
        std::vector<DrawnPixel> drawn;
        for (const auto &[x, y, index] : c.drawn)
            drawn.push_back({x, y, pal[index]});
        ExpectDrawsExactly(Tavrine_LoadPCX, file, 8, 4, drawn, c.what);
        ExpectLikeReference(file, c.what);
    }
}

TEST_F(LoadPCX, RunsAreNotDrawnPastTheLastLine) {
    // A display taller and wider than the image: in every mode, the rows below stay as they were.
    const TempFile f(PcxFile(PcxWindow(4, 2, 4), {0xFF, 5, 0xFF, 6}, TestPalette()));
    for (int32_t mode : kEveryMode) {
        GuardedDisplay d(6, 5);
        ASSERT_TRUE(d.Install());
        Tavrine_SetDrawMode(mode);
        ASSERT_EQ(Tavrine_LoadPCX(f.path(), d.surface()), 1);
        EXPECT_EQ(d.CountNot(0), 8u) << mode;
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                EXPECT_EQ(d.at(x, y) != 0, x < 4 && y < 2) << x << "," << y << " mode " << mode;
        EXPECT_TRUE(d.GuardsIntact());
    }
}

// Shorter files are refused (Loader.FileShorterThanWhatItMustReadFirstReturnsZero); at exactly
// 896 bytes, header and palette only, the palette is also the data. Its first entry, 255, 3, ...,
// reads as a run of 63 pixels of index 3, which fills the 4 x 4 image.
TEST_F(LoadPCX, HeaderAndPaletteAloneAreAFile) {
    Bytes file = PcxFile(PcxWindow(4, 4, 4), {}, TestPalette());
    file.erase(file.begin() + 128);
    ASSERT_EQ(file.size(), 896u);
    const TempFile f(file);
    GuardedDisplay d(8, 8);
    ASSERT_TRUE(d.Install());
    EXPECT_EQ(Tavrine_LoadPCX(f.path(), d.surface()), 1);
    EXPECT_EQ(d.CountNot(0), 16u);
}

TEST_F(LoadPCX, NegativeWidthOrHeightDrawsNothing) {
    const struct {
        const char *what;
        PcxHeader header;
    } cases[] = {
        {"width -2", {5, 0, 2, 3, 4}},
        {"height -1, whose line count wraps in 32 bits", {0, 2, 3, 0, 4}},
        {"height -65534", {0, 65535, 3, 0, 2}},
        {"both negative", {65535, 65535, 0, 0, 65535}},
    };
    for (const auto &c : cases) {
        const Bytes file = PcxFile(c.header, Bytes(200, 0xC0 | 63), TestPalette());
        const TempFile f(file);
        for (int32_t mode : kEveryMode) {
            GuardedDisplay d(8, 8);
            ASSERT_TRUE(d.Install());
            Tavrine_SetDrawMode(mode);
            EXPECT_EQ(Tavrine_LoadPCX(f.path(), d.surface()), 1) << c.what;
            EXPECT_EQ(d.CountNot(0), 0u) << c.what << " mode " << mode;
        }
        ExpectLikeReference(file, c.what);
    }
}

TEST_F(LoadPCX, HugeHeadersStayOnTheDisplayAndEnd) {
    const struct {
        const char *what;
        PcxHeader header;
    } cases[] = {
        {"65536 x 65536, 65535 bytes per line", {0, 0, 65535, 65535, 65535}},
        {"65536 wide, one byte per line", {0, 0, 65535, 65535, 1}},
        {"one wide, 65535 bytes per line", {0, 0, 0, 65535, 65535}},
        {"a little larger than the display", {0, 0, 16, 16, 17}},
        {"17 wide, 3 bytes per line", {0, 0, 16, 16, 3}},
    };
    std::mt19937 rng(7);
    for (const auto &c : cases) {
        Bytes data;
        for (int i = 0; i < 3000; ++i)
            data.push_back(uint8_t(rng()));
        ExpectLikeReference(PcxFile(c.header, data, TestPalette()), c.what);
    }
}

// Every cut of a file is drawn in Loader.TruncatedFileDrawsWhatItHolds.
TEST_F(LoadPCX, TruncatedFileDrawsWhatItHolds) {
    std::mt19937 rng(17);
    const Bytes stream = RandomStream(10, 6, rng);
    // A writer that stopped early: half the data, then the palette. Decoding runs on into the
    // marker and the palette, as far as the file goes.
    const Bytes encoded = PcxEncode(stream, 10);
    const Bytes half(encoded.begin(), encoded.begin() + encoded.size() / 2);
    ExpectLikeReference(PcxFile(PcxWindow(9, 6, 10), half, TestPalette()), "half the data");
    ExpectLikeReference(PcxFile(PcxWindow(9, 6, 10), {0xC5}, TestPalette()), "a run without index");
}

// The stream is read a block of 4096 bytes at a time, so a run's code can be the last byte of one
// block and its index the first of the next. One single index and then nothing but two-byte runs
// puts a run code at every odd offset of the data, so on the last byte of every block, whether
// the blocks start at the data (offset 128) or at multiples of 4096 in the file. The runs at the
// first boundaries have indices of 192 and above, which would draw as runs of their own if they
// were taken for codes, and one is a run of length 0.
TEST_F(LoadPCX, RunSplitAcrossReadBlocksDrawsItsIndex) {
    constexpr uint32_t kWidth = 64;
    const PcxPalette palette = TestPalette();
    Bytes encoded = {0x11}, decoded = {0x11};
    std::mt19937 rng(4096);
    while (encoded.size() < 3 * 4096) {
        uint8_t count = uint8_t(1 + rng() % 3), index = uint8_t(rng());
        // The last byte of the first block, counted from the data's start or from the file's.
        if (encoded.size() == 4095) count = 42, index = 0xC7;
        if (encoded.size() == 4096 - 129) count = 0, index = 0xC3;
        encoded.insert(encoded.end(), {uint8_t(0xC0 | count), index});
        decoded.insert(decoded.end(), count, index);
    }
    while (decoded.size() % kWidth != 0) {
        encoded.push_back(0x22);
        decoded.push_back(0x22);
    }
    ASSERT_EQ(encoded[4095], 0xC0 | 42);
    ASSERT_EQ(encoded[4096], 0xC7);
    ASSERT_EQ(encoded[4096 - 129], 0xC0);
    ASSERT_EQ(encoded[4096 - 128], 0xC3);
    const uint32_t height = uint32_t(decoded.size() / kWidth);
    const Bytes file = PcxFile(PcxWindow(kWidth, uint16_t(height), kWidth), encoded, palette);
    ASSERT_GT(file.size(), 128u + 3 * 4096);

    const TempFile f(file);
    GuardedDisplay got(kWidth, height + 2), want(kWidth, height + 2);
    ASSERT_TRUE(want.Install());
    for (size_t n = 0; n < decoded.size(); ++n) {
        const Rgb c = palette[decoded[n]];
        Tavrine_SetPixel(want.surface(), uint32_t(n % kWidth), uint32_t(n / kWidth), c.r, c.g, c.b);
    }
    ASSERT_TRUE(got.Install());
    EXPECT_EQ(Tavrine_LoadPCX(f.path(), got.surface()), 1);
    EXPECT_TRUE(SamePixels(got, want));
    EXPECT_TRUE(got.GuardsIntact());
    // In every mode and format too, on a display tall enough for the lines that hold the split
    // runs: decoding stops at the last visible line.
    for (int32_t mode : kEveryMode) {
        for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
            ExpectSameAsReference(file, Tavrine_LoadPCX, ReferencePcx,
                                  {kWidth, height, 2, 2 * kWidth + 6}, format, mode,
                                  "runs split across blocks");
        }
    }
}

TEST_F(LoadPCX, FilesOfManyBlocksReadTheSame) {
    // The palette lies blocks away from the header, runs straddle block boundaries, and long
    // stretches of lines are beyond the display.
    std::mt19937 rng(31);
    const struct {
        const char *what;
        uint16_t width, height, bytesPerLine;
        bool runsAcrossLines;
    } cases[] = {
        {"700 x 60", 700, 60, 700, false},
        {"251 x 333, runs across lines", 251, 333, 252, true},
        {"30 x 3000", 30, 3000, 30, false},
    };
    for (const auto &c : cases) {
        const Bytes stream = RandomStream(c.bytesPerLine, c.height, rng);
        const Bytes file = PcxFile(
            PcxWindow(c.width, c.height, c.bytesPerLine),
            PcxEncode(stream, c.bytesPerLine, c.runsAcrossLines ? &rng : nullptr), TestPalette());
        ExpectLargeFileLikeReference(file, Tavrine_LoadPCX, ReferencePcx, c.what);
    }
}

// ---- The other kinds: planes of 8 and 1 bits, packed 2 and 4 bits, stored data ---------------

namespace variants {

using tavrine_test::PcxSpec;
using tavrine_test::PcxVariantFile;
using tavrine_test::ReferencePcxVariant;

void ExpectLikeVariantReference(const Bytes &file, const std::string &what) {
    ExpectSameAsReferenceEverywhere(file, Tavrine_LoadPCX, ReferencePcxVariant, what);
}

std::array<Rgb, 16> HeaderColours(uint32_t seed) {
    std::array<Rgb, 16> out{};
    const std::vector<Rgb> colours = tavrine_test::VariantPalette(16, seed);
    std::copy(colours.begin(), colours.end(), out.begin());
    return out;
}

// A file of the given kind: `lines` scan lines of random plane bytes, encoded (runs across lines
// and planes among them) or stored.
Bytes PlanarFile(PcxSpec spec, uint16_t width, uint16_t height, uint16_t bytesPerLine,
                 std::mt19937 &rng) {
    spec.window = Window(width, height, bytesPerLine);
    const Bytes stream = RandomStream(uint32_t(bytesPerLine) * spec.planes, height, rng);
    const Bytes data =
        spec.encoding == 0 ? stream : PcxEncode(stream, uint32_t(bytesPerLine) * spec.planes, &rng);
    return PcxVariantFile(spec, data);
}

struct Kind {
    const char *what;
    uint8_t bits, planes;
};
constexpr Kind kKinds[] = {
    {"three 8-bit planes", 8, 3}, {"four 8-bit planes", 8, 4},  {"one 1-bit plane", 1, 1},
    {"two 1-bit planes", 1, 2},   {"three 1-bit planes", 1, 3}, {"four 1-bit planes", 1, 4},
    {"one 2-bit plane", 2, 1},    {"one 4-bit plane", 4, 1},
};

TEST_F(LoadPCX, PlanarKindsMatchThePlainReading) {
    std::mt19937 rng(5);
    for (const Kind &k : kKinds) {
        for (uint8_t encoding : {uint8_t(1), uint8_t(0)}) {
            for (uint16_t width : {1, 2, 3, 7, 8, 9, 17}) {
                const uint16_t least = uint16_t((width * k.bits + 7) / 8);
                for (uint16_t bytesPerLine : {least, uint16_t(least + 1), uint16_t(least + 2)}) {
                    PcxSpec spec(k.bits, k.planes, encoding);
                    spec.headerPalette = HeaderColours(width);
                    const uint16_t height = width == 17 ? 15 : 3;
                    ExpectLikeVariantReference(PlanarFile(spec, width, height, bytesPerLine, rng),
                                               std::string(k.what) +
                                                   (encoding == 0 ? ", stored" : "") + ", width " +
                                                   std::to_string(width) + ", bytes per line " +
                                                   std::to_string(bytesPerLine));
                }
            }
        }
    }
}

TEST_F(LoadPCX, PlanesGiveChannelsAndIndexBits) {
    const std::array<Rgb, 16> colours = HeaderColours(1);
    const struct {
        const char *what;
        PcxSpec spec;
        Bytes data;
        std::vector<DrawnPixel> drawn;
    } cases[] = {
        {"red, green and blue planes, a byte of padding in each",
         PcxSpec(8, 3, 1, Window(2, 1, 3)),
         {10, 20, 99, 30, 40, 99, 50, 60, 99},
         {{0, 0, {10, 30, 50}}, {1, 0, {20, 40, 60}}}},
        {"the alpha plane: 0 leaves the pixel alone",
         PcxSpec(8, 4, 1, Window(3, 1, 3)),
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 1, 0xC1, 0xFF},
         {{1, 0, {20, 50, 80}}, {2, 0, {30, 60, 90}}}},
        {"a run carries on from one plane into the next",
         PcxSpec(8, 3, 1, Window(2, 1, 2)),
         {0xC3, 70, 0xC3, 90},
         {{0, 0, {70, 70, 90}}, {1, 0, {70, 90, 90}}}},
        {"four 1-bit planes: plane n is bit n of the index",
         PcxSpec(1, 4, 1, Window(4, 1, 1)),
         {0x50, 0x30, 0x10, 0xC1, 0xF0},
         {{0, 0, colours[0x8]}, {1, 0, colours[0x9]}, {2, 0, colours[0xA]}, {3, 0, colours[0xF]}}},
        {"2-bit pixels, the leftmost in the top bits",
         PcxSpec(2, 1, 1, Window(5, 1, 2)),
         {0x1B, 0xC1, 0xC0},
         {{0, 0, colours[0]},
          {1, 0, colours[1]},
          {2, 0, colours[2]},
          {3, 0, colours[3]},
          {4, 0, colours[3]}}},
        {"4-bit pixels",
         PcxSpec(4, 1, 1, Window(3, 1, 2)),
         {0xC1, 0xE2, 0x3F},
         {{0, 0, colours[0xE]}, {1, 0, colours[2]}, {2, 0, colours[3]}}},
        {"stored: bytes of 192 and more are data",
         PcxSpec(8, 3, 0, Window(1, 2, 1)),
         {0xC5, 0xFF, 0xC0, 1, 2, 3},
         {{0, 0, {0xC5, 0xFF, 0xC0}}, {0, 1, {1, 2, 3}}}},
    };
    for (auto c : cases) {
        c.spec.headerPalette = colours;
        const Bytes file = PcxVariantFile(c.spec, c.data);
        ExpectDrawsExactly(Tavrine_LoadPCX, file, 6, 3, c.drawn, c.what);
        ExpectLikeVariantReference(file, c.what);
    }
}

TEST_F(LoadPCX, HeaderPalettesTheWritersLeaveEmpty) {
    // One 1-bit plane, pixels 0 and 1.
    PcxSpec mono(1, 1, 1, Window(2, 1, 1));
    // Four planes, indices 1 and 6.
    PcxSpec planes(1, 4, 1, Window(2, 1, 1));
    const Bytes monoData = {0x40}, planesData = {0x80, 0x40, 0x40, 0x00};
    const std::array<Rgb, 16> colours = HeaderColours(2);
    const struct {
        const char *what;
        const PcxSpec &spec;
        const Bytes &data;
        std::array<Rgb, 16> header;
        Rgb first, second;
    } cases[] = {
        {"1 bit: the header's first two colours", mono, monoData, colours, colours[0], colours[1]},
        {"1 bit: both black is black and white", mono, monoData, {}, {0, 0, 0}, {255, 255, 255}},
        {"16 colours from the header", planes, planesData, colours, colours[1], colours[6]},
        {"an empty header is the EGA palette",
         planes,
         planesData,
         {},
         {0, 0, 0xAA},
         {0xAA, 0x55, 0}},
    };
    for (const auto &c : cases) {
        PcxSpec spec = c.spec;
        spec.headerPalette = c.header;
        const TempFile f(PcxVariantFile(spec, c.data));
        GuardedDisplay got(2, 1), want(2, 1);
        ASSERT_TRUE(want.Install());
        Tavrine_SetPixel(want.surface(), 0, 0, c.first.r, c.first.g, c.first.b);
        Tavrine_SetPixel(want.surface(), 1, 0, c.second.r, c.second.g, c.second.b);
        ASSERT_TRUE(got.Install());
        EXPECT_EQ(Tavrine_LoadPCX(f.path(), got.surface()), 1) << c.what;
        EXPECT_TRUE(SamePixels(got, want)) << c.what;
    }
}

TEST_F(LoadPCX, StoredEightBitPlaneUsesTheEndPalette) {
    PcxSpec spec(8, 1, 0, Window(3, 2, 4));
    spec.endPalette = TestPalette();
    const Bytes file = PcxVariantFile(spec, {0xC5, 0xFF, 1, 9, 2, 3, 0xC0, 9});
    const TempFile f(file);
    GuardedDisplay d(4, 2);
    ASSERT_TRUE(d.Install());
    ASSERT_EQ(Tavrine_LoadPCX(f.path(), d.surface()), 1);
    const PcxPalette pal = TestPalette();
    const uint8_t drawn[2][3] = {{0xC5, 0xFF, 1}, {2, 3, 0xC0}};
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) {
            const Rgb c = pal[drawn[y][x]];
            EXPECT_EQ(d.at(x, y), Rgb565(c.r >> 3, c.g >> 2, c.b >> 3)) << x << "," << y;
        }
        EXPECT_EQ(d.at(3, y), 0);
    }
    ExpectLikeVariantReference(file, "stored 8-bit");
    // Like the encoded kind, it needs its palette.
    const TempFile cut(Bytes(file.begin(), file.begin() + 128 + 767));
    EXPECT_EQ(Tavrine_LoadPCX(cut.path(), d.surface()), 0);
}

TEST_F(LoadPCX, SmallOneBitFilesNeedNoPalette) {
    PcxSpec spec(1, 1, 1, Window(8, 1, 2));
    const Bytes file = PcxVariantFile(spec, {0xAA, 0});
    ASSERT_EQ(file.size(), 130u);
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        const TempFile f(Bytes(file.begin(), file.begin() + cut));
        GuardedDisplay d(8, 1);
        ASSERT_TRUE(d.Install());
        d.Fill(7);
        EXPECT_EQ(Tavrine_LoadPCX(f.path(), d.surface()), cut < 128 ? 0 : 1) << cut;
        EXPECT_EQ(d.CountNot(7), cut >= 129 ? 8u : 0u) << cut;
    }
}

TEST_F(LoadPCX, LinesWiderThanAChunkOnAWideDisplay) {
    // Lines of more pixels than the decoder gathers at once: the later parts of each plane are
    // found again after the first pass, in encoded and stored files, whole and cut.
    std::mt19937 rng(8);
    const struct {
        Kind kind;
        uint16_t width, height, bytesPerLine;
    } cases[] = {
        {{"three 8-bit planes", 8, 3}, 2500, 3, 2502},
        {{"four 8-bit planes", 8, 4}, 1500, 2, 1500},
        {{"four 1-bit planes", 1, 4}, 3000, 3, 376},
        {{"one 4-bit plane", 4, 1}, 2049, 2, 1026},
    };
    for (const auto &c : cases) {
        for (uint8_t encoding : {uint8_t(1), uint8_t(0)}) {
            PcxSpec spec(c.kind.bits, c.kind.planes, encoding);
            spec.headerPalette = HeaderColours(3);
            const Bytes file = PlanarFile(spec, c.width, c.height, c.bytesPerLine, rng);
            for (const DisplayShape &shape :
                 {DisplayShape{2600, 4, 2, 5300}, DisplayShape{1100, 3, -2, 2200}}) {
                for (int32_t mode : kEveryMode) {
                    ExpectSameAsReference(file, Tavrine_LoadPCX, ReferencePcxVariant, shape,
                                          TAVRINE_FORMAT_565, mode, c.kind.what);
                    ExpectSameAsReference(Bytes(file.begin(), file.begin() + file.size() * 3 / 5),
                                          Tavrine_LoadPCX, ReferencePcxVariant, shape,
                                          TAVRINE_FORMAT_555, mode,
                                          std::string(c.kind.what) + ", cut");
                }
            }
        }
    }
}

TEST_F(LoadPCX, VariantsCutAtEveryByte) {
    ExpectEveryCutLikeReference(
        {"im_rgb24.pcx", "im_rgba32.pcx", "im_rgb24_stored.pcx", "nb_planes1.pcx", "nb_planes4.pcx",
         "nb_packed2.pcx", "nb_packed4.pcx", "pil_rgb24.pcx", "im_pal8_stored.pcx"},
        Tavrine_LoadPCX, ReferencePcxVariant, 128, 21);
}

TEST_F(LoadPCX, VariantsWithHugeHeadersStayOnTheDisplayAndEnd) {
    std::mt19937 rng(12);
    Bytes data;
    for (int i = 0; i < 4000; ++i)
        data.push_back(uint8_t(rng()));
    for (const Kind &k : kKinds) {
        for (const PcxHeader &window :
             {PcxHeader{0, 0, 65535, 65535, 65535}, PcxHeader{0, 0, 65535, 3, 1},
              PcxHeader{0, 0, 2, 65535, 65535}, PcxHeader{9, 9, 2, 3, 4}}) {
            for (uint8_t encoding : {uint8_t(1), uint8_t(0)}) {
                PcxSpec spec(k.bits, k.planes, encoding, window);
                spec.headerPalette = HeaderColours(4);
                ExpectLikeVariantReference(PcxVariantFile(spec, data), k.what);
            }
        }
    }
}

TEST_F(LoadPCX, KindsOffTheListDrawAsEveryFileDidBefore) {
    std::mt19937 rng(3);
    const Bytes stream = RandomStream(12, 6, rng);
    const Bytes data = PcxEncode(stream, 12, &rng);
    const struct {
        uint8_t bits, planes, encoding;
    } cases[] = {{8, 2, 1},  {4, 2, 1}, {2, 2, 0}, {1, 5, 1}, {8, 5, 0},
                 {16, 1, 1}, {0, 0, 1}, {3, 1, 1}, {8, 0, 0}};
    for (const auto &c : cases) {
        PcxSpec spec(c.bits, c.planes, c.encoding, Window(9, 6, 12));
        spec.endPalette = TestPalette();
        // ReferencePcx is the reading every file had before the other kinds.
        ExpectSameAsReferenceEverywhere(
            PcxVariantFile(spec, data), Tavrine_LoadPCX, ReferencePcx,
            std::to_string(c.planes) + " planes of " + std::to_string(c.bits) + " bits");
    }
}

TEST_F(LoadPCX, RandomVariantFilesMatchThePlainReading) {
    std::mt19937 rng(1234);
    for (int i = 0; i < 300; ++i) {
        const Kind &k = kKinds[rng() % std::size(kKinds)];
        const uint16_t width = uint16_t(rng() % 30), height = uint16_t(rng() % 12);
        const uint16_t bytesPerLine = uint16_t((width * k.bits + 7) / 8 + rng() % 3);
        PcxSpec spec(k.bits, k.planes, uint8_t(rng() % 3 == 0 ? 0 : 1 + rng() % 3));
        if (rng() % 2) spec.headerPalette = HeaderColours(rng());
        Bytes file = PlanarFile(spec, width, height, bytesPerLine, rng);
        if (rng() % 3 == 0) file.resize(rng() % (file.size() + 1));
        ExpectSameAsReferenceOnSomeDisplay(file, Tavrine_LoadPCX, ReferencePcxVariant, rng,
                                           "random file " + std::to_string(i));
        if (testing::Test::HasFailure()) return;
    }
}

}  // namespace variants

}  // namespace
