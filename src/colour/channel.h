// What the HSL and HSV conversions share: the checks that single- and double-precision arithmetic
// is evaluated as written, the bytes of exact unit values, and the hue in sixths of a turn.
//
// The conversions are defined on unit values, each a channel byte c scaled to c / 256, operation
// by operation in IEEE single and double precision. They are computed here on the bytes
// themselves wherever that changes no rounding:
// - A sum, difference or product of a few such values is a whole number over a power of two of at
//   most 24 significant bits: exact in single precision, so it can be carried as that whole number
//   (an integer) and nothing is rounded either way.
// - A quotient of two of them is the quotient of their whole numbers, since the common power of
//   two cancels, and an IEEE division rounds that real quotient once.
// - Scaling every operand of a chain of operations by a power of two scales every rounded result
//   by the same power (nothing here comes near an overflow or the subnormal range).
// What does round (the quotients, the hue's offsets and sixth, the HSL ramps) is still computed
// in the precision it is defined in, with the same operations in the same order.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <limits>

namespace tavrine::colour {

// A result that lands near a truncation edge depends on every rounding. An intermediate held in
// a wider format (x87 registers) would round differently, so such a target is refused outright.
static_assert(FLT_EVAL_METHOD == 0, "float and double expressions must be evaluated in their type");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "float must be IEEE 754 binary32");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be IEEE 754 binary64");

// A unit value f becomes the byte trunc(f * 255), the product taken in double (where it is exact:
// 24 + 8 significant bits), so 255 / 256 comes back as 254.

// The byte of the exact unit value n / 2^shift: floor(n * 255 / 2^shift), which for n * 255 below
// 2^32 is the truncation above done on the whole number.
constexpr uint8_t ExactUnitToChannel(uint32_t n, unsigned shift) {
    return static_cast<uint8_t>((n * 255u) >> shift);
}

// The byte of a rounded unit value. Every value handed in lies in [0, 1] (hues in [0, 1),
// saturations are quotients of a difference by something at least as large), so the product is
// in [0, 255] and converts without the saturating guards a general float would need; the
// exhaustive tests check every input, and the sanitizer build would report a conversion out of
// range.
constexpr uint8_t UnitToChannel(float f) {
    return static_cast<uint8_t>(static_cast<int32_t>(static_cast<double>(f) * 255.0));
}

// a / b rounded to single precision, for whole numbers a <= 255 and b <= 256 (the bytes of two
// unit values scaled alike: their quotient is the same real number, and both convert exactly).
// b = 0 comes only with a = 0 (a gray or black, whose quotients are defined as 0): dividing by 1
// instead gives that 0 without a branch.
constexpr float Quotient(uint32_t a, uint32_t b) {
    return static_cast<float>(a) / static_cast<float>(b + static_cast<uint32_t>(b == 0));
}

// The three channel bytes of an RGB triple with their extremes, the start of RGB -> HSL and
// RGB -> HSV. Comparing the bytes orders their unit values alike.
struct RgbBytes {
    uint32_t red, green, blue;
    uint32_t min, max;
    uint32_t order;  // green > red, blue > red and blue > green, as bits 0, 1 and 2
};

constexpr RgbBytes ToRgbBytes(uint32_t r, uint32_t g, uint32_t b) {
    RgbBytes c{};
    c.red = r & 0xFFu;
    c.green = g & 0xFFu;
    c.blue = b & 0xFFu;
    const uint32_t rgMin = c.green < c.red ? c.green : c.red;
    const uint32_t rgMax = c.green > c.red ? c.green : c.red;
    c.min = c.blue < rgMin ? c.blue : rgMin;
    c.max = c.blue > rgMax ? c.blue : rgMax;
    c.order = static_cast<uint32_t>(c.green > c.red) | static_cast<uint32_t>(c.blue > c.red) << 1 |
              static_cast<uint32_t>(c.blue > c.green) << 2;
    return c;
}

