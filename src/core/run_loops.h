// The loops of the run kernels, written once. Each kernel set's file (pixel_runs*.cpp) wraps them
// in functions built for its instruction set, so every set runs the same code and the vectoriser
// makes of it what that instruction set allows (16-bit lanes: the blend's sums fit, see
// BlendColour). They are always inlined into those functions: a copy of their own, built for no
// instruction set in particular, would leave the loops unvectorised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "core/pixel_access.h"
#include "core/pixel_format.h"
#include "core/pixel_runs.h"

namespace tavrine::run_loops {

// N pixels from `first`, N known at compile time: a few vector stores.
template <size_t N>
[[gnu::always_inline]] inline void FillBlock(uint16_t *first, uint16_t value) {
    for (size_t j = 0; j < N; ++j)
        first[j] = value;
}

// A run of N to 2N pixels (N known at compile time) as a block of N from each end, overlapping
// where the count is not 2N: two stores of a vector or two each, and no loop. The block is
// built whole and stored by memcpy, so that it is one store of its width at any optimisation.
template <size_t N>
[[gnu::always_inline]] inline void FillEnds(uint16_t *first, size_t count, uint16_t value) {
    uint16_t block[N];
    for (size_t k = 0; k < N; ++k)
        block[k] = value;
    std::memcpy(first, block, sizeof block);
    std::memcpy(first + (count - N), block, sizeof block);
}

// A run of fewer than 16 pixels: two blocks of 8, 4 or 2 from its ends, or its one pixel (none
// for 0). Short spans and the rows of small discs are a compare or two and two stores.
[[gnu::always_inline]] inline void FillShort(uint16_t *first, size_t count, uint16_t value) {
    if (count >= 4) {
        if (count >= 8) {
            FillEnds<8>(first, count, value);
        } else {
            FillEnds<4>(first, count, value);
        }
    } else if (count >= 2) {
        FillEnds<2>(first, count, value);
    } else if (count == 1) {
        *first = value;
    }
}

// A run of at least N pixels as blocks of N, the last ending where the run does. The loop runs
// at least once and stops on the block's address rather than on a count of them: no test before
// it and no trip count worked out, a few instructions fewer at the head of a long fill (a run of
// exactly N pixels is stored twice, which changes nothing). Not for the blocks of 16, whose loop
// of a turn or two the compiler unrolls better from a count.
template <size_t N>
[[gnu::always_inline]] inline void FillBlocks(uint16_t *first, size_t count, uint16_t value) {
    uint16_t *last = first + (count - N);
    // The empty asm keeps `last` in its register: inlined into a row span, GCC worked it out again
    // after the loop from the span's own arithmetic, three instructions more on every row.
#if defined(__x86_64__)
    asm("" : "+r"(last));
#endif
    uint16_t *p = first;
    do {
        FillBlock<N>(p, value);
        p += N;
    } while (p < last);
    FillBlock<N>(last, value);
}

// Blocks of 64 pixels (128 bytes, two cache lines): the inner loop becomes a few wide stores with
// no loop test between them, so the fill keeps up with memset whatever the loop's alignment. The
// last block ends where the run does, overlapping the one before (storing a pixel twice changes
// nothing), so that no loop of smaller blocks or test of what is left follows: a row of a small
// display is a few turns of the loop and one block, about as many instructions as memset takes
// for it. Runs of 16 to 63 pixels are blocks of 16 the same way, and runs of fewer than 16 two
// blocks of 8, 4 or 2 that overlap: a short span is two stores and a few tests, not a loop.
[[gnu::always_inline]] inline void FillLoop(uint16_t *first, size_t count, uint16_t value) {
    constexpr size_t kBlock = 64, kTail = 16;
    if (count >= kBlock) {
        FillBlocks<kBlock>(first, count, value);
    } else if (count >= kTail) {
        for (size_t i = 0; i + kTail < count; i += kTail)
            FillBlock<kTail>(first + i, value);
        FillBlock<kTail>(first + count - kTail, value);
    } else {
        FillShort(first, count, value);
    }
}

// A run of pixels as 32-bit words from a 4-byte boundary on: `pixel(p)` for the pixel before the
// boundary and the one after the last whole word, `word(at)` for each word between (`at` 4-byte
// aligned), Block words to a turn of the loop with no loop test among them, then one at a time.
// The word functions reach memory by memcpy through a pointer the compiler knows to be aligned:
// single aligned word accesses, and no 16-bit pixel read or written through a 32-bit type. The
// GNU spelling of always_inline is the one that applies to a lambda's call operator.
template <size_t Block, class Pixel, class Word>
[[gnu::always_inline]] inline void ForEachWord(uint16_t *first, size_t count, Pixel pixel,
                                               Word word) {
    if (count == 0) return;
    if ((reinterpret_cast<uintptr_t>(first) & 2) != 0) {
        pixel(first++);
        --count;
    }
    if ((count & 1) != 0) pixel(first + count - 1);
    auto *words = static_cast<unsigned char *>(__builtin_assume_aligned(first, 4));
    const size_t n = count / 2;
    size_t i = 0;
    for (; i + Block <= n; i += Block) {
#pragma GCC unroll 16
        for (size_t j = 0; j < Block; ++j)
            word(words + 4 * (i + j));
    }
    for (; i < n; ++i)
        word(words + 4 * i);
}

// Where the set's loops have no vector unit to run in (Cortex-M, armhf without NEON), FillLoop
// stores a pixel at a time. There two pixels go to each 32-bit store instead, eight words to a
// turn of the loop.
[[gnu::always_inline]] inline void FillWordLoop(uint16_t *first, size_t count, uint16_t value) {
    const uint32_t pair = uint32_t(value) * 0x10001u;
    ForEachWord<8>(
        first, count, [value](uint16_t * p) __attribute__((always_inline)) { *p = value; },
        [pair](unsigned char *at) __attribute__((always_inline)) {
            std::memcpy(__builtin_assume_aligned(at, 4), &pair, 4);
        });
}

// The set's own loop for a fill: FillLoop, or FillWordLoop for sets built without vector lanes.
template <bool WordStores>
[[gnu::always_inline]] inline void FillOwn(uint16_t *first, size_t count, uint16_t value) {
    if constexpr (WordStores) {
        FillWordLoop(first, count, value);
    } else {
        FillLoop(first, count, value);
    }
}

// The pixels of a long fill on x86-64, whatever its value: from g_stringStoreFrom pixels on
// through the processor's string store, else as pairs, 32 bits at a time, through the C library's
// wmemset, which glibc picks for the processor when it is loaded. Black and white (a pixel whose
// two bytes are alike) take the same path: memset would send them to the string store from
// 2 KiB on (glibc's threshold), and on AMD Zen 5 that took 1.25 to 1.45 times wmemset's time for
// clears of up to 800 x 480 pixels, and 1.45 times for rows of 1280 pixels.
inline void FillPairs(uint16_t *first, size_t count, uint16_t value) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (count >= g_stringStoreFrom) {
        asm volatile("rep stosw" : "+D"(first), "+c"(count) : "a"(value) : "memory");
        return;
    }
#endif
    if ((reinterpret_cast<uintptr_t>(first) & 2) != 0) {  // wmemset stores whole wchar_ts
        *first++ = value;
        --count;
    }
    // The odd pixel at the end first, so that the call is the last thing done (no frame to
    // keep around it).
    if ((count & 1) != 0) first[count - 1] = value;
    static_assert(sizeof(wchar_t) == 2 * sizeof(uint16_t));
    std::wmemset(reinterpret_cast<wchar_t *>(first), wchar_t(uint32_t(value) * 0x10001u),
                 count / 2);
}

