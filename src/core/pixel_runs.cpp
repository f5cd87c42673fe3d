// The baseline kernel set, built for the processor's baseline instruction set (SSE2 on x86-64,
// VFPv3-D16 without NEON on armhf, Advanced SIMD on 64-bit ARM), and the choice between it and
// the sets built for wider vector units.
#include "core/pixel_runs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "core/mode_kernels.h"
#include "core/run_kernel_sets.h"
#include "core/run_loops.h"
#include "draw/span_kernels.h"

namespace tavrine {

namespace baseline {

// Whether this build's baseline has vector lanes for the fill loop to be vectorised into (SSE2,
// Advanced SIMD on 64-bit ARM, the z13 vector facility, AltiVec); without them (Cortex-M, armhf)
// the fills store two pixels to a 32-bit word.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__VX__) || defined(__ALTIVEC__)
constexpr bool kWordFills = false;
#else
constexpr bool kWordFills = true;
#endif

void Fill(uint16_t *first, size_t count, uint16_t value) {
    run_loops::Fill<kWordFills>(first, count, value);
}
// The row span's fill: inlined where it is the vector loop; the word stores' loop is called
// instead, so that a microcontroller's library carries it once.
using RowSpanFill = std::conditional_t<kWordFills, CallFill<Fill>, run_loops::InlineFill<>>;
void FillRows(uint16_t *first, ptrdiff_t pitch, size_t rows, size_t count, uint16_t value) {
    run_loops::FillRows<kWordFills>(first, pitch, rows, count, value);
}
void FillStrided(uint16_t *first, ptrdiff_t stride, size_t count, uint16_t value) {
    run_loops::FillStrided(first, stride, count, value);
}
void Blend565(uint16_t *first, size_t count, BlendColour colour) {
    run_loops::Blend<Format565>(first, count, colour);
}
void Blend555(uint16_t *first, size_t count, BlendColour colour) {
    run_loops::Blend<Format555>(first, count, colour);
}
void PackRow565(uint16_t *first, const uint8_t *bgr, size_t count) {
    run_loops::PackRow<Format565>(first, bgr, count);
}
void PackRow555(uint16_t *first, const uint8_t *bgr, size_t count) {
    run_loops::PackRow<Format555>(first, bgr, count);
}
void BlendRow565(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                 uint8_t inverseAlpha) {
    run_loops::BlendRow<Format565>(first, bgr, count, alpha, inverseAlpha);
}
void BlendRow555(uint16_t *first, const uint8_t *bgr, size_t count, uint8_t alpha,
                 uint8_t inverseAlpha) {
    run_loops::BlendRow<Format555>(first, bgr, count, alpha, inverseAlpha);
}

void MaskRow565(uint16_t *first, const uint8_t *coverage, size_t count, const MaskColour &colour) {
    run_loops::MaskRow<Format565>(first, coverage, count, colour);
}
void MaskRow555(uint16_t *first, const uint8_t *coverage, size_t count, const MaskColour &colour) {
    run_loops::MaskRow<Format555>(first, coverage, count, colour);
}
void MaskRect565(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage, size_t pitch,
                 size_t count, size_t rows, const MaskColour &colour) {
    run_loops::MaskRect<Format565>(first, stride, coverage, pitch, count, rows, colour);
}
void MaskRect555(uint16_t *first, ptrdiff_t stride, const uint8_t *coverage, size_t pitch,
                 size_t count, size_t rows, const MaskColour &colour) {
    run_loops::MaskRect<Format555>(first, stride, coverage, pitch, count, rows, colour);
}
void CopyRow(uint16_t *first, const uint16_t *src, size_t count) {
    run_loops::CopyRow(first, src, count);
}
void CopyRect(uint16_t *first, ptrdiff_t stride, const uint16_t *src, ptrdiff_t srcStride,
              size_t count, size_t rows) {
    run_loops::CopyRect(first, stride, src, srcStride, count, rows);
}
void KeyedCopyRow(uint16_t *first, const uint16_t *src, size_t count, uint16_t key) {
    run_loops::KeyedCopyRow(first, src, count, key);
}
void SwapPixelBytes(uint16_t *first, size_t count) {
    run_loops::SwapPixelBytes(first, count);
}
void BlendImageRow565(uint16_t *first, const uint16_t *src, size_t count, const ImageBlend &blend) {
    run_loops::BlendImageRow<Format565>(first, src, count, blend);
}
void BlendImageRow555(uint16_t *first, const uint16_t *src, size_t count, const ImageBlend &blend) {
    run_loops::BlendImageRow<Format555>(first, src, count, blend);
}
void AlphaImageRow565(uint16_t *first, const uint16_t *src, const uint8_t *alpha, size_t count,
                      const ImageBlend &blend) {
    run_loops::AlphaImageRow<Format565>(first, src, alpha, count, blend);
}
void AlphaImageRow555(uint16_t *first, const uint16_t *src, const uint8_t *alpha, size_t count,
                      const ImageBlend &blend) {
    run_loops::AlphaImageRow<Format555>(first, src, alpha, count, blend);
}

template <class Format>
void WidenTo32(void *out, const uint16_t *in, size_t count, const WideLayout &layout) {
    run_loops::WidenTo32<Format>(static_cast<uint32_t *>(out), in, count, layout);
}
template <class Format, bool RedLow>
void WidenToByteOrder(void *out, const uint16_t *in, size_t count, const WideLayout &layout) {
    run_loops::WidenToByteOrder<Format, RedLow>(static_cast<uint32_t *>(out), in, count, layout);
}
template <class Format>
void WidenTo24(void *out, const uint16_t *in, size_t count, const WideLayout &layout) {
    run_loops::WidenTo24<Format>(static_cast<uint8_t *>(out), in, count, layout);
}

constexpr RunKernels kSet = {
    .name = "baseline",
    .needs = 0,
#if defined(__x86_64__)
    // 8 KiB. With SSE2's 16-byte stores, in the set's loop and in the C library's wmemset alike,
    // the string store costs more for rows of up to 1920 pixels (3840 bytes) and less from 8 KiB
    // on: measured on AMD Zen 5, pinned to one core, with glibc kept to SSE2, rows of 1280
    // pixels took 0.022 ns a pixel through the loop and 0.031 through the string store; fills
    // of 8 Ki pixels 0.024 and 0.022, of 64 Ki pixels 0.024 and 0.015, the clear of 240 x 320
    // pixels 0.019 and 0.015.
    .stringStoreFrom = 4096,
    // 1 KiB. Below, the C library's SSE2 wmemset costs more than it saves: measured on AMD Zen 5
    // with glibc kept to SSE2, full rows of 240 and 320 pixels took 1.25 times memset's time
    // through it, 1.12 to 1.18 times with the loop.
    .libraryFillFrom = 512,
#else
    .stringStoreFrom = SIZE_MAX,
    .libraryFillFrom = kWideLibraryFillFrom,
#endif
    .fill = Fill,
    .rowSpan565 = WriteRowSpanWith<Format565, RowSpanFill>,
    .rowSpan555 = WriteRowSpanWith<Format555, RowSpanFill>,
    .fillStrided = FillStrided,
    .fillRows = FillRows,
    .blend565 = Blend565,
    .blend555 = Blend555,
    .packRow565 = PackRow565,
    .packRow555 = PackRow555,
    .blendRow565 = BlendRow565,
    .blendRow555 = BlendRow555,
    .maskRow565 = MaskRow565,
    .maskRow555 = MaskRow555,
    .maskRect565 = MaskRect565,
    .maskRect555 = MaskRect555,
    .copyRow = CopyRow,
    .copyRect = CopyRect,
    .keyedCopyRow = KeyedCopyRow,
    .swapPixelBytes = SwapPixelBytes,
    .blendImageRow565 = BlendImageRow565,
    .blendImageRow555 = BlendImageRow555,
    .alphaImageRow565 = AlphaImageRow565,
    .alphaImageRow555 = AlphaImageRow555,
    .widen565To32 = WidenTo32<Format565>,
    .widen555To32 = WidenTo32<Format555>,
    .widen565ToXrgb = WidenToByteOrder<Format565, false>,
    .widen555ToXrgb = WidenToByteOrder<Format555, false>,
    .widen565ToXbgr = WidenToByteOrder<Format565, true>,
    .widen555ToXbgr = WidenToByteOrder<Format555, true>,
    .widen565To24 = WidenTo24<Format565>,
    .widen555To24 = WidenTo24<Format555>,
};

}  // namespace baseline

namespace {

constexpr std::array kSets = {
#ifdef TAVRINE_RUN_KERNELS_AVX2
    &kRunKernelsAvx2,
#endif
#ifdef TAVRINE_RUN_KERNELS_NEON
    &kRunKernelsNeon,
#endif
    &baseline::kSet,
};

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Calls `take` with each word of `list` (may be null), a longest run of characters `inWord`
// accepts, until it returns true; returns whether one did.
template <typename InWord, typename Take>
bool AnyWord(const char *list, InWord inWord, Take take) {
    for (const char *p = list; p != nullptr && *p != '\0';) {
        if (!inWord(*p)) {
            ++p;
            continue;
        }
        const char *word = p;
        while (inWord(*p))
            ++p;
        if (take(std::string_view(word, size_t(p - word)))) return true;
    }
    return false;
}

// Whether the list names `name` as one whole word.
bool Lists(const char *list, const char *name) {
    return AnyWord(list, NameChar, [name](std::string_view word) { return word == name; });
}

}  // namespace

// Constant-initialised, so that the runs work even before the host has made its choice.
constinit RunKernels g_runKernels = baseline::kSet;
constinit size_t g_stringStoreFrom = SIZE_MAX;
constinit size_t g_libraryFillFrom = kWideLibraryFillFrom;
bool g_columnPacing = true;

std::span<const RunKernels *const> RunKernelSets() {
    return kSets;
}

const RunKernels &ChooseRunKernels(uint32_t features, const char *disabled) {
    for (const RunKernels *set : kSets) {
        if ((set->needs & ~features) != 0) continue;
        if (set != &baseline::kSet && disabled != nullptr && Lists(disabled, set->name)) continue;
        return *set;
    }
    return baseline::kSet;
}

std::string_view FirstUnknownRunKernelName(const char *disabled) {
    const auto wordChar = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               u == '_';
    };
    std::string_view unknown;
    AnyWord(disabled, wordChar, [&unknown](std::string_view word) {
        if (std::find(std::begin(kDisablableRunKernels), std::end(kDisablableRunKernels), word) !=
            std::end(kDisablableRunKernels)) {
            return false;
        }
        unknown = word;
        return true;
    });
    return unknown;
}

void InstallRunKernels(const RunKernels &set, uint32_t features) {
    g_runKernels = set;
    const bool wideLibrary = (features & kFeatureWideLibraryFills) != 0;
    g_stringStoreFrom = (features & kFeatureFastStrings) == 0 ? SIZE_MAX
                        : wideLibrary ? std::max(set.stringStoreFrom, kWideStringStoreFrom)
                                      : set.stringStoreFrom;
    // A set that needs AVX2 has stores as wide as such a library's: its threshold stays.
    const bool widerLibrary = wideLibrary && (set.needs & kFeatureAvx2) == 0;
    const size_t libraryFrom =
        widerLibrary ? std::min(set.libraryFillFrom, kWideLibraryFillFrom) : set.libraryFillFrom;
    g_libraryFillFrom = std::min(libraryFrom, g_stringStoreFrom);
    // The installed mode's row span may be the set's own: the mode is installed again with it.
    if (g_state.format != nullptr) InstallMode(g_state.modeCode);
}

}  // namespace tavrine