// The hue in sixths of a turn is offset + (x - y) / delta, from the channel that is largest (red
// first, then green): red (offset 0) if no channel exceeds it, then x - y = green - blue; green
// (offset 2) if it exceeds red and blue does not exceed it, with blue - red; blue (offset 4)
// otherwise, with red - green. The difference is, up to its sign, the middle channel less the
// smallest, and the order of the channels decides the sign. That order, rather than branches on
// it, picks the case: which channel is largest is unpredictable from one call to the next.
// Negating a quotient is exact, so the sign is applied to the rounded quotient. The offset is
// defined as added in double and narrowed; the sum of that float (0, or at least 1 / 255 in
// magnitude, so no bit below 2^-31) and 0, 2 or 4 (none above 2^2) is exact in double, so a
// single-precision addition rounds it the same way.
struct HueCase {
    float sign, offset;
    float wrap;  // 1 where the hue is negative: red largest and blue above green
};
inline constexpr HueCase kHueCases[8] = {
    {1.0f, 0.0f, 0.0f},   // red >= green >= blue
    {-1.0f, 2.0f, 0.0f},  // green > red >= blue
    {0.0f, 0.0f, 0.0f},   // blue > red >= green >= blue: no triple
    {1.0f, 2.0f, 0.0f},   // green >= blue > red
    {-1.0f, 0.0f, 1.0f},  // red >= blue > green
    {0.0f, 0.0f, 0.0f},   // green > red >= blue > green: no triple
    {1.0f, 4.0f, 0.0f},   // blue > red >= green
    {-1.0f, 4.0f, 0.0f},  // blue > green > red
};

struct Sextant {
    float hue;   // in sixths of a turn, in [-1, 5]
    float wrap;  // what brings the hue in turns into [0, 1): 1 or 0
};

// A gray (all three equal) has the hue 0: its order is 0 and its difference 0.
constexpr Sextant HueSextant(const RgbBytes &c) {
    const HueCase &hueCase = kHueCases[c.order];
    const uint32_t middleAboveMin = c.red + c.green + c.blue - c.max - 2 * c.min;
    const float within = Quotient(middleAboveMin, c.max - c.min) * hueCase.sign;
    // A zero difference with the sign -1 (green > red = blue) is -0, and comes out of the
    // addition of 2 as 2; with the offset 0 the sign -1 comes only with blue above green, a
    // nonzero difference. So no sextant is -0.
    return {within + hueCase.offset, hueCase.wrap};
}

// A hue in turns, scaled from a sextant, brought into [0, 1): 1 is added where the sextant is
// negative, and adding 0 changes no other hue (none is -0). Strict: a hue of exactly 0 (red
// largest, green equal to blue) stays 0 rather than 1.
constexpr float WrapHue(float hue, const Sextant &sextant) {
    return hue + sextant.wrap;
}

// The hue bytes, as defined: HSV scales the sextant by the double-precision sixth, HSL by the
// single-precision one (the two hues differ by one for some inputs).
inline constexpr double kOneSixth = 1.0 / 6.0;
inline constexpr float kOneSixthSingle = 1.0f / 6.0f;

constexpr uint8_t HsvHue(const Sextant &sextant) {
    return UnitToChannel(
        WrapHue(static_cast<float>(static_cast<double>(sextant.hue) * kOneSixth), sextant));
}

constexpr uint8_t HslHue(const Sextant &sextant) {
    return UnitToChannel(WrapHue(sextant.hue * kOneSixthSingle, sextant));
}

// The saturation bytes, from the largest and smallest channel bytes. A gray (the two equal, black
// among them) has the saturation 0 in both models: its difference is 0 and Quotient gives 0 / 0
// as 0.
//
// HSV: the largest less the smallest over the largest.
constexpr uint8_t HsvSaturation(uint32_t max, uint32_t min) {
    return UnitToChannel(Quotient(max - min, max));
}

// HSL: the lightness (max + min) / 2 is sum / 512, exact, and below one half exactly when
// sum < 256. Below, the saturation is delta / sum; from one half up it is delta / ((2 - max) -
// min), whose divisor is (512 - sum) / 256 exactly. That one is defined as a double division
// narrowed to single, which is the same as the single division: both operands are floats, and a
// quotient rounded to 53 bits and then to 24 rounds as if rounded to 24 at once
// (53 >= 2 * 24 + 2).
constexpr uint8_t HslSaturation(uint32_t max, uint32_t min) {
    const uint32_t sum = max + min;
    const uint32_t divisor = sum < 256 ? sum : 512 - sum;
    return UnitToChannel(Quotient(max - min, divisor));
}

