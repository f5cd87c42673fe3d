// The blend tables against the blend they tabulate. For one colour and blend factor a run of
// blends may look each field of the old pixel up instead of computing it; that must give exactly
// what the per-pixel blend gives, for every old pixel, in both formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <string>
#include <type_traits>

#include "core/pixel_access.h"
#include "core/pixel_format.h"

namespace {

struct Colour {
    uint8_t r, g, b;
};

// Black, white, each primary, the extremes of each component, values just on either side of a
// quantisation step, and no pattern at all.
constexpr Colour kColours[] = {{0, 0, 0},   {255, 255, 255},    {255, 0, 0},     {0, 255, 0},
                               {0, 0, 255}, {1, 1, 1},          {254, 254, 254}, {7, 3, 7},
                               {8, 4, 8},   {0x12, 0x34, 0x56}, {128, 127, 129}, {251, 6, 200}};

// The two ends and their neighbours, where the weights' sum of 255 against the shift of 8 shows,
// and the middle.
constexpr uint32_t kAlphas[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};

template <class Format>
class BlendTablesTest : public testing::Test {};

struct FormatNames {
    template <class Format>
    static std::string GetName(int) {
        return std::is_same_v<Format, tavrine::Format565> ? "Format565" : "Format555";
    }
};

using Formats = testing::Types<tavrine::Format565, tavrine::Format555>;
TYPED_TEST_SUITE(BlendTablesTest, Formats, FormatNames);

TYPED_TEST(BlendTablesTest, LookUpWhatBlendPixelComputesForEveryPixel) {
    using Format = TypeParam;
    for (const Colour &colour : kColours) {
        for (uint32_t alpha : kAlphas) {
            const tavrine::BlendColour c =
                tavrine::MakeBlendColour(colour.r, colour.g, colour.b, alpha, 255 - alpha);
            const tavrine::BlendTables<Format> tables(c);
            uint32_t differing = 0, first = 0;
            for (uint32_t p = 0; p <= 0xFFFF; ++p) {
                if (tables.Blend(uint16_t(p)) != tavrine::BlendPixel<Format>(uint16_t(p), c) &&
                    differing++ == 0) {
                    first = p;
                }
            }
            EXPECT_EQ(differing, 0u)
                << "colour (" << unsigned(colour.r) << ", " << unsigned(colour.g) << ", "
                << unsigned(colour.b) << ") alpha " << alpha << ": old pixel 0x" << std::hex
                << first << " blends to 0x" << tables.Blend(uint16_t(first)) << ", expected 0x"
                << tavrine::BlendPixel<Format>(uint16_t(first), c);
        }
    }
}

// The tables hold the library's blend, not just agree with whatever BlendPixel does: white over
// black at alpha 128 gives 127 in each component, black over white at alpha 0 lowers each field
// one step, and at alpha 255 a component of 8 falls to 7, below the first 5-bit step.
TYPED_TEST(BlendTablesTest, HoldTheLibrarysArithmetic) {
    using Format = TypeParam;
    constexpr bool is565 = std::is_same_v<Format, tavrine::Format565>;
    const struct {
        Colour colour;
        uint32_t alpha;
        uint16_t old, expected;
    } cases[] = {
        {{255, 255, 255},
         128,
         0,
         is565 ? uint16_t(15 << 11 | 31 << 5 | 15) : uint16_t(15 << 10 | 15 << 5 | 15)},
        {{0, 0, 0},
         0,
         is565 ? uint16_t(0xFFFF) : uint16_t(0x7FFF),
         is565 ? uint16_t(30 << 11 | 62 << 5 | 30) : uint16_t(30 << 10 | 30 << 5 | 30)},
        {{8, 4, 8}, 255, 0, 0},
    };
    for (const auto &c : cases) {
        const tavrine::BlendTables<Format> tables(
            tavrine::MakeBlendColour(c.colour.r, c.colour.g, c.colour.b, c.alpha, 255 - c.alpha));
        EXPECT_EQ(tables.Blend(c.old), c.expected) << "alpha " << c.alpha;
    }
}

}  // namespace