// A fill of any length: short ones are the loop, long ones go to the C library or, on x86-64, to
// the string store (FillPairs), by the lengths the installed set and the C library's choice of
// stores make fastest (g_libraryFillFrom, g_stringStoreFrom), so that every value costs the
// same. Elsewhere the C library's wmemset is plain C, slower than the loop that the kernel set
// vectorises, so the loop keeps the values whose two bytes differ, and memset takes the others.
template <bool WordStores = false>
[[gnu::always_inline]] inline void Fill(uint16_t *first, size_t count, uint16_t value) {
    if (count < g_libraryFillFrom) {
        FillOwn<WordStores>(first, count, value);
        return;
    }
#if defined(__x86_64__)
    FillPairs(first, count, value);
#else
    if ((value >> 8) == (value & 0xFF)) {
        std::memset(first, value & 0xFF, count * sizeof(uint16_t));
    } else {
        FillOwn<WordStores>(first, count, value);
    }
#endif
}

// Fill as a function object, for the kernels that take their fill as one (WriteSolidRowSpan): a
// kernel set's row span is then its fill's loop inlined, built for the set's instruction set.
template <bool WordStores = false>
struct InlineFill {
    [[gnu::always_inline]] void operator()(uint16_t *first, size_t count, uint16_t value) const {
        Fill<WordStores>(first, count, value);
    }
};

