// Frames for devices of 24 or 32 bits per pixel. The library draws 16-bit pixels, so on such a
// device the application draws into a 16-bit frame of the screen's size, and when the frame ends
// it is widened into the device's own layout a row at a time. The row kernels are run kernels like
// those of core/pixel_runs.h: loops for the vectoriser, chosen once when the display is chosen.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrine::platform {

// Where a device keeps each 8-bit field of its pixel value (bit offsets), and the bits every
// pixel has set besides them (an alpha field, made opaque).
struct WideLayout {
    uint32_t redShift, greenShift, blueShift;
    uint32_t opaque;
};

// `count` 16-bit pixels widened into 4-byte (native-endian 32-bit values) or 3-byte pixels (the
// 24-bit value, low byte first). Each 5- or 6-bit field is widened to 8 bits by repeating its top
// bits below it, so that white stays white and black stays black.
void Widen565To32(void *out, const uint16_t *in, size_t count, const WideLayout &layout);
void Widen555To32(void *out, const uint16_t *in, size_t count, const WideLayout &layout);
// The same for the usual layouts, green in bits 8-15 and red and blue in 16-23 and 0-7 (XRGB
// and ARGB) or 0-7 and 16-23 (XBGR and ABGR), with any opaque bits in the rest.
void Widen565ToXrgb(void *out, const uint16_t *in, size_t count, const WideLayout &layout);
void Widen555ToXrgb(void *out, const uint16_t *in, size_t count, const WideLayout &layout);
void Widen565ToXbgr(void *out, const uint16_t *in, size_t count, const WideLayout &layout);
void Widen555ToXbgr(void *out, const uint16_t *in, size_t count, const WideLayout &layout);
void Widen565To24(void *out, const uint16_t *in, size_t count, const WideLayout &layout);
void Widen555To24(void *out, const uint16_t *in, size_t count, const WideLayout &layout);

using WidenRow = void (*)(void *out, const uint16_t *in, size_t count, const WideLayout &layout);

// The row kernel for drawing in `formatFlags` (0x40 is 5-5-5, any other word 5-6-5, as the core
// reads it) onto a device of 24 or 32 bits per pixel with `layout`; null for any other depth.
WidenRow ChooseWidenRow(uint32_t formatFlags, uint32_t deviceBitsPerPixel,
                        const WideLayout &layout);

// A 16-bit frame owned by the host, widened into device memory at the end of every frame.
struct WideFrame {
    uint16_t *pixels;  // width * height, rows back to back: what the application draws into
    uint32_t width, height;
    WidenRow widen;
    WideLayout layout;
    size_t deviceLine;  // bytes from one row of the device's screen to the next
};

// Allocates the zeroed 16-bit frame (nothing else is allocated later). False when it cannot be.
bool MakeWideFrame(uint32_t width, uint32_t height, uint32_t formatFlags,
                   uint32_t deviceBitsPerPixel, const WideLayout &layout, size_t deviceLine,
                   WideFrame &out);
void FreeWideFrame(WideFrame &frame);

// Widens the whole frame onto the device screen that starts at `screen`.
void PresentWideFrame(const WideFrame &frame, unsigned char *screen);

}  // namespace tavrine::platform
