// TavrineAssets_ImageSize and TavrineAssets_LoadImage: the format told by content, PNG and JPEG
// (on their own or embedded in a BMP) decoded here, BMP and PCX handed to the library's own
// decoders; pixels packed as the library packs a colour.
#include <algorithm>
#include <cstring>

#include "asset_support.h"
#include "image/image_variant.h"
#include "image_decoders.h"
#include "pack_rows.h"
#include "tavrine.h"
#include "tavrine_assets.h"
#include "tavrine_host.h"

namespace tavrine_assets {
namespace {

enum class Format { kPng, kJpeg, kBmp, kPcx, kUnknown };

Format FormatOf(const uint8_t *data, size_t size) {
    if (IsPng(data, size)) return Format::kPng;
    if (IsJpeg(data, size)) return Format::kJpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return Format::kBmp;
    // The PCX manufacturer byte, a version of 0 to 5 and an encoding of 0 or 1.
    if (size >= 3 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1) return Format::kPcx;
    return Format::kUnknown;
}

// An embedded PNG or JPEG: where the BMP's header says its bytes lie (the size-of-image field,
// or to the end of the file where it is 0 or too large).
struct Embedded {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

bool EmbeddedIn(const Buffer &file, Embedded &out) {
    const size_t head = std::min(file.size(), tavrine::kBmpHeadBytes);
    const tavrine::BmpDescription bmp = tavrine::DescribeBmp(file.data(), head, file.size());
    if (bmp.kind != tavrine::BmpKind::kUnsupported ||
        (bmp.unsupported != tavrine::BmpUnsupported::kPng &&
         bmp.unsupported != tavrine::BmpUnsupported::kJpeg) ||
        bmp.dataAt >= file.size()) {
        return false;
    }
    const size_t left = file.size() - size_t(bmp.dataAt);
    out.data = file.data() + bmp.dataAt;
    out.size = bmp.imageBytes != 0 && bmp.imageBytes < left ? bmp.imageBytes : left;
    return true;
}

// The size of a PNG or JPEG in memory, turned as its EXIF orientation says.
bool CodedSize(const std::string &path, const uint8_t *data, size_t size, uint32_t &width,
               uint32_t &height) {
    if (IsPng(data, size)) return PngSize(path, data, size, width, height);
    if (!IsJpeg(data, size)) return Fail(path + ": the BMP's embedded image is not a PNG or JPEG");
    if (!JpegSize(path, data, size, width, height)) return false;
    if (Transposes(ExifOrientation(data, size))) std::swap(width, height);
    return true;
}

template <bool Is555>
uint16_t Pack(const uint8_t *p) {
    if constexpr (Is555) {
        return uint16_t((p[0] & 0xF8u) << 7 | (p[1] & 0xF8u) << 2 | p[2] >> 3);
    } else {
        return uint16_t((p[0] & 0xF8u) << 8 | (p[1] & 0xFCu) << 3 | p[2] >> 3);
    }
}

// Copies the picture into the image, turned by the EXIF orientation: output (ox, oy) comes from
// stored (sx, sy) = (x0 + ox * xx + oy * xy, y0 + ox * yx + oy * yy). Pictures the right way up
// (nearly all) are copied row by row.
template <bool Is555, unsigned Channels>
void Store(const Picture &p, unsigned orientation, const TavrineImage &image) {
    const bool turned = Transposes(orientation);
    const uint32_t outW = std::min(image.width, turned ? p.height : p.width);
    const uint32_t outH = std::min(image.height, turned ? p.width : p.height);
    if (orientation == 1) {
        for (uint32_t y = 0; y < outH; ++y) {
            const size_t at = size_t(y) * image.pitch;
            PackRow(Is555, Channels, p.rgba.data() + size_t(y) * p.width * Channels, outW,
                    image.pixels + at, image.alpha == nullptr ? nullptr : image.alpha + at);
        }
        return;
    }
    const int64_t w = p.width, h = p.height;
    int64_t x0 = 0, y0 = 0, xx = 1, xy = 0, yx = 0, yy = 1;
    switch (orientation) {
        case 2:
            x0 = w - 1, xx = -1;
            break;  // mirrored
        case 3:
            x0 = w - 1, xx = -1, y0 = h - 1, yy = -1;
            break;  // turned half round
        case 4:
            y0 = h - 1, yy = -1;
            break;  // flipped
        case 5:
            xx = 0, xy = 1, yx = 1, yy = 0;
            break;  // transposed
        case 6:
            xx = 0, xy = 1, y0 = h - 1, yx = -1, yy = 0;
            break;  // a quarter clockwise
        case 7:
            x0 = w - 1, xx = 0, xy = -1, y0 = h - 1, yx = -1, yy = 0;
            break;  // transverse
        case 8:
            x0 = w - 1, xx = 0, xy = -1, yx = 1, yy = 0;
            break;  // a quarter back
        default:
            break;
    }
    for (uint32_t oy = 0; oy < outH; ++oy) {
        uint16_t *row = image.pixels + size_t(oy) * image.pitch;
        uint8_t *alpha = image.alpha == nullptr ? nullptr : image.alpha + size_t(oy) * image.pitch;
        for (uint32_t ox = 0; ox < outW; ++ox) {
            const int64_t sx = x0 + ox * xx + oy * xy, sy = y0 + ox * yx + oy * yy;
            const uint8_t *s = p.rgba.data() + Channels * (size_t(sy) * p.width + size_t(sx));
            row[ox] = Pack<Is555>(s);
            if (alpha != nullptr) alpha[ox] = Channels == 4 ? s[3] : 255;
        }
    }
}

template <bool Is555>
void StoreIn(const Picture &p, unsigned orientation, const TavrineImage &image) {
    if (p.channels == 3) {
        Store<Is555, 3>(p, orientation, image);
    } else {
        Store<Is555, 4>(p, orientation, image);
    }
}

// A PNG's rows packed as they are decoded, while they are in cache, into pixels of the part of
// the picture the image holds; the image itself is written only once the whole file has decoded,
// so that a file found damaged part of the way through leaves it as it was.
class PackedRows final : public RowSink {
  public:
    PackedRows(const TavrineImage &image, bool is555) : image_(image), is555_(is555) {}

