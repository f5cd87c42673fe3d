// The PNG and JPEG decoders of the companion, over a file held in memory, and the EXIF
// orientation of a JPEG. Each refuses a picture larger than the pixel cap from its header,
// before it allocates for the pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "asset_support.h"

namespace tavrine_assets {

// Decoded pixels: red, green, blue and (with 4 channels) alpha, one byte each, rows top-down
// without padding. Pictures without alpha are kept in 3 channels: a quarter less to write and
// read.
struct Picture {
    uint32_t width = 0, height = 0;
    unsigned channels = 4;
    Buffer rgba;
};

bool IsPng(const uint8_t *data, size_t size);
bool IsJpeg(const uint8_t *data, size_t size);

// The size of the stored picture (before any EXIF turn).
bool PngSize(const std::string &path, const uint8_t *data, size_t size, uint32_t &width,
             uint32_t &height);
bool JpegSize(const std::string &path, const uint8_t *data, size_t size, uint32_t &width,
              uint32_t &height);

// Where a PNG decoded a row at a time puts its rows: Start once the size and the channels (3 or
// 4, as in Picture) are known, then each row top-down, in a buffer that the next row reuses.
// Rows may come and the file still turn out damaged further on.
class RowSink {
  public:
    virtual bool Start(uint32_t width, uint32_t height, unsigned channels) = 0;
    virtual void Row(uint32_t y, const uint8_t *rgba) = 0;

  protected:
    ~RowSink() = default;
};

// A PNG's pixels a row at a time, as each is decoded, so that the picture is not held whole in
// RGB(A) bytes (but for an interlaced one, whose passes fill each row several times).
bool DecodePng(const std::string &path, const uint8_t *data, size_t size, RowSink &sink);
bool DecodeJpeg(const std::string &path, const uint8_t *data, size_t size, Picture &out);

// The orientation tag (1 to 8) of the JPEG's EXIF block, 1 when it has none or it is damaged.
unsigned ExifOrientation(const uint8_t *data, size_t size);

// Whether an orientation turns the picture on its side (width and height swap).
inline bool Transposes(unsigned orientation) {
    return orientation >= 5 && orientation <= 8;
}

}  // namespace tavrine_assets