// How a column of `count` pixels, `strideBytes` apart, shapes its memory traffic: how many rows
// ahead of its stores it loads, and after how many stores it waits for them all (0: neither).
//
// When the rows are a multiple of 512 bytes apart (displays 256, 512, 768, 1024, 1280 ... pixels
// wide), the pixels of a column fall at no more than 8 different offsets within a 4 KiB page, so
// into at most 8 of the 64 sets of a first-level data cache that holds one 4 KiB page per way
// (96 lines in a cache of 12 ways), fewer than a long column needs: every store misses. Measured on
// AMD Zen 5, a walk through a table of row pointers does no better than the plain walk (2.5 ns a
// pixel at 1280 x 720, 5.5 at 1024 x 768, 7.5 at 2048 x 1152), and software prefetches do
// nothing. On 8 sets (1280 or 768 pixels wide) a load from the same column 4 rows ahead of each
// store lets their misses overlap: 0.75 ns. On 4, 2 or 1 sets (1536, 1024 or 2048 pixels wide)
// the loads gain little: too many misses to so few sets at once evict each other's lines before
// their stores land. There, waiting for the stores (a full fence) after every 48, 32 or 16 of
// them, a little more than the sets hold, lets each group miss together and then land: about 1.0,
// 1.0-1.4 and 2.1-2.5 ns a pixel. The stores between fences must not be unrolled either: issued
// faster, they do worse (2048 pixels: 3.6 ns unrolled four to a turn, 2.6 not, fences every 24).
// At strides that spread over 16 sets or more the stores overlap their misses unaided.
struct ColumnPlan {
    size_t ahead, fenceEvery;
};

inline ColumnPlan PlanColumn(size_t strideBytes, size_t count) {
    constexpr size_t kPage = 4096;
    // A stride of 0 (a display with a zero pitch) puts every pixel in one place: nothing to miss.
    if (strideBytes == 0 || strideBytes % kConflictingRowBytes != 0 ||
        count < kShortestPlannedColumn) {
        return {0, 0};
    }
    const size_t lowest = strideBytes & (~strideBytes + 1);  // its largest power-of-two factor
    const size_t offsets = lowest >= kPage ? 1 : kPage / lowest;
    if (offsets == 8) return {4, 0};
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return {0, offsets == 4 ? 48u : offsets == 2 ? 32u : 16u};
#else
    // Not measured on other processors: the loads ahead, which cost little where they gain little.
    return {offsets > 1 ? 16u : 0u, 0};
#endif
}

