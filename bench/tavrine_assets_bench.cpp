// tavrine-assets: the 640 x 480 PNG and JPEG decoded into a 5-6-5 (or 5-5-5) image, and the
// 40-character line of TrueType text drawn onto the display, with the glyph cache cold (the
// font opened, the line drawn, the font closed) and warm (the font kept open).
#include <png.h>
#include <turbojpeg.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "asset_files.h"
#include "bench_support.h"
#include "tavrine_assets.h"

namespace bench {
namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;

// Gradients, flat areas and noise, as the BMP and PCX files of the other loaders have.
std::vector<uint8_t> Picture() {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t *p = &rgb[3 * (size_t(y) * kWidth + x)];
            noise = noise * 1103515245u + 12345u;
            const bool flat = (x / 80 + y / 60) % 3 == 0;
            p[0] = flat ? 40 : uint8_t(x * 255 / kWidth);
            p[1] = flat ? 160 : uint8_t(y * 255 / kHeight);
            p[2] = flat ? 90 : uint8_t(noise >> 24);
        }
    }
    return rgb;
}

std::string Write(const char *name, const std::vector<uint8_t> &bytes) {
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/tavrine-bench-" +
                       std::to_string(getpid()) + "-" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
    static std::vector<std::string> written;
    if (written.empty())
        std::atexit([] {
            for (const std::string &p : written)
                std::remove(p.c_str());
        });
    written.push_back(path);
    return path;
}

// Encoded with libpng's defaults (every filter tried on each row, zlib's default level): the
// same bytes libspng's encoder wrote for the earlier runs. libpng reports errors by longjmp, so
// this frame holds no object with a destructor.
void EncodePng(const uint8_t *rgb, std::vector<uint8_t> *out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        std::fprintf(stderr, "cannot encode the PNG\n");
        std::exit(1);
    }
    png_set_write_fn(
        png, out,
        [](png_structp p, png_bytep bytes, size_t n) {
            auto *to = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(p));
            to->insert(to->end(), bytes, bytes + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kHeight; ++y)
        png_write_row(png, rgb + size_t(y) * kWidth * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

}  // namespace

const std::string &AssetPngFile() {
    static const std::string path = [] {
        const std::vector<uint8_t> rgb = Picture();
        std::vector<uint8_t> bytes;
        EncodePng(rgb.data(), &bytes);
        return Write("image.png", bytes);
    }();
    return path;
}

const std::string &AssetJpegFile() {
    static const std::string path = [] {
        std::vector<uint8_t> rgb = Picture();
        tjhandle h = tjInitCompress();
        unsigned char *jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(h, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90,
                        0) != 0) {
            std::fprintf(stderr, "cannot encode the JPEG: %s\n", tjGetErrorStr2(h));
            std::exit(1);
        }
        const std::vector<uint8_t> bytes(jpeg, jpeg + size);
        tjFree(jpeg);
        tjDestroy(h);
        return Write("image.jpg", bytes);
    }();
    return path;
}

namespace {

const Geometry kVga = {640, 480, "640x480"};

void RegisterAssets() {
    for (const Format &f : kFormats) {
        for (const bool jpeg : {false, true}) {
            Register(
                jpeg ? "LoadJPEG" : "LoadPNG", "tavrine", f, kVga, Unit::kCalls, 1,
                [&f, jpeg](benchmark::State &state) {
                    Frame frame(kVga, f);
                    frame.Install();
                    const std::string &path = jpeg ? AssetJpegFile() : AssetPngFile();
                    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight);
                    const TavrineImage image = {pixels.data(), nullptr, kWidth, kHeight, kWidth};
                    Loop(state, [&] {
                        if (TavrineAssets_LoadImage(path.c_str(), &image) == 0) {
                            state.SkipWithError(TavrineAssets_LastError());
                        }
                    });
                });
        }
        for (const bool warm : {false, true}) {
            Register(warm ? "TextTrueTypeWarm" : "TextTrueTypeCold", "tavrine", f, kVga,
                     Unit::kCalls, 1, DrawOnDisplay(f, kVga, false, [warm](uint16_t *s) {
                         static TavrineAssetsFont *kept = nullptr;
                         if (warm && kept == nullptr) {
                             kept = TavrineAssets_OpenFont(kTrueTypeFont, kTextPixels);
                         }
                         TavrineAssetsFont *font =
                             warm ? kept : TavrineAssets_OpenFont(kTrueTypeFont, kTextPixels);
                         TavrineAssets_DrawText(s, font, kMixedText, 10, 200, kRed, kGreen, kBlue);
                         if (!warm) TavrineAssets_CloseFont(font);
                     }));
        }
    }
}

const Registrar kRegistrar(&RegisterAssets);

}  // namespace
}  // namespace bench
