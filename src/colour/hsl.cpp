// RGB <-> HSL. The results are those of the steps as defined, each in its own precision: most in
// single; the saturation above half lightness, the hue offsets, the ramp positions' wraps and the
// ramps in double. Where another form of a step rounds the same way it is used instead, and says
// why: sums, differences and products of channel bytes are exact and are taken on the bytes (see
// channel.h). What depends on the hue byte alone is worked out once, at compile time, into a
// table; the hue and the saturation of RGB -> HSL are too, unless the library is built to
// compute them (see channel.h).
#include <array>

#include "colour/channel.h"
#include "tavrine.h"

namespace {

using tavrine::colour::ExactUnitToChannel;
using tavrine::colour::HslHueOf;
using tavrine::colour::HslSaturationOf;
using tavrine::colour::kOneSixth;
using tavrine::colour::RgbBytes;
using tavrine::colour::ToRgbBytes;
constexpr double kOneThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

// ---- HSL -> RGB: what the hue decides ----------------------------------------------------------
//
// Each channel sits at a hue position t (red a third of a turn ahead of the hue, blue a third
// behind) and takes, by where t falls, the rising ramp p + (q - p) * t * 6, the high level q, the
// falling ramp p + (q - p) * (2/3 - t) * 6, or the low level p. The positions, the comparisons
// and the ramps' factors (t, or 2/3 - t in double) depend on the hue byte alone. For every hue
// the three positions, a third of a turn apart, fall one on a ramp, one on q and one on p; the
// one ramp with a factor of exactly 0 (hue 0, green) is p itself and counts as p.

// Where a channel's byte comes from in the word (ramp | q << 8 | p << 16) of the three levels.
enum Level : uint8_t { kRamp = 0, kHigh = 8, kLow = 16 };

struct HueRamps {
    double factor;           // of the one channel on a ramp: t or 2/3 - t; 0 if there is none
    Level red, green, blue;  // each channel's level
};

struct ChannelPlace {
    Level level;
    double factor;
};

constexpr ChannelPlace PlaceOf(float t) {
    const double td = static_cast<double>(t);
    if (td < kOneSixth) return td == 0.0 ? ChannelPlace{kLow, 0.0} : ChannelPlace{kRamp, td};
    if (td < 0.5) return {kHigh, 0.0};
    if (td < kTwoThirds) return {kRamp, kTwoThirds - td};
    return {kLow, 0.0};
}

constexpr std::array<HueRamps, 256> MakeHueRamps() {
    std::array<HueRamps, 256> table{};
    for (uint32_t h = 0; h < 256; ++h) {
        const float hue = static_cast<float>(static_cast<double>(h) * 0.00390625);
        float tRed = static_cast<float>(static_cast<double>(hue) + kOneThird);
        if (tRed > 1.0f) tRed = static_cast<float>(static_cast<double>(tRed) - 1.0);
        float tBlue = static_cast<float>(static_cast<double>(hue) - kOneThird);
        if (tBlue < 0.0f) tBlue = static_cast<float>(static_cast<double>(tBlue) + 1.0);

        const ChannelPlace places[3] = {PlaceOf(tRed), PlaceOf(hue), PlaceOf(tBlue)};
        HueRamps &entry = table[h];
        int ramps = 0;
        for (const ChannelPlace &place : places) {
            if (place.level == kRamp) {
                ++ramps;
                entry.factor = place.factor;
            }
        }
        // The word holds one ramp; two channels on ramps would need two. No hue has them, and
        // since a throw cannot be evaluated in a constant expression, the table cannot be built
        // with one.
        if (ramps > 1) throw "two channels on a ramp";
        entry.red = places[0].level;
        entry.green = places[1].level;
        entry.blue = places[2].level;
    }
    return table;
}

constexpr std::array<HueRamps, 256> kHueRamps = MakeHueRamps();

// The scale from 2^16 times a unit value to its byte: 255 / 2^16, an 8-bit significand, so the
// product with a float widened to double is exact, as UnitToChannel's product is.
constexpr double kRampToChannel = 255.0 / 65536.0;

}  // namespace

extern "C" {

void Tavrine_RGB2HSL(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
                     unsigned char *l) {
    const RgbBytes c = ToRgbBytes(r, g, b);
    *h = HslHueOf(c);
    *s = HslSaturationOf(c);
    // The lightness (max + min) / 2 is the unit value (max + min) / 2^9, exact.
    *l = ExactUnitToChannel(c.max + c.min, 9);
}

void Tavrine_HSL2RGB(uint32_t h, uint32_t s, uint32_t l, unsigned char *r, unsigned char *g,
                     unsigned char *b) {
    const uint32_t sat = s & 0xFFu;
    const uint32_t light = l & 0xFFu;

    // q and p times 2^16, exact: (S + 1) * L below half lightness, (L + S) - L * S from half up,
    // that is 256 l + s l and 256 l + s (256 - l) (one product, its factor chosen, where two
    // formulas would be a branch on the lightness), and p = 2 L - q, which is 256 l less the same
    // product (never negative: the product is at most 256 l). Both are one step from the product
    // and the lightness, and so is q - p, twice the product, where working them out one from the
    // other would be a chain. A saturation of 0 makes both L, so a gray needs no case of its own:
    // the ramp between them is flat too.
    const uint32_t lightFactor = light < 128 ? light : 256 - light;
    const uint32_t spread = sat * lightFactor;
    const uint32_t high = (light << 8) + spread;
    const uint32_t low = (light << 8) - spread;

    // The ramp, 2^16 times: (q - p) * factor * 6 + p, multiplied left to right in double as
    // defined, then narrowed to single. The power of two changes none of the roundings.
    const HueRamps &place = kHueRamps[h & 0xFFu];
    const double ramp =
        static_cast<double>(2 * spread) * place.factor * 6.0 + static_cast<double>(low);
    const float rampSingle = static_cast<float>(ramp);
    const uint32_t rampByte = static_cast<uint32_t>(
        static_cast<int32_t>(static_cast<double>(rampSingle) * kRampToChannel));

    const uint32_t levels = rampByte | uint32_t{ExactUnitToChannel(high, 16)} << 8 |
                            uint32_t{ExactUnitToChannel(low, 16)} << 16;
    *r = static_cast<uint8_t>(levels >> place.red);
    *g = static_cast<uint8_t>(levels >> place.green);
    *b = static_cast<uint8_t>(levels >> place.blue);
}

}  // extern "C"
