// The PNG writer, on libpng's simplified interface: it reports errors in the image record rather
// than by longjmp, which C++ objects on the stack would not survive.
#include "png_output.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace tavrine_tools {
namespace {

constexpr uint8_t Widen5(unsigned v) {
    return uint8_t(v << 3 | v >> 2);
}
constexpr uint8_t Widen6(unsigned v) {
    return uint8_t(v << 2 | v >> 4);
}

}  // namespace

Rgb8 WidenPixel(uint16_t pixel, uint32_t formatFlags) {
    if (formatFlags == TAVRINE_FORMAT_555) {
        return {Widen5(pixel >> 10 & 31u), Widen5(pixel >> 5 & 31u), Widen5(pixel & 31u)};
    }
    return {Widen5(pixel >> 11), Widen6(pixel >> 5 & 63u), Widen5(pixel & 31u)};
}

std::string WriteDisplayPng(const std::string &path, const uint16_t *surface,
                            const TavrineDisplayProperties &display) {
    if (surface == nullptr) return "the display has no frame buffer";
    const uint32_t width = display.width, height = display.height;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // The pitches are halved with the sign kept, as the library addresses pixels.
    const int64_t xStep = display.xPitch >> 1, yStep = display.yPitch >> 1;
    uint8_t *out = rgb.data();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb8 c =
                WidenPixel(surface[int64_t(x) * xStep + int64_t(y) * yStep], display.formatFlags);
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), png_int_32(width * 3),
                                nullptr) == 0) {
        const std::string why = image.message;
        png_image_free(&image);
        return "cannot write " + path + ": " + why;
    }
    return "";
}

}  // namespace tavrine_tools
