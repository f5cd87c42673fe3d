// The kernel sets of the runs: which one the host chooses, and that every set this processor can
// run writes exactly the pixels of the per-pixel arithmetic, whichever set the library itself
// runs with.
//
// The set chosen at load is printed ("run kernels: avx2"). With TAVRINE_EXPECT_RUN_KERNELS set,
// the test also insists on that name: the build scripts set it where they know the processor
// (an emulated one, or TAVRINE_DISABLE naming every set).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/pixel_access.h"
#include "core/pixel_format.h"
#include "core/pixel_runs.h"
#include "core/run_loops.h"
#include "core/state.h"
#include "platform/linux/processor.h"
#include "support/fake_framebuffer.h"
#include "support/guarded_display.h"
#include "tavrine.h"
#include "tavrine_host.h"

namespace {

using tavrine::RunKernels;

struct Choice {
    uint32_t features;
    const char *disabled;
    const char *chosen;
};

// Each processor's own sets, then what holds everywhere: the baseline needs nothing and cannot
// be disabled, and names in the list are whole words.
const Choice kChoices[] = {
#if defined(__x86_64__)
    {tavrine::kFeatureAvx2, nullptr, "avx2"},
    {tavrine::kFeatureAvx2, "", "avx2"},
    {tavrine::kFeatureAvx2, "avx2", "baseline"},
    {tavrine::kFeatureAvx2, "sse2,avx2", "baseline"},
    {tavrine::kFeatureAvx2, " avx2 neon ", "baseline"},
    {tavrine::kFeatureAvx2, "neon", "avx2"},
    {tavrine::kFeatureAvx2, "avx", "avx2"},
    {tavrine::kFeatureAvx2, "avx2x", "avx2"},
    {tavrine::kFeatureAvx2, "AVX2", "avx2"},
    {tavrine::kFeatureNeon, nullptr, "baseline"},
#endif
#if defined(__arm__) && defined(__GNUC__) && !defined(__clang__)
    {tavrine::kFeatureNeon, nullptr, "neon"},
    {tavrine::kFeatureNeon, "avx2", "neon"},
    {tavrine::kFeatureNeon, "neon", "baseline"},
    {tavrine::kFeatureNeon, "avx2,neon", "baseline"},
    {tavrine::kFeatureNeon, "neo", "neon"},
    {tavrine::kFeatureAvx2, nullptr, "baseline"},
#endif
    {0, nullptr, "baseline"},
    {0, "baseline", "baseline"},
    {~0u, "avx2 neon baseline", "baseline"},
};

TEST(RunKernels, ChoiceFollowsTheFeaturesAndTheDisabledList) {
    for (const Choice &c : kChoices) {
        EXPECT_STREQ(tavrine::ChooseRunKernels(c.features, c.disabled).name, c.chosen)
            << "features " << c.features << ", TAVRINE_DISABLE=\""
            << (c.disabled ? c.disabled : "(unset)") << "\"";
    }
}

// A word of the list that names nothing is pointed out, whichever sets this build has.
TEST(RunKernels, UnknownNamesInTheDisabledListArePointedOut) {
    const struct {
        const char *disabled;
        const char *unknown;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"avx2", ""},
        {"neon", ""},
        {" avx2,neon ", ""},
        {",,", ""},
        {"bogus", "bogus"},
        {"avx2,bogus", "bogus"},
        {"avx", "avx"},
        {"avx2x", "avx2x"},
        {"AVX2", "AVX2"},
        {"sse2,avx2", "sse2"},
        {"baseline", "baseline"},
        {"neon avx_2", "avx_2"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tavrine::FirstUnknownRunKernelName(c.disabled), c.unknown)
            << "TAVRINE_DISABLE=\"" << (c.disabled ? c.disabled : "(unset)") << "\"";
    }
    // Every set a build has, but the baseline, can be named.
    for (const RunKernels *set : tavrine::RunKernelSets()) {
        if (std::strcmp(set->name, "baseline") == 0) continue;
        EXPECT_EQ(tavrine::FirstUnknownRunKernelName(set->name), "") << set->name;
    }
}

