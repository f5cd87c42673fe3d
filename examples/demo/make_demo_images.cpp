// Writes the demo's two pictures, in every size of demo_images.h, into the directory given:
// demo-WxH.bmp, a 24-bit picture of smooth gradients (which show how 16-bit pixels quantise
// them), and demo-WxH.pcx, a 256-colour picture with flat areas, so that its run-length encoding
// has long runs as well as single pixels. Both are drawn on a 96x64 plan scaled to the size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_images.h"

namespace {

using tavrine_demo::ImageSize;

// The plan's size: shapes are placed in its pixels and scaled to each picture.
constexpr double kPlanWidth = 96, kPlanHeight = 64;

using Bytes = std::vector<uint8_t>;

void Put16(Bytes &out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put16At(Bytes &out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes &out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

struct Rgb {
    uint8_t r, g, b;
};

uint8_t Mix(uint8_t a, uint8_t b, double t) {
    return uint8_t(std::lround(a + (b - a) * t));
}

// A sunset: a sky from deep blue to orange, a sun, and a range of hills in front.
Rgb Sunset(ImageSize size, uint32_t px, uint32_t py) {
    const double x = (px + 0.5) * kPlanWidth / size.width - 0.5;
    const double y = (py + 0.5) * kPlanHeight / size.height - 0.5;
    const double t = std::clamp(y / (kPlanHeight - 1), 0.0, 1.0);
    Rgb c{Mix(20, 255, t), Mix(24, 150, t), Mix(90, 40, t)};
    const double dx = x - 62, dy = y - 30;
    const double sun = std::sqrt(dx * dx + dy * dy);
    if (sun < 12) {
        c = {255, Mix(250, 200, sun / 12), Mix(200, 60, sun / 12)};
    } else if (sun < 18) {
        c = {Mix(255, c.r, (sun - 12) / 6), Mix(210, c.g, (sun - 12) / 6), c.b};
    }
    const double hills = 44 + 7 * std::sin(x * 0.11) + 4 * std::sin(x * 0.29 + 1);
    if (y > hills) {
        const double down = std::min((y - hills) / 20, 1.0);
        c = {Mix(30, 8, down), Mix(70, 30, down), 40};
    }
    // A one-pixel white frame: white must stay white through every format.
    if (px == 0 || py == 0 || px == size.width - 1 || py == size.height - 1) c = {255, 255, 255};
    return c;
}

bool WriteFile(const std::string &path, const Bytes &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// 24-bit, bottom-up rows padded to four bytes, the classic 40-byte information header.
Bytes MakeBmp(ImageSize size) {
    const uint32_t rowBytes = (size.width * 3 + 3) / 4 * 4;
    const uint32_t dataBytes = rowBytes * size.height;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + dataBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, size.width);
    Put32(out, size.height);
    Put16(out, 1);   // planes
    Put16(out, 24);  // bits per pixel
    Put32(out, 0);   // no compression
    Put32(out, dataBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (uint32_t row = 0; row < size.height; ++row) {
        const uint32_t y = size.height - 1 - row;
        for (uint32_t x = 0; x < size.width; ++x) {
            const Rgb c = Sunset(size, x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (uint32_t pad = size.width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

// Index 0 is black, 1-240 a rainbow, 241-255 grays up to white.
Rgb PaletteEntry(uint32_t i) {
    if (i == 0) return {0, 0, 0};
    if (i > 240) {
        const uint8_t v = uint8_t((i - 240) * 17);
        return {v, v, v};
    }
    const double h = (i - 1) / 240.0 * 6;
    const double f = h - std::floor(h);
    const uint8_t up = uint8_t(std::lround(255 * f)), down = uint8_t(255 - up);
    switch (int(h)) {
        case 0:
            return {255, up, 0};
        case 1:
            return {down, 255, 0};
        case 2:
            return {0, 255, up};
        case 3:
            return {0, down, 255};
        case 4:
            return {up, 0, 255};
        default:
            return {255, 0, down};
    }
}

// Bands of rainbow diamonds on a flat background, framed in white: a diamond is 24x16 plan
// pixels.
uint8_t Pattern(ImageSize size, uint32_t px, uint32_t py) {
    if (px == 0 || py == 0 || px == size.width - 1 || py == size.height - 1) return 255;
    const double x = (px + 0.5) * kPlanWidth / size.width,
                 y = (py + 0.5) * kPlanHeight / size.height;
    const double dx = std::fmod(x, 24) - 12, dy = std::fmod(y, 16) - 8;
    if (std::abs(dx) + std::abs(dy) * 1.5 < 10) {
        return uint8_t(1 + (uint32_t(x / 24) * 60 + uint32_t(y / 16) * 15) % 240);
    }
    return y < kPlanHeight / 2 ? 245 : 0;
}

// One 8-bit plane, run-length encoded line by line, then the 0x0C marker and the palette.
Bytes MakePcx(ImageSize size) {
    const uint32_t bytesPerLine = size.width;  // already even
    Bytes out(128, 0);
    out[0] = 0x0A;  // manufacturer
    out[1] = 5;     // version 3.0 and later
    out[2] = 1;     // run-length encoded
    out[3] = 8;     // bits per pixel
    Put16At(out, 8, size.width - 1);
    Put16At(out, 10, size.height - 1);
    out[12] = 72;  // dpi
    out[14] = 72;
    out[65] = 1;  // planes
    Put16At(out, 66, bytesPerLine);
    out[68] = 1;  // colour palette
    for (uint32_t y = 0; y < size.height; ++y) {
        for (uint32_t x = 0; x < bytesPerLine;) {
            const uint8_t index = Pattern(size, x, y);
            uint32_t run = 1;
            while (x + run < bytesPerLine && run < 63 && Pattern(size, x + run, y) == index)
                ++run;
            // Indices of 192 and above look like run counts, so they always go as runs.
            if (run > 1 || index >= 0xC0) out.push_back(uint8_t(0xC0 | run));
            out.push_back(index);
            x += run;
        }
    }
    out.push_back(0x0C);
    for (uint32_t i = 0; i < 256; ++i) {
        const Rgb c = PaletteEntry(i);
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (const ImageSize size : tavrine_demo::kImageSizes) {
        for (const char *extension : {"bmp", "pcx"}) {
            const std::string path = dir + "/" + tavrine_demo::ImageName(size, extension);
            const Bytes bytes = extension[0] == 'b' ? MakeBmp(size) : MakePcx(size);
            if (!WriteFile(path, bytes)) {
                std::perror(("make_demo_images: " + path).c_str());
                return 1;
            }
        }
    }
    return 0;
}
