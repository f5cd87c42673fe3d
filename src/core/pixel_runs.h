// Runs of pixels that lie next to each other in memory: a fill with one value, a blend of one
// colour over each pixel, rows of blue, green, red byte triples packed or blended in, and rows
// widened to a device's 24- or 32-bit pixels. They carry the clear, the spans, the rows of images
// and the frames of wide devices. Each exists in one version per instruction set it is built for
// (a kernel set); the host chooses the set once, when the library is loaded, from what the
// processor has and what TAVRINE_DISABLE names, and every call goes through the chosen set's
// pointers. Each pixel of a run comes out exactly as the per-pixel writer makes it, in every set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/pixel_access.h"
#include "core/pixel_format.h"

namespace tavrine {

// Where a device of 24 or 32 bits per pixel keeps each 8-bit field of its pixel value (bit
// offsets), and the bits every pixel has set besides them (an alpha field, made opaque).
struct WideLayout {
    uint32_t redShift, greenShift, blueShift;
    uint32_t opaque;
};

// `count` 16-bit pixels widened into 4-byte (native-endian 32-bit values) or 3-byte pixels (the
// 24-bit value, low byte first). Each 5- or 6-bit field is widened to 8 bits by repeating its top
// bits below it, so that white stays white and black stays black.
using WidenRow = void (*)(void *out, const uint16_t *in, size_t count, const WideLayout &layout);

// A colour drawn through a coverage mask: its components, its packed pixel, and how the mode
// lays coverage over the display.
struct MaskColour {
    uint16_t r, g, b, packed;
    Coverage mode;
};

// How an image's pixels are laid over the display: the mode's coverage rule (and blend factor),
// and the colour key, which leaves pixels equal to `key` out when keyOn is 0xFFFF (0: no key).
struct ImageBlend {
    Coverage mode;
    uint16_t key, keyOn;
};

// One kernel set: the same loops (core/run_loops.h) compiled for one instruction set.
struct RunKernels {
    const char *name;  // what TAVRINE_DISABLE calls the set: "avx2", "neon", "baseline"
    uint32_t needs;    // the ProcessorFeature bits the set runs on
    // The length (in pixels) from which a fill goes to the processor's string store, where it has
    // a fast one (kFeatureFastStrings); SIZE_MAX for never. It assumes the C library's fills are
    // no wider than the set's stores; where they have AVX2, InstallRunKernels raises it to
    // kWideStringStoreFrom.
    size_t stringStoreFrom;
    // The length (in pixels) from which a fill goes to the C library rather than the set's own
    // loop, with the same assumption (SIZE_MAX: the loop is as fast as such a library); where the
    // C library's fills have AVX2 and the set's stores do not, InstallRunKernels lowers it to
    // kWideLibraryFillFrom.
    size_t libraryFillFrom;
    void (*fill)(uint16_t *first, size_t count, uint16_t value);
    // The solid row span of the clipped mode on a display in rows, 5-6-5 and 5-5-5, with the
    // set's fill inside it (WriteSolidRowSpan in draw/span_kernels.h); the mode setter installs
    // it for that mode.
    HSpanWriter rowSpan565, rowSpan555;
    void (*fillStrided)(uint16_t *first, ptrdiff_t stride, size_t count, uint16_t value);
    void (*fillRows)(uint16_t *first, ptrdiff_t pitch, size_t rows, size_t count, uint16_t value);
    void (*blend565)(uint16_t *first, size_t count, BlendColour colour);
    void (*blend555)(uint16_t *first, size_t count, BlendColour colour);
    void (*packRow565)(uint16_t *first, const uint8_t *bgr, size_t count);
    void (*packRow555)(uint16_t *first, const uint8_t *bgr, size_t count);
    void (*blendRow565)(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                        uint8_t inverseAlpha);
    void (*blendRow555)(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                        uint8_t inverseAlpha);
    // Coverage masks in one colour (MaskColour), and image rows: copied, copied but for the
    // colour key, blended by the blend factor, or each pixel by its own alpha (ImageBlend).
    void (*maskRow565)(uint16_t *first, const uint8_t *coverage, size_t count,
                       const MaskColour &colour);
    void (*maskRow555)(uint16_t *first, const uint8_t *coverage, size_t count,
                       const MaskColour &colour);
    // `rows` rows of `count` pixels, `stride` pixels apart, through a mask whose rows are `pitch`
    // bytes apart: a glyph in one call.
    void (*maskRect565)(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage, size_t pitch,
                        size_t count, size_t rows, const MaskColour &colour);
    void (*maskRect555)(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage, size_t pitch,
                        size_t count, size_t rows, const MaskColour &colour);
    void (*copyRow)(uint16_t *first, const uint16_t *src, size_t count);
    void (*copyRect)(uint16_t *first, ptrdiff_t stride, const uint16_t *src, ptrdiff_t srcStride,
                     size_t count, size_t rows);
    void (*keyedCopyRow)(uint16_t *first, const uint16_t *src, size_t count, uint16_t key);
    // Each pixel's two bytes exchanged in place: rows sent to a panel that is big-endian.
    void (*swapPixelBytes)(uint16_t *first, size_t count);
    void (*blendImageRow565)(uint16_t *first, const uint16_t *src, size_t count,
                             const ImageBlend &blend);
    void (*blendImageRow555)(uint16_t *first, const uint16_t *src, size_t count,
                             const ImageBlend &blend);
    void (*alphaImageRow565)(uint16_t *first, const uint16_t *src, const uint8_t *alpha,
                             size_t count, const ImageBlend &blend);
    void (*alphaImageRow555)(uint16_t *first, const uint16_t *src, const uint8_t *alpha,
                             size_t count, const ImageBlend &blend);
    // Widening, for any 32-bit layout, for the usual ones (green in bits 8-15, red and blue in
    // 16-23 and 0-7, XRGB and ARGB, or in 0-7 and 16-23, XBGR and ABGR, any opaque bits in the
    // rest), and to 24 bits.
    WidenRow widen565To32, widen555To32;
    WidenRow widen565ToXrgb, widen555ToXrgb;
    WidenRow widen565ToXbgr, widen555ToXbgr;
    WidenRow widen565To24, widen555To24;
};

// What a kernel set may need of the processor; the host reports which of these it has.
enum ProcessorFeature : uint32_t {
    kFeatureAvx2 = 1u << 0,  // x86-64 with AVX2 (and the system saving its registers)
    kFeatureNeon = 1u << 1,  // 32-bit ARM with NEON
    // x86-64 whose string stores run at the speed of the widest stores (ERMS), so that memset
    // uses them for long fills.
    kFeatureFastStrings = 1u << 2,
    // x86-64 whose C library fills with AVX2 stores or wider: the processor has AVX2 and the C
    // library chose to use it (glibc can be told not to, with GLIBC_TUNABLES).
    kFeatureWideLibraryFills = 1u << 3,
};

// The sets built for this processor, the fastest first; the last is the baseline, which needs
// nothing and is always there.
std::span<const RunKernels *const> RunKernelSets();

// The first set of RunKernelSets() whose needs `features` covers and whose name `disabled` does
// not list. `disabled` (may be null) holds set names separated by commas, spaces or any other
// character that cannot be part of a name; the baseline cannot be disabled.
const RunKernels &ChooseRunKernels(uint32_t features, const char *disabled);

// What a list given to ChooseRunKernels may name, in any build: the sets other than the
// baseline, whether this build has them or not.
inline constexpr const char *kDisablableRunKernels[] = {"avx2", "neon"};

// The first word of `disabled` (letters, digits and '_', in either case) that is none of
// kDisablableRunKernels, so that a mistyped or upper-case name can be pointed out rather than
// passed over; empty when there is none or `disabled` is null.
std::string_view FirstUnknownRunKernelName(const char *disabled);

// The set every run goes through. It is the baseline until InstallRunKernels replaces it, which
// the host does once at load, before anything is drawn, with the processor's features.
[[gnu::visibility("hidden")]] extern RunKernels g_runKernels;
void InstallRunKernels(const RunKernels &set, uint32_t features);

// Where fills go to the string store: the installed set's stringStoreFrom (at least
// kWideStringStoreFrom where the C library's fills have AVX2) where the processor's string store
// is fast, else SIZE_MAX.
[[gnu::visibility("hidden")]] extern size_t g_stringStoreFrom;

// 256 bytes: below, the call to the C library costs more than its AVX2 stores save.
inline constexpr size_t kWideLibraryFillFrom = 128;
// 1 MiB, what a second-level cache holds: below, AVX2 stores (the set's loop or the C library's)
// beat the string store; from there on the string store, which writes whole lines without
// reading them first, beats them.
inline constexpr size_t kWideStringStoreFrom = (size_t(1) << 20) / sizeof(uint16_t);
// Where fills leave the set's loop: the installed set's libraryFillFrom (at most
// kWideLibraryFillFrom where the C library's fills have AVX2 and the set's do not), and never
// beyond g_stringStoreFrom.
[[gnu::visibility("hidden")]] extern size_t g_libraryFillFrom;

// Whether strided fills may shape their memory traffic (PlanColumn in run_loops.h): load from the
// frame buffer ahead of their stores, and wait for their stores now and then. True for ordinary
// memory; the host turns it off while the frame buffer is a device's own mapping, whose loads are
// uncached and whose stores are combined on their way to the device, so that both would cost far
// more than they save.
[[gnu::visibility("hidden")]] extern bool g_columnPacing;

inline void FillPixels(uint16_t *first, size_t count, uint16_t value) {
    g_runKernels.fill(first, count, value);
}

// Rows this many bytes apart, or a multiple, put the pixels of a column at no more than 8 offsets
// within a 4 KiB page, and so on no more than 8 sets of a first-level cache (PlanColumn).
inline constexpr size_t kConflictingRowBytes = 512;
// Whether the columns of a display in rows `rowStep` units apart are stored in place, from
// the top end's offset (WriteRowColumn), rather than through the general path: not where rows a
// multiple of kConflictingRowBytes apart put a column on few cache sets, where the stores' misses
// evict each other and the general path's slower issue of them does better (1280 x 720: 0.65 of
// the row pointers' walk through it, 1.0 in place), nor where rows are one pixel apart (a column
// is then a run of consecutive pixels). Decided when the mode is installed, not per call.
inline bool StoreColumnsInPlace(ptrdiff_t rowStep) {
    const size_t bytes = size_t(rowStep < 0 ? -rowStep : rowStep) * sizeof(uint16_t);
    return bytes % kConflictingRowBytes != 0 && bytes != sizeof(uint16_t);
}
// Rows: the shortest column whose memory traffic FillStrided shapes. Below it the walk is short
// anyway, and a plain walk of the column does what FillStrided would.
inline constexpr size_t kShortestPlannedColumn = 64;

// `count` pixels from `first`, `stride` 16-bit units apart (not 1 or -1: those are FillPixels).
// `rows` runs of `count` consecutive pixels from `first`, each `pitch` units after the last.
inline void FillRows(uint16_t *first, ptrdiff_t pitch, size_t rows, size_t count, uint16_t value) {
    g_runKernels.fillRows(first, pitch, rows, count, value);
}

inline void FillStrided(uint16_t *first, ptrdiff_t stride, size_t count, uint16_t value) {
    g_runKernels.fillStrided(first, stride, count, value);
}

template <class Format>
void BlendPixels(uint16_t *first, size_t count, BlendColour colour);
template <class Format>
void PackRow(uint16_t *first, const uint8_t *bgr, size_t count);
template <class Format>
void BlendRow(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
              uint8_t inverseAlpha);

template <>
inline void BlendPixels<Format565>(uint16_t *first, size_t count, BlendColour colour) {
    g_runKernels.blend565(first, count, colour);
}
template <>
inline void BlendPixels<Format555>(uint16_t *first, size_t count, BlendColour colour) {
    g_runKernels.blend555(first, count, colour);
}
template <>
inline void PackRow<Format565>(uint16_t *first, const uint8_t *bgr, size_t count) {
    g_runKernels.packRow565(first, bgr, count);
}
template <>
inline void PackRow<Format555>(uint16_t *first, const uint8_t *bgr, size_t count) {
    g_runKernels.packRow555(first, bgr, count);
}
template <>
inline void BlendRow<Format565>(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                                uint8_t inverseAlpha) {
    g_runKernels.blendRow565(first, bgr, count, alpha, inverseAlpha);
}
template <>
inline void BlendRow<Format555>(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                                uint8_t inverseAlpha) {
    g_runKernels.blendRow555(first, bgr, count, alpha, inverseAlpha);
}

template <class Format>
void MaskRow(uint16_t *first, const uint8_t *coverage, size_t count, const MaskColour &colour);
template <class Format>
void MaskRect(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage, size_t pitch,
              size_t count, size_t rows, const MaskColour &colour);
template <class Format>
void BlendImageRow(uint16_t *first, const uint16_t *src, size_t count, const ImageBlend &blend);
template <class Format>
void AlphaImageRow(uint16_t *first, const uint16_t *src, const uint8_t *alpha, size_t count,
                   const ImageBlend &blend);

template <>
inline void MaskRow<Format565>(uint16_t *first, const uint8_t *coverage, size_t count,
                               const MaskColour &colour) {
    g_runKernels.maskRow565(first, coverage, count, colour);
}
template <>
inline void MaskRow<Format555>(uint16_t *first, const uint8_t *coverage, size_t count,
                               const MaskColour &colour) {
    g_runKernels.maskRow555(first, coverage, count, colour);
}
template <>
inline void MaskRect<Format565>(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage,
                                size_t pitch, size_t count, size_t rows, const MaskColour &colour) {
    g_runKernels.maskRect565(first, stride, coverage, pitch, count, rows, colour);
}
template <>
inline void MaskRect<Format555>(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage,
                                size_t pitch, size_t count, size_t rows, const MaskColour &colour) {
    g_runKernels.maskRect555(first, stride, coverage, pitch, count, rows, colour);
}
template <>
inline void BlendImageRow<Format565>(uint16_t *first, const uint16_t *src, size_t count,
                                     const ImageBlend &blend) {
    g_runKernels.blendImageRow565(first, src, count, blend);
}
template <>
inline void BlendImageRow<Format555>(uint16_t *first, const uint16_t *src, size_t count,
                                     const ImageBlend &blend) {
    g_runKernels.blendImageRow555(first, src, count, blend);
}
template <>
inline void AlphaImageRow<Format565>(uint16_t *first, const uint16_t *src, const uint8_t *alpha,
                                     size_t count, const ImageBlend &blend) {
    g_runKernels.alphaImageRow565(first, src, alpha, count, blend);
}
template <>
inline void AlphaImageRow<Format555>(uint16_t *first, const uint16_t *src, const uint8_t *alpha,
                                     size_t count, const ImageBlend &blend) {
    g_runKernels.alphaImageRow555(first, src, alpha, count, blend);
}

inline void CopyRow(uint16_t *first, const uint16_t *src, size_t count) {
    g_runKernels.copyRow(first, src, count);
}
// `rows` rows of `count` pixels, `stride` and `srcStride` units apart, copied.
inline void CopyRect(uint16_t *first, ptrdiff_t stride, const uint16_t *src, ptrdiff_t srcStride,
                     size_t count, size_t rows) {
    g_runKernels.copyRect(first, stride, src, srcStride, count, rows);
}
inline void KeyedCopyRow(uint16_t *first, const uint16_t *src, size_t count, uint16_t key) {
    g_runKernels.keyedCopyRow(first, src, count, key);
}
inline void SwapPixelBytes(uint16_t *first, size_t count) {
    g_runKernels.swapPixelBytes(first, count);
}

}  // namespace tavrine
