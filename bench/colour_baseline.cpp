// A copy of the colour conversions of Tavrine 0.35.0, unchanged but for the names: the shared
// helpers, then RGB <-> HSL, then RGB <-> HSV. Built with the library's floating-point options
// (no contraction, no fast-math) so that it computes what the library computed then.
#include "colour_baseline.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bench::baseline {
namespace {

// The conversions are defined operation by operation in IEEE single and double precision, and a
// result that lands near a truncation edge depends on every rounding. An intermediate held in a
// wider format (x87 registers) would round differently, so such a target is refused outright.
static_assert(FLT_EVAL_METHOD == 0, "float and double expressions must be evaluated in their type");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "float must be IEEE 754 binary32");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be IEEE 754 binary64");

// c / 256 rather than c / 255: the product is exact in double and fits a float exactly.
inline float ChannelToUnit(uint8_t c) {
    const double scaled = static_cast<double>(c) * 0.00390625;
    return static_cast<float>(scaled);
}

// Truncates f * 255, so 255 / 256 comes back as 254; the low 8 bits of the whole part are kept.
inline uint8_t UnitToChannel(float f) {
    const double scaled = static_cast<double>(f) * 255.0;
    // Every result of the conversions lies in [0, 1], so `scaled` is in [0, 255] and the guards
    // never change a byte. They keep the conversion defined for any float, saturating as hardware
    // conversions do: nothing above zero (NaN included) gives 0, past 32 bits gives all ones.
    uint32_t whole = 0;
    if (scaled >= 4294967296.0) {
        whole = std::numeric_limits<uint32_t>::max();
    } else if (scaled > 0.0) {
        whole = static_cast<uint32_t>(scaled);
    }
    return static_cast<uint8_t>(whole);
}

inline float Smallest(float a, float b, float c) {
    const float ab = b < a ? b : a;
    return c < ab ? c : ab;
}

inline float Largest(float a, float b, float c) {
    const float ab = b > a ? b : a;
    return c > ab ? c : ab;
}

// Three channel bytes (the low 8 bits of each argument) as units, with the smallest and largest,
// the start of both RGB -> HSL and RGB -> HSV.
struct UnitRgb {
    float red, green, blue;
    float min, max;
};

inline UnitRgb ToUnitRgb(uint32_t r, uint32_t g, uint32_t b) {
    UnitRgb c;
    c.red = ChannelToUnit(static_cast<uint8_t>(r));
    c.green = ChannelToUnit(static_cast<uint8_t>(g));
    c.blue = ChannelToUnit(static_cast<uint8_t>(b));
    c.min = Smallest(c.red, c.green, c.blue);
    c.max = Largest(c.red, c.green, c.blue);
    return c;
}

// The hue within its sextant, from the channel that is largest (red first, then green), in the
// precisions both models share: the difference and the division in single, the offset in double.
// The result lies in [-1, 5]; `delta` (max - min) is nonzero.
inline float HueSextant(float r, float g, float b, float max, float delta) {
    if (r == max) return (g - b) / delta;
    if (g == max) return static_cast<float>(static_cast<double>((b - r) / delta) + 2.0);
    return static_cast<float>(static_cast<double>((r - g) / delta) + 4.0);
}

// A hue in turns from a sextant in [-1, 5], brought into [0, 1). Strict: a hue of exactly 0 (red
// largest, green equal to blue) stays 0 rather than 1.
inline float WrapHue(float hue) {
    return hue < 0.0f ? hue + 1.0f : hue;
}

// ---- RGB <-> HSL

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

// ---- RGB <-> HSV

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

void RGB2HSL(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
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

void HSL2RGB(uint32_t h, uint32_t s, uint32_t l, unsigned char *r, unsigned char *g,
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

void RGB2HSV(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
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

void HSV2RGB(uint32_t h, uint32_t s, uint32_t v, unsigned char *r, unsigned char *g,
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

}  // namespace bench::baseline
