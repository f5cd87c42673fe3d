// RGB <-> HSL. Each step runs in the precision the results are defined with: most in single, the
// saturation above half lightness and the hue offsets and wraps in double. The casts between the
// two are spelled out so that every rounding is visible.
#include "colour/channel.h"
#include "tavrine.h"

namespace {

using tavrine::colour::ChannelToUnit;
using tavrine::colour::HueSextant;
using tavrine::colour::ToUnitRgb;
using tavrine::colour::UnitToChannel;
using tavrine::colour::WrapHue;

constexpr float kOneSixthSingle = 1.0f / 6.0f;
constexpr double kOneSixth = 1.0 / 6.0;
constexpr double kOneThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

// One channel from its hue position t, on the ramp between p (low) and q (high). The ramps are
// taken in double from the single difference q - p, multiplied left to right.
float HueToChannel(float p, float q, float t) {
    const double td = static_cast<double>(t);
    if (td < kOneSixth) {
        return static_cast<float>(static_cast<double>(q - p) * td * 6.0 + static_cast<double>(p));
    }
    if (td < 0.5) return q;
    if (td < kTwoThirds) {
        return static_cast<float>(static_cast<double>(q - p) * (kTwoThirds - td) * 6.0 +
                                  static_cast<double>(p));
    }
    return p;
}

}  // namespace

extern "C" {

void Tavrine_RGB2HSL(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
                     unsigned char *l) {
    const auto [red, green, blue, min, max] = ToUnitRgb(r, g, b);

    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = green;  // a gray: all three channels are equal
    if (max != min) {
        const float sum = max + min;
        lightness = sum * 0.5f;
        const float delta = max - min;
        if (static_cast<double>(lightness) < 0.5) {
            saturation = delta / sum;
        } else {
            saturation =
                static_cast<float>(static_cast<double>(delta) /
                                   ((2.0 - static_cast<double>(max)) - static_cast<double>(min)));
        }
        hue = WrapHue(HueSextant(red, green, blue, max, delta) * kOneSixthSingle);
    }

    *h = UnitToChannel(hue);
    *s = UnitToChannel(saturation);
    *l = UnitToChannel(lightness);
}

void Tavrine_HSL2RGB(uint32_t h, uint32_t s, uint32_t l, unsigned char *r, unsigned char *g,
                     unsigned char *b) {
    const float hue = ChannelToUnit(static_cast<uint8_t>(h));
    const float saturation = ChannelToUnit(static_cast<uint8_t>(s));
    const float lightness = ChannelToUnit(static_cast<uint8_t>(l));

    float red = lightness;
    float green = lightness;
    float blue = lightness;
    if (saturation != 0.0f) {
        const float q = static_cast<double>(lightness) < 0.5
                            ? (saturation + 1.0f) * lightness
                            : (lightness + saturation) - (lightness * saturation);
        const float p = (lightness * 2.0f) - q;

        // Red a third of a turn ahead of the hue and blue a third behind, wrapped into [0, 1].
        float tRed = static_cast<float>(static_cast<double>(hue) + kOneThird);
        if (tRed > 1.0f) tRed = static_cast<float>(static_cast<double>(tRed) - 1.0);
        float tBlue = static_cast<float>(static_cast<double>(hue) - kOneThird);
        if (tBlue < 0.0f) tBlue = static_cast<float>(static_cast<double>(tBlue) + 1.0);

        red = HueToChannel(p, q, tRed);
        green = HueToChannel(p, q, hue);
        blue = HueToChannel(p, q, tBlue);
    }

    *r = UnitToChannel(red);
    *g = UnitToChannel(green);
    *b = UnitToChannel(blue);
}

}  // extern "C"
