// The demo's layout, from the display's size alone.
#include "demo_layout.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tavrine_demo {
namespace {

constexpr uint32_t kMargin = 4;      // from the display's edge (where the border is) to anything
constexpr uint32_t kTitleY = 6;      // below the four rows of the load meter
constexpr uint32_t kCellsTop = 13;   // below the title line
constexpr uint32_t kCellGap = 2;     // between neighbouring cells
constexpr uint32_t kLabelGap = 2;    // between a cell's area and its label
constexpr uint32_t kBelowLabel = 3;  // between a label and the next row of cells
constexpr uint32_t kBarGap = 2;      // between the two hue bars
constexpr uint32_t kBlockGap = 3;    // between the cells, the bars and the status line
constexpr uint32_t kNameGap = 5;     // at least, between the names of neighbouring cells

// Each cell's name, longest first.
const std::initializer_list<const char *> kCellNames[kCellCount] = {
    {"BMP 24-bit", "BMP"},
    {"PCX 8-bit", "PCX"},
    {"Lines"},
    {"Circles", "Circ"},
    {"GetPixel x3", "GetPixel", "GetPix"},
    {"SetPixel", "SetPix"},
};

// The narrowest form of every cell's name: a grid whose cells are narrower cannot be labelled.
uint32_t NarrowestNames() {
    uint32_t widest = 0;
    for (const auto &names : kCellNames) {
        uint32_t narrowest = UINT32_MAX;
        for (const char *name : names)
            narrowest = std::min(narrowest, TextWidth(name));
        widest = std::max(widest, narrowest);
    }
    return widest + kNameGap;
}

uint32_t Less(uint32_t a, uint32_t b) {
    return a > b ? a - b : 0;
}

Text TextAt(const std::string &text, uint32_t x, uint32_t y) {
    return {text, {x, y, TextWidth(text), text.empty() ? 0 : kTextHeight}};
}

struct Grid {
    uint32_t columns, rows;
    uint32_t cellWidth, cellHeight;  // a cell with its label and the gaps around
    uint32_t areaWidth, areaHeight;
};

Grid GridOf(uint32_t columns, uint32_t width, uint32_t height) {
    const uint32_t rows = (kCellCount + columns - 1) / columns;
    const uint32_t cellWidth = width / columns, cellHeight = height / rows;
    return {columns,
            rows,
            cellWidth,
            cellHeight,
            Less(cellWidth, kCellGap),
            Less(cellHeight, kLabelGap + kTextHeight + kBelowLabel)};
}

}  // namespace

uint32_t TextWidth(const std::string &text) {
    return text.empty() ? 0 : uint32_t(6 * text.size() - 1);
}

std::string FirstThatFits(std::initializer_list<const char *> forms, uint32_t room) {
    for (const char *form : forms) {
        if (TextWidth(form) <= room) return form;
    }
    return "";
}

std::string StatusText(uint32_t frame, uint32_t width, uint32_t height, bool is555, uint32_t room) {
    char full[64], size[32], bare[32];
    std::snprintf(size, sizeof size, "%ux%u %s", unsigned(width), unsigned(height),
                  is555 ? "5-5-5" : "5-6-5");
    std::snprintf(full, sizeof full, "frame %u  %s", unsigned(frame), size);
    std::snprintf(bare, sizeof bare, "%ux%u", unsigned(width), unsigned(height));
    return FirstThatFits({full, size, bare}, room);
}

