// What every benchmark shares: the display geometries and formats users have, a frame buffer that
// Tavrine and its peers all draw into, the work lists (coordinates, lines, strings) so every
// library does the same work, and the image files the loaders read.
//
// Benchmark names are "Operation/implementation/format/WIDTHxHEIGHT"; compare.py groups them by
// operation, format and size. The counter "pixels" (or "calls") is how many pixels (or calls) one
// iteration does, so the table can show time per pixel (or per call).
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavrine.h"
#include "tavrine_host.h"

namespace bench {

struct Geometry {
    uint32_t width, height;
    const char *name;
};

inline constexpr Geometry kGeometries[] = {
    {240, 320, "240x320"},      // a small panel held upright
    {320, 240, "320x240"},      // QVGA, the handhelds'
    {640, 480, "640x480"},      // VGA
    {800, 480, "800x480"},      // the common 5 and 7 inch panels
    {1280, 720, "1280x720"},    // 720p: rows 2560 bytes apart, see the strided fill
    {1920, 1080, "1920x1080"},  // 1080p: 4 MiB, beyond a second-level cache
};

// Wider displays, for solid columns only (5-6-5; the format changes nothing in a fill): rows a
// multiple of 1 KiB apart put a column on 4, 2 or 1 sets of the first-level cache, which the
// strided fill walks in its own ways.
inline constexpr Geometry kWideGeometries[] = {
    {1024, 768, "1024x768"},
    {1536, 864, "1536x864"},
    {2048, 1152, "2048x1152"},
};

struct Format {
    uint32_t flags;  // TAVRINE_FORMAT_565 or TAVRINE_FORMAT_555
    const char *name;
};

inline constexpr Format kFormats[] = {
    {TAVRINE_FORMAT_565, "565"},
    {TAVRINE_FORMAT_555, "555"},
};

// The blend factor of every "blended" benchmark, and the matching 8-bit alpha of the peers.
inline constexpr uint8_t kAlpha = 128;

// The colour everything is drawn in.
inline constexpr uint8_t kRed = 200, kGreen = 120, kBlue = 40;

// The colours of the clears and the full-width spans: the one above and the commonest two,
// black and white, whose pixels' two bytes are alike (a fill that sends those to memset takes
// another path for them). The suffix goes on the operation's name ("ClearBlack").
struct FillColour {
    uint8_t red, green, blue;
    const char *suffix;
};
inline constexpr FillColour kFillColours[] = {
    {kRed, kGreen, kBlue, ""},
    {0, 0, 0, "Black"},
    {255, 255, 255, "White"},
};

// Length of the short spans and the short lines.
inline constexpr uint32_t kShortLength = 16;

// Radii of the circle benchmarks.
inline constexpr uint32_t kRadii[] = {4, 32, 100};

// The filled rectangles: 64 x 64 pixels a quarter of the way in, and the whole display.
struct FillBox {
    const char *op;
    uint32_t x, y, w, h;
};
inline std::vector<FillBox> FillBoxes(const Geometry &g) {
    return {{"FillRect64", g.width / 4, g.height / 4, 64, 64},
            {"FillRectFull", 0, 0, g.width, g.height}};
}

// The 40-character line of text.
inline constexpr char kText[] = "THE QUICK BROWN FOX JUMPS OVER 123456789";
static_assert(sizeof kText - 1 == 40);

// How many pseudo-random pixels one SetPixel iteration writes.
inline constexpr uint32_t kPixelBatch = 4096;

// Which of a geometry's two frame buffers: the display every library draws on, or the one the
// blended limits copy from.
enum class FrameRole { kDisplay, kSource };

// A display-sized frame buffer with rows back to back (x pitch 2, y pitch 2 * width), filled with
// a pattern so that blends see varied pixels.
//
// Every benchmark of a geometry, format and role draws on the same memory: the buffer is made once
// and kept, and each Frame made over it puts the pattern back. Which physical pages a buffer gets
// decides which second-level cache sets a column's lines fall into, and with buffers of their own
// two runs of the same code differed by a quarter (short columns at 1920 x 1080), as much as the
// libraries differ; on one buffer, no library or limit gets better pages than another. The buffer
// is asked for in 2 MiB pages (MADV_HUGEPAGE, aligned to them) where the kernel has them: a
// display's memory is one physically contiguous block, so a pixel's cache set follows from its
// offset in the frame, as it does within a huge page and not across pages of 4 KiB placed anywhere.
// Where the kernel keeps to small pages, every benchmark still shares them.
class Frame {
  public:
    Frame(const Geometry &g, const Format &f, FrameRole role = FrameRole::kDisplay);
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

