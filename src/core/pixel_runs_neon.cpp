// The run kernels built for NEON (32-bit ARM): eight pixels to a register, where the armhf
// baseline has no vector unit at all.
#include "core/run_kernel_sets.h"

#ifdef TAVRINE_RUN_KERNELS_NEON

#include <cstdint>

#include "core/run_loops.h"
#include "draw/span_kernels.h"

namespace tavrine {

namespace neon {

// Compiles the shared loops for the NEON unit of 32-bit ARM and lists the wrappers in
// kRunKernelsNeon, under the processor feature they need. A wrapper takes a run's start and length
// with its colour or source, and the loop inlined into it writes the destination. Fills shorter
// than g_libraryFillFrom use the vector loop; longer ones go to memset when the value's two bytes
// match, as in 0xFFFF, and stay in the loop otherwise, as with 0xF800. The row spans take the same
// fill inlined, so they need the target attribute as well.
[[gnu::target("fpu=neon")]] void Fill(uint16_t *first, size_t count, uint16_t value) {
    run_loops::Fill(first, count, value);
}
// Handing over InlineFill, not a pointer to Fill, puts the fill's loop in this function's own
// body, where it is built for NEON and costs no call for each span.
template <class Format>
[[gnu::target("fpu=neon")]] void RowSpan(uint16_t *surface, uint32_t x0, uint32_t x1, uint32_t y,
                                         uint32_t r, uint32_t g, uint32_t b) {
    WriteSolidRowSpan<Format>(surface, x0, x1, y, r, g, b, run_loops::InlineFill{});
}
[[gnu::target("fpu=neon")]] void FillRows(uint16_t *first, ptrdiff_t pitch, size_t rows,
                                          size_t count, uint16_t value) {
    run_loops::FillRows(first, pitch, rows, count, value);
}
// No fences here: on ARM PlanColumn asks only for loads ahead. For a paced column of enough
// pixels, a stride of 1280 pixels (8 offsets in a 4 KiB page) loads 4 rows ahead, 1024 pixels (2
// offsets) loads 16 ahead, and 2048 pixels (1 offset) is stored plainly. The plan uses the
// stride's magnitude, the steps its sign.
[[gnu::target("fpu=neon")]] void FillStrided(uint16_t *first, ptrdiff_t stride, size_t count,
                                             uint16_t value) {
    run_loops::FillStrided(first, stride, count, value);
}
[[gnu::target("fpu=neon")]] void Blend565(uint16_t *first, size_t count, BlendColour colour) {
    run_loops::Blend<Format565>(first, count, colour);
}
[[gnu::target("fpu=neon")]] void Blend555(uint16_t *first, size_t count, BlendColour colour) {
    run_loops::Blend<Format555>(first, count, colour);
}
// Takes three bytes a pixel, blue first, so `bgr` must hold 3 * count bytes: 10 pixels read 30.
[[gnu::target("fpu=neon")]] void PackRow565(uint16_t *first, const uint8_t *bgr, size_t count) {
    run_loops::PackRow<Format565>(first, bgr, count);
}
[[gnu::target("fpu=neon")]] void PackRow555(uint16_t *first, const uint8_t *bgr, size_t count) {
    run_loops::PackRow<Format555>(first, bgr, count);
}
// One alpha serves the whole row. inverseAlpha is handed on as given, so the caller must pass the
// two as a matching pair.
[[gnu::target("fpu=neon")]] void BlendRow565(uint16_t *first, const uint8_t *bgr, size_t count,
                                             uint8_t alpha, uint8_t inverseAlpha) {
    run_loops::BlendRow<Format565>(first, bgr, count, alpha, inverseAlpha);
}
[[gnu::target("fpu=neon")]] void BlendRow555(uint16_t *first, const uint8_t *bgr, size_t count,
                                             uint8_t alpha, uint8_t inverseAlpha) {
    run_loops::BlendRow<Format555>(first, bgr, count, alpha, inverseAlpha);
}

[[gnu::target("fpu=neon")]] void MaskRow565(uint16_t *first, const uint8_t *coverage, size_t count,
                                            const MaskColour &colour) {
    run_loops::MaskRow<Format565>(first, coverage, count, colour);
}
[[gnu::target("fpu=neon")]] void MaskRow555(uint16_t *first, const uint8_t *coverage, size_t count,
                                            const MaskColour &colour) {
    run_loops::MaskRow<Format555>(first, coverage, count, colour);
}
// `stride` counts pixels and is signed, while `pitch` counts coverage bytes and is not: the mask
// is read forwards, whichever way the destination rows run.
[[gnu::target("fpu=neon")]] void MaskRect565(uint16_t *first, ptrdiff_t stride,
                                             const uint8_t *coverage, size_t pitch, size_t count,
                                             size_t rows, const MaskColour &colour) {
    run_loops::MaskRect<Format565>(first, stride, coverage, pitch, count, rows, colour);
}
[[gnu::target("fpu=neon")]] void MaskRect555(uint16_t *first, ptrdiff_t stride,
                                             const uint8_t *coverage, size_t pitch, size_t count,
                                             size_t rows, const MaskColour &colour) {
    run_loops::MaskRect<Format555>(first, stride, coverage, pitch, count, rows, colour);
}
[[gnu::target("fpu=neon")]] void CopyRow(uint16_t *first, const uint16_t *src, size_t count) {
    run_loops::CopyRow(first, src, count);
}
[[gnu::target("fpu=neon")]] void CopyRect(uint16_t *first, ptrdiff_t stride, const uint16_t *src,
                                          ptrdiff_t srcStride, size_t count, size_t rows) {
    run_loops::CopyRect(first, stride, src, srcStride, count, rows);
}
// Where the source equals `key` the destination's old value is written back, not skipped, which
// keeps the loop free of branches.
[[gnu::target("fpu=neon")]] void KeyedCopyRow(uint16_t *first, const uint16_t *src, size_t count,
                                              uint16_t key) {
    run_loops::KeyedCopyRow(first, src, count, key);
}
// From ARMv6 on the swap is a rev16 on a general register, two pixels at a time, so the NEON
// target does not widen it. The word 0x12345678 becomes 0x34127856; a second call over the same
// run restores it.
[[gnu::target("fpu=neon")]] void SwapPixelBytes(uint16_t *first, size_t count) {
    run_loops::SwapPixelBytes(first, count);
}
// The key becomes a mask for each pixel. With keyOn all ones and a pixel equal to the key, it is
// 0xFFFF and the old destination pixel stays; with keyOn 0 it is 0 whatever the pixel, and the
// blended value is stored.
[[gnu::target("fpu=neon")]] void BlendImageRow565(uint16_t *first, const uint16_t *src,
                                                  size_t count, const ImageBlend &blend) {
    run_loops::BlendImageRow<Format565>(first, src, count, blend);
}
[[gnu::target("fpu=neon")]] void BlendImageRow555(uint16_t *first, const uint16_t *src,
                                                  size_t count, const ImageBlend &blend) {
    run_loops::BlendImageRow<Format555>(first, src, count, blend);
}
[[gnu::target("fpu=neon")]] void AlphaImageRow565(uint16_t *first, const uint16_t *src,
                                                  const uint8_t *alpha, size_t count,
                                                  const ImageBlend &blend) {
    run_loops::AlphaImageRow<Format565>(first, src, alpha, count, blend);
}
[[gnu::target("fpu=neon")]] void AlphaImageRow555(uint16_t *first, const uint16_t *src,
                                                  const uint8_t *alpha, size_t count,
                                                  const ImageBlend &blend) {
    run_loops::AlphaImageRow<Format555>(first, src, alpha, count, blend);
}

// `out` is written as uint32_t, so it must lie on a 4-byte boundary and have room for 4 * count
// bytes.
template <class Format>
[[gnu::target("fpu=neon")]] void WidenTo32(void *out, const uint16_t *in, size_t count,
                                           const WideLayout &layout) {
    run_loops::WidenTo32<Format>(static_cast<uint32_t *>(out), in, count, layout);
}
template <class Format, bool RedLow>
[[gnu::target("fpu=neon")]] void WidenToByteOrder(void *out, const uint16_t *in, size_t count,
                                                  const WideLayout &layout) {
    run_loops::WidenToByteOrder<Format, RedLow>(static_cast<uint32_t *>(out), in, count, layout);
}
// Stores the low three bytes of the widened pixel, lowest first: 0x00112233 goes out as 0x33,
// 0x22, 0x11. The layout's shifts must therefore keep the colours below bit 24, as whatever lies
// above is dropped.
template <class Format>
[[gnu::target("fpu=neon")]] void WidenTo24(void *out, const uint16_t *in, size_t count,
                                           const WideLayout &layout) {
    run_loops::WidenTo24<Format>(static_cast<uint8_t *>(out), in, count, layout);
}

}  // namespace neon

// stringStoreFrom is SIZE_MAX because the string store is an x86-64 instruction, and Fill reaches
// FillPairs only there.
constexpr RunKernels kRunKernelsNeon = {
    .name = "neon",
    .needs = kFeatureNeon,
    .stringStoreFrom = SIZE_MAX,
    .libraryFillFrom = kWideLibraryFillFrom,
    .fill = neon::Fill,
    .rowSpan565 = neon::RowSpan<Format565>,
    .rowSpan555 = neon::RowSpan<Format555>,
    .fillStrided = neon::FillStrided,
    .fillRows = neon::FillRows,
    .blend565 = neon::Blend565,
    .blend555 = neon::Blend555,
    .packRow565 = neon::PackRow565,
    .packRow555 = neon::PackRow555,
    .blendRow565 = neon::BlendRow565,
    .blendRow555 = neon::BlendRow555,
    .maskRow565 = neon::MaskRow565,
    .maskRow555 = neon::MaskRow555,
    .maskRect565 = neon::MaskRect565,
    .maskRect555 = neon::MaskRect555,
    .copyRow = neon::CopyRow,
    .copyRect = neon::CopyRect,
    .keyedCopyRow = neon::KeyedCopyRow,
    .swapPixelBytes = neon::SwapPixelBytes,
    .blendImageRow565 = neon::BlendImageRow565,
    .blendImageRow555 = neon::BlendImageRow555,
    .alphaImageRow565 = neon::AlphaImageRow565,
    .alphaImageRow555 = neon::AlphaImageRow555,
    .widen565To32 = neon::WidenTo32<Format565>,
    .widen555To32 = neon::WidenTo32<Format555>,
    .widen565ToXrgb = neon::WidenToByteOrder<Format565, false>,
    .widen555ToXrgb = neon::WidenToByteOrder<Format555, false>,
    .widen565ToXbgr = neon::WidenToByteOrder<Format565, true>,
    .widen555ToXbgr = neon::WidenToByteOrder<Format555, true>,
    .widen565To24 = neon::WidenTo24<Format565>,
    .widen555To24 = neon::WidenTo24<Format555>,
};

}  // namespace tavrine

#endif
