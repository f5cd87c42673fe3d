// The demo's layout at every display size from the smallest common panel (128x128) to 1280x720:
// every part is on the display, no two parts overlap (the blended band, the sprites, the shapes and
// the corner circle included), every text is there, both pictures fit their cells, the panels fill
// their cells, large displays get larger texts, and the rings of the circles panel stay apart.
#include "demo_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tavrine_demo {
// How a failed check shows a text.
void PrintTo(const ShortText &text, std::ostream *out) {
    *out << '"' << text.c_str() << '"';
}
}  // namespace tavrine_demo

namespace {

using tavrine_demo::Box;
using tavrine_demo::Layout;
using tavrine_demo::LayOut;

const std::string kVersion = "Tavrine V0.35A";

struct Part {
    std::string name;
    Box box;
};

std::vector<Part> Parts(const Layout &l) {
    std::vector<Part> parts = {
        {"title", l.title.box},    {"meter label", l.meterLabel.box}, {"HSL label", l.hslLabel.box},
        {"HSL bar", l.hslBar},     {"HSV label", l.hsvLabel.box},     {"HSV bar", l.hsvBar},
        {"status line", l.status}, {"corner circle", l.corner},
    };
    for (int i = 0; i < tavrine_demo::kCellCount; ++i) {
        parts.push_back({"cell " + std::to_string(i), l.cells[i].area});
        parts.push_back({"label of cell " + std::to_string(i), l.cells[i].label.box});
    }
    return parts;
}

bool Overlap(const Box &a, const Box &b) {
    if (a.width == 0 || a.height == 0 || b.width == 0 || b.height == 0) return false;
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool Inside(const Box &inner, const Box &outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// Everything a display of a usable size must show: each part inside the border and below the
// load meter, no two parts on top of each other, each text there, both pictures in their cells.
void ExpectWholeLayout(uint32_t width, uint32_t height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const Layout l = LayOut(width, height, kVersion);
    const Box inside{1, 4, width - 2, height - 5};  // inside the border, below the meter's rows
    const std::vector<Part> parts = Parts(l);
    // The corner is the one part at the display's edge: the circle there is cut by it.
    EXPECT_EQ(l.corner.right(), width) << size;
    EXPECT_EQ(l.corner.bottom(), height) << size;
    EXPECT_GE(l.corner.width, l.cornerRadius + 1) << size << ": the corner circle reaches past it";
    EXPECT_GE(l.corner.height, l.cornerRadius + 1) << size << ": the corner circle reaches past it";
    EXPECT_GE(l.cornerRadius, 5u) << size;
    for (size_t i = 0; i < parts.size(); ++i) {
        ASSERT_GT(parts[i].box.width, 0u) << size << ": " << parts[i].name << " is missing";
        ASSERT_GT(parts[i].box.height, 0u) << size << ": " << parts[i].name << " is missing";
        if (parts[i].name != "corner circle") {
            ASSERT_TRUE(Inside(parts[i].box, inside)) << size << ": " << parts[i].name;
        }
        for (size_t j = 0; j < i; ++j) {
            ASSERT_FALSE(Overlap(parts[i].box, parts[j].box))
                << size << ": " << parts[i].name << " and " << parts[j].name;
        }
    }
    // Each label right under what it names, and clear of its neighbours' (5 pixels: more than
    // the one between the letters of a word), all at the layout's scale.
    const uint32_t s = l.scale;
    for (int i = 0; i < tavrine_demo::kCellCount; ++i) {
        const Box &label = l.cells[i].label.box;
        EXPECT_EQ(label.y, l.cells[i].area.bottom() + 2 * s) << size << ": cell " << i;
        EXPECT_EQ(l.cells[i].label.scale, s) << size << ": cell " << i;
        EXPECT_EQ(label.height, 5 * s) << size << ": cell " << i;
        for (int j = 0; j < i; ++j) {
            const Box &other = l.cells[j].label.box;
            EXPECT_FALSE(Overlap({label.x, label.y, label.width + 5 * s, label.height}, other) ||
                         Overlap({other.x, other.y, other.width + 5 * s, other.height}, label))
                << size << ": the labels of cells " << i << " and " << j << " run together";
        }
        // A panel fills its cell down to its label: the next row's panel starts right under
        // the label, with no idle band between them.
        if (i + l.columns < uint32_t(tavrine_demo::kCellCount)) {
            EXPECT_EQ(l.cells[i + l.columns].area.y, label.bottom() + 3 * s)
                << size << ": below cell " << i;
        }
    }
    for (const tavrine_demo::Text *t : {&l.title, &l.meterLabel, &l.hslLabel, &l.hsvLabel})
        EXPECT_EQ(t->scale, s) << size << ": " << t->text.c_str();
    // The blended band sweeps over its own panel only, and its text fits the panel.
    EXPECT_TRUE(Inside(l.sweep, l.cells[tavrine_demo::kAlphaCell].area)) << size;
    EXPECT_GT(l.bandHeight, 0u) << size;
    EXPECT_LE(l.bandHeight, l.sweep.height) << size;
    EXPECT_GE(l.bandHeight, 5 * l.bandTextScale) << size;
    for (uint32_t alpha : {96u, 100u, tavrine_demo::kMostBandAlpha}) {
        const tavrine_demo::ShortText text =
            tavrine_demo::BandText(alpha, l.sweep.width - 4 * l.bandTextScale, l.bandTextScale);
        EXPECT_NE(text, "") << size << ": alpha " << alpha;
        EXPECT_LE(tavrine_demo::TextWidth(text.view(), l.bandTextScale) + 4 * l.bandTextScale,
                  l.sweep.width)
            << size;
    }
    // The shapes and the four sprites share their panel without overlapping, each sprite's box
    // holds the square images, and they are large enough to tell what they show.
    const Box &panel = l.cells[tavrine_demo::kSpritesCell].area;
    std::vector<Part> sprites = {{"shapes", l.shapes}};
    for (int i = 0; i < tavrine_demo::kSpriteCount; ++i)
        sprites.push_back({"sprite " + std::to_string(i), l.sprites[i]});
    EXPECT_GE(std::min(l.shapes.width, l.shapes.height), 8u) << size;
    EXPECT_GE(l.spriteSide, 8u) << size;
    for (size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_TRUE(Inside(sprites[i].box, panel)) << size << ": " << sprites[i].name;
        if (i > 0) {
            EXPECT_GE(std::min(sprites[i].box.width, sprites[i].box.height), l.spriteSide)
                << size << ": " << sprites[i].name;
        }
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(Overlap(sprites[i].box, sprites[j].box))
                << size << ": " << sprites[i].name << " and " << sprites[j].name;
        }
    }
    EXPECT_EQ(l.title.text.view().rfind(kVersion, 0), 0u) << size;
    EXPECT_EQ(l.hslLabel.text, "HSL") << size;
    EXPECT_EQ(l.hsvLabel.text, "HSV") << size;
    EXPECT_EQ(l.hslBar.height, l.hsvBar.height) << size;
    ASSERT_TRUE(l.picturesFit) << size;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Inside(l.pictures[i], l.cells[i].area)) << size << ": picture " << i;
        EXPECT_EQ(l.pictures[i].width, l.image.width) << size;
        EXPECT_EQ(l.pictures[i].bottom(), l.cells[i].area.bottom())
            << size << ": picture " << i << " is not right above its label";
    }
    // The longest status line a run can have still fits, in its shortest form.
    EXPECT_NE(tavrine_demo::StatusText(100000000, width, height, true, l.status.width, s), "")
        << size;
    // The rings stay apart, and inside their panel, in every frame of their cycle.
    const Box &circles = l.cells[tavrine_demo::kCirclesCell].area;
    for (uint32_t frame = 0; frame < 400; ++frame) {
        const tavrine_demo::Rings rings =
            tavrine_demo::RingRadii(circles.width, circles.height, frame);
        std::vector<uint32_t> radii(rings.begin(), rings.end());
        ASSERT_GE(radii.size(), 2u) << size;
        std::sort(radii.begin(), radii.end());
        for (size_t i = 0; i < radii.size(); ++i) {
            ASSERT_LE(2 * radii[i] + 1, std::min(circles.width, circles.height)) << size;
            if (i > 0) {
                ASSERT_GE(radii[i] - radii[i - 1], tavrine_demo::kRingSpacing)
                    << size << ", frame " << frame << ": rings " << i - 1 << " and " << i
                    << " run together";
            }
        }
    }
}

