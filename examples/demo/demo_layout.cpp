// The demo's layout, from the display's size alone.
#include "demo_layout.h"

#include <algorithm>

namespace tavrine_demo {
namespace {

// Distances at scale 1; the layout multiplies each by its scale.
constexpr uint32_t kMargin = 4;      // from the display's edge (where the border is) to anything
constexpr uint32_t kCellGap = 2;     // between neighbouring cells
constexpr uint32_t kLabelGap = 2;    // between a cell's area and its label
constexpr uint32_t kBelowLabel = 3;  // between a label and the next row of cells
constexpr uint32_t kBarGap = 2;      // between the two hue bars
constexpr uint32_t kBlockGap = 3;    // between the cells, the bars and the status line
constexpr uint32_t kNameGap = 5;     // at least, between the names of neighbouring cells
constexpr uint32_t kMeterRows = 4;   // the load meter's, always at scale 1
constexpr uint32_t kUnderMeter = 2;  // between the meter and the title line
constexpr uint32_t kUnderTitle = 2;  // between the title line and the cells

// Each panel's name, longest first, by CellKind.
const std::initializer_list<const char *> kCellNames[kCellCount] = {
    {"BMP 24-bit", "BMP"},
    {"PCX 8-bit", "PCX"},
    {"Lines"},
    {"Circles", "Circ"},
    {"GetPixel x3", "GetPixel", "GetPix"},
    {"SetPixel", "SetPix"},
    {"Alpha blend", "Alpha"},
    {"Sprites+shapes", "Sprites", "Sprite"},
};

uint32_t Less(uint32_t a, uint32_t b) {
    return a > b ? a - b : 0;
}

// The narrowest form of every cell's name at `scale`: a grid whose cells are narrower cannot be
// labelled.
uint32_t NarrowestNames(uint32_t scale) {
    uint32_t widest = 0;
    for (const auto &names : kCellNames) {
        uint32_t narrowest = UINT32_MAX;
        for (const char *name : names)
            narrowest = std::min(narrowest, TextWidth(name, scale));
        widest = std::max(widest, narrowest);
    }
    return widest + kNameGap * scale;
}

Text TextAt(const ShortText &text, uint32_t x, uint32_t y, uint32_t scale) {
    return {
        text, {x, y, TextWidth(text.view(), scale), text.empty() ? 0 : kTextHeight * scale}, scale};
}

struct Grid {
    uint32_t columns, rows;
    uint32_t cellWidth, cellHeight;  // a cell with its label and the gaps around
    uint32_t areaWidth, areaHeight;
};

Grid GridOf(uint32_t columns, uint32_t width, uint32_t height, uint32_t scale) {
    const uint32_t rows = (kCellCount + columns - 1) / columns;
    const uint32_t cellWidth = width / columns, cellHeight = height / rows;
    return {columns,
            rows,
            cellWidth,
            cellHeight,
            Less(cellWidth, kCellGap * scale),
            Less(cellHeight, (kLabelGap + kTextHeight + kBelowLabel) * scale)};
}

// Every number of columns that makes a different number of rows, the widest first.
struct Columns {
    uint32_t counts[kCellCount];
    uint32_t size = 0;
    const uint32_t *begin() const { return counts; }
    const uint32_t *end() const { return counts + size; }
};
Columns ColumnChoices() {
    Columns choices{};
    for (uint32_t rows = 1; rows <= kCellCount; ++rows) {
        const uint32_t columns = (kCellCount + rows - 1) / rows;
        if (choices.size == 0 || choices.counts[choices.size - 1] != columns)
            choices.counts[choices.size++] = columns;
    }
    return choices;
}

uint32_t ScaleFor(uint32_t width, uint32_t height) {
    return std::clamp<uint32_t>(std::min(width / 400, height / 240), 1u, 3u);
}

// The sprites panel's grid of six slots: of 6x1, 3x2, 2x3 and 1x6, the one whose slots are the
// least narrow, in the middle of the area. The shapes take the first two slots, which are
// neighbours in every one of them; the sprites the other four.
void LayOutSprites(const Box &area, uint32_t gap, Layout &l) {
    constexpr uint32_t kSlots = 2 + kSpriteCount;
    Box slots[kSlots] = {};
    bool first = true;
    for (const uint32_t columns : {6u, 3u, 2u, 1u}) {
        const uint32_t rows = kSlots / columns;
        const uint32_t w = Less(area.width, (columns - 1) * gap) / columns;
        const uint32_t h = Less(area.height, (rows - 1) * gap) / rows;
        if (!first && std::min(w, h) <= l.spriteSide) continue;
        first = false;
        l.spriteSide = std::min(w, h);
        const uint32_t x = area.x + Less(area.width, columns * w + (columns - 1) * gap) / 2;
        const uint32_t y = area.y + Less(area.height, rows * h + (rows - 1) * gap) / 2;
        for (uint32_t i = 0; i < kSlots; ++i)
            slots[i] = {x + i % columns * (w + gap), y + i / columns * (h + gap), w, h};
    }
    l.shapes = {slots[0].x, slots[0].y, slots[1].right() - slots[0].x,
                slots[1].bottom() - slots[0].y};
    for (uint32_t i = 0; i < kSpriteCount; ++i)
        l.sprites[i] = slots[2 + i];
}

}  // namespace

uint32_t TextWidth(std::string_view text, uint32_t scale) {
    return text.empty() ? 0 : uint32_t(6 * text.size() - 1) * scale;
}

ShortText FirstThatFits(std::initializer_list<const char *> forms, uint32_t room, uint32_t scale) {
    for (const char *form : forms) {
        if (TextWidth(form, scale) <= room) return form;
    }
    return {};
}

ShortText StatusText(uint32_t frame, uint32_t width, uint32_t height, bool is555, uint32_t room,
                     uint32_t scale) {
    ShortText bare;
    bare += width;
    bare += "x";
    bare += height;
    ShortText size = bare;
    size += is555 ? " 5-5-5" : " 5-6-5";
    ShortText full = "frame ";
    full += frame;
    full += "  ";
    full += size.view();
    return FirstThatFits({full.c_str(), size.c_str(), bare.c_str()}, room, scale);
}

ShortText BandText(uint32_t alpha, uint32_t room, uint32_t scale) {
    ShortText number;
    number += alpha;
    ShortText full = "ALPHA ";
    full += number.view();
    return FirstThatFits({full.c_str(), number.c_str()}, room, scale);
}

Rings RingRadii(uint32_t width, uint32_t height, uint32_t frame) {
    const uint32_t largest = std::max<uint32_t>(std::min(width, height) / 2, 2u) - 1;
    // The radii run over 0..largest and wrap, so that the rings keep their spacing across the
    // wrap as well: at most (largest + 1) / step rings.
    const uint32_t step = std::max((largest + 1) / kMostRings, kRingSpacing);
    const uint32_t rings = std::clamp<uint32_t>((largest + 1) / step, 1u, kMostRings);
    Rings radii;
    for (uint32_t ring = 0; ring < rings; ++ring)
        radii.radii[radii.count++] = (ring * step + frame / 2) % (largest + 1);
    return radii;
}

Layout LayOut(uint32_t width, uint32_t height, std::string_view version) {
    Layout l;
    const uint32_t s = ScaleFor(width, height);
    l.scale = s;
    const uint32_t margin = kMargin * s;
    const uint32_t inner = Less(width, 2 * margin);
    const uint32_t textHeight = kTextHeight * s;

    // The title on the left, what the bar above it is on the right, in the first pair of forms
    // that fit side by side.
    const uint32_t titleY = kMeterRows + kUnderMeter * s;
    ShortText title = version;
    title += " demo";
    const struct {
        std::string_view left, right;
    } heads[] = {
        {title.view(), "top: load meter"},
        {title.view(), "load meter"},
        {version, "load meter"},
        {version, "meter"},
        {version, ""},
        {"", ""},
    };
    for (const auto &[left, right] : heads) {
        const uint32_t both =
            TextWidth(left, s) + TextWidth(right, s) + (right.empty() ? 0 : 6 * s);
        if (both <= inner) {
            l.title = TextAt(left, margin, titleY, s);
            l.meterLabel = TextAt(right, margin + Less(inner, TextWidth(right, s)), titleY, s);
            break;
        }
    }
    const uint32_t cellsTop = titleY + textHeight + kUnderTitle * s;

    // The corner the clipped circle reaches: the bars and the status line end left of it.
    l.cornerRadius = std::min(width, height) / 32 + kCornerGrowth;
    l.corner = {Less(width, l.cornerRadius + 1), Less(height, l.cornerRadius + 1),
                std::min(width, l.cornerRadius + 1), std::min(height, l.cornerRadius + 1)};
    const uint32_t rightEdge = Less(std::min(width - std::min(width, margin), l.corner.x),
                                    kBlockGap * s);  // one past the last column of bars and text

    // From the bottom: the status line, then the HSV and the HSL bars, as tall as the display
    // allows within reason.
    const uint32_t barHeight = std::clamp(height / 30, textHeight, 16 * s);
    l.status = {margin, Less(height, textHeight + 3 * s), Less(rightEdge, margin), textHeight};
    const Text hsl = TextAt("HSL", margin, 0, s), hsv = TextAt("HSV", margin, 0, s);
    const uint32_t barX = margin + hsl.box.width + 4 * s;
    l.hsvBar = {barX, Less(l.status.y, kBlockGap * s + barHeight), Less(rightEdge, barX),
                barHeight};
    l.hslBar = {barX, Less(l.hsvBar.y, kBarGap * s + barHeight), l.hsvBar.width, barHeight};
    if (l.hsvBar.width != 0) {  // without room for the bars, their labels go too
        l.hslLabel = TextAt(hsl.text, margin, l.hslBar.y + (barHeight - textHeight) / 2, s);
        l.hsvLabel = TextAt(hsv.text, margin, l.hsvBar.y + (barHeight - textHeight) / 2, s);
    }

    // The cells: of the grids, the one that holds the largest pictures, and of those the one whose
    // cells are the least narrow in their narrower direction.
    const uint32_t cellsHeight = Less(Less(l.hslBar.y, kBlockGap * s), cellsTop);
    const uint32_t labels = NarrowestNames(s);
    const auto roomier = [](const Grid &a, const Grid &b) {
        return std::min(a.areaWidth, a.areaHeight) > std::min(b.areaWidth, b.areaHeight);
    };
    bool found = false;
    Grid best{};
    for (const uint32_t columns : ColumnChoices()) {
        const Grid g = GridOf(columns, inner, cellsHeight, s);
        if (g.cellWidth < labels) continue;
        for (const ImageSize size : kImageSizes) {
            if (size.width > g.areaWidth || size.height > g.areaHeight) continue;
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
        bool first = true;
        for (const uint32_t columns : ColumnChoices()) {
            const Grid g = GridOf(columns, inner, cellsHeight, s);
            if (first || roomier(g, best)) best = g;
            first = false;
        }
        l.image = kImageSizes[0];
    }
    l.columns = best.columns;
    l.rows = best.rows;

    // The grid in the middle of the room across; the cells in reading order, each panel taking
    // the whole of its cell but its label, right under it.
    const uint32_t left = margin + (inner - best.columns * best.cellWidth) / 2;
    for (uint32_t i = 0; i < kCellCount; ++i) {
        const uint32_t column = i % best.columns, row = i / best.columns;
        // A last row that is not full is centred as well.
        const uint32_t inRow = std::min(best.columns, kCellCount - row * best.columns);
        const uint32_t rowLeft = left + (best.columns - inRow) * best.cellWidth / 2;
        const uint32_t x = rowLeft + column * best.cellWidth, y = cellsTop + row * best.cellHeight;
        Cell &c = l.cells[i];
        c.area = {x + kCellGap * s / 2, y, best.areaWidth, best.areaHeight};
        const ShortText name = FirstThatFits(kCellNames[i], Less(best.cellWidth, kNameGap * s), s);
        c.label = TextAt(name, x + (best.cellWidth - TextWidth(name.view(), s)) / 2,
                         c.area.bottom() + kLabelGap * s, s);
    }
    l.picturesFit = found;
    for (int i = 0; i < 2; ++i) {
        const Box &area = l.cells[i].area;
        // At the foot of the area, so that the label is right under the picture.
        l.pictures[i] = {area.x + Less(area.width, l.image.width) / 2,
                         area.y + Less(area.height, l.image.height), l.image.width, l.image.height};
    }
    l.sweep = l.cells[kAlphaCell].area;
    l.bandTextScale =
        TextWidth(BandText(kMostBandAlpha, UINT32_MAX).view(), s) + 4 * s <= l.sweep.width ? s : 1;
    l.bandHeight = std::min(l.sweep.height, std::max(textHeight + 4 * s, l.sweep.height / 4));
    LayOutSprites(l.cells[kSpritesCell].area, s, l);
    return l;
}

}  // namespace tavrine_demo
