// How Tavrine's cost grows with the work: one call that touches N pixels, for N from 10 to a
// million (spans, lines, circles, text, image loads), and wild clipped calls (ends and centres
// billions of pixels off the display) against the part that lands on the display.
//
// Names are "Grow/Operation/N" and "Wild/Operation/N", N being the nominal number of pixels
// touched, on the display; the counter "pixels" is the number the call really changes, counted
// once by drawing it in white on black, so compare.py --growth can show time per call and per
// pixel.
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "bench_support.h"

namespace bench {
namespace {

// A display a million pixels wide for the spans, lines and text, one as tall for the columns, and
// a square one for the circles (up to 10,000 pixels: the largest circle on it touches about
// 11,300) and the images. (Its rows, 8000 bytes apart, spread a column over every set of the
// first-level cache; 4096 pixels would put a column into one, see the strided fill.)
constexpr Geometry kWide = {1u << 20, 16, "1048576x16"};
constexpr Geometry kTall = {16, 1u << 20, "16x1048576"};
constexpr Geometry kSquare = {4000, 4000, "4000x4000"};
constexpr Format kFormat = {TAVRINE_FORMAT_565, "565"};

constexpr uint32_t kSizes[] = {10, 100, 1000, 10000, 100000, 1000000};

// One frame per display for every benchmark here: at up to 32 MiB, making one per run would cost
// more than the runs.
Frame &SharedFrame(const Geometry &g) {
    static std::map<const Geometry *, Frame *> frames;
    Frame *&f = frames[&g];
    if (f == nullptr) f = new Frame(g, kFormat);
    return *f;
}

using Draw = std::function<void(uint16_t *)>;

// How many pixels `draw` changes on a black display of `g`, drawing in white.
double Touched(const Geometry &g, const Draw &draw) {
    Frame &frame = SharedFrame(g);
    frame.Install();
    std::memset(frame.pixels(), 0, frame.bytes());
    draw(frame.pixels());
    size_t n = 0;
    const uint16_t *p = frame.pixels();
    for (size_t i = 0; i < size_t(g.width) * g.height; ++i)
        n += p[i] != 0;
    return double(n);
}

// Registers `draw` (called with the colour of the benchmark, or white to count the pixels) as
// "kind/op/size" on display `g`, in the clipped solid mode.
void Add(const char *kind, const std::string &op, uint32_t size, const Geometry &g,
         std::function<void(uint16_t *, uint8_t, uint8_t, uint8_t)> draw) {
    const double pixels = Touched(g, [&draw](uint16_t *s) { draw(s, 255, 255, 255); });
    benchmark::RegisterBenchmark(
        (std::string(kind) + "/" + op + "/" + std::to_string(size)).c_str(),
        [&g, draw, pixels](benchmark::State &state) {
            Frame &frame = SharedFrame(g);
            frame.Install();
            Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
            uint16_t *s = frame.pixels();
            Loop(state, [&] { draw(s, kRed, kGreen, kBlue); });
            state.counters["pixels"] = pixels;
        });
}

// A string of `n` characters, the benchmark text over and over.
const char *Text(size_t n) {
    static std::map<size_t, std::string> texts;
    std::string &t = texts[n];
    if (t.empty()) {
        for (size_t i = 0; i < n; ++i)
            t += kText[i % (sizeof kText - 1)];
    }
    return t.c_str();
}

// How many cells a character of the benchmark text sets, on average.
double CellsPerCharacter() {
    static const double cells =
        Touched(kWide, [](uint16_t *s) { Tavrine_PrintString(s, kText, 0, 0, 255, 255, 255); }) /
        double(sizeof kText - 1);
    return cells;
}

// Image files of about `n` pixels, nearly square (10 x 1, 10 x 10, 40 x 25, ...).
Geometry ImageGeometry(uint32_t n) {
    static std::map<uint32_t, std::string> names;
    uint32_t w = uint32_t(std::lround(std::sqrt(double(n) * 1.6)));
    if (w > n) w = n;
    const uint32_t h = (n + w - 1) / w;
    std::string &name = names[n];
    name = std::to_string(w) + "x" + std::to_string(h);
    return Geometry{w, h, name.c_str()};
}

void RegisterGrowth() {
    for (const uint32_t n : kSizes) {
        Add("Grow", "HLine", n, kWide, [n](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
            Tavrine_HLine(s, 0, n - 1, 8, r, g, b);
        });
        Add("Grow", "VLine", n, kTall, [n](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
            Tavrine_VLine(s, 8, 0, n - 1, r, g, b);
        });
        // Along the display with 15 steps across: the general walk, not a span. The start point
        // is not plotted, so the line has one step more.
        Add("Grow", "Line", n, kWide, [n](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
            Tavrine_Line(s, 0, 0, n, 15, r, g, b);
        });
        // About 5.66 pixels a unit of radius; up to 10,000 pixels fit the square display.
        const uint32_t radius = uint32_t(n / 5.66) + 1;
        if (n <= 10000) {
            Add("Grow", "Circle", n, kSquare,
                [radius](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
                    Tavrine_Circle(s, kSquare.width / 2, kSquare.height / 2, radius, r, g, b);
                });
        }
        const size_t characters = size_t(std::ceil(n / CellsPerCharacter()));
        if (characters * 6 <= kWide.width) {
            const char *text = Text(characters);
            Add("Grow", "Text", n, kWide, [text](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
                Tavrine_PrintString(s, text, 0, 4, r, g, b);
            });
        }
    }
    // Images onto the square display.
    for (const uint32_t n : kSizes) {
        const Geometry image = ImageGeometry(n);
        const std::string bmp = BmpFile(image), pcx = PcxFile(image);
        Add("Grow", "LoadBMP", n, kSquare, [bmp](uint16_t *s, uint8_t, uint8_t, uint8_t) {
            if (!Tavrine_LoadBMP(bmp.c_str(), s)) std::abort();
        });
        Add("Grow", "LoadPCX", n, kSquare, [pcx](uint16_t *s, uint8_t, uint8_t, uint8_t) {
            if (!Tavrine_LoadPCX(pcx.c_str(), s)) std::abort();
        });
    }
}

// Coordinates from 2^31 on are negative to the line.
constexpr uint32_t kFarLeft = 0x80000000u;

void RegisterWild() {
    for (const uint32_t n : kSizes) {
        // Spans from the display's last n pixels to 2^32 - 1; the line from -2^31 to its first n.
        const uint32_t from = kWide.width - n;
        Add("Wild", "HLine", n, kWide, [from](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
            Tavrine_HLine(s, from, 0xFFFFFFFFu, 8, r, g, b);
        });
        Add("Wild", "VLine", n, kTall, [n](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
            Tavrine_VLine(s, 8, kTall.height - n, 0xFFFFFFFFu, r, g, b);
        });
        Add("Wild", "Line", n, kWide, [n](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
            Tavrine_Line(s, kFarLeft, 0, n, 15, r, g, b);
        });
        // A circle of radius 2^30 whose arc cuts off the display's top-left corner, meeting the
        // diagonal at (a, a): about 2a pixels land.
        if (n <= 4000) {
            constexpr uint32_t kRadius = 1u << 30;
            const uint32_t a = n / 2;
            const uint32_t centre = a + uint32_t(std::floor(kRadius / std::sqrt(2.0)));
            Add("Wild", "Circle", n, kSquare,
                [centre](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
                    Tavrine_Circle(s, centre, centre, kRadius, r, g, b);
                });
        }
        // 10,000 characters of which only the last ones land: the others lie left of the display
        // (their cells wrap to the top of the coordinates).
        const size_t landing = size_t(std::ceil(n / CellsPerCharacter()));
        if (landing <= 10000) {
            const char *text = Text(10000);
            const uint32_t x = uint32_t(0u - uint32_t(6 * (10000 - landing)));
            Add("Wild", "Text", n, kWide, [text, x](uint16_t *s, uint8_t r, uint8_t g, uint8_t b) {
                Tavrine_PrintString(s, text, x, 4, r, g, b);
            });
        }
    }
}

void RegisterAllGrowth() {
    RegisterGrowth();
    RegisterWild();
}

const Registrar kRegistrar(&RegisterAllGrowth);

}  // namespace
}  // namespace bench