// Waits until every store before it has landed in the cache.
[[gnu::always_inline]] inline void AwaitStores() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    asm volatile("mfence" ::: "memory");
#endif
}

// `rows` fills of `count` pixels, each `pitch` units after the one before: a rectangle whose rows
// lie in memory, in one call, so that short rows cost their stores and little else.
template <bool WordStores = false>
[[gnu::always_inline]] inline void FillRows(uint16_t *first, ptrdiff_t pitch, size_t rows,
                                            size_t count, uint16_t value) {
    for (size_t i = 0; i < rows; ++i, first += pitch)
        Fill<WordStores>(first, count, value);
}

// A run whose pixels are `stride` apart: a column, or a row of a display held sideways, shaped as
// PlanColumn says where the frame buffer is ordinary memory (g_columnPacing). With loads ahead,
// the loop must not be unrolled, as each load must come from one instruction stepping one row
// (four to a turn step 10 KiB at 1280 pixels, and most of the gain is lost); with fences, nor
// must the stores between them. Otherwise, four stores to a turn of the loop.
[[gnu::always_inline]] inline void FillStrided(uint16_t *first, ptrdiff_t stride, size_t count,
                                               uint16_t value) {
    const size_t strideBytes = size_t(stride < 0 ? -stride : stride) * sizeof(uint16_t);
    size_t i = 0;
    uint16_t *p = first;
    const ColumnPlan plan = g_columnPacing ? PlanColumn(strideBytes, count) : ColumnPlan{0, 0};
    if (plan.ahead != 0) {
        const ptrdiff_t offset = ptrdiff_t(plan.ahead) * stride;
#pragma GCC unroll 1
        for (; i + plan.ahead < count; ++i, p += stride) {
            (void)*static_cast<const volatile uint16_t *>(p + offset);
            *p = value;
        }
    } else if (plan.fenceEvery != 0) {
        for (; i + plan.fenceEvery <= count; i += plan.fenceEvery) {
#pragma GCC unroll 1
            for (size_t j = 0; j < plan.fenceEvery; ++j, p += stride)
                *p = value;
            AwaitStores();
        }
    }
    for (; i + 4 <= count; i += 4, p += 4 * stride) {
        p[0] = value;
        p[stride] = value;
        p[2 * stride] = value;
        p[3 * stride] = value;
    }
    for (; i < count; ++i, p += stride)
        *p = value;
}

template <class Format>
[[gnu::always_inline]] inline void Blend(uint16_t *first, size_t count, BlendColour colour) {
    for (size_t i = 0; i < count; ++i)
        first[i] = BlendPixel<Format, uint16_t>(first[i], colour);
}

// The components are read as 16-bit values: the same bytes, in the lanes the blend works in.
template <class Format>
[[gnu::always_inline]] inline void PackRow(uint16_t *first, const uint8_t *bgr, size_t count) {
    for (size_t i = 0; i < count; ++i, bgr += 3) {
        first[i] = Format::Pack(uint16_t(bgr[2]), uint16_t(bgr[1]), uint16_t(bgr[0]));
    }
}

template <class Format>
[[gnu::always_inline]] inline void BlendRow(uint16_t *first, const uint8_t *bgr, size_t count,
                                            uint8_t alpha, uint8_t inverseAlpha) {
    for (size_t i = 0; i < count; ++i, bgr += 3) {
        first[i] = BlendPixel<Format, uint16_t>(
            first[i], MakeBlendColour(bgr[2], bgr[1], bgr[0], alpha, inverseAlpha));
    }
}

