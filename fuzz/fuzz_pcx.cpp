// Fuzz target for the PCX loader: a display record and a blend factor, then the file (see
// image_target.h for what is checked).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image_target.h"

namespace {

int32_t Le16(const uint8_t *p) {
    return int32_t(p[0] | p[1] << 8);
}

// The window (xmin, ymin, xmax, ymax) at offset 4 gives the size; no column at or past the bytes
// per scan line (offset 66) is ever drawn. A negative width or height draws nothing.
tavrine_fuzz::ImageRect PcxRect(const uint8_t *file, size_t) {
    const int32_t width = Le16(file + 8) - Le16(file + 4) + 1;
    const int32_t height = Le16(file + 10) - Le16(file + 6) + 1;
    if (width <= 0 || height <= 0) return {0, 0};
    return {std::min<uint64_t>(uint64_t(width), uint64_t(Le16(file + 66))), uint64_t(height)};
}

constexpr tavrine_fuzz::ImageFormat kPcx = {Tavrine_LoadPCX, 128 + 768, PcxRect};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return tavrine_fuzz::RunImageInput(kPcx, data, size);
}