TEST(RunKernels, TheSetChosenAtLoadIsTheOneTheEnvironmentAsksFor) {
    const char *disabled = std::getenv("TAVRINE_DISABLE");
    const RunKernels &expected =
        tavrine::ChooseRunKernels(tavrine::platform::ProcessorFeatures(), disabled);
    std::cout << "run kernels: " << tavrine::g_runKernels.name
              << " (TAVRINE_DISABLE=" << (disabled ? disabled : "(unset)") << ")\n";
    RecordProperty("run_kernels", tavrine::g_runKernels.name);
    EXPECT_STREQ(tavrine::g_runKernels.name, expected.name);
    EXPECT_EQ(tavrine::g_runKernels.fill, expected.fill);
    EXPECT_EQ(tavrine::g_runKernels.blendRow555, expected.blendRow555);
    // The thresholds: the set's own, moved to the wide ones where the C library's fills have
    // AVX2, and the loop never handing over past the string store.
    const uint32_t features = tavrine::platform::ProcessorFeatures();
    const bool wideLibrary = (features & tavrine::kFeatureWideLibraryFills) != 0;
    const size_t stringStore =
        (features & tavrine::kFeatureFastStrings) == 0 ? SIZE_MAX
        : wideLibrary ? std::max(expected.stringStoreFrom, tavrine::kWideStringStoreFrom)
                      : expected.stringStoreFrom;
    EXPECT_EQ(tavrine::g_stringStoreFrom, stringStore);
    // A C library with AVX2 fills takes over from kWideLibraryFillFrom unless the set's own
    // stores are as wide.
    const bool widerLibrary = wideLibrary && (expected.needs & tavrine::kFeatureAvx2) == 0;
    const size_t library = widerLibrary
                               ? std::min(expected.libraryFillFrom, tavrine::kWideLibraryFillFrom)
                               : expected.libraryFillFrom;
    EXPECT_EQ(tavrine::g_libraryFillFrom, std::min(library, stringStore));
    EXPECT_LE(tavrine::g_libraryFillFrom, tavrine::g_stringStoreFrom);
    if (const char *want = std::getenv("TAVRINE_EXPECT_RUN_KERNELS")) {
        EXPECT_STREQ(tavrine::g_runKernels.name, want);
    }
}

// The sets this processor can run.
std::vector<const RunKernels *> RunnableSets() {
    std::vector<const RunKernels *> out;
    const uint32_t features = tavrine::platform::ProcessorFeatures();
    for (const RunKernels *set : tavrine::RunKernelSets()) {
        if ((set->needs & ~features) == 0) out.push_back(set);
    }
    return out;
}

// A run of `count` pixels at `offset` pixels into a buffer of random pixels with a margin on
// either side that must come out untouched. Offsets cover every alignment of a 32-byte vector;
// counts cover no pixel, every count up to 64 (the short fills store overlapping blocks of 2, 4,
// 8 and 16 pixels), and several blocks with every remainder.
class RunCase {
  public:
    RunCase(std::mt19937 &rng, size_t offset, size_t count)
        : offset_(offset), count_(count), before_(offset + count + kMargin) {
        for (uint16_t &p : before_)
            p = uint16_t(rng());
        bgr_.resize(3 * count + 1);
        for (uint8_t &c : bgr_)
            c = uint8_t(rng());
    }
    uint16_t *fresh() {
        after_ = before_;
        return after_.data() + offset_;
    }
    const uint8_t *bgr() const { return bgr_.data(); }
    size_t count() const { return count_; }
    uint16_t old(size_t i) const { return before_[offset_ + i]; }
    // Every pixel of the run as `expected(i)` gives it, and every other pixel as it was.
    template <class Expected>
    void Check(const std::string &what, Expected expected) const {
        for (size_t i = 0; i < after_.size(); ++i) {
            const bool inRun = i >= offset_ && i < offset_ + count_;
            const uint16_t want = inRun ? expected(i - offset_) : before_[i];
            if (after_[i] != want) {
                ADD_FAILURE() << what << ": offset " << offset_ << ", count " << count_
                              << ", pixel " << i << " is " << after_[i] << ", not " << want;
                return;
            }
        }
    }

  private:
    static constexpr size_t kMargin = 40;
    size_t offset_, count_;
    std::vector<uint16_t> before_, after_;
    std::vector<uint8_t> bgr_;
};

