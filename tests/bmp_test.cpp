// The BMP loader: what it draws from ordinary files, and that no file makes it draw anywhere but
// on the display or keep going longer than the file lasts. What it shares with the PCX loader is
// tested over both in loader_test.cpp.
#include <gtest/gtest.h>

#include <random>

#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/image_files.h"
#include "tavrine.h"
#include "tavrine_host.h"

using namespace tavrine_test;

namespace {

class LoadBMP : public DrawStateTest {};

void ExpectLikeReference(const Bytes &file, const std::string &what) {
    ExpectSameAsReferenceEverywhere(file, Tavrine_LoadBMP, ReferenceBmp, what);
}

TEST_F(LoadBMP, StoredRowsGoBottomUpInBlueGreenRedOrder) {
    // 2 x 2: each row 6 pixel bytes and 2 bytes of padding.
    Bytes file = BmpHeader(2, 2, 54);
    file.insert(file.end(), {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x99, 0x99,    // y = 1
                             0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x99, 0x99});  // y = 0
    const TempFile f(file);
    for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
        GuardedDisplay d(4, 3, format);
        ASSERT_TRUE(d.Install());
        ASSERT_EQ(Tavrine_LoadBMP(f.path(), d.surface()), 1);
        const bool is565 = format == TAVRINE_FORMAT_565;
        EXPECT_EQ(d.at(0, 1), is565 ? Rgb565(31, 0, 0) : Rgb555(31, 0, 0));
        EXPECT_EQ(d.at(1, 1), is565 ? Rgb565(0, 63, 0) : Rgb555(0, 31, 0));
        EXPECT_EQ(d.at(0, 0), is565 ? Rgb565(0, 0, 31) : Rgb555(0, 0, 31));
        EXPECT_EQ(d.at(1, 0), is565 ? 0xFFFF : 0x7FFF);
        EXPECT_EQ(d.CountNot(0), 4u);
        EXPECT_TRUE(d.GuardsIntact());
    }
}

TEST_F(LoadBMP, RowsOfTwelveBytesHaveNoPadding) {
    const Picture p = RandomPicture(4, 2, 1);
    const Bytes file = BmpFile(p);
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    const TempFile f(file);
    GuardedDisplay d(4, 2);
    ASSERT_TRUE(d.Install());
    ASSERT_EQ(Tavrine_LoadBMP(f.path(), d.surface()), 1);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const Rgb c = p.at(x, y);
            EXPECT_EQ(d.at(x, y), Rgb565(c.r >> 3, c.g >> 2, c.b >> 3)) << x << "," << y;
        }
}

TEST_F(LoadBMP, EveryRowLengthAndModeMatchesPixelByPixelDrawing) {
    // Widths 1 to 8 give every amount of padding; 17 x 13 is larger than every display shape.
    for (uint32_t width = 1; width <= 8; ++width) {
        ExpectLikeReference(BmpFile(RandomPicture(width, 3, width)),
                            "width " + std::to_string(width));
    }
    ExpectLikeReference(BmpFile(RandomPicture(17, 13, 99)), "17x13");
    ExpectLikeReference(BmpFile(RandomPicture(17, 13, 98), BmpOptions().TopDown()),
                        "17x13 top-down");
}

TEST_F(LoadBMP, EmptyImageDrawsNothing) {
    for (const auto &[width, height] : {std::pair{0u, 5u}, {5u, 0u}, {0u, 0u}}) {
        Bytes file = BmpHeader(width, height, 54);
        file.resize(file.size() + 64, 0xAB);
        const TempFile f(file);
        GuardedDisplay d(8, 8);
        ASSERT_TRUE(d.Install());
        EXPECT_EQ(Tavrine_LoadBMP(f.path(), d.surface()), 1);
        EXPECT_EQ(d.CountNot(0), 0u) << width << "x" << height;
    }
}

TEST_F(LoadBMP, TruncatedFileDrawsTheWholePixelsItHolds) {
    // 5 x 4: rows of 15 pixel bytes and one byte of padding. Cut after the first stored row and
    // 7 bytes of the second: row 3 whole and two pixels of row 2.
    const Picture p = RandomPicture(5, 4, 11);
    const Bytes whole = BmpFile(p);
    const TempFile f(Bytes(whole.begin(), whole.begin() + 54 + 16 + 7));
    GuardedDisplay d(8, 8);
    ASSERT_TRUE(d.Install());
    d.Fill(0x0821);
    ASSERT_EQ(Tavrine_LoadBMP(f.path(), d.surface()), 1);
    EXPECT_EQ(d.CountNot(0x0821), 5u + 2u);
    const Rgb last = p.at(1, 2);
    EXPECT_EQ(d.at(1, 2), Rgb565(last.r >> 3, last.g >> 2, last.b >> 3));
    EXPECT_EQ(d.at(2, 2), 0x0821);
    // Every cut point, in both row orders and in the larger header's layout:
    // Loader.TruncatedFileDrawsWhatItHolds.
}