TEST(DemoLayout, CommonDisplaysShowEveryPartWithTheLargestPicturesThatFit) {
    const struct {
        uint32_t width, height;
        uint32_t columns, pictureWidth, scale;
    } cases[] = {
        {128, 128, 3, 24, 1},  {160, 128, 3, 24, 1},   {128, 160, 3, 36, 1},
        {176, 220, 3, 48, 1},  {220, 176, 4, 48, 1},   {240, 320, 3, 72, 1},
        {320, 240, 4, 72, 1},  {400, 240, 4, 96, 1},   {480, 272, 4, 96, 1},
        {480, 320, 4, 96, 1},  {640, 480, 3, 192, 1},  {800, 480, 4, 192, 2},
        {800, 600, 4, 192, 2}, {1024, 600, 4, 192, 2}, {1280, 720, 4, 288, 3},
        {320, 480, 3, 96, 1},
    };
    for (const auto &c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        ExpectWholeLayout(c.width, c.height);
        const Layout l = LayOut(c.width, c.height, kVersion);
        EXPECT_EQ(l.columns, c.columns) << size;
        EXPECT_EQ(l.image.width, c.pictureWidth) << size;
        // Texts and gaps grow where the display has room for them.
        EXPECT_EQ(l.scale, c.scale) << size;
        // The first cell's label and the meter's are given in full where there is room.
        if (c.width >= 320) {
            EXPECT_EQ(l.cells[tavrine_demo::kBmpCell].label.text, "BMP 24-bit") << size;
            EXPECT_EQ(l.meterLabel.text, "top: load meter") << size;
            EXPECT_EQ(l.title.text, kVersion + " demo") << size;
        }
    }
}