template <class Format>
void CheckSet(const RunKernels &set, RunCase &c, const char *format, uint8_t alpha, uint8_t r,
              uint8_t g, uint8_t b, void (*blend)(uint16_t *, size_t, tavrine::BlendColour),
              void (*pack)(uint16_t *, const uint8_t *, size_t),
              void (*blendRow)(uint16_t *, const uint8_t *, size_t, uint8_t, uint8_t)) {
    const std::string name = std::string(set.name) + " " + format;
    const uint8_t inverse = uint8_t(255 - alpha);
    const uint16_t value = Format::Pack(r, g, b);
    set.fill(c.fresh(), c.count(), value);
    c.Check(name + " fill", [&](size_t) { return value; });
    // The run as rows of up to 7 pixels, back to back, and one row.
    const size_t width = std::min<size_t>(c.count(), 7);
    if (width != 0) {
        uint16_t *first = c.fresh();
        set.fillRows(first, ptrdiff_t(width), c.count() / width, width, value);
        set.fillRows(first + c.count() / width * width, 0, 1, c.count() % width, value);
        c.Check(name + " fill rows", [&](size_t) { return value; });
    }

    const tavrine::BlendColour colour = tavrine::MakeBlendColour(r, g, b, alpha, inverse);
    blend(c.fresh(), c.count(), colour);
    c.Check(name + " blend",
            [&](size_t i) { return tavrine::BlendPixel<Format>(c.old(i), colour); });

    pack(c.fresh(), c.bgr(), c.count());
    c.Check(name + " pack row", [&](size_t i) {
        const uint8_t *p = c.bgr() + 3 * i;
        return Format::Pack(p[2], p[1], p[0]);
    });

    blendRow(c.fresh(), c.bgr(), c.count(), alpha, inverse);
    c.Check(name + " blend row", [&](size_t i) {
        const uint8_t *p = c.bgr() + 3 * i;
        return tavrine::BlendPixel<Format>(
            c.old(i), tavrine::MakeBlendColour(p[2], p[1], p[0], alpha, inverse));
    });
}

TEST(RunKernels, EverySetWritesWhatThePerPixelArithmeticWrites) {
    std::mt19937 rng(18);
    const std::vector<const RunKernels *> sets = RunnableSets();
    ASSERT_FALSE(sets.empty());
    EXPECT_STREQ(sets.back()->name, "baseline");
    constexpr uint8_t kAlphas[] = {0, 1, 127, 128, 254, 255};
    for (size_t offset = 0; offset < 17; ++offset) {
        for (size_t count = 0; count < 300; count += count < 64 ? 1 : 1 + count / 8) {
            RunCase c(rng, offset, count);
            const uint8_t alpha = kAlphas[(offset + count) % std::size(kAlphas)];
            const uint8_t r = uint8_t(rng()), g = uint8_t(rng()), b = uint8_t(rng());
            for (const RunKernels *set : sets) {
                CheckSet<tavrine::Format565>(*set, c, "565", alpha, r, g, b, set->blend565,
                                             set->packRow565, set->blendRow565);
                CheckSet<tavrine::Format555>(*set, c, "555", alpha, r, g, b, set->blend555,
                                             set->packRow555, set->blendRow555);
            }
        }
    }
}

// The fill by 32-bit words of the sets built without vector lanes (Cortex-M, armhf), which the
// sets of other processors do not run: checked here on every one, with runs that start and end
// on either side of a word boundary.
TEST(RunKernels, TheWordFillStoresEveryPixelOfTheRunAndNoOther) {
    std::mt19937 rng(32);
    for (size_t offset = 0; offset < 4; ++offset) {
        for (size_t count = 0; count < 300; count += count < 64 ? 1 : 1 + count / 8) {
            RunCase c(rng, offset, count);
            const uint16_t value = uint16_t(rng());
            tavrine::run_loops::FillWordLoop(c.fresh(), c.count(), value);
            c.Check("word fill", [&](size_t) { return value; });
        }
    }
}

// The factor a pixel of `coverage` is blended by, written out: the coverage itself in the solid
// modes, scaled by the blend factor and rounded in the blended ones.
uint8_t FactorOf(uint8_t coverage, bool blended, uint8_t alpha) {
    return blended ? uint8_t((coverage * alpha + 127) / 255) : coverage;
}

