// What tavrine-demo draws in a frame, with the core's calls alone: no host layer, no file and no
// heap, so that the same scene is drawn by the demo on Linux and by the bare-metal programs
// (examples/baremetal), whole or a strip of rows at a time.
//
// Drawn a strip at a time, a frame has only the strip's rows in memory, so nothing here reads the
// display back: what is read back is read from images the scene drew itself (the pictures, which
// the magnifier reads, and the texts drawn larger than the font), and the pictures reach the
// display by blits, which keep to the rows there are as every drawing call does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo_layout.h"
#include "tavrine.h"

namespace tavrine_demo {

struct Rgb {
    unsigned char r, g, b;
};

// The memory a scene keeps its images in, the caller's: 16-bit pixels for the two pictures, the
// sprites and the texts drawn larger, and bytes for the glow's alpha plane.
struct SceneMemory {
    uint16_t *pixels = nullptr;
    size_t pixelCount = 0;
    uint8_t *alpha = nullptr;
    size_t alphaCount = 0;
};

// How much memory the scene needs on a layout: pixels and alpha bytes.
struct SceneMemorySize {
    size_t pixels = 0, alpha = 0;
};
SceneMemorySize SceneMemoryFor(const Layout &layout);

// The layout of a width x height display, titled with the library's version.
Layout LayOutScene(uint32_t width, uint32_t height);

// The size of the picture the scaled sprite shows: the smallest of the demo's at least a sprite
// wide (so it is mostly shrunk, not blown up), else the largest.
ImageSize ScaledPictureSize(const Layout &layout);

class Scene {
  public:
    // The scene of a width x height display laid out as `layout` (LayOutScene), in 5-5-5 or
    // 5-6-5, with its images in `memory`; given less than SceneMemoryFor(layout), the pictures and
    // the sprites are left out. Draws the sprites onto their images: the library must be started
    // on the display, and no frame be being drawn.
    Scene(const Layout &layout, uint32_t width, uint32_t height, bool is555,
          const SceneMemory &memory);

    // Draws the panels' two pictures, each onto an image of the layout's picture size:
    // load(0, surface, user) the 24-bit BMP and load(1, ...) the 8-bit PCX, at (0, 0) of
    // `surface` as the loaders draw (from a file or from memory). Returns whether both were read
    // (a loader's nonzero); until they are, the panels show what the images hold, black.
    using PictureLoader = int32_t (*)(int picture, uint16_t *surface, void *user);
    bool LoadPictures(PictureLoader load, void *user);

    // The picture the scaled sprite shows, the caller's (null, as at first: the figure instead).
    void SetScaledPicture(const TavrineImage *picture) { scaledPicture_ = picture; }

    // Draws frame `frame` (counted from 0) on `s`: every pixel of the display, or of the rows it
    // has, the same whatever state the last frame left. Leaves the clipped solid mode, opaque,
    // with no clip rectangle; the colour key is the last one it used.
    void Draw(uint16_t *s, uint32_t frame);

    const Layout &layout() const { return l_; }

  private:
    Rgb HslCycle(uint32_t shift, uint32_t s, uint32_t l) const;
    Rgb HsvCycle(uint32_t shift, uint32_t s, uint32_t v) const;
    void Pictures(uint16_t *s);
    void Lines(uint16_t *s, const Box &a, uint32_t frame);
    void Circles(uint16_t *s, const Box &a, uint32_t frame);
    void Corner(uint16_t *s, uint32_t frame);
    void Magnifier(uint16_t *s, const Box &a, uint32_t frame);
    void Stars(uint16_t *s, const Box &a, uint32_t frame);
    void HueBars(uint16_t *s, uint32_t frame);
    void Blend(uint16_t *s, const Box &a, uint32_t frame);
    void Shapes(uint16_t *s, const Box &a, uint32_t frame);
    void MakeSprites();
    void Sprites(uint16_t *s, uint32_t frame);
    void Print(uint16_t *s, const Text &t, const Rgb &c);
    void Labels(uint16_t *s, uint32_t frame);
    void Border(uint16_t *s);

    Layout l_;
    uint32_t width_, height_;
    bool is555_;
    TavrineImage pictures_[2] = {};  // the BMP's and the PCX's; pixels null without memory
    TavrineImage figure_ = {}, glow_ = {};
    uint16_t *textPixels_ = nullptr;  // the texts drawn larger, one at a time
    const TavrineImage *scaledPicture_ = nullptr;
    bool sprites_ = false;  // made, so to be drawn
    unsigned char orange_[3] = {}, teal_[3] = {};
};

}  // namespace tavrine_demo