Layout LayOut(uint32_t width, uint32_t height, const std::string &version) {
    Layout l;
    const uint32_t inner = Less(width, 2 * kMargin);

    // The title on the left, what the bar above it is on the right, in the first pair of forms
    // that fit side by side.
    const std::string title = version + " demo";
    const std::pair<std::string, std::string> heads[] = {
        {title, "top: load meter"}, {title, "load meter"}, {version, "load meter"},
        {version, "meter"},         {version, ""},         {"", ""},
    };
    for (const auto &[left, right] : heads) {
        const uint32_t both = TextWidth(left) + TextWidth(right) + (right.empty() ? 0 : 6);
        if (both <= inner) {
            l.title = TextAt(left, kMargin, kTitleY);
            l.meterLabel = TextAt(right, kMargin + Less(inner, TextWidth(right)), kTitleY);
            break;
        }
    }

    // From the bottom: the status line, then the HSV and the HSL bars, as tall as the display
    // allows within reason.
    const uint32_t barHeight = std::clamp(height / 30, kTextHeight, 16u);
    l.status = {kMargin, Less(height, kTextHeight + 3), inner, kTextHeight};
    const Text hsl = TextAt("HSL", kMargin, 0), hsv = TextAt("HSV", kMargin, 0);
    const uint32_t barX = kMargin + hsl.box.width + 4;
    l.hsvBar = {barX, Less(l.status.y, kBlockGap + barHeight), Less(width, barX + kMargin),
                barHeight};
    l.hslBar = {barX, Less(l.hsvBar.y, kBarGap + barHeight), l.hsvBar.width, barHeight};
    if (l.hsvBar.width != 0) {  // without room for the bars, their labels go too
        l.hslLabel = TextAt(hsl.text, kMargin, l.hslBar.y + (barHeight - kTextHeight) / 2);
        l.hsvLabel = TextAt(hsv.text, kMargin, l.hsvBar.y + (barHeight - kTextHeight) / 2);
    }

    // The cells: of the grids of six, the one that holds the largest pictures, and of those the
    // one whose cells are the least narrow in their narrower direction.
    const uint32_t cellsHeight = Less(Less(l.hslBar.y, kBlockGap), kCellsTop);
    const uint32_t labels = NarrowestNames();
    bool found = false;
    Grid best{};
    for (const uint32_t columns : {6u, 3u, 2u, 1u}) {
        const Grid g = GridOf(columns, inner, cellsHeight);
        if (g.cellWidth < labels) continue;
        for (const ImageSize size : kImageSizes) {
            if (size.width > g.areaWidth || size.height > g.areaHeight) continue;
            const auto roomier = [](const Grid &a, const Grid &b) {
                return std::min(a.areaWidth, a.areaHeight) > std::min(b.areaWidth, b.areaHeight);
            };
            if (!found || size.width > l.image.width ||
                (size.width == l.image.width && roomier(g, best))) {
                best = g;
                l.image = size;
                found = true;
            }
        }
    }
    if (!found) {
        // Too small for any picture: the grid of the roomiest cells, and no pictures.
        for (const uint32_t columns : {6u, 3u, 2u, 1u}) {
            const Grid g = GridOf(columns, inner, cellsHeight);
            if (columns == 6 ||
                std::min(g.areaWidth, g.areaHeight) > std::min(best.areaWidth, best.areaHeight)) {
                best = g;
            }
        }
        l.image = kImageSizes[0];
    }
    l.columns = best.columns;
    l.rows = best.rows;

    // The grid in the middle of the room across; the cells in reading order. Every cell draws
    // in a box as tall as the pictures, with its label right under it, the two in the middle
    // of the cell's height, so that a label is seen to belong to what is above it.
    const uint32_t left = kMargin + (inner - best.columns * best.cellWidth) / 2;
    const uint32_t contentHeight = found ? l.image.height : best.areaHeight;
    const uint32_t drop = (best.areaHeight - contentHeight) / 2;
    for (int i = 0; i < kCellCount; ++i) {
        const uint32_t column = uint32_t(i) % best.columns, row = uint32_t(i) / best.columns;
        const uint32_t x = left + column * best.cellWidth, y = kCellsTop + row * best.cellHeight;
        Cell &c = l.cells[i];
        c.area = {x + kCellGap / 2, y + drop, best.areaWidth, contentHeight};
        const std::string name = FirstThatFits(kCellNames[i], Less(best.cellWidth, kNameGap));
        c.label =
            TextAt(name, x + (best.cellWidth - TextWidth(name)) / 2, c.area.bottom() + kLabelGap);
    }
    l.picturesFit = found;
    for (int i = 0; i < 2; ++i) {
        const Box &area = l.cells[i].area;
        l.pictures[i] = {area.x + Less(area.width, l.image.width) / 2,
                         area.y + Less(area.height, l.image.height) / 2, l.image.width,
                         l.image.height};
    }
    return l;
}

}  // namespace tavrine_demo