// A new pixel of (r, g, b), packed as `stored`, over `old` at `coverage`, by the documented rule.
template <class Format>
uint16_t Covered(uint16_t old, uint8_t r, uint8_t g, uint8_t b, uint16_t stored, uint8_t coverage,
                 bool blended, uint8_t alpha) {
    if (coverage == 0) return old;
    if (!blended && coverage == 255) return stored;
    const uint8_t f = FactorOf(coverage, blended, alpha);
    return tavrine::BlendPixel<Format>(old, tavrine::MakeBlendColour(r, g, b, f, 255 - f));
}

template <class Format>
uint16_t CoveredBy(uint16_t old, uint16_t pixel, uint8_t coverage, bool blended, uint8_t alpha) {
    uint8_t r, g, b;
    Format::Unpack(pixel, r, g, b);
    return Covered<Format>(old, r, g, b, pixel, coverage, blended, alpha);
}

// Masks, copies, keyed copies, blended rows and rows of per-pixel alpha, in both kinds of mode,
// with coverage and alpha bytes that hit 0, 255 and everything between, and keys that match.
template <class Format>
void CheckImageKernels(const RunKernels &set, RunCase &c, const char *format, uint8_t alpha,
                       std::mt19937 &rng, const std::vector<uint16_t> &src,
                       const std::vector<uint8_t> &weights, bool is555) {
    const std::string name = std::string(set.name) + " " + format;
    const uint16_t key = src.empty() ? 0 : src[rng() % src.size()];
    const auto mask = is555 ? set.maskRow555 : set.maskRow565;
    const auto blendRow = is555 ? set.blendImageRow555 : set.blendImageRow565;
    const auto alphaRow = is555 ? set.alphaImageRow555 : set.alphaImageRow565;
    const uint8_t r = uint8_t(rng()), g = uint8_t(rng()), b = uint8_t(rng());
    for (const bool blended : {false, true}) {
        const tavrine::Coverage mode =
            blended ? tavrine::Coverage{alpha, 256} : tavrine::Coverage{255, 255};
        const std::string kind = name + (blended ? " blended" : " solid");
        const tavrine::MaskColour colour{r, g, b, Format::Pack(r, g, b), mode};
        mask(c.fresh(), weights.data(), c.count(), colour);
        c.Check(kind + " mask", [&](size_t i) {
            return Covered<Format>(c.old(i), r, g, b, colour.packed, weights[i], blended, alpha);
        });
        for (const bool keyed : {false, true}) {
            const tavrine::ImageBlend image{mode, key, uint16_t(keyed ? 0xFFFF : 0)};
            const std::string k = kind + (keyed ? " keyed" : "");
            alphaRow(c.fresh(), src.data(), weights.data(), c.count(), image);
            c.Check(k + " alpha row", [&](size_t i) {
                const uint8_t coverage = keyed && src[i] == key ? 0 : weights[i];
                return CoveredBy<Format>(c.old(i), src[i], coverage, blended, alpha);
            });
            blendRow(c.fresh(), src.data(), c.count(), image);
            c.Check(k + " blend row", [&](size_t i) {
                if (keyed && src[i] == key) return c.old(i);
                return CoveredBy<Format>(c.old(i), src[i], 255, true, mode.alpha);
            });
        }
    }
    set.copyRow(c.fresh(), src.data(), c.count());
    c.Check(name + " copy row", [&](size_t i) { return src[i]; });
    set.copyRect(c.fresh(), 0, src.data(), 0, c.count(), 1);
    c.Check(name + " copy of one row", [&](size_t i) { return src[i]; });
    set.keyedCopyRow(c.fresh(), src.data(), c.count(), key);
    c.Check(name + " keyed copy row", [&](size_t i) { return src[i] == key ? c.old(i) : src[i]; });
    set.swapPixelBytes(c.fresh(), c.count());
    c.Check(name + " swap pixel bytes",
            [&](size_t i) { return uint16_t((c.old(i) & 0xFF) << 8 | c.old(i) >> 8); });
}