// One colour through a coverage mask, N pixels at a time (N known at compile time): the pixels
// and their coverage are taken into arrays of their own, so that the block is a few vector
// operations with nothing in memory that the compiler must think the stores could change.
template <class Format, size_t N>
[[gnu::always_inline]] inline void CoverBlock(uint16_t (&pixels)[N], const uint8_t (&coverage)[N],
                                              const MaskColour &colour) {
    const uint16_t r = colour.r, g = colour.g, b = colour.b, stored = colour.packed;
    const Coverage mode = colour.mode;
    for (size_t j = 0; j < N; ++j) {
        pixels[j] =
            CoverPixel<Format, uint16_t>(pixels[j], r, g, b, stored, uint16_t(coverage[j]), mode);
    }
}

// Two blocks of N / 2 pixels, at `first` and at `first + back`, laid as one of N: the first
// `count` pixels of a row shorter than N and no shorter than N / 2, the two halves overlapping
// where count is not N. Both are read before either is written, so an overlapped pixel is laid
// once, from its old value, and comes out the same in both halves.
template <class Format, size_t N>
[[gnu::always_inline]] inline void CoverHalves(uint16_t *first, const uint8_t *coverage,
                                               size_t back, const MaskColour &colour) {
    constexpr size_t kHalf = N / 2;
    uint16_t pixels[N];
    uint8_t weights[N];
    std::memcpy(pixels, first, sizeof(uint16_t) * kHalf);
    std::memcpy(pixels + kHalf, first + back, sizeof(uint16_t) * kHalf);
    std::memcpy(weights, coverage, kHalf);
    std::memcpy(weights + kHalf, coverage + back, kHalf);
    CoverBlock<Format, N>(pixels, weights, colour);
    std::memcpy(first + back, pixels + kHalf, sizeof(uint16_t) * kHalf);
    std::memcpy(first, pixels, sizeof(uint16_t) * kHalf);
}

// Cortex-M has no vector unit to lay blocks with: there a mask row is the plain loop, which is
// as fast and keeps every program (all of them link the run kernels) a few KiB smaller.
#if defined(__ARM_ARCH_PROFILE) && __ARM_ARCH_PROFILE == 'M'
inline constexpr bool kMaskRowsInBlocks = false;
#else
inline constexpr bool kMaskRowsInBlocks = true;
#endif

// A row through a coverage mask, in blocks of 16 pixels. The rows of glyphs are mostly shorter
// than a block, where a vectorised loop would leave every pixel to its scalar tail: so a row of
// 4 to 16 pixels is one block of two overlapping halves (CoverHalves), and a longer one ends with
// a block that ends where the row does, read before the blocks before it are written, so that the
// pixels it shares with them are laid once.
template <class Format>
[[gnu::always_inline]] inline void MaskRow(uint16_t *first, const uint8_t *coverage, size_t count,
                                           const MaskColour &colour) {
    constexpr size_t kBlock = 16;
    if (!kMaskRowsInBlocks || count < kBlock / 4) {
        const uint16_t r = colour.r, g = colour.g, b = colour.b, stored = colour.packed;
        for (size_t i = 0; i < count; ++i) {
            first[i] = CoverPixel<Format, uint16_t>(first[i], r, g, b, stored,
                                                    uint16_t(coverage[i]), colour.mode);
        }
    } else if (count >= kBlock) {
        uint16_t last[kBlock];
        uint8_t lastWeights[kBlock];
        std::memcpy(last, first + (count - kBlock), sizeof last);
        std::memcpy(lastWeights, coverage + (count - kBlock), sizeof lastWeights);
        size_t i = 0;
        for (; i + kBlock <= count; i += kBlock) {
            uint16_t pixels[kBlock];
            uint8_t weights[kBlock];
            std::memcpy(pixels, first + i, sizeof pixels);
            std::memcpy(weights, coverage + i, sizeof weights);
            CoverBlock<Format, kBlock>(pixels, weights, colour);
            std::memcpy(first + i, pixels, sizeof pixels);
        }
        if (i < count) {
            CoverBlock<Format, kBlock>(last, lastWeights, colour);
            std::memcpy(first + (count - kBlock), last, sizeof last);
        }
    } else if (count >= kBlock / 2) {
        CoverHalves<Format, kBlock>(first, coverage, count - kBlock / 2, colour);
    } else {
        CoverHalves<Format, kBlock / 2>(first, coverage, count - kBlock / 4, colour);
    }
}

