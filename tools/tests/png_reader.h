// Reads a PNG back with libpng, as any viewer would, for the tools' tests.
#pragma once

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "png_output.h"

namespace tavrine_tools_test {

struct PngPicture {
    uint32_t width = 0, height = 0;
    std::vector<tavrine_tools::Rgb8> pixels;  // row 0 first
    tavrine_tools::Rgb8 at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

static_assert(sizeof(tavrine_tools::Rgb8) == 3, "read straight into PNG_FORMAT_RGB rows");

// False when the file is not a PNG libpng can read.
inline bool ReadPng(const std::string &path, PngPicture &out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<tavrine_tools::Rgb8> pixels(size_t(image.width) * image.height);
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace tavrine_tools_test