// The hue and saturation bytes of RGB -> HSL and RGB -> HSV, by one of two means fixed when the
// library is built (TAVRINE_COLOUR_TABLES, 1 or 0), never chosen per call: looked up in tables
// made at compile time by the steps above (fast, but 575 KiB of constant data, more flash than
// most microcontrollers have), or those steps computed at run time (no table at all). The bytes
// are the same either way: the tables hold nothing but the steps' results.
#if !defined(TAVRINE_COLOUR_TABLES)
#error "TAVRINE_COLOUR_TABLES must be defined to 1 (look the colours up) or 0 (compute them)"
#endif

// Where the hues of a triple of bytes are: each difference offset by 255 into [0, 510], red -
// green choosing a row and green - blue the entry in it. A row has room for 512 entries, one more
// than it uses, so that finding it is a shift. The offsets are added after the shift (the same
// sum in wrap-around arithmetic), where they become a constant of the table's address.
inline constexpr uint32_t kHueDifferences = 511;
inline constexpr uint32_t kHueRow = 512;
constexpr uint32_t HueIndex(const RgbBytes &c) {
    return (c.red - c.green) * kHueRow + (c.green - c.blue) + (255u * kHueRow + 255u);
}

#if TAVRINE_COLOUR_TABLES
// What the tables hold: the chains of roundings from the channel bytes to the hue and saturation
// bytes (quotients, offsets, sixths, wraps and scalings, with conversions between the precisions
// that cost several times the rest of a call), made once, at compile time, in
// src/colour/tables.cpp. A call from RGB is then the channels' order and three loads.
//
// Both hues depend on the differences red - green and green - blue alone: they give the order of
// the channels, the largest less the smallest and the middle less the smallest. So each model has
// an entry for every pair of differences that three bytes can have (511 x 511, of which two thirds
// occur). The HSL hue is the HSV hue or one more, but a table of its own costs one load where the
// HSV hue and a bit beside it would cost two loads and the bit's extraction.
//
// Both saturations depend on the largest and the smallest byte alone, and each model needs only
// the pairs with min <= max: HSL's are at max << 8 | min, HSV's at min << 8 | max, and the
// diagonal, where both are 0, is shared. So one square of 256 x 256 holds the two.
inline constexpr uint32_t kHueEntries = kHueDifferences * kHueRow;
inline constexpr uint32_t kSaturationEntries = 256 * 256;

struct ColourTables {
    uint8_t hsvHue[kHueEntries];
    uint8_t hslHue[kHueEntries];
    uint8_t saturation[kSaturationEntries];
};
[[gnu::visibility("hidden")]] extern const ColourTables kColourTables;

constexpr uint32_t HslSaturationIndex(uint32_t max, uint32_t min) {
    return max << 8 | min;
}

constexpr uint32_t HsvSaturationIndex(uint32_t max, uint32_t min) {
    return min << 8 | max;
}

inline uint8_t HsvHueOf(const RgbBytes &c) {
    return kColourTables.hsvHue[HueIndex(c)];
}

inline uint8_t HslHueOf(const RgbBytes &c) {
    return kColourTables.hslHue[HueIndex(c)];
}

inline uint8_t HsvSaturationOf(const RgbBytes &c) {
    return kColourTables.saturation[HsvSaturationIndex(c.max, c.min)];
}

inline uint8_t HslSaturationOf(const RgbBytes &c) {
    return kColourTables.saturation[HslSaturationIndex(c.max, c.min)];
}
#else
inline uint8_t HsvHueOf(const RgbBytes &c) {
    return HsvHue(HueSextant(c));
}

inline uint8_t HslHueOf(const RgbBytes &c) {
    return HslHue(HueSextant(c));
}

inline uint8_t HsvSaturationOf(const RgbBytes &c) {
    return HsvSaturation(c.max, c.min);
}

inline uint8_t HslSaturationOf(const RgbBytes &c) {
    return HslSaturation(c.max, c.min);
}
#endif

}  // namespace tavrine::colour