// The rows of a rectangle through a coverage mask (a glyph), each side stepping by its own pitch:
// one call for all of them.
template <class Format>
[[gnu::always_inline]] inline void MaskRect(uint16_t *first, ptrdiff_t stride,
                                            const uint8_t *coverage, size_t pitch, size_t count,
                                            size_t rows, const MaskColour &colour) {
    for (size_t j = 0; j < rows; ++j, first += stride, coverage += pitch)
        run_loops::MaskRow<Format>(first, coverage, count, colour);
}

// Image rows: stored as they are, or left out where they hold the colour key.
[[gnu::always_inline]] inline void CopyRow(uint16_t *first, const uint16_t *src, size_t count) {
    // An empty row may come with null pointers, which memcpy may not be handed even for 0 bytes.
    if (count != 0) std::memcpy(first, src, count * sizeof(uint16_t));
}

// N pixels as one vector of the set's registers (or part of one), in the compilers' vector
// extension: copied through it by memcpy, a block is one load and one store of its width.
template <size_t N>
struct PixelVector {
    typedef uint16_t Type __attribute__((vector_size(N * sizeof(uint16_t))));
};

// N pixels (N known at compile time) copied a vector of Lanes pixels at a time, each vector
// stored before the next is read. On AMD Zen 5 a copy of 64 rows of 64 pixels between rows on
// 16-byte boundaries took 88-96 ns with SSE2 moves each stored right after its load, and
// 113-122 ns with all eight loads of a row before its eight stores (unaligned rows, and AVX2's
// 32-byte moves, took the same time either way). As the destination may be the source as far as
// the compiler knows, it keeps the order written here.
template <size_t N, size_t Lanes>
[[gnu::always_inline]] inline void CopyVectors(uint16_t *first, const uint16_t *src) {
    constexpr size_t kStep = N < Lanes ? N : Lanes;
    static_assert(N % kStep == 0);
#pragma GCC unroll 16
    for (size_t k = 0; k < N; k += kStep) {
        typename PixelVector<kStep>::Type v;
        std::memcpy(&v, src + k, sizeof v);
        std::memcpy(first + k, &v, sizeof v);
    }
}

// A row of N to 2N pixels: a block of N from each end, overlapping in the middle (a pixel
// copied twice is the same pixel).
template <size_t N, size_t Lanes>
[[gnu::always_inline]] inline void CopyEnds(uint16_t *first, const uint16_t *src, size_t count) {
    CopyVectors<N, Lanes>(first, src);
    CopyVectors<N, Lanes>(first + (count - N), src + (count - N));
}

// The rows of a rectangle copied, `rows` rows of `count` pixels, each side stepping by its own
// stride. Rows of a sprite are short, where a call to the C library's copy costs as much as the
// copy: up to kLibraryCopyFrom pixels the set's own blocks copy them, one call for all.
inline constexpr size_t kLibraryCopyFrom = 256;

// `copy(first, src)` for each row.
template <class CopyOne>
[[gnu::always_inline]] inline void EachRow(uint16_t *first, ptrdiff_t stride, const uint16_t *src,
                                           ptrdiff_t srcStride, size_t rows, CopyOne copy) {
    for (size_t j = 0; j < rows; ++j, first += stride, src += srcStride)
        copy(first, src);
}

