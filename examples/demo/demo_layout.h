// Where tavrine-demo puts each of its parts on a display of any size: a title line under the load
// meter, the panels in a grid (the two pictures, lines, circles, the magnifier, the star field,
// the blended band, the sprites and filled shapes), each with its label, the HSL and HSV hue bars
// with theirs, a status line at the bottom, and the corner where a circle is cut by the display's
// edges.
//
// The panels are a list (kCellNames, by CellKind) that one routine places, so a panel is added by
// naming it there and drawing it in its cell. The built-in font is 5x5 pixels in 6-pixel cells;
// on displays with room for it the texts, gaps and bars are drawn two or three times larger (the
// layout's scale), texts are chosen from shorter forms until they fit, and the pictures come in
// several sizes, of which the layout takes the largest that fits the cells.
//
// Nothing here allocates and every text is held in place (short_text.h), so that the layout and
// the scene drawn on it (demo_scene.h) run on a microcontroller as well as on Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "demo_images.h"
#include "short_text.h"

namespace tavrine_demo {

struct Box {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t right() const { return x + width; }  // one past the last column
    uint32_t bottom() const { return y + height; }
};

// Pixels across that `text` covers in the built-in font drawn `scale` times larger: 6 a
// character, without the blank column after the last.
uint32_t TextWidth(std::string_view text, uint32_t scale = 1);
constexpr uint32_t kTextHeight = 5;  // at scale 1

// The first of `forms` that is at most `room` pixels wide at `scale`, or "" when none is.
ShortText FirstThatFits(std::initializer_list<const char *> forms, uint32_t room,
                        uint32_t scale = 1);

// A line of text, the box it covers and how many times larger than the font it is drawn.
struct Text {
    ShortText text;
    Box box;
    uint32_t scale = 1;
};

enum CellKind {
    kBmpCell,
    kPcxCell,
    kLinesCell,
    kCirclesCell,
    kMagnifierCell,
    kStarsCell,
    kAlphaCell,
    kSpritesCell,
    kCellCount
};

enum SpriteKind {
    kKeyedSprite,    // colour-keyed over a chequerboard, flipped one way and another
    kAlphaSprite,    // with an alpha plane, over a gradient
    kTurningSprite,  // colour-keyed, turning
    kScaledSprite,   // colour-keyed, stretched and squashed
    kSpriteCount
};

struct Cell {
    Box area;    // what the panel draws in
    Text label;  // under the area
};

struct Layout {
    uint32_t scale = 1;      // of the texts, gaps and bars: 1, or 2 or 3 on large displays
    Text title, meterLabel;  // on the line under the load meter, left and right
    uint32_t columns = 0, rows = 0;
    Cell cells[kCellCount];      // by CellKind
    ImageSize image{0, 0};       // the pictures' size
    Box pictures[2];             // where the BMP and the PCX go, in the middle of their cells
    bool picturesFit = false;    // both lie wholly inside their cells (so on the display)
    Box sweep;                   // where the blended band moves: the alpha panel's area
    uint32_t bandHeight = 0;     // of the blended band
    uint32_t bandTextScale = 1;  // of the text on the band: the layout's, where it fits
    // The sprites panel: the filled shapes in two neighbouring slots of a grid of six, each
    // sprite in a slot of its own, all of one size; each part is clipped to its box.
    Box shapes;
    Box sprites[kSpriteCount];  // by SpriteKind
    uint32_t spriteSide = 0;    // of the square sprite images: the slots' narrower side
    Text hslLabel, hsvLabel;
    Box hslBar, hsvBar;
    Box status;  // the line of the frame count and the display's size
    // The circle around the display's bottom-right pixel grows to cornerRadius; `corner` is the
    // part of the display it reaches, which nothing else takes.
    uint32_t cornerRadius = 0;  // it grows from cornerRadius - kCornerGrowth
    Box corner;
};

constexpr uint32_t kCornerGrowth = 5;

// The layout of a width x height display, `version` being the library's version text.
Layout LayOut(uint32_t width, uint32_t height, std::string_view version);

// The status line for `frame`: the longest form that fits `room` pixels at `scale`.
ShortText StatusText(uint32_t frame, uint32_t width, uint32_t height, bool is555, uint32_t room,
                     uint32_t scale = 1);

// The band's blend factor runs from 96 to this.
constexpr uint32_t kMostBandAlpha = 224;

// The text on the blended band, for the blend factor `alpha`: the longest form that fits `room`
// pixels at `scale`.
ShortText BandText(uint32_t alpha, uint32_t room, uint32_t scale = 1);

// The radii of the circles panel's rings at `frame`, in an area `width` x `height`: rings that
// grow out from the middle, far enough apart to be told apart (kRingSpacing), none larger than
// the area holds.
constexpr uint32_t kRingSpacing = 3;
constexpr uint32_t kMostRings = 6;
struct Rings {
    uint32_t radii[kMostRings] = {};
    uint32_t count = 0;
    const uint32_t *begin() const { return radii; }
    const uint32_t *end() const { return radii + count; }
    size_t size() const { return count; }
    uint32_t operator[](size_t i) const { return radii[i]; }
};
Rings RingRadii(uint32_t width, uint32_t height, uint32_t frame);

}  // namespace tavrine_demo
