// RGB <-> HSV. Single precision throughout except the hue offsets and the hue's sixth, which are
// taken in double (unlike HSL, whose sixth is a single multiplication: the two hues can differ by
// one). The casts between the precisions are spelled out so that every rounding is visible.
#include <cmath>

#include "colour/channel.h"
#include "tavrine.h"

namespace {

using tavrine::colour::ChannelToUnit;
using tavrine::colour::HueSextant;
using tavrine::colour::ToUnitRgb;
using tavrine::colour::UnitToChannel;
using tavrine::colour::WrapHue;

constexpr double kOneSixth = 1.0 / 6.0;

// Which level each channel takes in each sextant of the hue: the value itself, or p, q or t.
enum Level : uint8_t { kValue, kP, kQ, kT };
struct SextantRow {
    Level red, green, blue;
};
constexpr SextantRow kSextants[6] = {
    {kValue, kT, kP},  // red to yellow
    {kQ, kValue, kP},  // yellow to green
    {kP, kValue, kT},  // green to cyan
    {kP, kQ, kValue},  // cyan to blue
    {kT, kP, kValue},  // blue to magenta
    {kValue, kP, kQ},  // magenta to red
};

}  // namespace

extern "C" {

void Tavrine_RGB2HSV(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
                     unsigned char *v) {
    const auto [red, green, blue, min, max] = ToUnitRgb(r, g, b);

    float hue = 0.0f;
    float saturation = 0.0f;
    const float value = max;
    if (max != 0.0f) {
        const float delta = max - min;
        saturation = delta / max;
        if (saturation != 0.0f) {
            const float sextant = HueSextant(red, green, blue, max, delta);
            hue = WrapHue(static_cast<float>(static_cast<double>(sextant) * kOneSixth));
        }
    }

    *h = UnitToChannel(hue);
    *s = UnitToChannel(saturation);
    *v = UnitToChannel(value);
}

void Tavrine_HSV2RGB(uint32_t h, uint32_t s, uint32_t v, unsigned char *r, unsigned char *g,
                     unsigned char *b) {
    const float saturation = ChannelToUnit(static_cast<uint8_t>(s));
    const float value = ChannelToUnit(static_cast<uint8_t>(v));

    float red = value;
    float green = value;
    float blue = value;
    if (saturation != 0.0f) {
        // A hue byte is at most 255 / 256 of a turn, so the sextant is 0 to 5 and the floor fits.
        const float x = ChannelToUnit(static_cast<uint8_t>(h)) * 6.0f;
        const int sextant = static_cast<int>(std::floor(static_cast<double>(x)));
        const float f = x - static_cast<float>(sextant);
        const float p = (1.0f - saturation) * value;
        const float q = (1.0f - f * saturation) * value;
        const float t = (1.0f - (1.0f - f) * saturation) * value;
        const float levels[] = {value, p, q, t};
        const SextantRow &row = kSextants[sextant];
        red = levels[row.red];
        green = levels[row.green];
        blue = levels[row.blue];
    }

    *r = UnitToChannel(red);
    *g = UnitToChannel(green);
    *b = UnitToChannel(blue);
}

}  // extern "C"
