// The widening row kernels and the frame they are run over. Like the drawing run kernels, the
// loops are written so that the compiler vectorises them (32-bit lanes: a widened pixel fills
// one), and on x86-64 each is also compiled for AVX2 with the loader picking the version the
// processor runs.
#include "platform/frame_conversion.h"

#include <cstdlib>

#include "core/pixel_format.h"

namespace tavrine::platform {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVRINE_RUN_KERNEL [[gnu::target_clones("avx2", "default")]]
#else
#define TAVRINE_RUN_KERNEL
#endif

namespace {

constexpr uint32_t kFormat555 = 0x40;

// A field of `f.bits` (5 or 6) widened to 8 by repeating its top bits below it: 31 becomes 255,
// 1 becomes 8.
[[gnu::always_inline]] inline uint32_t WidenField(uint32_t pixel, PixelField f) {
    const uint32_t v = (pixel >> f.shift) & ((1u << f.bits) - 1);
    return v << (8 - f.bits) | v >> (2 * f.bits - 8);
}

// The layout is taken apart into locals first: `out` could otherwise point at it as far as the
// compiler knows, and a loop that reloads it every pixel is not vectorised.
template <class Format>
[[gnu::always_inline]] inline void WidenTo32(uint32_t *out, const uint16_t *in, size_t count,
                                             const WideLayout &layout) {
    const uint32_t rs = layout.redShift, gs = layout.greenShift, bs = layout.blueShift;
    const uint32_t opaque = layout.opaque;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        out[i] = WidenField(p, Format::kRed) << rs | WidenField(p, Format::kGreen) << gs |
                 WidenField(p, Format::kBlue) << bs | opaque;
    }
}

// The usual 32-bit layouts keep green in byte 1 and red and blue in bytes 0 and 2 (XRGB, ARGB,
// XBGR, ABGR). For them each half of the pixel is made in 16-bit lanes, twice as many to a
// register, with shifts fixed at compile time.
template <class Format, bool RedLow>
[[gnu::always_inline]] inline void WidenToByteOrder(uint32_t *out, const uint16_t *in, size_t count,
                                                    const WideLayout &layout) {
    const uint16_t opaqueLow = uint16_t(layout.opaque), opaqueHigh = uint16_t(layout.opaque >> 16);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t p = in[i];
        const uint16_t red = uint16_t(WidenField(p, Format::kRed));
        const uint16_t green = uint16_t(WidenField(p, Format::kGreen));
        const uint16_t blue = uint16_t(WidenField(p, Format::kBlue));
        const uint16_t low = uint16_t(green << 8 | (RedLow ? red : blue) | opaqueLow);
        const uint16_t high = uint16_t((RedLow ? blue : red) | opaqueHigh);
        out[i] = uint32_t(low) | uint32_t(high) << 16;
    }
}

template <class Format>
[[gnu::always_inline]] inline void WidenTo24(uint8_t *out, const uint16_t *in, size_t count,
                                             const WideLayout &layout) {
    const uint32_t rs = layout.redShift, gs = layout.greenShift, bs = layout.blueShift;
    const uint32_t opaque = layout.opaque;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        const uint32_t v = WidenField(p, Format::kRed) << rs | WidenField(p, Format::kGreen) << gs |
                           WidenField(p, Format::kBlue) << bs | opaque;
        out[3 * i] = uint8_t(v);
        out[3 * i + 1] = uint8_t(v >> 8);
        out[3 * i + 2] = uint8_t(v >> 16);
    }
}

}  // namespace

TAVRINE_RUN_KERNEL void Widen565To32(void *out, const uint16_t *in, size_t count,
                                     const WideLayout &layout) {
    WidenTo32<Format565>(static_cast<uint32_t *>(out), in, count, layout);
}

TAVRINE_RUN_KERNEL void Widen555To32(void *out, const uint16_t *in, size_t count,
                                     const WideLayout &layout) {
    WidenTo32<Format555>(static_cast<uint32_t *>(out), in, count, layout);
}

TAVRINE_RUN_KERNEL void Widen565ToXrgb(void *out, const uint16_t *in, size_t count,
                                       const WideLayout &layout) {
    WidenToByteOrder<Format565, false>(static_cast<uint32_t *>(out), in, count, layout);
}

TAVRINE_RUN_KERNEL void Widen555ToXrgb(void *out, const uint16_t *in, size_t count,
                                       const WideLayout &layout) {
    WidenToByteOrder<Format555, false>(static_cast<uint32_t *>(out), in, count, layout);
}

TAVRINE_RUN_KERNEL void Widen565ToXbgr(void *out, const uint16_t *in, size_t count,
                                       const WideLayout &layout) {
    WidenToByteOrder<Format565, true>(static_cast<uint32_t *>(out), in, count, layout);
}

TAVRINE_RUN_KERNEL void Widen555ToXbgr(void *out, const uint16_t *in, size_t count,
                                       const WideLayout &layout) {
    WidenToByteOrder<Format555, true>(static_cast<uint32_t *>(out), in, count, layout);
}

TAVRINE_RUN_KERNEL void Widen565To24(void *out, const uint16_t *in, size_t count,
                                     const WideLayout &layout) {
    WidenTo24<Format565>(static_cast<uint8_t *>(out), in, count, layout);
}

TAVRINE_RUN_KERNEL void Widen555To24(void *out, const uint16_t *in, size_t count,
                                     const WideLayout &layout) {
    WidenTo24<Format555>(static_cast<uint8_t *>(out), in, count, layout);
}

WidenRow ChooseWidenRow(uint32_t formatFlags, uint32_t deviceBitsPerPixel,
                        const WideLayout &layout) {
    const bool is555 = formatFlags == kFormat555;
    if (deviceBitsPerPixel == 24) return is555 ? Widen555To24 : Widen565To24;
    if (deviceBitsPerPixel != 32) return nullptr;
    if (layout.greenShift == 8 && layout.redShift == 16 && layout.blueShift == 0) {
        return is555 ? Widen555ToXrgb : Widen565ToXrgb;
    }
    if (layout.greenShift == 8 && layout.redShift == 0 && layout.blueShift == 16) {
        return is555 ? Widen555ToXbgr : Widen565ToXbgr;
    }
    return is555 ? Widen555To32 : Widen565To32;
}

bool MakeWideFrame(uint32_t width, uint32_t height, uint32_t formatFlags,
                   uint32_t deviceBitsPerPixel, const WideLayout &layout, size_t deviceLine,
                   WideFrame &out) {
    const WidenRow widen = ChooseWidenRow(formatFlags, deviceBitsPerPixel, layout);
    if (widen == nullptr || width == 0 || height == 0) return false;
    auto *pixels = static_cast<uint16_t *>(std::calloc(size_t(width) * height, sizeof(uint16_t)));
    if (pixels == nullptr) return false;
    out = WideFrame{pixels, width, height, widen, layout, deviceLine};
    return true;
}

void FreeWideFrame(WideFrame &frame) {
    std::free(frame.pixels);
    frame.pixels = nullptr;
}

void PresentWideFrame(const WideFrame &frame, unsigned char *screen) {
    const uint16_t *row = frame.pixels;
    for (uint32_t y = 0; y < frame.height; ++y, row += frame.width, screen += frame.deviceLine)
        frame.widen(screen, row, frame.width, frame.layout);
}

}  // namespace tavrine::platform