    bool Start(uint32_t width, uint32_t height, unsigned channels) override {
        width_ = std::min(image_.width, width);
        height_ = std::min(image_.height, height);
        channels_ = channels;
        pixels_.resize(size_t(width_) * height_);
        if (image_.alpha != nullptr) alpha_.resize(pixels_.size());
        return true;
    }

    void Row(uint32_t y, const uint8_t *rgba) override {
        if (y >= height_) return;
        const size_t at = size_t(y) * width_;
        uint8_t *alpha = image_.alpha == nullptr ? nullptr : alpha_.data() + at;
        PackRow(is555_, channels_, rgba, width_, pixels_.data() + at, alpha);
    }

    void CopyOut() const {
        if (width_ == 0) return;
        for (uint32_t y = 0; y < height_; ++y) {
            const size_t from = size_t(y) * width_, to = size_t(y) * image_.pitch;
            std::memcpy(image_.pixels + to, pixels_.data() + from, width_ * sizeof(uint16_t));
            if (image_.alpha != nullptr)
                std::memcpy(image_.alpha + to, alpha_.data() + from, width_);
        }
    }

  private:
    const TavrineImage &image_;
    bool is555_;
    uint32_t width_ = 0, height_ = 0;
    unsigned channels_ = 4;
    std::vector<uint16_t, UninitialisedAllocator<uint16_t>> pixels_;
    Buffer alpha_;
};

bool LoadPng(const std::string &path, const uint8_t *data, size_t size, const TavrineImage &image,
             bool is555) {
    PackedRows rows(image, is555);
    if (!DecodePng(path, data, size, rows)) return false;
    rows.CopyOut();
    return true;
}

bool DecodeCoded(const std::string &path, const uint8_t *data, size_t size,
                 const TavrineImage &image) {
    TavrineDisplayProperties props{};
    TavrineHost_GetDisplayProperties(&props);
    const bool is555 = props.formatFlags == TAVRINE_FORMAT_555;
    if (IsPng(data, size)) {
        return LoadPng(path, data, size, image, is555);
    }
    Picture p;
    unsigned orientation = 1;
    if (IsJpeg(data, size)) {
        if (!DecodeJpeg(path, data, size, p)) return false;
        orientation = ExifOrientation(data, size);
    } else {
        return Fail(path + ": the BMP's embedded image is not a PNG or JPEG");
    }
    if (is555) {
        StoreIn<true>(p, orientation, image);
    } else {
        StoreIn<false>(p, orientation, image);
    }
    return true;
}

}  // namespace
}  // namespace tavrine_assets

extern "C" int32_t TavrineAssets_ImageSize(const char *path, uint32_t *width, uint32_t *height) {
    using namespace tavrine_assets;
    if (path == nullptr) return Fail("no path given");
    Buffer file;
    if (!ReadWholeFile(path, MaxImageFileBytes(), file)) return 0;
    uint32_t w = 0, h = 0;
    Embedded embedded;
    switch (FormatOf(file.data(), file.size())) {
        case Format::kPng:
        case Format::kJpeg:
            if (!CodedSize(path, file.data(), file.size(), w, h)) return 0;
            break;
        case Format::kBmp:
            if (EmbeddedIn(file, embedded)) {
                if (!CodedSize(path, embedded.data, embedded.size, w, h)) return 0;
                break;
            }
            [[fallthrough]];
        case Format::kPcx:
            if (Tavrine_ImageSize(path, &w, &h) == 0) {
                return Fail(std::string(path) + ": the BMP or PCX cannot be read");
            }
            break;
        default:
            return Fail(std::string(path) + ": not a PNG, JPEG, BMP or PCX image");
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return 1;
}

extern "C" int32_t TavrineAssets_LoadImage(const char *path, const TavrineImage *image) {
    using namespace tavrine_assets;
    if (path == nullptr) return Fail("no path given");
    if (image == nullptr || image->pixels == nullptr) return Fail("no image to decode into");
    if (image->pitch < image->width && image->height > 1) {
        return Fail("the image's pitch (" + std::to_string(image->pitch) +
                    " pixels) is below its width (" + std::to_string(image->width) + ")");
    }
    Buffer file;
    if (!ReadWholeFile(path, MaxImageFileBytes(), file)) return 0;
    Embedded embedded;
    switch (FormatOf(file.data(), file.size())) {
        case Format::kPng:
        case Format::kJpeg:
            return DecodeCoded(path, file.data(), file.size(), *image) ? 1 : 0;
        case Format::kBmp:
            if (EmbeddedIn(file, embedded)) {
                return DecodeCoded(path, embedded.data, embedded.size, *image) ? 1 : 0;
            }
            [[fallthrough]];
        case Format::kPcx:
            if (Tavrine_LoadImage(path, image) == 0) {
                return Fail(std::string(path) + ": the BMP or PCX cannot be read");
            }
            return 1;
        default:
            return Fail(std::string(path) + ": not a PNG, JPEG, BMP or PCX image");
    }
}
