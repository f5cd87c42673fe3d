// Colour models: the known conversions, the edges where one rounding or one strict comparison
// decides the byte, and every input of every conversion against the steps written out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::GuardedDisplay;

namespace {

class ColourCalls : public tavrine_test::DrawStateTest {};

using Conversion = void (*)(uint32_t, uint32_t, uint32_t, unsigned char *, unsigned char *,
                            unsigned char *);

struct Bytes {
    unsigned a, b, c;
    bool operator==(const Bytes &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Bytes &t) {
    return out << "(" << t.a << ", " << t.b << ", " << t.c << ")";
}

Bytes Convert(Conversion convert, uint32_t x, uint32_t y, uint32_t z) {
    unsigned char a = 0xEE, b = 0xEE, c = 0xEE;
    convert(x, y, z, &a, &b, &c);
    return {a, b, c};
}

// ---- The steps, once more ----------------------------------------------------------------------
//
// The four conversions written a second way, to hold the library against: every single-precision
// operation is carried out in double and then narrowed. That is exact for +, -, * and /, because
// a double's 53 bits are at least twice a float's 24 plus two, so the double result rounds to the
// same float as the single operation would. Every intermediate passes through a volatile, so
// nothing can be fused, kept in a wider format or reassociated, whatever this file is compiled
// with. The constants are hexadecimal literals rather than quotients folded by the compiler.
namespace steps {

// 1/6 = 0x1.5555...p-3: the 24-bit significand rounds up at its 25th bit (1, then 0101...).
constexpr float kSixthSingle = 0x1.555556p-3f;
// The 53-bit significands of 1/6, 1/3 and 2/3 round down (the 54th bit is 0).
constexpr double kSixth = 0x1.5555555555555p-3;
constexpr double kThird = 0x1.5555555555555p-2;
constexpr double kTwoThirds = 0x1.5555555555555p-1;

double Keep(double x) {
    volatile double kept = x;
    return kept;
}
float Narrow(double x) {
    volatile float narrowed = static_cast<float>(x);
    return narrowed;
}
double Wide(float x) {
    return static_cast<double>(x);
}

float Add(float x, float y) {
    return Narrow(Wide(x) + Wide(y));
}
float Sub(float x, float y) {
    return Narrow(Wide(x) - Wide(y));
}
float Mul(float x, float y) {
    return Narrow(Wide(x) * Wide(y));
}
float Div(float x, float y) {
    return Narrow(Wide(x) / Wide(y));
}

// Outputs whose scaled value fell outside [0, 256): the conversion to an integer would have no
// meaning there, and the library guards against it only because it cannot happen.
unsigned g_outOfRange = 0;

float In(unsigned byte) {
    return Narrow(Keep(static_cast<double>(byte & 0xFF) / 256.0));
}

unsigned Out(float unit) {
    const double scaled = Keep(Wide(unit) * 255.0);
    if (!(scaled >= 0.0 && scaled < 256.0)) {
        ++g_outOfRange;
        return 0x100;  // no byte: fails any comparison
    }
    return static_cast<unsigned>(scaled);
}

// Hue in sixths of a turn from the largest channel (red first, then green).
float Sextant(float r, float g, float b, float largest, float delta) {
    if (r == largest) return Div(Sub(g, b), delta);
    if (g == largest) return Narrow(Keep(Wide(Div(Sub(b, r), delta)) + 2.0));
    return Narrow(Keep(Wide(Div(Sub(r, g), delta)) + 4.0));
}

void Extremes(float r, float g, float b, float *smallest, float *largest) {
    *smallest = r;
    *largest = r;
    for (float c : {g, b}) {
        if (c < *smallest) *smallest = c;
        if (c > *largest) *largest = c;
    }
}

Bytes RgbToHsl(unsigned r8, unsigned g8, unsigned b8) {
    const float r = In(r8), g = In(g8), b = In(b8);
    float smallest, largest;
    Extremes(r, g, b, &smallest, &largest);
    if (largest == smallest) return {Out(0.0f), Out(0.0f), Out(g)};

    const float sum = Add(largest, smallest);
    const float l = Mul(sum, 0.5f);
    const float delta = Sub(largest, smallest);
    float s;
    if (Wide(l) < 0.5) {
        s = Div(delta, sum);
    } else {
        const double rest = Keep(Keep(2.0 - Wide(largest)) - Wide(smallest));
        s = Narrow(Keep(Wide(delta) / rest));
    }
    float h = Mul(Sextant(r, g, b, largest, delta), kSixthSingle);
    if (h < 0.0f) h = Add(h, 1.0f);
    return {Out(h), Out(s), Out(l)};
}

float HslRamp(float p, float q, float t) {
    const double td = Wide(t);
    const double span = Wide(Sub(q, p));
    if (td < kSixth) return Narrow(Keep(Keep(Keep(span * td) * 6.0) + Wide(p)));
    if (td < 0.5) return q;
    if (td < kTwoThirds) {
        const double left = Keep(kTwoThirds - td);
        return Narrow(Keep(Keep(Keep(span * left) * 6.0) + Wide(p)));
    }
    return p;
}

Bytes HslToRgb(unsigned h8, unsigned s8, unsigned l8) {
    const float h = In(h8), s = In(s8), l = In(l8);
    if (s == 0.0f) return {Out(l), Out(l), Out(l)};

    const float q = Wide(l) < 0.5 ? Mul(Add(s, 1.0f), l) : Sub(Add(l, s), Mul(l, s));
    const float p = Sub(Mul(l, 2.0f), q);
    float tr = Narrow(Keep(Wide(h) + kThird));
    if (tr > 1.0f) tr = Narrow(Keep(Wide(tr) - 1.0));
    float tb = Narrow(Keep(Wide(h) - kThird));
    if (tb < 0.0f) tb = Narrow(Keep(Wide(tb) + 1.0));
    return {Out(HslRamp(p, q, tr)), Out(HslRamp(p, q, h)), Out(HslRamp(p, q, tb))};
}

Bytes RgbToHsv(unsigned r8, unsigned g8, unsigned b8) {
    const float r = In(r8), g = In(g8), b = In(b8);
    float smallest, largest;
    Extremes(r, g, b, &smallest, &largest);
    float h = 0.0f, s = 0.0f;
    if (largest != 0.0f) {
        const float delta = Sub(largest, smallest);
        s = Div(delta, largest);
        if (s != 0.0f) {
            h = Narrow(Keep(Wide(Sextant(r, g, b, largest, delta)) * kSixth));
            if (h < 0.0f) h = Add(h, 1.0f);
        }
    }
    return {Out(h), Out(s), Out(largest)};
}

Bytes HsvToRgb(unsigned h8, unsigned s8, unsigned v8) {
    const float s = In(s8), v = In(v8);
    if (s == 0.0f) return {Out(v), Out(v), Out(v)};

    const float x = Mul(In(h8), 6.0f);
    int i = 0;  // floor(x), for x in [0, 6)
    while (static_cast<double>(i + 1) <= Wide(x))
        ++i;
    const float f = Sub(x, static_cast<float>(i));
    const float p = Mul(Sub(1.0f, s), v);
    const float q = Mul(Sub(1.0f, Mul(f, s)), v);
    const float t = Mul(Sub(1.0f, Mul(Sub(1.0f, f), s)), v);
    switch (i) {
        case 0:
            return {Out(v), Out(t), Out(p)};
        case 1:
            return {Out(q), Out(v), Out(p)};
        case 2:
            return {Out(p), Out(v), Out(t)};
        case 3:
            return {Out(p), Out(q), Out(v)};
        case 4:
            return {Out(t), Out(p), Out(v)};
        case 5:
            return {Out(v), Out(p), Out(q)};
    }
    ++g_outOfRange;  // a sextant past 5 would be a fault in the steps
    return {0x100, 0x100, 0x100};
}

}  // namespace steps

struct Model {
    const char *name;
    Conversion library;
    Bytes (*steps)(unsigned, unsigned, unsigned);
};

void PrintTo(const Model &m, std::ostream *out) {
    *out << m.name;
}

const Model kModels[] = {
    {"RGB2HSL", Tavrine_RGB2HSL, steps::RgbToHsl},
    {"HSL2RGB", Tavrine_HSL2RGB, steps::HslToRgb},
    {"RGB2HSV", Tavrine_RGB2HSV, steps::RgbToHsv},
    {"HSV2RGB", Tavrine_HSV2RGB, steps::HsvToRgb},
};

// ---- Known conversions -------------------------------------------------------------------------

struct Case {
    Conversion convert;
    uint32_t x, y, z;
    Bytes expected;
};

void ExpectCases(const char *what, std::initializer_list<Case> cases) {
    for (const Case &c : cases) {
        EXPECT_EQ(Convert(c.convert, c.x, c.y, c.z), c.expected)
            << what << " of (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
}

TEST(ColourTables, RgbToHsl) {
    const Conversion f = Tavrine_RGB2HSL;
    ExpectCases("RGB2HSL", {
                               {f, 255, 0, 0, {0, 255, 127}},
                               {f, 0, 255, 0, {85, 255, 127}},
                               {f, 0, 0, 255, {170, 255, 127}},
                               {f, 255, 255, 0, {42, 255, 127}},
                               {f, 255, 0, 128, {233, 255, 127}},
                               {f, 255, 128, 128, {0, 251, 190}},
                               {f, 10, 200, 30, {89, 230, 104}},
                               {f, 0, 6, 255, {169, 255, 127}},
                               {f, 255, 255, 255, {0, 0, 254}},
                               {f, 128, 128, 128, {0, 0, 127}},
                               {f, 0, 0, 0, {0, 0, 0}},
                           });
}

TEST(ColourTables, HslToRgb) {
    const Conversion f = Tavrine_HSL2RGB;
    ExpectCases("HSL2RGB", {
                               {f, 0, 255, 128, {254, 0, 0}},
                               {f, 0, 255, 127, {252, 0, 0}},
                               {f, 85, 255, 128, {2, 254, 0}},
                               {f, 170, 255, 128, {0, 4, 254}},
                               {f, 255, 255, 128, {254, 0, 6}},
                               {f, 0, 255, 255, {254, 253, 253}},
                               {f, 0, 128, 200, {227, 171, 171}},
                           });
    for (uint32_t h = 0; h < 256; ++h) {
        EXPECT_EQ(Convert(f, h, 0, 255), (Bytes{254, 254, 254})) << "hue " << h;
    }
}

TEST(ColourTables, RgbToHsv) {
    const Conversion f = Tavrine_RGB2HSV;
    ExpectCases("RGB2HSV", {
                               {f, 255, 0, 0, {0, 255, 254}},
                               {f, 0, 255, 0, {85, 255, 254}},
                               {f, 0, 0, 255, {170, 255, 254}},
                               {f, 255, 255, 0, {42, 255, 254}},
                               {f, 255, 0, 128, {233, 255, 254}},
                               {f, 255, 128, 128, {0, 127, 254}},
                               {f, 10, 200, 30, {89, 242, 199}},
                               // 169 in HSL: there the sixth is a single multiplication.
                               {f, 0, 6, 255, {168, 255, 254}},
                               {f, 255, 255, 255, {0, 0, 254}},
                               {f, 0, 0, 0, {0, 0, 0}},
                           });
}

TEST(ColourTables, HsvToRgb) {
    const Conversion f = Tavrine_HSV2RGB;
    ExpectCases("HSV2RGB", {
                               {f, 0, 255, 128, {127, 0, 0}},
                               {f, 0, 255, 254, {253, 0, 0}},
                               {f, 0, 255, 255, {254, 0, 0}},
                               {f, 42, 255, 254, {253, 249, 0}},
                               {f, 85, 255, 128, {1, 127, 0}},
                               {f, 128, 255, 255, {0, 254, 254}},
                               {f, 170, 255, 128, {0, 2, 127}},
                               {f, 255, 255, 255, {254, 0, 6}},
                               {f, 0, 128, 200, {199, 99, 99}},
                           });
    for (uint32_t h = 0; h < 256; ++h) {
        EXPECT_EQ(Convert(f, h, 0, 255), (Bytes{254, 254, 254})) << "hue " << h;
    }
}

// ---- Edges -------------------------------------------------------------------------------------

// Red strictly largest with green equal to blue is a hue of exactly 0, which the strict test
// leaves at 0. Green one step below blue is a hue just short of a full turn:
// 1 - 1 / (6 (r - g)) of a turn, or 255 - 42.5 / (r - g) before truncation, which is 254 from a
// difference of 43 up and 253 at 42.
TEST(ColourEdges, HueWrapsOnlyBelowZero) {
    for (const Conversion f : {Tavrine_RGB2HSL, Tavrine_RGB2HSV}) {
        for (uint32_t r = 1; r < 256; ++r) {
            for (uint32_t g = 0; g < r; ++g) {
                ASSERT_EQ(Convert(f, r, g, g).a, 0u) << r << ", " << g << ", " << g;
                if (r - g >= 43) {
                    ASSERT_EQ(Convert(f, r, g, g + 1).a, 254u) << r << ", " << g << ", " << g + 1;
                }
            }
        }
        EXPECT_EQ(Convert(f, 42, 0, 1).a, 253u);
        EXPECT_EQ(Convert(f, 255, 0, 1).a, 254u);
    }
}

// Lightness against one half. Just below it the saturation is delta / sum, just above it
// delta / (2 - sum); the other formula would give one less in the first two rows and one less in
// the last. At exactly one half the two agree (sum = 2 - sum = 1).
TEST(ColourEdges, LightnessBranchAtOneHalf) {
    const Conversion f = Tavrine_RGB2HSL;
    ExpectCases("RGB2HSL", {
                               // sum 255/256: 3/255 -> 3 (the other formula: 3/257 -> 2)
                               {f, 129, 126, 126, {0, 3, 127}},
                               {f, 126, 129, 126, {85, 3, 127}},
                               // sum 256/256: delta itself, 144/256 * 255 = 143.4
                               {f, 200, 56, 56, {0, 143, 127}},
                               {f, 255, 1, 1, {0, 253, 127}},
                               // sum 257/256: 1/255 -> 1 (the other formula: 1/257 -> 0)
                               {f, 129, 128, 128, {0, 1, 127}},
                           });
}

// A gray is hue 0, saturation 0 and its own level, which comes back one lower (c * 255 / 256),
// and a saturation of 0 gives a gray whatever the hue.
TEST(ColourEdges, GraysStayGray) {
    for (uint32_t c = 0; c < 256; ++c) {
        const unsigned level = c * 255 / 256;
        ASSERT_EQ(Convert(Tavrine_RGB2HSL, c, c, c), (Bytes{0, 0, level})) << c;
        ASSERT_EQ(Convert(Tavrine_RGB2HSV, c, c, c), (Bytes{0, 0, level})) << c;
        for (uint32_t h = 0; h < 256; ++h) {
            ASSERT_EQ(Convert(Tavrine_HSL2RGB, h, 0, c), (Bytes{level, level, level})) << h;
            ASSERT_EQ(Convert(Tavrine_HSV2RGB, h, 0, c), (Bytes{level, level, level})) << h;
        }
    }
}

// With the smallest channel at 0 and the colour not black, both saturations are exactly 1:
// HSL's lightness is max / 2, below one half, so delta / sum is max / max; HSV's is delta / max.
TEST(ColourEdges, ZeroSmallestChannelIsFullSaturation) {
    for (uint32_t u = 0; u < 256; ++u) {
        for (uint32_t w = 0; w < 256; ++w) {
            if (u == 0 && w == 0) continue;
            for (const Conversion f : {Tavrine_RGB2HSL, Tavrine_RGB2HSV}) {
                ASSERT_EQ(Convert(f, 0, u, w).b, 255u) << "0, " << u << ", " << w;
                ASSERT_EQ(Convert(f, u, 0, w).b, 255u) << u << ", 0, " << w;
                ASSERT_EQ(Convert(f, u, w, 0).b, 255u) << u << ", " << w << ", 0";
            }
        }
    }
}

// One channel of an HSV colour is always the value itself, the others are scaled down from it:
// the largest output is the value's byte one lower, so 255 comes back as 254.
TEST(ColourEdges, HsvLargestChannelIsTheValue) {
    for (uint32_t v : {1u, 128u, 255u}) {
        for (uint32_t h = 0; h < 256; ++h) {
            for (uint32_t s = 1; s < 256; ++s) {
                const Bytes rgb = Convert(Tavrine_HSV2RGB, h, s, v);
                ASSERT_EQ(std::max({rgb.a, rgb.b, rgb.c}), v - 1) << h << ", " << s << ", " << v;
            }
        }
    }
}

// ---- Calling conventions -----------------------------------------------------------------------

TEST_F(ColourCalls, OnlyTheLowByteOfEachArgumentCounts) {
    std::mt19937 random(5);
    for (const Model &m : kModels) {
        for (int i = 0; i < 20000; ++i) {
            const uint32_t x = random(), y = random(), z = random();
            ASSERT_EQ(Convert(m.library, x, y, z), Convert(m.library, x & 255, y & 255, z & 255))
                << m.name << std::hex << " of (" << x << ", " << y << ", " << z << ")";
        }
    }
}

// The outputs are stored in argument order: with two or three pointers to one byte, the byte
// ends up holding the last of them.
TEST_F(ColourCalls, OutputsAreWrittenInArgumentOrder) {
    const struct {
        Conversion convert;
        uint32_t x, y, z;  // three different outputs
    } cases[] = {
        {Tavrine_RGB2HSL, 10, 200, 30},
        {Tavrine_HSL2RGB, 85, 255, 128},
        {Tavrine_RGB2HSV, 10, 200, 30},
        {Tavrine_HSV2RGB, 42, 255, 254},
    };
    for (const auto &c : cases) {
        const Bytes apart = Convert(c.convert, c.x, c.y, c.z);
        ASSERT_NE(apart.a, apart.b);
        ASSERT_NE(apart.b, apart.c);
        ASSERT_NE(apart.a, apart.c);

        unsigned char one = 0, other = 0;
        c.convert(c.x, c.y, c.z, &one, &one, &one);
        EXPECT_EQ(one, apart.c);
        c.convert(c.x, c.y, c.z, &one, &one, &other);
        EXPECT_EQ(one, apart.b);
        EXPECT_EQ(other, apart.c);
        c.convert(c.x, c.y, c.z, &other, &one, &one);
        EXPECT_EQ(other, apart.a);
        EXPECT_EQ(one, apart.c);
    }
}

// The conversions leave the library as they found it: a blended, clipped drawing session with
// conversions in between ends exactly like the same session without them.
TEST_F(ColourCalls, LeaveTheDrawingStateAlone) {
    const auto session = [](bool convert) {
        // Padded rows: x = 4 to 7 lie in the padding, outside the display but inside the buffer.
        GuardedDisplay d(4, 4, TAVRINE_FORMAT_565, 2, 16);
        EXPECT_TRUE(d.Install());
        d.Fill(0x7BEF);
        Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
        Tavrine_SetAlpha(77);
        if (convert) {
            unsigned char a, b, c;
            for (uint32_t i = 0; i < 256; ++i) {
                Tavrine_RGB2HSL(i, 255 - i, i * 7, &a, &b, &c);
                Tavrine_HSL2RGB(i, 255 - i, i * 7, &a, &b, &c);
                Tavrine_RGB2HSV(i, 255 - i, i * 7, &a, &b, &c);
                Tavrine_HSV2RGB(i, 255 - i, i * 7, &a, &b, &c);
            }
        }
        Tavrine_SetPixel(d.surface(), 1, 2, 255, 0, 255);
        Tavrine_SetPixel(d.surface(), 5, 0, 255, 255, 255);  // rejected while clipping
        unsigned char rgb[3] = {1, 2, 3};
        Tavrine_GetPixel(d.surface(), 1, 2, &rgb[0], &rgb[1], &rgb[2]);
        EXPECT_TRUE(d.GuardsIntact());
        std::vector<uint16_t> seen = d.Pixels();
        seen.insert(seen.end(), rgb, rgb + 3);
        return seen;
    };
    const std::vector<uint16_t> plain = session(false);
    EXPECT_NE(plain[2 * 4 + 1], 0x7BEF);  // the pixel was blended, not left alone
    EXPECT_EQ(session(true), plain);
}

// ---- Every input -------------------------------------------------------------------------------

class ColourEveryInput : public ::testing::TestWithParam<Model> {};

TEST_P(ColourEveryInput, MatchesTheSteps) {
    const Model &m = GetParam();
    steps::g_outOfRange = 0;
    unsigned mismatches = 0;
    for (uint32_t x = 0; x < 256; ++x) {
        for (uint32_t y = 0; y < 256; ++y) {
            for (uint32_t z = 0; z < 256; ++z) {
                const Bytes got = Convert(m.library, x, y, z);
                const Bytes want = m.steps(x, y, z);
                if (got == want) continue;
                if (++mismatches <= 10) {
                    ADD_FAILURE() << m.name << " of (" << x << ", " << y << ", " << z << ") gives "
                                  << got << ", the steps give " << want;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // Every output came from a value in [0, 256) before truncation.
    EXPECT_EQ(steps::g_outOfRange, 0u);
}

INSTANTIATE_TEST_SUITE_P(Colour, ColourEveryInput, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