    uint16_t *pixels() { return pixels_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t format() const { return format_; }
    size_t bytes() const { return size_t(width_) * height_ * 2; }
    int32_t pitch() const { return int32_t(width_ * 2); }

    // Puts the pattern back, as a new Frame finds it.
    void Reset();

    // Makes this frame buffer Tavrine's display (the mode goes back to checked solid).
    void Install();

  private:
    uint32_t width_, height_, format_;
    uint16_t *pixels_;
};

// Tavrine's own packing of the benchmark colour (or of `c`), for limits and peers that take a
// pixel value.
uint16_t PackedColour(uint32_t format);
uint16_t PackedColour(uint32_t format, const FillColour &c);

struct Point {
    uint32_t x, y;
};
struct Segment {
    Point a, b;
};

// The filled triangle: corners near three edges of the display, covering about a third of it.
inline std::vector<Point> TriangleCorners(const Geometry &g) {
    return {{g.width / 8, g.height / 8},
            {g.width * 7 / 8, g.height / 4},
            {g.width / 3, g.height * 7 / 8}};
}

// Packs `count` pixels stored as three bytes each (red, green, blue, or blue, green, red when
// `bgr`) into the display format, as Tavrine's packers do.
void PackPixels(const uint8_t *bytes, bool bgr, size_t count, uint16_t *out, uint32_t format);

// Fixed pseudo-random work, the same for every library.
std::vector<Point> RandomPixels(const Geometry &g);
std::vector<Segment> ShortLines(const Geometry &g);
std::vector<Segment> LongLines(const Geometry &g);

// Where a short span of row (or column) i starts.
inline uint32_t ShortStart(uint32_t i, uint32_t extent) {
    return (i * 37u) % (extent - kShortLength + 1);
}
// Where the short span of every row (`horizontal`) or column starts, worked out before the loop
// as the limits' and peers' lists of spans are, so that no library's loop has a division in it.
inline std::vector<uint32_t> ShortStarts(const Geometry &g, bool horizontal) {
    std::vector<uint32_t> starts(horizontal ? g.height : g.width);
    for (uint32_t i = 0; i < starts.size(); ++i)
        starts[i] = ShortStart(i, horizontal ? g.width : g.height);
    return starts;
}

// Display-sized image files in a scratch directory, written on first use and removed at exit.
// The pictures mix flat areas (runs for PCX) with gradients and noise.
const std::string &BmpFile(const Geometry &g);
const std::string &PcxFile(const Geometry &g);

// The inputs of the colour conversions, 2^16 triples (192 KiB, within a level-2 cache), in two
// kinds: random triples, and a smooth picture (256 x 256, each channel a gradient), converted
// row by row as an application converts an image, where neighbouring inputs take the same
// branches. The kind is the benchmark name's third part ("RGB2HSV/tavrine/smooth").
enum class ColourInput { kRandom, kSmooth };
struct ColourInputKind {
    ColourInput input;
    const char *name;
};
inline constexpr ColourInputKind kColourInputs[] = {
    {ColourInput::kRandom, "random"},
    {ColourInput::kSmooth, "smooth"},
};
inline constexpr size_t kColourPoolTriples = size_t{1} << 16;
std::vector<uint8_t> ColourPool(ColourInput input);
// The sprite the blit benchmarks draw: kSpriteSide pixels square, a pattern of colours with a
// quarter of it the colour key (magenta), and an alpha plane that is 0 on a quarter, 255 on a
// quarter and graded in between. The same picture as packed pixels of the format, and as
// ARGB8888 words (alpha on top) for the peers that blend from 32 bits.
inline constexpr uint32_t kSpriteSide = 64;
struct Sprite {
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;
    std::vector<uint32_t> argb;
    uint8_t keyRed = 255, keyGreen = 0, keyBlue = 255;
};
const Sprite &SpriteOf(const Format &f);
// Where the sprite is drawn: in the middle of the display.
inline Point SpriteAt(const Geometry &g) {
    return {(g.width - kSpriteSide) / 2, (g.height - kSpriteSide) / 2};
}
// The scaled blits stretch it to twice its side; the turned ones turn it by 30 degrees.
inline constexpr uint32_t kScaledSide = 2 * kSpriteSide;
inline constexpr int32_t kTurn = 65536 / 12;

// What one iteration is counted in: the table shows time per pixel or time per call.
enum class Unit { kPixels, kCalls };

using Body = std::function<void(benchmark::State &)>;

// Registers `body` under "op/impl/format/geometry", doing `count` pixels or calls per iteration.
void Register(const std::string &op, const std::string &impl, const Format &f, const Geometry &g,
              Unit unit, double count, Body body);

// The same, for work that does not depend on a display ("op/impl"), or depends on its input's
// kind only ("op/impl/kind").
void Register(const std::string &op, const std::string &impl, Unit unit, double count, Body body);
void Register(const std::string &op, const std::string &impl, const std::string &kind, Unit unit,
              double count, Body body);

// Runs `body` once per iteration, then checks that the iteration is kept.
template <class Body>
void Loop(benchmark::State &state, Body &&body) {
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
}

// A benchmark of Tavrine drawing on a display of `g` in format `f`, in the checked mode an
// application starts in: solid, or blended at kAlpha. `draw(surface)` is one iteration.
template <class Draw>
Body DrawOnDisplay(const Format &f, const Geometry &g, bool blend, Draw draw) {
    return [&f, &g, blend, draw](benchmark::State &state) {
        Frame frame(g, f);
        frame.Install();
        Tavrine_SetDrawMode(blend ? DM_CLIP | DM_ALPHA : DM_CLIP | DM_SOLID);
        Tavrine_SetAlpha(kAlpha);
        uint16_t *s = frame.pixels();
        Loop(state, [&] { draw(s); });
    };
}

// kPixelBatch calls of `convert(a, b, c, &x, &y, &z)` an iteration, continuing through the pool
// of `input`. Each iteration converting the next part of a large pool, rather than the same
// 4096 triples again, keeps a branch predictor from learning the random triples by heart (on a
// Zen 5 branching code took a quarter to a third of its time on triples it had not seen).
template <class Convert>
Body ConvertPool(ColourInput input, Convert convert) {
    return [input, convert](benchmark::State &state) {
        const std::vector<uint8_t> in = ColourPool(input);
        std::vector<uint8_t> out(in.size());
        size_t start = 0;
        Loop(state, [&] {
            const size_t end = start + 3 * kPixelBatch;
            for (size_t i = start; i < end; i += 3)
                convert(in[i], in[i + 1], in[i + 2], &out[i], &out[i + 1], &out[i + 2]);
            start = end % in.size();
        });
    };
}

// Collects registration functions from the files that are compiled in.
struct Registrar {
    explicit Registrar(void (*add)());
};
void RegisterAll();

}  // namespace bench
