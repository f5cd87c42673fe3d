// A display whose pixels live inside a larger buffer filled with a canary pattern, so a test can
// check both what was drawn and that nothing was written anywhere else. Any pitches work,
// including negative and padded ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tavrine_host.h"

namespace tavrine_test {

inline constexpr uint16_t kCanary = 0xA5C3;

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

    // Makes this the library's display (a load notification: the mode goes back to checked solid).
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

    // True when every unit that is not a pixel of the display still holds the canary.
    bool GuardsIntact() const {
        for (size_t i = 0; i < memory_.size(); ++i) {
            if (!isPixel_[i] && memory_[i] != kCanary) return false;
        }
        return true;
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

// Packs as the display formats do, for expected values written the way a reader thinks of them.
inline constexpr uint16_t Rgb565(unsigned r5, unsigned g6, unsigned b5) {
    return uint16_t(r5 << 11 | g6 << 5 | b5);
}
inline constexpr uint16_t Rgb555(unsigned r5, unsigned g5, unsigned b5) {
    return uint16_t(r5 << 10 | g5 << 5 | b5);
}

}  // namespace tavrine_test
