// The sizes the demo's two pictures are made in, shared by the program that makes them and the
// demo, which takes the largest that fits the cells of its layout.
#pragma once

#include <cstdint>
#include <string>

#include "short_text.h"

namespace tavrine_demo {

struct ImageSize {
    uint32_t width, height;
};

// Smallest first, each about 1.5 times the one before; all 3:2 and of an even width (the PCX
// rows need no padding).
inline constexpr ImageSize kImageSizes[] = {{24, 16}, {36, 24},  {48, 32},   {72, 48},
                                            {96, 64}, {144, 96}, {192, 128}, {288, 192}};

// "demo-96x64.bmp", for `extension` "bmp".
inline ShortText ImageFileName(ImageSize size, const char *extension) {
    ShortText name = "demo-";
    name += size.width;
    name += "x";
    name += size.height;
    name += ".";
    name += extension;
    return name;
}
inline std::string ImageName(ImageSize size, const char *extension) {
    return std::string(ImageFileName(size, extension).view());
}

}  // namespace tavrine_demo
