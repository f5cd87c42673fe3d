// Where tavrine-demo puts each of its parts on a display of any size: a title line under the load
// meter, six cells in a grid (the two pictures, lines, circles, the magnifier, the star field),
// the HSL and HSV hue bars, each with its label, and a status line at the bottom.
//
// The built-in font is fixed at 5x5 pixels in 6-pixel cells, so texts are chosen from shorter
// forms until they fit, and the pictures come in several sizes, of which the layout takes the
// largest that fits its cells.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "demo_images.h"

namespace tavrine_demo {

struct Box {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t right() const { return x + width; }  // one past the last column
    uint32_t bottom() const { return y + height; }
};

// Pixels across that `text` covers in the built-in font: 6 a character, without the blank
// column after the last.
uint32_t TextWidth(const std::string &text);
constexpr uint32_t kTextHeight = 5;

// The first of `forms` that is at most `room` pixels wide, or "" when none is.
std::string FirstThatFits(std::initializer_list<const char *> forms, uint32_t room);

// A line of text and the box it covers.
struct Text {
    std::string text;
    Box box;
};

enum CellKind { kBmpCell, kPcxCell, kLinesCell, kCirclesCell, kMagnifierCell, kStarsCell };
constexpr int kCellCount = 6;

struct Cell {
    Box area;    // what the cell draws in
    Text label;  // under the area
};

struct Layout {
    Text title, meterLabel;  // on the line under the load meter, left and right
    uint32_t columns = 0, rows = 0;
    Cell cells[kCellCount];    // by CellKind
    ImageSize image{0, 0};     // the pictures' size
    Box pictures[2];           // where the BMP and the PCX go, in the middle of their cells
    bool picturesFit = false;  // both lie wholly inside their cells (so on the display)
    Text hslLabel, hsvLabel;
    Box hslBar, hsvBar;
    Box status;  // the line of the frame count and the display's size
};

// The layout of a width x height display, `version` being the library's version text.
Layout LayOut(uint32_t width, uint32_t height, const std::string &version);

// The status line for `frame`: the longest form that fits `room` pixels.
std::string StatusText(uint32_t frame, uint32_t width, uint32_t height, bool is555, uint32_t room);

}  // namespace tavrine_demo
