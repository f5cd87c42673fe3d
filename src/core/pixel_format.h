// The two 16-bit pixel layouts. Each is a traits type so that kernels can be specialised on the
// format at compile time; the packer and unpacker slot functions are built from the same code.
// Components are bytes. Pack and Unpack also take them in a wider unsigned type, with the same
// values, so that loops over many pixels can keep every step in 16-bit vector lanes. They are
// always inlined, as are the blends built on them (core/pixel_access.h): at -Os a compiler may
// otherwise keep them as calls, each pixel's components passed through memory.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace tavrine {

// Where one colour field lies in a pixel.
struct PixelField {
    unsigned shift, bits;
};

// Red in bits 15-11, green in 10-5, blue in 4-0.
struct Format565 {
    static constexpr PixelField kRed = {11, 5}, kGreen = {5, 6}, kBlue = {0, 5};
    template <class Component>
    [[gnu::always_inline]] static constexpr uint16_t Pack(Component r, Component g, Component b) {
        return uint16_t((r & 0xF8u) << 8 | (g & 0xFCu) << 3 | unsigned(b) >> 3);
    }
    // Fields land at the top of their byte with zero low bits; they are not replicated down, so
    // white comes back as (248, 252, 248) and packing it again gives the same pixel.
    template <class Component>
    [[gnu::always_inline]] static constexpr void Unpack(uint16_t p, Component &r, Component &g,
                                                        Component &b) {
        r = Component((p >> 8) & 0xF8u);
        g = Component((p >> 3) & 0xFCu);
        b = Component((unsigned(p) << 3) & 0xFFu);
    }
};

// Bit 15 unused (written as 0, ignored when read), red in 14-10, green in 9-5, blue in 4-0.
struct Format555 {
    static constexpr PixelField kRed = {10, 5}, kGreen = {5, 5}, kBlue = {0, 5};
    template <class Component>
    [[gnu::always_inline]] static constexpr uint16_t Pack(Component r, Component g, Component b) {
        return uint16_t((r & 0xF8u) << 7 | (g & 0xF8u) << 2 | unsigned(b) >> 3);
    }
    template <class Component>
    [[gnu::always_inline]] static constexpr void Unpack(uint16_t p, Component &r, Component &g,
                                                        Component &b) {
        r = Component((p >> 7) & 0xF8u);
        g = Component((p >> 2) & 0xF8u);
        b = Component((unsigned(p) << 3) & 0xFFu);
    }
};

template <class Format>
void PackPixel(uint16_t *out, uint8_t r, uint8_t g, uint8_t b) {
    *out = Format::Pack(r, g, b);
}

template <class Format>
void UnpackPixel(uint16_t pixel, uint8_t *r, uint8_t *g, uint8_t *b) {
    Format::Unpack(pixel, *r, *g, *b);
}

inline constexpr PixelPacker Pack565 = &PackPixel<Format565>;
inline constexpr PixelPacker Pack555 = &PackPixel<Format555>;
inline constexpr PixelUnpacker Unpack565 = &UnpackPixel<Format565>;
inline constexpr PixelUnpacker Unpack555 = &UnpackPixel<Format555>;

}  // namespace tavrine
