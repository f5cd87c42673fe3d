// Tavrine's lines, circles and text, solid and blended at alpha 128, in the checked modes an
// application starts in.
#include "bench_support.h"

namespace bench {
namespace {

void RegisterShapes() {
    for (const Geometry &g : kGeometries) {
        for (const Format &f : kFormats) {
            for (const bool blend : {false, true}) {
                const std::string suffix = blend ? "Blend" : "";
                for (const bool longOnes : {false, true}) {
                    const std::vector<Segment> lines = longOnes ? LongLines(g) : ShortLines(g);
                    Register(std::string(longOnes ? "LineLong" : "LineShort") + suffix, "tavrine",
                             f, g, Unit::kCalls, double(lines.size()),
                             DrawOnDisplay(f, g, blend, [lines](uint16_t *s) {
                                 for (const Segment &l : lines) {
                                     Tavrine_Line(s, l.a.x, l.a.y, l.b.x, l.b.y, kRed, kGreen,
                                                  kBlue);
                                 }
                             }));
                }
                for (const uint32_t radius : kRadii) {
                    Register("Circle" + std::to_string(radius) + suffix, "tavrine", f, g,
                             Unit::kCalls, 1, DrawOnDisplay(f, g, blend, [&g, radius](uint16_t *s) {
                                 Tavrine_Circle(s, g.width / 2, g.height / 2, radius, kRed, kGreen,
                                                kBlue);
                             }));
                }
                Register("Text" + suffix, "tavrine", f, g, Unit::kCalls, 1,
                         DrawOnDisplay(f, g, blend, [&g](uint16_t *s) {
                             Tavrine_PrintString(s, kText, 0, g.height / 2, kRed, kGreen, kBlue);
                         }));
            }
        }
    }
}

const Registrar kRegistrar(&RegisterShapes);

}  // namespace
}  // namespace bench
