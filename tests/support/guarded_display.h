// A display whose pixels live inside a larger buffer filled with a canary pattern, so a test can
// check both what was drawn and that nothing was written anywhere else. Any pitches work,
// including negative and padded ones. A failed comparison names the first pixel (or unit of
// memory) that differs, with both values, so that the fault shows in the message.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tavrine_host.h"

namespace tavrine_test {

inline constexpr uint16_t kCanary = 0xA5C3;

// A pixel value as a failure message shows it. (An AssertionResult streams each value on its own,
// so a std::hex would not carry over to the next one.)
inline std::string Hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(value));
    return text;
}

class GuardedDisplay {
  public:
    GuardedDisplay(uint32_t width, uint32_t height, uint32_t format = TAVRINE_FORMAT_565,
                   int32_t xPitch = 2, int32_t yPitch = 0, int64_t guard = 64)
        : width_(width), height_(height) {
        props_ = {width, height, xPitch, yPitch == 0 ? int32_t(2 * width) : yPitch, 16, format};
        xStep_ = props_.xPitch >> 1;
        yStep_ = props_.yPitch >> 1;
        int64_t lo = 0, hi = 0;
        for (int64_t cx : {int64_t(0), int64_t(width) - 1}) {
            for (int64_t cy : {int64_t(0), int64_t(height) - 1}) {
                lo = std::min(lo, cx * xStep_ + cy * yStep_);
                hi = std::max(hi, cx * xStep_ + cy * yStep_);
            }
        }
        memory_.assign(size_t(hi - lo + 1 + 2 * guard), kCanary);
        isPixel_.assign(memory_.size(), false);
        origin_ = guard - lo;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                memory_[Offset(x, y)] = 0;
                isPixel_[Offset(x, y)] = true;
            }
        }
    }

    // Makes this the library's display (a load notification: the mode goes back to clipped solid).
    bool Install() { return TavrineHost_UseExternalDisplay(&props_, surface(), nullptr, nullptr); }

    uint16_t *surface() { return memory_.data() + origin_; }
    uint16_t &at(uint32_t x, uint32_t y) { return memory_[Offset(x, y)]; }
    uint16_t at(uint32_t x, uint32_t y) const { return memory_[Offset(x, y)]; }
    const TavrineDisplayProperties &props() const { return props_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    void Fill(uint16_t value) {
        for (uint32_t y = 0; y < height_; ++y)
            for (uint32_t x = 0; x < width_; ++x)
                at(x, y) = value;
    }

    // A unit of the buffer by its index from the surface pointer, pixel or not: where a write
    // lands that the pitches put off the display. The index must lie inside the buffer.
    uint16_t &unit(int64_t index) { return memory_[Unit(index)]; }
    uint16_t unit(int64_t index) const { return memory_[Unit(index)]; }
    // Units of the buffer before and after the surface pointer.
    int64_t firstUnit() const { return -origin_; }
    int64_t endUnit() const { return int64_t(memory_.size()) - origin_; }
    bool isPixel(int64_t index) const { return isPixel_[Unit(index)]; }

    // Success when every unit that is not a pixel of the display still holds the canary; else
    // names the first one that does not.
    testing::AssertionResult GuardsIntact() const {
        for (size_t i = 0; i < memory_.size(); ++i) {
            if (!isPixel_[i] && memory_[i] != kCanary) {
                return testing::AssertionFailure()
                       << "the unit at index " << int64_t(i) - origin_
                       << " from the surface, outside the display, holds " << Hex(memory_[i])
                       << " instead of the canary " << Hex(kCanary);
            }
        }
        return testing::AssertionSuccess();
    }

    // The display's pixels, row by row.
    std::vector<uint16_t> Pixels() const {
        std::vector<uint16_t> out;
        out.reserve(size_t(width_) * height_);
        for (uint32_t y = 0; y < height_; ++y)
            for (uint32_t x = 0; x < width_; ++x)
                out.push_back(at(x, y));
        return out;
    }

    // How many pixels differ from `value`.
    size_t CountNot(uint16_t value) const {
        size_t n = 0;
        for (uint32_t y = 0; y < height_; ++y)
            for (uint32_t x = 0; x < width_; ++x)
                n += at(x, y) != value;
        return n;
    }

  private:
    size_t Unit(int64_t index) const {
        EXPECT_TRUE(index >= firstUnit() && index < endUnit()) << "unit " << index;
        return size_t(std::clamp<int64_t>(origin_ + index, 0, int64_t(memory_.size()) - 1));
    }
    size_t Offset(uint32_t x, uint32_t y) const {
        return size_t(origin_ + int64_t(x) * xStep_ + int64_t(y) * yStep_);
    }

    uint32_t width_, height_;
    TavrineDisplayProperties props_{};
    int64_t xStep_ = 1, yStep_ = 1;
    int64_t origin_ = 0;
    std::vector<uint16_t> memory_;
    std::vector<bool> isPixel_;
};

// Success when the two displays have the same size and pixels; else names the first pixel that
// differs, in row order, with both values, and how many differ in all.
inline testing::AssertionResult SamePixels(const GuardedDisplay &got, const GuardedDisplay &want) {
    if (got.width() != want.width() || got.height() != want.height()) {
        return testing::AssertionFailure()
               << "the display is " << got.width() << "x" << got.height() << ", expected "
               << want.width() << "x" << want.height();
    }
    size_t differing = 0;
    uint32_t firstX = 0, firstY = 0;
    for (uint32_t y = 0; y < got.height(); ++y) {
        for (uint32_t x = 0; x < got.width(); ++x) {
            if (got.at(x, y) == want.at(x, y)) continue;
            if (differing++ == 0) firstX = x, firstY = y;
        }
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "pixel (" << firstX << ", " << firstY << ") is " << Hex(got.at(firstX, firstY))
           << ", expected " << Hex(want.at(firstX, firstY)) << " (" << differing << " of "
           << size_t(got.width()) * got.height() << " pixels differ)";
}

// The same over the whole buffer, guard units included, for writes the pitches put off the
// display: both displays must have the same layout. Names the first unit that differs by its
// index from the surface pointer, and says whether it is a pixel.
inline testing::AssertionResult SameMemory(const GuardedDisplay &got, const GuardedDisplay &want) {
    if (got.firstUnit() != want.firstUnit() || got.endUnit() != want.endUnit()) {
        return testing::AssertionFailure() << "the buffers have different layouts";
    }
    size_t differing = 0;
    int64_t first = 0;
    for (int64_t i = got.firstUnit(); i < got.endUnit(); ++i) {
        if (got.unit(i) != want.unit(i) && differing++ == 0) first = i;
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the unit at index " << first << " from the surface ("
           << (got.isPixel(first) ? "a pixel" : "outside the display") << ") is "
           << Hex(got.unit(first)) << ", expected " << Hex(want.unit(first)) << " (" << differing
           << " units differ)";
}

// Packs as the display formats do, for expected values written the way a reader thinks of them.
inline constexpr uint16_t Rgb565(unsigned r5, unsigned g6, unsigned b5) {
    return uint16_t(r5 << 11 | g6 << 5 | b5);
}
inline constexpr uint16_t Rgb555(unsigned r5, unsigned g5, unsigned b5) {
    return uint16_t(r5 << 10 | g5 << 5 | b5);
}

}  // namespace tavrine_test
