// What the HSL and HSV conversions share: the byte <-> unit scalings every conversion starts and
// ends with, the channels' extremes, the hue step, and the checks that single- and double-precision
// arithmetic is evaluated as written.
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>

namespace tavrine::colour {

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

}  // namespace tavrine::colour
