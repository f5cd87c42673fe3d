// The run kernels built for AVX2 (x86-64): sixteen pixels to a register.
#include "core/run_kernel_sets.h"

#ifdef TAVRINE_RUN_KERNELS_AVX2

#include "core/run_loops.h"
#include "draw/span_kernels.h"

namespace tavrine {

namespace avx2 {

// Compiles the shared run loops for AVX2 and gathers the results in one table of function
// pointers, kRunKernelsAvx2. Each wrapper carries the AVX2 target and does little but forward its
// arguments to an always-inlined loop, so the loop is vectorised inside the wrapper with 32-byte
// registers; without the attribute it would give the same pixels from narrower vectors. The 565
// and 555 versions of a kernel differ only in the Format handed to the loop, which settles the
// field positions at compile time. The wrappers may run only on a processor with AVX2, which the
// table states in `needs`.
[[gnu::target("avx2")]] void Fill(uint16_t *first, size_t count, uint16_t value) {
    run_loops::Fill(first, count, value);
}
// Each row goes through the whole of Fill, so the length that picks the kind of store is `count`,
// one row's, and not rows times count. `pitch` counts pixels, not bytes, and may be negative to
// walk the other way through memory.
[[gnu::target("avx2")]] void FillRows(uint16_t *first, ptrdiff_t pitch, size_t rows, size_t count,
                                      uint16_t value) {
    run_loops::FillRows(first, pitch, rows, count, value);
}
// For a column that is paced and long enough to be planned, the stride decides the stores. 1280
// pixels are 2560 bytes, whose largest power-of-two factor is 512: 4096 / 512 = 8 page offsets, so
// the loop loads 4 rows ahead. 1024 pixels are 2048 bytes, 2 offsets, so a fence follows every 32
// stores.
[[gnu::target("avx2")]] void FillStrided(uint16_t *first, ptrdiff_t stride, size_t count,
                                         uint16_t value) {
    run_loops::FillStrided(first, stride, count, value);
}
// `colour` comes by value, so the stores through `first` cannot change it and the loop need not
// reload it for each pixel.
[[gnu::target("avx2")]] void Blend565(uint16_t *first, size_t count, BlendColour colour) {
    run_loops::Blend<Format565>(first, count, colour);
}
[[gnu::target("avx2")]] void Blend555(uint16_t *first, size_t count, BlendColour colour) {
    run_loops::Blend<Format555>(first, count, colour);
}
[[gnu::target("avx2")]] void PackRow565(uint16_t *first, const uint8_t *bgr, size_t count) {
    run_loops::PackRow<Format565>(first, bgr, count);
}
[[gnu::target("avx2")]] void PackRow555(uint16_t *first, const uint8_t *bgr, size_t count) {
    run_loops::PackRow<Format555>(first, bgr, count);
}
[[gnu::target("avx2")]] void BlendRow565(uint16_t *first, const uint8_t *bgr, size_t count,
                                         uint8_t alpha, uint8_t inverseAlpha) {
    run_loops::BlendRow<Format565>(first, bgr, count, alpha, inverseAlpha);
}
[[gnu::target("avx2")]] void BlendRow555(uint16_t *first, const uint8_t *bgr, size_t count,
                                         uint8_t alpha, uint8_t inverseAlpha) {
    run_loops::BlendRow<Format555>(first, bgr, count, alpha, inverseAlpha);
}

// A row of 20 pixels is one block over pixels 0 to 15 and a last one over 4 to 19, whose old
// values were read before the first block was stored; pixels 4 to 15 are thus not blended twice. A
// row of 5 is two halves, 0 to 3 and 1 to 4.
[[gnu::target("avx2")]] void MaskRow565(uint16_t *first, const uint8_t *coverage, size_t count,
                                        const MaskColour &colour) {
    run_loops::MaskRow<Format565>(first, coverage, count, colour);
}
[[gnu::target("avx2")]] void MaskRow555(uint16_t *first, const uint8_t *coverage, size_t count,
                                        const MaskColour &colour) {
    run_loops::MaskRow<Format555>(first, coverage, count, colour);
}
[[gnu::target("avx2")]] void MaskRect565(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage,
                                         size_t pitch, size_t count, size_t rows,
                                         const MaskColour &colour) {
    run_loops::MaskRect<Format565>(first, stride, coverage, pitch, count, rows, colour);
}
[[gnu::target("avx2")]] void MaskRect555(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage,
                                         size_t pitch, size_t count, size_t rows,
                                         const MaskColour &colour) {
    run_loops::MaskRect<Format555>(first, stride, coverage, pitch, count, rows, colour);
}
[[gnu::target("avx2")]] void CopyRow(uint16_t *first, const uint16_t *src, size_t count) {
    run_loops::CopyRow(first, src, count);
}
// The 16 is the number of pixels in a 32-byte vector. A row of 40 pixels is copied as pixels 0 to
// 31 and 8 to 39, two vectors each. From 256 pixels on each row is a memcpy, so there a source row
// must not overlap its destination.
[[gnu::target("avx2")]] void CopyRect(uint16_t *first, ptrdiff_t stride, const uint16_t *src,
                                      ptrdiff_t srcStride, size_t count, size_t rows) {
    run_loops::CopyRect<16>(first, stride, src, srcStride, count, rows);
}
[[gnu::target("avx2")]] void KeyedCopyRow(uint16_t *first, const uint16_t *src, size_t count,
                                          uint16_t key) {
    run_loops::KeyedCopyRow(first, src, count, key);
}
[[gnu::target("avx2")]] void SwapPixelBytes(uint16_t *first, size_t count) {
    run_loops::SwapPixelBytes(first, count);
}
[[gnu::target("avx2")]] void BlendImageRow565(uint16_t *first, const uint16_t *src, size_t count,
                                              const ImageBlend &blend) {
    run_loops::BlendImageRow<Format565>(first, src, count, blend);
}
[[gnu::target("avx2")]] void BlendImageRow555(uint16_t *first, const uint16_t *src, size_t count,
                                              const ImageBlend &blend) {
    run_loops::BlendImageRow<Format555>(first, src, count, blend);
}
// `alpha` runs in step with `src`, one byte a pixel, and is read for keyed pixels too: the key's
// mask then clears the byte, so the loop needs no branch.
[[gnu::target("avx2")]] void AlphaImageRow565(uint16_t *first, const uint16_t *src,
                                              const uint8_t *alpha, size_t count,
                                              const ImageBlend &blend) {
    run_loops::AlphaImageRow<Format565>(first, src, alpha, count, blend);
}
[[gnu::target("avx2")]] void AlphaImageRow555(uint16_t *first, const uint16_t *src,
                                              const uint8_t *alpha, size_t count,
                                              const ImageBlend &blend) {
    run_loops::AlphaImageRow<Format555>(first, src, alpha, count, blend);
}

template <class Format>
[[gnu::target("avx2")]] void WidenTo32(void *out, const uint16_t *in, size_t count,
                                       const WideLayout &layout) {
    run_loops::WidenTo32<Format>(static_cast<uint32_t *>(out), in, count, layout);
}
// Of `layout` only `opaque` is read: the byte positions come from RedLow, so the layout's shifts
// must already agree with it. An opaque of 0xFF000000 splits into 0x0000 for the low half of the
// word and 0xFF00 for the high half.
template <class Format, bool RedLow>
[[gnu::target("avx2")]] void WidenToByteOrder(void *out, const uint16_t *in, size_t count,
                                              const WideLayout &layout) {
    run_loops::WidenToByteOrder<Format, RedLow>(static_cast<uint32_t *>(out), in, count, layout);
}
template <class Format>
[[gnu::target("avx2")]] void WidenTo24(void *out, const uint16_t *in, size_t count,
                                       const WideLayout &layout) {
    run_loops::WidenTo24<Format>(static_cast<uint8_t *>(out), in, count, layout);
}

}  // namespace avx2

// A constexpr object would be local to its file; the extern declaration in run_kernel_sets.h, seen
// first, lets other files link to it. The initialisers must keep the order of the members of
// RunKernels. The false and true of the byte-order entries have one type, so exchanging them would
// compile and swap red with blue.
constexpr RunKernels kRunKernelsAvx2 = {
    .name = "avx2",
    .needs = kFeatureAvx2,
    // Its loop's 32-byte stores beat the string store below 1 MiB, as the C library's do.
    .stringStoreFrom = kWideStringStoreFrom,
    // Never the C library: glibc kept to SSE2 took 1.6 to 1.8 times the loop's time for fills of
    // 1 to 128 Ki pixels, and glibc's AVX-512 wmemset measured the same as the loop for rows of
    // 240 to 640 pixels and fills of 2 Ki to 375 Ki pixels (AMD Zen 5, within 4 % either way),
    // while its call and the tests before its stores add 17 instructions to every row.
    .libraryFillFrom = SIZE_MAX,
    .fill = avx2::Fill,
    // Built for the baseline, with a direct jump to the fill: GCC gives a function that uses
    // 32-byte registers and reads an argument from the stack (the span's blue) a frame pointer,
    // three instructions more than the jump, and more register moves besides.
    .rowSpan565 = WriteRowSpanWith<Format565, CallFill<avx2::Fill>>,
    .rowSpan555 = WriteRowSpanWith<Format555, CallFill<avx2::Fill>>,
    .fillStrided = avx2::FillStrided,
    .fillRows = avx2::FillRows,
    .blend565 = avx2::Blend565,
    .blend555 = avx2::Blend555,
    .packRow565 = avx2::PackRow565,
    .packRow555 = avx2::PackRow555,
    .blendRow565 = avx2::BlendRow565,
    .blendRow555 = avx2::BlendRow555,
    .maskRow565 = avx2::MaskRow565,
    .maskRow555 = avx2::MaskRow555,
    .maskRect565 = avx2::MaskRect565,
    .maskRect555 = avx2::MaskRect555,
    .copyRow = avx2::CopyRow,
    .copyRect = avx2::CopyRect,
    .keyedCopyRow = avx2::KeyedCopyRow,
    .swapPixelBytes = avx2::SwapPixelBytes,
    .blendImageRow565 = avx2::BlendImageRow565,
    .blendImageRow555 = avx2::BlendImageRow555,
    .alphaImageRow565 = avx2::AlphaImageRow565,
    .alphaImageRow555 = avx2::AlphaImageRow555,
    .widen565To32 = avx2::WidenTo32<Format565>,
    .widen555To32 = avx2::WidenTo32<Format555>,
    .widen565ToXrgb = avx2::WidenToByteOrder<Format565, false>,
    .widen555ToXrgb = avx2::WidenToByteOrder<Format555, false>,
    .widen565ToXbgr = avx2::WidenToByteOrder<Format565, true>,
    .widen555ToXbgr = avx2::WidenToByteOrder<Format555, true>,
    .widen565To24 = avx2::WidenTo24<Format565>,
    .widen555To24 = avx2::WidenTo24<Format555>,
};

}  // namespace tavrine

#endif
