// The colour tables of channel.h, made at compile time by the conversions' own steps.
// With TAVRINE_COLOUR_TABLES 0 the conversions compute those steps instead, and there is no table.
#include <algorithm>

#include "colour/channel.h"

#if TAVRINE_COLOUR_TABLES
namespace tavrine::colour {
namespace {

constexpr ColourTables MakeColourTables() {
    ColourTables t{};
    constexpr int kMost = 255;
    for (int redLessGreen = -kMost; redLessGreen <= kMost; ++redLessGreen) {
        for (int greenLessBlue = -kMost; greenLessBlue <= kMost; ++greenLessBlue) {
            // The triple with these differences whose smallest channel is 0, if there is one.
            const int red = redLessGreen, blue = -greenLessBlue;  // and green 0
            const int low = std::min(std::min(red, 0), blue);
            const int high = std::max(std::max(red, 0), blue);
            if (high - low > kMost) continue;
            const RgbBytes c =
                ToRgbBytes(static_cast<uint32_t>(red - low), static_cast<uint32_t>(-low),
                           static_cast<uint32_t>(blue - low));
            const uint32_t index = HueIndex(c);
            const Sextant sextant = HueSextant(c);
            t.hsvHue[index] = HsvHue(sextant);
            t.hslHue[index] = HslHue(sextant);
        }
    }
    for (uint32_t max = 0; max <= 255; ++max) {
        for (uint32_t min = 0; min <= max; ++min) {
            const uint8_t hsl = HslSaturation(max, min), hsv = HsvSaturation(max, min);
            // A constant expression cannot throw: the tables are not built if the two models
            // ever disagree where they share an entry.
            if (min == max && hsl != hsv) throw "the saturations of a gray differ";
            t.saturation[HslSaturationIndex(max, min)] = hsl;
            t.saturation[HsvSaturationIndex(max, min)] = hsv;
        }
    }
    return t;
}

}  // namespace

constinit const ColourTables kColourTables = MakeColourTables();

}  // namespace tavrine::colour

#endif  // TAVRINE_COLOUR_TABLES