// The length of the rows picks their copy once for the rectangle: a few blocks from the two
// ends of each row, or blocks of 64 and a last one that ends with the row, rather than a loop of
// unknown length that the compiler peels into a chain of tests. Lanes is the pixels in one of
// the set's vectors. A microcontroller has no vector registers for the blocks to fill, and they
// would add 1.1 to 1.8 KB to every program's flash there (arm-none-eabi-gcc 12, -Os and -O2):
// there each row is one short loop.
template <size_t Lanes = 8>
[[gnu::always_inline]] inline void CopyRect(uint16_t *first, ptrdiff_t stride, const uint16_t *src,
                                            ptrdiff_t srcStride, size_t count, size_t rows) {
    const auto each = [&](auto copy) { EachRow(first, stride, src, srcStride, rows, copy); };
    if (count >= kLibraryCopyFrom) {
        each([count](uint16_t *d, const uint16_t *s) {
            std::memcpy(d, s, count * sizeof(uint16_t));
        });
        return;
    }
#if defined(__ARM_ARCH_PROFILE) && __ARM_ARCH_PROFILE == 'M'
    each([count](uint16_t *__restrict d, const uint16_t *__restrict s) {
        for (size_t i = 0; i < count; ++i)
            d[i] = s[i];
    });
#else
    if (count > 64) {
        each([count](uint16_t *d, const uint16_t *s) {
            size_t i = 0;
            for (; i + 64 <= count; i += 64)
                CopyVectors<64, Lanes>(d + i, s + i);
            if (i < count) CopyVectors<64, Lanes>(d + count - 64, s + count - 64);
        });
    } else if (count >= 32) {
        each([count](uint16_t *d, const uint16_t *s) { CopyEnds<32, Lanes>(d, s, count); });
    } else if (count >= 16) {
        each([count](uint16_t *d, const uint16_t *s) { CopyEnds<16, Lanes>(d, s, count); });
    } else if (count >= 8) {
        each([count](uint16_t *d, const uint16_t *s) { CopyEnds<8, Lanes>(d, s, count); });
    } else if (count >= 4) {
        each([count](uint16_t *d, const uint16_t *s) { CopyEnds<4, Lanes>(d, s, count); });
    } else if (count >= 2) {
        each([count](uint16_t *d, const uint16_t *s) { CopyEnds<2, Lanes>(d, s, count); });
    } else if (count == 1) {
        each([](uint16_t *d, const uint16_t *s) { *d = *s; });
    }
#endif
}

[[gnu::always_inline]] inline void KeyedCopyRow(uint16_t *first, const uint16_t *src, size_t count,
                                                uint16_t key) {
    for (size_t i = 0; i < count; ++i)
        first[i] = src[i] == key ? first[i] : src[i];
}

// The two bytes of each 16-bit half of `w` exchanged. ARM has one instruction for it from ARMv6
// on (rev16, Thumb-1 included) that GCC does not make of the shifts and masks, which are what
// the other processors get (and what vectorises on them).
[[gnu::always_inline]] inline uint32_t SwapHalfwordBytes(uint32_t w) {
#if defined(__arm__) && defined(__ARM_ARCH) && __ARM_ARCH >= 6 && \
    (defined(__GNUC__) || defined(__clang__))
#if defined(__thumb__) && !defined(__thumb2__)
    asm("rev16 %0, %1" : "=l"(w) : "l"(w));
#else
    asm("rev16 %0, %1" : "=r"(w) : "r"(w));
#endif
    return w;
#else
    return ((w << 8) & 0xFF00FF00u) | ((w >> 8) & 0x00FF00FFu);
#endif
}

// Each pixel's two bytes exchanged, for panels that take their pixels high byte first, two
// pixels to a word: exchanging the bytes within each half of a word is the same whichever half
// holds which pixel, so the order of the processor's bytes does not matter.
[[gnu::always_inline]] inline void SwapPixelBytes(uint16_t *first, size_t count) {
    ForEachWord<4>(
        first, count,
        [](uint16_t * p) __attribute__((always_inline)) { *p = uint16_t((*p >> 8) | (*p << 8)); },
        [](unsigned char *at) __attribute__((always_inline)) {
            uint32_t w;
            std::memcpy(&w, __builtin_assume_aligned(at, 4), 4);
            w = SwapHalfwordBytes(w);
            std::memcpy(__builtin_assume_aligned(at, 4), &w, 4);
        });
}

