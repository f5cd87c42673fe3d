// A short text kept in the object itself: the demo's layout, scene and picture names are made
// without the heap, so that they are made the same way on a microcontroller (examples/baremetal).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrine_demo {

// Up to kMostTextLength characters; a longer text is cut there. The longest the demo makes, a
// status line of 32-bit numbers, has 45.
inline constexpr size_t kMostTextLength = 47;

class ShortText {
  public:
    constexpr ShortText() = default;
    // Implicit, as strings convert.
    ShortText(std::string_view text) { *this += text; }
    ShortText(const char *text) : ShortText(std::string_view(text)) {}

    ShortText &operator+=(std::string_view more) {
        const size_t taken = std::min(more.size(), kMostTextLength - length_);
        std::memcpy(chars_ + length_, more.data(), taken);
        length_ += taken;
        chars_[length_] = '\0';
        return *this;
    }
    ShortText &operator+=(const char *more) { return *this += std::string_view(more); }
    // In decimal.
    ShortText &operator+=(uint32_t number) {
        char digits[10];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
        return *this += std::string_view(digits, size_t(end.ptr - digits));
    }

    const char *c_str() const { return chars_; }
    std::string_view view() const { return {chars_, length_}; }
    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    friend bool operator==(const ShortText &a, std::string_view b) { return a.view() == b; }

  private:
    char chars_[kMostTextLength + 1] = {};
    size_t length_ = 0;
};

}  // namespace tavrine_demo