TEST(DemoLayout, EverySizeBetweenTheCommonOnesShowsEveryPart) {
    for (uint32_t width = 128; width <= 1280; width += 7) {
        for (uint32_t height = 128; height <= 720; height += 5)
            ExpectWholeLayout(width, height);
    }
}

// Smaller than any panel the demo is made for: what does not fit is left out, and what is laid
// out stays on the display.
TEST(DemoLayout, TinyDisplaysKeepEveryPartOnTheDisplay) {
    const struct {
        uint32_t width, height;
    } cases[] = {{1, 1}, {8, 8}, {97, 61}, {20, 500}, {500, 20}, {64, 64}};
    for (const auto &c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const Layout l = LayOut(c.width, c.height, kVersion);
        const Box display{0, 0, c.width, c.height};
        for (const Part &p : Parts(l)) {
            if (p.box.width == 0 || p.box.height == 0) continue;
            EXPECT_TRUE(Inside(p.box, display)) << size << ": " << p.name;
        }
        std::vector<Box> sprites(std::begin(l.sprites), std::end(l.sprites));
        sprites.push_back(l.shapes);
        for (const Box &b : sprites) {
            if (b.width == 0 || b.height == 0) continue;
            EXPECT_TRUE(Inside(b, l.cells[tavrine_demo::kSpritesCell].area)) << size;
        }
        if (l.picturesFit) {
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(Inside(l.pictures[i], l.cells[i].area)) << size;
        }
    }
    EXPECT_FALSE(LayOut(97, 61, kVersion).picturesFit);
}

TEST(DemoLayout, TextsTakeTheLongestFormThatFits) {
    EXPECT_EQ(tavrine_demo::TextWidth(""), 0u);
    EXPECT_EQ(tavrine_demo::TextWidth("A"), 5u);
    EXPECT_EQ(tavrine_demo::TextWidth("HSL"), 17u);
    EXPECT_EQ(tavrine_demo::FirstThatFits({"GetPixel x3", "GetPixel", "Get"}, 65), "GetPixel x3");
    EXPECT_EQ(tavrine_demo::FirstThatFits({"GetPixel x3", "GetPixel", "Get"}, 64), "GetPixel");
    EXPECT_EQ(tavrine_demo::FirstThatFits({"GetPixel x3", "GetPixel", "Get"}, 16), "");
    EXPECT_EQ(tavrine_demo::StatusText(39, 320, 240, false, 300), "frame 39  320x240 5-6-5");
    EXPECT_EQ(tavrine_demo::StatusText(39, 320, 240, true, 100), "320x240 5-5-5");
    EXPECT_EQ(tavrine_demo::StatusText(39, 320, 240, true, 41), "320x240");
    EXPECT_EQ(tavrine_demo::StatusText(39, 320, 240, true, 40), "");
    EXPECT_EQ(tavrine_demo::TextWidth("HSL", 3), 51u);
    EXPECT_EQ(tavrine_demo::FirstThatFits({"GetPixel x3", "GetPixel"}, 130, 2), "GetPixel x3");
    EXPECT_EQ(tavrine_demo::FirstThatFits({"GetPixel x3", "GetPixel"}, 129, 2), "GetPixel");
    EXPECT_EQ(tavrine_demo::StatusText(39, 320, 240, true, 82, 2), "320x240");
    EXPECT_EQ(tavrine_demo::StatusText(39, 320, 240, true, 81, 2), "");
    EXPECT_EQ(tavrine_demo::BandText(219, 53), "ALPHA 219");
    EXPECT_EQ(tavrine_demo::BandText(219, 52), "219");
    EXPECT_EQ(tavrine_demo::BandText(219, 16), "");
}

// Where the circles panel is too small for six rings kRingSpacing apart, it draws fewer.
TEST(DemoLayout, RingsKeepTheirSpacingInSmallPanels) {
    const struct {
        uint32_t width, height;
        size_t rings;
    } cases[] = {{28, 19, 3}, {19, 28, 3}, {9, 9, 1}, {100, 60, 6}, {5, 5, 1}};
    for (const auto &c : cases) {
        const tavrine_demo::Rings radii = tavrine_demo::RingRadii(c.width, c.height, 0);
        EXPECT_EQ(radii.size(), c.rings) << c.width << "x" << c.height;
    }
}

}  // namespace