TEST(RunKernels, EverySetLaysImagesAndMasksAsTheCoverageRuleSays) {
    std::mt19937 rng(24);
    constexpr uint8_t kAlphas[] = {0, 1, 127, 128, 254, 255};
    for (size_t offset = 0; offset < 17; offset += 3) {
        for (size_t count = 0; count < 300; count += 1 + count / 6) {
            RunCase c(rng, offset, count);
            const uint8_t alpha = kAlphas[(offset + count) % std::size(kAlphas)];
            std::vector<uint16_t> src(count);
            std::vector<uint8_t> weights(count);
            for (size_t i = 0; i < count; ++i) {
                // Few distinct pixels, so that the key matches some of them.
                src[i] = uint16_t(rng() % 4 * 0x1357);
                const uint32_t pick = rng() % 4;
                weights[i] = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(rng());
            }
            for (const RunKernels *set : RunnableSets()) {
                CheckImageKernels<tavrine::Format565>(*set, c, "565", alpha, rng, src, weights,
                                                      false);
                std::vector<uint16_t> src555 = src;
                for (uint16_t &p : src555)
                    p &= 0x7FFF;
                CheckImageKernels<tavrine::Format555>(*set, c, "555", alpha, rng, src555, weights,
                                                      true);
            }
        }
    }
}

// Rectangles copied row by row, the rows of either side a stride apart (backwards for a source
// read bottom-up): short rows by blocks from their two ends (each length on either side of where
// the blocks change size), middling ones by blocks of 64 with and without a last block that
// overlaps, long ones through the C library.
TEST(RunKernels, EverySetCopiesRectanglesRowByRow) {
    std::mt19937 rng(64);
    for (const RunKernels *set : RunnableSets()) {
        for (const size_t count :
             {1, 2, 3, 4, 7, 8, 15, 16, 31, 32, 33, 63, 64, 65, 128, 200, 255, 256, 300}) {
            constexpr size_t kRows = 5, kPad = 3;
            const size_t stride = count + kPad;
            std::vector<uint16_t> src(stride * kRows), before(stride * kRows + 8), after;
            for (uint16_t &p : src)
                p = uint16_t(rng());
            for (uint16_t &p : before)
                p = uint16_t(rng());
            after = before;
            // Source rows bottom-up: row j of the copy is source row kRows - 1 - j.
            set->copyRect(after.data() + 4, ptrdiff_t(stride), src.data() + (kRows - 1) * stride,
                          -ptrdiff_t(stride), count, kRows);
            size_t wrong = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                const size_t at = i - 4, j = at / stride, x = at % stride;
                const bool inside = i >= 4 && j < kRows && x < count;
                wrong += after[i] != (inside ? src[(kRows - 1 - j) * stride + x] : before[i]);
            }
            EXPECT_EQ(wrong, 0u) << set->name << ": rows of " << count;
        }
    }
}

// Masks laid as rectangles: every row width to beyond two blocks (where a row is two halves that
// overlap, or ends in a block that overlaps the one before it), rows stepping forwards and
// backwards, a mask pitch wider than the row, and nothing written between or around the rows.
TEST(RunKernels, EverySetLaysMaskRectanglesAsTheCoverageRuleSays) {
    std::mt19937 rng(25);
    constexpr size_t kRows = 3, kPad = 5, kMaskPad = 2, kMargin = 4;
    for (const RunKernels *set : RunnableSets()) {
        for (size_t count = 0; count <= 40; ++count) {
            const size_t stride = count + kPad, pitch = count + kMaskPad;
            std::vector<uint16_t> before(stride * kRows + 2 * kMargin);
            std::vector<uint8_t> weights(pitch * kRows);
            for (uint16_t &p : before)
                p = uint16_t(rng());
            for (uint8_t &w : weights) {
                const uint32_t pick = rng() % 4;
                w = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(rng());
            }
            const uint8_t r = uint8_t(rng()), g = uint8_t(rng()), b = uint8_t(rng());
            const uint8_t alpha = uint8_t(rng());
            for (const bool is555 : {false, true}) {
                for (const bool blended : {false, true}) {
                    for (const bool upwards : {false, true}) {
                        const tavrine::Coverage mode =
                            blended ? tavrine::Coverage{alpha, 256} : tavrine::Coverage{255, 255};
                        const uint16_t packed = is555 ? tavrine::Format555::Pack(r, g, b)
                                                      : tavrine::Format565::Pack(r, g, b);
                        const tavrine::MaskColour colour{r, g, b, packed, mode};
                        // Mask row j lands on buffer row j, or kRows - 1 - j going upwards.
                        std::vector<uint16_t> after = before;
                        uint16_t *top = after.data() + kMargin;
                        const auto rowOf = [&](size_t j) { return upwards ? kRows - 1 - j : j; };
                        (is555 ? set->maskRect555 : set->maskRect565)(
                            top + rowOf(0) * stride,
                            upwards ? -ptrdiff_t(stride) : ptrdiff_t(stride), weights.data(), pitch,
                            count, kRows, colour);
                        size_t wrong = 0;
                        for (size_t i = 0; i < after.size(); ++i) {
                            const size_t at = i - kMargin, row = at / stride, x = at % stride;
                            uint16_t expected = before[i];
                            if (i >= kMargin && row < kRows && x < count) {
                                const uint8_t w = weights[rowOf(row) * pitch + x];
                                expected = is555
                                               ? Covered<tavrine::Format555>(
                                                     before[i], r, g, b, packed, w, blended, alpha)
                                               : Covered<tavrine::Format565>(
                                                     before[i], r, g, b, packed, w, blended, alpha);
                            }
                            wrong += after[i] != expected;
                        }
                        EXPECT_EQ(wrong, 0u)
                            << set->name << (is555 ? " 555" : " 565")
                            << (blended ? " blended" : " solid") << (upwards ? " upwards" : "")
                            << ": rows of " << count;
                    }
                }
            }
        }
    }
}