TEST_F(LoadBMP, PixelsStartAtTheDataOffsetWhenItLiesInTheFile) {
    const Picture p = RandomPicture(6, 5, 21);
    const struct {
        const char *what;
        BmpOptions options;
        bool drawsPicture;
    } cases[] = {
        {"124-byte header, pixels at 138", BmpOptions().InfoHeader(124), true},
        {"gap after the headers", BmpOptions().Gap(10), true},
        {"offset 0 read as 54", BmpOptions().OffsetField(0), true},
        {"offset 53 read as 54", BmpOptions().OffsetField(53), true},
        {"offset at the end read as 54", BmpOptions().OffsetField(54 + 5 * 20), true},
        {"offset past the end read as 54", BmpOptions().OffsetField(1000), true},
        {"offset 2^32 - 1 read as 54", BmpOptions().OffsetField(0xFFFFFFFF), true},
        // The field is believed, so what lies at 54 is drawn as pixels.
        {"124-byte header claiming 54", BmpOptions().InfoHeader(124).OffsetField(54), false},
        {"offset into the pixels", BmpOptions().OffsetField(57), false},
    };
    for (const auto &c : cases) {
        const Bytes file = BmpFile(p, c.options);
        if (c.drawsPicture) {
            const TempFile f(file);
            GuardedDisplay got(8, 8), want(8, 8);
            ASSERT_TRUE(want.Install());
            DrawPicture(p, want.surface());
            ASSERT_TRUE(got.Install());
            EXPECT_EQ(Tavrine_LoadBMP(f.path(), got.surface()), 1);
            EXPECT_TRUE(SamePixels(got, want)) << c.what;
        }
        ExpectLikeReference(file, c.what);
    }
}

TEST_F(LoadBMP, NegativeHeightIsATopDownFile) {
    const Picture p = RandomPicture(5, 3, 31);
    const TempFile f(BmpFile(p, BmpOptions().TopDown()));
    GuardedDisplay got(8, 8), want(8, 8);
    ASSERT_TRUE(want.Install());
    DrawPicture(p, want.surface());
    ASSERT_TRUE(got.Install());
    ASSERT_EQ(Tavrine_LoadBMP(f.path(), got.surface()), 1);
    EXPECT_TRUE(SamePixels(got, want));

    // Height -1: one row.
    Bytes one = BmpHeader(2, 0xFFFFFFFF, 54);
    one.insert(one.end(), {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    const TempFile g(one);
    GuardedDisplay d(4, 4);
    ASSERT_TRUE(d.Install());
    ASSERT_EQ(Tavrine_LoadBMP(g.path(), d.surface()), 1);
    EXPECT_EQ(d.at(0, 0), Rgb565(3 >> 3, 2 >> 2, 1 >> 3));
    EXPECT_EQ(d.at(1, 0), Rgb565(6 >> 3, 5 >> 2, 4 >> 3));
    EXPECT_EQ(d.at(0, 1), 0);
    ExpectLikeReference(one, "height -1");
}

TEST_F(LoadBMP, HostileDimensionsStayOnTheDisplayAndEnd) {
    const struct {
        uint32_t width, heightField;
        size_t dataBytes;
    } cases[] = {
        {0xFFFFFFFF, 0x7FFFFFFF, 5000},  // the last stored row is far beyond the file
        {0xFFFFFFFF, 1, 5000},           // one row, longer than the file
        {0xFFFFFFFF, 0x80000000, 5000},  // top-down, 2^31 rows
        {1, 0x7FFFFFFF, 5000},
        {1, 0x80000001, 5000},
        {0x55555556, 2, 600},  // 3 x width wraps to 2 in 32 bits
        {0x60000000, 3, 600},  // 3 x width wraps to 2^29
        {17, 13, 13 * 52},     // a little larger than the display, whole
        {100, 0xFFFFFF00, 3000},
    };
    for (const auto &c : cases) {
        Bytes file = BmpHeader(c.width, c.heightField, 54);
        std::mt19937 rng(c.width ^ c.heightField);
        for (size_t i = 0; i < c.dataBytes; ++i)
            file.push_back(uint8_t(rng()));
        ExpectLikeReference(file,
                            std::to_string(c.width) + " x field " + std::to_string(c.heightField));
    }
}

TEST_F(LoadBMP, FilesOfManyBlocksReadTheSame) {
    // Pixels straddle block boundaries, long stretches off the display are skipped, and in the
    // tall file the rows below the display are passed over before the first visible one.
    const struct {
        const char *what;
        Picture picture;
        BmpOptions options;
    } cases[] = {
        {"700 x 50", RandomPicture(700, 50, 1), BmpOptions()},
        {"700 x 50 top-down, 124-byte header", RandomPicture(700, 50, 2),
         BmpOptions().TopDown().InfoHeader(124)},
        {"21 x 3000", RandomPicture(21, 3000, 3), BmpOptions()},
        {"250 x 330", RandomPicture(250, 330, 4), BmpOptions().Gap(3)},
    };
    for (const auto &c : cases) {
        const Bytes file = BmpFile(c.picture, c.options);
        ExpectLargeFileLikeReference(file, Tavrine_LoadBMP, ReferenceBmp, c.what);
    }
}

// The common tools' files are drawn in the loaders' common tests; ImageMagick's stands for the
// larger header there.
TEST_F(LoadBMP, ImageMagickFileHasTheLargerHeader) {
    // ImageMagick's default layout: a 124-byte header and the pixels at 138.
    const Bytes im = ReadFileBytes(TestDataPath("imagemagick.bmp"));
    ASSERT_GE(im.size(), 54u);
    EXPECT_EQ(im[10], 138);
    EXPECT_EQ(im[14], 124);
}

}  // namespace
