// Tavrine's pixels, clear and spans, in the clipped modes an application starts in: solid, and
// blended at alpha 128.
#include "bench_support.h"

namespace bench {
namespace {

void RegisterPixels(const Format &f, const Geometry &g) {
    for (const bool blend : {false, true}) {
        const std::vector<Point> points = RandomPixels(g);
        Register(blend ? "SetPixelBlend" : "SetPixel", "tavrine", f, g, Unit::kCalls, kPixelBatch,
                 DrawOnDisplay(f, g, blend, [points](uint16_t *s) {
                     for (const Point &p : points)
                         Tavrine_SetPixel(s, p.x, p.y, kRed, kGreen, kBlue);
                 }));
    }
    for (const FillColour &c : kFillColours) {
        Register(std::string("Clear") + c.suffix, "tavrine", f, g, Unit::kPixels,
                 double(g.width) * g.height, DrawOnDisplay(f, g, false, [c](uint16_t *s) {
                     Tavrine_ClearScreen(s, c.red, c.green, c.blue);
                 }));
    }
}

// Full spans cover the display, one per row (or column); short ones are kShortLength pixels
// from a start that moves along the row.
void RegisterSpans(const Format &f, const Geometry &g) {
    for (const FillColour &c : kFillColours) {
        if (*c.suffix == '\0') continue;  // the benchmark colour's, with the blended ones below
        Register(std::string("HLineFull") + c.suffix, "tavrine", f, g, Unit::kPixels,
                 double(g.width) * g.height, DrawOnDisplay(f, g, false, [&g, c](uint16_t *s) {
                     for (uint32_t y = 0; y < g.height; ++y)
                         Tavrine_HLine(s, 0, g.width - 1, y, c.red, c.green, c.blue);
                 }));
    }
    for (const bool blend : {false, true}) {
        const std::string suffix = blend ? "Blend" : "";
        Register("HLineFull" + suffix, "tavrine", f, g, Unit::kPixels, double(g.width) * g.height,
                 DrawOnDisplay(f, g, blend, [&g](uint16_t *s) {
                     for (uint32_t y = 0; y < g.height; ++y) {
                         Tavrine_HLine(s, 0, g.width - 1, y, kRed, kGreen, kBlue);
                     }
                 }));
        Register("HLineShort" + suffix, "tavrine", f, g, Unit::kPixels,
                 double(kShortLength) * g.height,
                 DrawOnDisplay(f, g, blend, [starts = ShortStarts(g, true)](uint16_t *s) {
                     for (uint32_t y = 0; y < starts.size(); ++y) {
                         const uint32_t x = starts[y];
                         Tavrine_HLine(s, x, x + kShortLength - 1, y, kRed, kGreen, kBlue);
                     }
                 }));
        Register("VLineFull" + suffix, "tavrine", f, g, Unit::kPixels, double(g.width) * g.height,
                 DrawOnDisplay(f, g, blend, [&g](uint16_t *s) {
                     for (uint32_t x = 0; x < g.width; ++x) {
                         Tavrine_VLine(s, x, 0, g.height - 1, kRed, kGreen, kBlue);
                     }
                 }));
        Register("VLineShort" + suffix, "tavrine", f, g, Unit::kPixels,
                 double(kShortLength) * g.width,
                 DrawOnDisplay(f, g, blend, [starts = ShortStarts(g, false)](uint16_t *s) {
                     for (uint32_t x = 0; x < starts.size(); ++x) {
                         const uint32_t y = starts[x];
                         Tavrine_VLine(s, x, y, y + kShortLength - 1, kRed, kGreen, kBlue);
                     }
                 }));
    }
}

void RegisterWideColumns(const Format &f, const Geometry &g) {
    Register("VLineFull", "tavrine", f, g, Unit::kPixels, double(g.width) * g.height,
             DrawOnDisplay(f, g, false, [&g](uint16_t *s) {
                 for (uint32_t x = 0; x < g.width; ++x)
                     Tavrine_VLine(s, x, 0, g.height - 1, kRed, kGreen, kBlue);
             }));
}

void RegisterTavrine() {
    for (const Geometry &g : kGeometries) {
        for (const Format &f : kFormats) {
            RegisterPixels(f, g);
            RegisterSpans(f, g);
        }
    }
    for (const Geometry &g : kWideGeometries)
        RegisterWideColumns(kFormats[0], g);
}

const Registrar kRegistrar(&RegisterTavrine);

}  // namespace
}  // namespace bench