// Every set's widening kernels: every 16-bit value of both formats into each slot's layouts, and
// nothing written past the run.
TEST(RunKernels, EverySetWidensEveryPixelValue) {
    using tavrine::WideLayout;
    using tavrine::WidenRow;
    using tavrine_test::WideFields;
    struct Slot {
        const char *name;
        WidenRow RunKernels::*of565, RunKernels::*of555;
        WideFields fields;
    };
    const Slot slots[] = {
        {"32", &RunKernels::widen565To32, &RunKernels::widen555To32, {32, 24, 16, 8, 0}},
        {"32", &RunKernels::widen565To32, &RunKernels::widen555To32, {32, 8, 16, 24, -1}},
        {"XRGB", &RunKernels::widen565ToXrgb, &RunKernels::widen555ToXrgb, {32, 16, 8, 0, 24}},
        {"XBGR", &RunKernels::widen565ToXbgr, &RunKernels::widen555ToXbgr, {32, 0, 8, 16, -1}},
        {"24", &RunKernels::widen565To24, &RunKernels::widen555To24, {24, 16, 8, 0, -1}},
        {"24", &RunKernels::widen565To24, &RunKernels::widen555To24, {24, 0, 8, 16, -1}},
    };
    std::vector<uint16_t> every(65536);
    for (uint32_t v = 0; v < every.size(); ++v)
        every[v] = uint16_t(v);
    constexpr size_t kMargin = 8;
    for (const RunKernels *set : RunnableSets()) {
        for (const Slot &slot : slots) {
            const WideFields &f = slot.fields;
            const WideLayout layout{f.red, f.green, f.blue, f.alpha < 0 ? 0u : 0xFFu << f.alpha};
            const size_t bytes = f.bits / 8;
            for (const uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
                const WidenRow widen =
                    set->*(format == TAVRINE_FORMAT_555 ? slot.of555 : slot.of565);
                std::vector<unsigned char> out(every.size() * bytes + kMargin, 0xA5);
                widen(out.data(), every.data(), every.size(), layout);
                size_t wrong = 0;
                for (uint32_t v = 0; v < every.size(); ++v) {
                    uint32_t got = 0;
                    if (bytes == 4) {
                        std::memcpy(&got, &out[4 * v], 4);
                    } else {
                        const unsigned char *p = &out[3 * v];
                        got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                    }
                    wrong += got != tavrine_test::ExpectedWidePixel(uint16_t(v), format, f);
                }
                for (size_t i = every.size() * bytes; i < out.size(); ++i)
                    wrong += out[i] != 0xA5;
                EXPECT_EQ(wrong, 0u) << set->name << ": widen to " << slot.name << ", format "
                                     << format << ", red at bit " << f.red;
            }
        }
    }
}

