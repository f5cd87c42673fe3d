// Reading a fuzzer's input bytes as the arguments of drawing calls. Past the end every read gives
// zero, so any input, even an empty one, decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>

// The fuzzers' own bookkeeping needs no coverage feedback: leaving it out keeps the fuzzer's
// attention, and its time, on the library.
// Loops over every pixel of the display, whose indices are checked by construction, also go
// unwatched by AddressSanitizer.
#if defined(__clang__)
#define TAVRINE_FUZZ_HARNESS __attribute__((no_sanitize("coverage")))
#define TAVRINE_FUZZ_PIXEL_LOOP __attribute__((no_sanitize("address", "coverage")))
#else
#define TAVRINE_FUZZ_HARNESS
#define TAVRINE_FUZZ_PIXEL_LOOP
#endif

namespace tavrine_fuzz {

class FuzzInput {
  public:
    FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    TAVRINE_FUZZ_HARNESS bool empty() const { return pos_ >= size_; }
    TAVRINE_FUZZ_HARNESS size_t remaining() const { return empty() ? 0 : size_ - pos_; }
    const uint8_t *position() const { return data_ + pos_; }

    TAVRINE_FUZZ_HARNESS uint8_t U8() { return empty() ? 0 : data_[pos_++]; }
    // Little-endian.
    TAVRINE_FUZZ_HARNESS uint16_t U16() {
        const unsigned lo = U8();
        return uint16_t(lo | unsigned(U8()) << 8);
    }
    TAVRINE_FUZZ_HARNESS uint32_t U32() {
        const uint32_t lo = U16();
        return lo | uint32_t(U16()) << 16;
    }

    // Moves past up to `n` bytes and returns how many there were.
    TAVRINE_FUZZ_HARNESS size_t Skip(size_t n) {
        const size_t taken = n < remaining() ? n : remaining();
        pos_ += taken;
        return taken;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

// How the next bytes encode a coordinate of a clipped mode.
enum WildKind : uint8_t {
    kWildSmall,      // one byte: 0 to 255
    kWildFarEdge,    // one byte d: extent - 1 - d, the far edge and inward (wrapping below zero)
    kWildBeyond,     // one byte d: extent + d
    kWildBelowZero,  // one byte d: -1 - d
    kWildNear2To31,  // one signed byte d: 2^31 + d
    kWildU16,        // two bytes
    kWildAny,        // four bytes (and every kind value from here up)
};

// Any 32-bit value, mostly from the places where clipping goes wrong: just inside and just
// outside each edge of an axis `extent` pixels long, values that went below zero in the caller's
// arithmetic, either side of 2^31, and anything at all.
TAVRINE_FUZZ_HARNESS inline uint32_t WildCoordinate(FuzzInput &in, uint32_t extent) {
    switch (in.U8() % 8) {
        case kWildSmall:
            return in.U8();
        case kWildFarEdge:
            return extent - 1u - in.U8();
        case kWildBeyond:
            return extent + in.U8();
        case kWildBelowZero:
            return 0u - 1u - in.U8();
        case kWildNear2To31:
            return 0x80000000u + uint32_t(int32_t(int8_t(in.U8())));
        case kWildU16:
            return in.U16();
        default:
            return in.U32();
    }
}

// A coordinate on an axis `extent` (at least 1) pixels long, for the direct modes.
TAVRINE_FUZZ_HARNESS inline uint32_t InsideCoordinate(FuzzInput &in, uint32_t extent) {
    return extent <= 0x10000 ? in.U16() % extent : in.U32() % extent;
}

// A colour component: the byte that counts, and junk in the bits that must be ignored.
TAVRINE_FUZZ_HARNESS inline uint32_t Component(FuzzInput &in) {
    const uint32_t value = in.U8();
    return value | uint32_t(in.U8()) << 24;
}

}  // namespace tavrine_fuzz