// Blended by the mode's factor; with the key on (keyOn all ones), pixels equal to it are left out.
template <class Format>
[[gnu::always_inline]] inline void BlendImageRow(uint16_t *first, const uint16_t *src, size_t count,
                                                 const ImageBlend &blend) {
    const uint16_t alpha = blend.mode.alpha, inverse = uint16_t(255 - alpha);
    const uint16_t key = blend.key, keyOn = blend.keyOn;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t p = src[i];
        uint16_t r, g, b;
        Format::Unpack(p, r, g, b);
        const BlendColour c{uint16_t(r * alpha), uint16_t(g * alpha), uint16_t(b * alpha),
                            uint8_t(inverse)};
        const uint16_t blended = BlendPixel<Format, uint16_t>(first[i], c);
        const uint16_t keyed = uint16_t(0u - uint16_t((uint16_t(p ^ key) | uint16_t(~keyOn)) == 0));
        first[i] = uint16_t((blended & ~keyed) | (first[i] & keyed));
    }
}

// Each pixel by its own alpha, as CoverPixel lays it; a keyed pixel has coverage 0.
template <class Format>
[[gnu::always_inline]] inline void AlphaImageRow(uint16_t *first, const uint16_t *src,
                                                 const uint8_t *alpha, size_t count,
                                                 const ImageBlend &blend) {
    const Coverage mode = blend.mode;
    const uint16_t key = blend.key, keyOn = blend.keyOn;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t p = src[i];
        const uint16_t keyed = uint16_t(0u - uint16_t((uint16_t(p ^ key) | uint16_t(~keyOn)) == 0));
        const uint16_t coverage = uint16_t(alpha[i] & ~keyed);
        first[i] = CoverWithPixel<Format, uint16_t>(first[i], p, coverage, mode);
    }
}

// Widening for devices of 24 or 32 bits per pixel, in 32-bit lanes: a widened pixel fills one.
// A field of `f.bits` (5 or 6) widened to 8 by repeating its top bits below it: 31 becomes 255,
// 1 becomes 8.
[[gnu::always_inline]] inline uint32_t WidenField(uint32_t pixel, PixelField f) {
    const uint32_t v = (pixel >> f.shift) & ((1u << f.bits) - 1);
    return v << (8 - f.bits) | v >> (2 * f.bits - 8);
}

// A pixel widened into a layout held in locals: the callers take the layout apart first, as `out`
// could otherwise point at it as far as the compiler knows, and a loop that reloads it every
// pixel is not vectorised.
template <class Format>
[[gnu::always_inline]] inline uint32_t WidePixel(uint32_t pixel, uint32_t redShift,
                                                 uint32_t greenShift, uint32_t blueShift,
                                                 uint32_t opaque) {
    return WidenField(pixel, Format::kRed) << redShift |
           WidenField(pixel, Format::kGreen) << greenShift |
           WidenField(pixel, Format::kBlue) << blueShift | opaque;
}

template <class Format>
[[gnu::always_inline]] inline void WidenTo32(uint32_t *out, const uint16_t *in, size_t count,
                                             const WideLayout &layout) {
    const uint32_t rs = layout.redShift, gs = layout.greenShift, bs = layout.blueShift;
    const uint32_t opaque = layout.opaque;
    for (size_t i = 0; i < count; ++i)
        out[i] = WidePixel<Format>(in[i], rs, gs, bs, opaque);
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
        const uint32_t v = WidePixel<Format>(in[i], rs, gs, bs, opaque);
        out[3 * i] = uint8_t(v);
        out[3 * i + 1] = uint8_t(v >> 8);
        out[3 * i + 2] = uint8_t(v >> 16);
    }
}

}  // namespace tavrine::run_loops
