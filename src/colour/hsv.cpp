// RGB <-> HSV. Single precision throughout except the hue offsets and the hue's sixth, which are
// defined in double (unlike HSL, whose sixth is a single multiplication: the two hues can differ
// by one). As in HSL, a step is taken in another form where that rounds the same way (see
// channel.h): sums, differences and products of channel bytes on the bytes, the hue offsets in
// single; and the hue and saturation are looked up in tables that those steps made at compile
// time, or computed by them, as the library was built (see channel.h). HSV -> RGB has only exact
// steps and is computed on whole numbers alone.
#include "colour/channel.h"
#include "tavrine.h"

namespace {

using tavrine::colour::ExactUnitToChannel;
using tavrine::colour::HsvHueOf;
using tavrine::colour::HsvSaturationOf;
using tavrine::colour::RgbBytes;
using tavrine::colour::ToRgbBytes;

// Where each channel's byte comes from in each sextant of the hue, in the word
// (value | ramp << 8 | low << 16): the value itself, p (low), or q or t, one of which a sextant
// needs (q in the odd ones, t in the even ones, both written `ramp` here).
enum Level : uint8_t { kValue = 0, kRamp = 8, kLow = 16 };
struct SextantRow {
    Level red, green, blue;
};
constexpr SextantRow kSextants[6] = {
    {kValue, kRamp, kLow},  // red to yellow: V t p
    {kRamp, kValue, kLow},  // yellow to green: q V p
    {kLow, kValue, kRamp},  // green to cyan: p V t
    {kLow, kRamp, kValue},  // cyan to blue: p q V
    {kRamp, kLow, kValue},  // blue to magenta: t p V
    {kValue, kLow, kRamp},  // magenta to red: V p q
};

}  // namespace

extern "C" {

void Tavrine_RGB2HSV(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
                     unsigned char *v) {
    const RgbBytes c = ToRgbBytes(r, g, b);

    // The saturation delta / max is 0 exactly when delta is (a gray, black among them), and so
    // is the hue then (see HueSextant): neither needs a case of its own. Both are looked up
    // before either is stored: in the other order GCC keeps a register across the first store
    // and saves one on the stack for it (a sixth more instructions).
    const uint8_t hue = HsvHueOf(c), saturation = HsvSaturationOf(c);
    *h = hue;
    *s = saturation;
    *v = ExactUnitToChannel(c.max, 8);
}

void Tavrine_HSV2RGB(uint32_t h, uint32_t s, uint32_t v, unsigned char *r, unsigned char *g,
                     unsigned char *b) {
    const uint32_t sat = s & 0xFFu;
    const uint32_t value = v & 0xFFu;

    // x = 6 h / 256 = 3 h / 128, so its whole part (the sextant, 0 to 5: floor and truncation
    // agree on it) and its fraction f in 128ths come from 3 h alone.
    const uint32_t sixths = 3 * (h & 0xFFu);
    const uint32_t sextant = sixths >> 7;
    const uint32_t fraction = sixths & 127;
    // q = (1 - f S) V and t = (1 - (1 - f) S) V differ only in the weight of S: f or 1 - f.
    const uint32_t weight = (sextant & 1) != 0 ? fraction : 128 - fraction;

    // Every level is exact: p = (1 - S) V is (256 - s) v / 2^16, and with the weight w in
    // 128ths, w S is w s / 2^15, 1 - w S is (2^15 - w s) / 2^15 (16 bits) and its product with V
    // (2^15 - w s) v / 2^23 (23 bits). A saturation of 0 makes both V: a gray needs no case.
    const uint32_t levels = uint32_t{ExactUnitToChannel(value, 8)} |
                            uint32_t{ExactUnitToChannel((32768 - weight * sat) * value, 23)} << 8 |
                            uint32_t{ExactUnitToChannel((256 - sat) * value, 16)} << 16;
    const SextantRow &row = kSextants[sextant];
    *r = static_cast<uint8_t>(levels >> row.red);
    *g = static_cast<uint8_t>(levels >> row.green);
    *b = static_cast<uint8_t>(levels >> row.blue);
}

}  // extern "C"