// Sets one of the installed thresholds for the life of the object.
class Threshold {
  public:
    Threshold(size_t &slot, size_t value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~Threshold() { slot_ = saved_; }

  private:
    size_t &slot_;
    size_t saved_;
};

// Fills long enough for the C library, from 128 or from 512 pixels, with values whose bytes are
// alike and not (memset elsewhere; on x86-64 pairs through wmemset, or the string store from
// every length, from 1024 pixels, or never, whatever the processor's choice), at both alignments
// of a pair; and the same lengths through the set's own loop (the C library never), as the AVX2
// set fills them.
TEST(RunKernels, EverySetFillsLongRunsWithEveryValue) {
    constexpr size_t kCounts[] = {127, 128, 129, 511, 512, 513, 1001, 1024, 524288, 600001};
    constexpr uint16_t kValues[] = {0x0000, 0xFFFF, 0x5A5A, 0xCBC5, 0x00FF};
    constexpr size_t kMargin = 8;
    for (const size_t from : {size_t(0), size_t(1024), SIZE_MAX}) {
        for (const size_t libraryFrom : {size_t(128), size_t(512), SIZE_MAX}) {
            const Threshold stringStore(tavrine::g_stringStoreFrom, from);
            const Threshold library(tavrine::g_libraryFillFrom, libraryFrom);
            for (const RunKernels *set : RunnableSets()) {
                for (const size_t count : kCounts) {
                    for (const size_t offset : {0, 1}) {
                        for (const uint16_t value : kValues) {
                            std::vector<uint16_t> pixels(offset + count + kMargin, 0x1234);
                            set->fill(pixels.data() + offset, count, value);
                            size_t wrong = 0;
                            for (size_t i = 0; i < pixels.size(); ++i) {
                                const bool inRun = i >= offset && i < offset + count;
                                wrong += pixels[i] != (inRun ? value : 0x1234);
                            }
                            EXPECT_EQ(wrong, 0u)
                                << set->name << ": count " << count << ", offset " << offset
                                << ", value " << value << ", string store from " << from
                                << ", library from " << libraryFrom;
                        }
                    }
                }
            }
        }
    }
}

// Columns: strides either way and 0 (a display with a zero pitch), short and long, among them the
// multiples of 512 bytes that walk the long ones with loads ahead, whose loads must stay within
// the run, or in groups between fences, with every length of the group left over.
TEST(RunKernels, EverySetFillsStridedRunsExactly) {
    std::mt19937 rng(1280);
    constexpr ptrdiff_t kStrides[] = {0,    2,     -3,   17,   256,   -256, 768,
                                      1280, -1280, 1024, 1536, -2048, 2048};
    constexpr size_t kCounts[] = {0, 1, 3, 4, 5, 63, 64, 65, 67, 68, 100, 131, 150, 191, 193};
    for (const RunKernels *set : RunnableSets()) {
        for (const ptrdiff_t stride : kStrides) {
            for (const size_t count : kCounts) {
                // A stride of 0 (a zero pitch) writes every pixel of the run in one place.
                const size_t span =
                    std::max<size_t>(count, 1) * size_t(std::max<ptrdiff_t>(std::abs(stride), 1));
                std::vector<uint16_t> before(span + 64), after;
                for (uint16_t &p : before)
                    p = uint16_t(rng());
                after = before;
                // The run starts at the end of the buffer that lets it go `stride` onwards.
                const size_t start = stride >= 0 ? 32 : 32 + span - size_t(-stride);
                const uint16_t value = uint16_t(rng());
                set->fillStrided(after.data() + start, stride, count, value);
                for (size_t i = 0; i < after.size(); ++i) {
                    const ptrdiff_t from = ptrdiff_t(i) - ptrdiff_t(start);
                    const bool inRun = stride == 0 ? from == 0 && count > 0
                                                   : from % stride == 0 && from / stride >= 0 &&
                                                         size_t(from / stride) < count;
                    if (after[i] != (inRun ? value : before[i])) {
                        ADD_FAILURE() << set->name << ": stride " << stride << ", count " << count
                                      << ", pixel " << i << " is " << after[i];
                        break;
                    }
                }
            }
        }
    }
}

// The solid row span of each set, which the clipped mode uses on a display in rows, against the
// clipped pixel writer: every pixel of the span the writer lights and no other, every order of
// the ends, rows in and out of the clip, lengths through every branch of the fill (the short
// blocks, the loop, the C library and the string store from 4096 pixels where the thresholds
// send them), and components of which only the low byte counts. The mode installed is wired to
// the installed set's span, and follows a change of set.
TEST(RunKernels, EverySetsRowSpanWritesWhatThePixelWriterWrites) {
    constexpr uint32_t kWidth = 4300, kHeight = 3;
    struct Span {
        uint32_t x0, x1, y;
    };
    const Span spans[] = {
        {0, kWidth - 1, 1},
        {kWidth - 1, 0, 2},
        {5, 5, 0},
        {7, 6, 1},
        {3, 18, 1},
        {100, 163, 0},
        {33, 96, 2},
        {1, 240, 1},
        {17, 657, 1},
        {2, 4100, 0},
        {0, UINT32_MAX, 1},
        {UINT32_MAX, 9, 2},
        {kWidth, UINT32_MAX, 1},
        {0, 100, kHeight},
        {0, 100, UINT32_MAX},
    };
    struct Colour {
        uint32_t r, g, b;
    };
    const Colour colours[] = {
        {200, 120, 40}, {0, 0, 0}, {255, 255, 255}, {0x1FF, 0x3A0, 0xFFFFFF17}};
    struct Clip {
        bool set;
        uint32_t x0, y0, x1, y1;
    };
    const Clip clips[] = {{false, 0, 0, 0, 0}, {true, 4, 1, 4099, 2}, {true, 9, 0, 8, 2}};
    const uint32_t features = tavrine::platform::ProcessorFeatures();
    for (const uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
        const bool is565 = format == TAVRINE_FORMAT_565;
        for (const RunKernels *set : RunnableSets()) {
            const tavrine::HSpanWriter span = is565 ? set->rowSpan565 : set->rowSpan555;
            ASSERT_NE(span, nullptr) << set->name;
            for (const Clip &clip : clips) {
                for (const Span &s : spans) {
                    const Colour &c = colours[(&s - spans) % std::size(colours)];
                    tavrine_test::GuardedDisplay want(kWidth, kHeight, format);
                    tavrine_test::GuardedDisplay got(kWidth, kHeight, format);
                    want.Fill(0x1234);
                    got.Fill(0x1234);
                    ASSERT_TRUE(want.Install());
                    if (clip.set) Tavrine_SetClip(clip.x0, clip.y0, clip.x1, clip.y1);
                    const uint32_t lo = std::min(s.x0, s.x1), hi = std::max(s.x0, s.x1);
                    for (uint32_t x = lo; x <= std::min(hi, kWidth); ++x)
                        Tavrine_SetPixel(want.surface(), x, s.y, c.r, c.g, c.b);
                    ASSERT_TRUE(got.Install());
                    if (clip.set) Tavrine_SetClip(clip.x0, clip.y0, clip.x1, clip.y1);
                    span(got.surface(), s.x0, s.x1, s.y, c.r, c.g, c.b);
                    const std::string what = std::string(set->name) + (is565 ? " 565" : " 555") +
                                             ", span " + std::to_string(s.x0) + ".." +
                                             std::to_string(s.x1) + " of row " +
                                             std::to_string(s.y) + (clip.set ? ", clipped" : "");
                    EXPECT_TRUE(tavrine_test::SamePixels(got, want)) << what;
                    EXPECT_TRUE(got.GuardsIntact()) << what;
                }
            }
            // Installing a set installs the mode again with that set's span.
            tavrine_test::GuardedDisplay display(8, 2, format);
            ASSERT_TRUE(display.Install());
            tavrine::InstallRunKernels(*set, features);
            EXPECT_EQ(tavrine::g_state.writeHSpan, span) << set->name;
        }
        // Back to the set chosen at load, for the tests after this one.
        const RunKernels &chosen =
            tavrine::ChooseRunKernels(features, std::getenv("TAVRINE_DISABLE"));
        tavrine::InstallRunKernels(chosen, features);
        EXPECT_EQ(tavrine::g_state.writeHSpan, is565 ? chosen.rowSpan565 : chosen.rowSpan555);
        Tavrine_ResetClip();
    }
}

}  // namespace
