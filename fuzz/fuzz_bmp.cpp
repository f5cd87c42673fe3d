// Fuzz target for the BMP loader: a display record and a blend factor, then the file (see
// image_target.h for what is checked).
#include <cstddef>
#include <cstdint>

#include "image_target.h"

namespace {

uint32_t Le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The width at offset 18 and the height at 22; a height with the top bit set is a file stored
// top row first, |height| rows tall.
tavrine_fuzz::ImageRect BmpRect(const uint8_t *file, size_t) {
    const uint32_t height = Le32(file + 22);
    return {Le32(file + 18), (height >> 31) != 0 ? 0u - height : height};
}

constexpr tavrine_fuzz::ImageFormat kBmp = {Tavrine_LoadBMP, 54, BmpRect};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return tavrine_fuzz::RunImageInput(kBmp, data, size);
}
