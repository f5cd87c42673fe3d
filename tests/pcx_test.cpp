// The PCX loader: what it draws from ordinary files, and that no file makes it draw anywhere but
// on the image's own rectangle of the display or keep going longer than the file lasts. What it
// shares with the BMP loader is tested over both in loader_test.cpp.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/image_files.h"
#include "tavrine.h"
#include "tavrine_host.h"

using namespace tavrine_test;

namespace {

class LoadPCX : public DrawStateTest {};

void ExpectLikeReference(const Bytes &file, const std::string &what) {
    ExpectSameAsReferenceEverywhere(file, Tavrine_LoadPCX, ReferencePcx, what);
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
        for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
            const TempFile f(file);
            GuardedDisplay got(8, 4, format), want(8, 4, format);
            got.Fill(1);
            want.Fill(1);
            ASSERT_TRUE(want.Install());
            for (const auto &[x, y, index] : c.drawn) {
                Tavrine_SetPixel(want.surface(), x, y, pal[index].r, pal[index].g, pal[index].b);
            }
            ASSERT_TRUE(got.Install());
            EXPECT_EQ(Tavrine_LoadPCX(f.path(), got.surface()), 1) << c.what;
            EXPECT_TRUE(SamePixels(got, want)) << c.what;
            EXPECT_EQ(got.CountNot(1), c.drawn.size()) << c.what;
        }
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

}  // namespace
