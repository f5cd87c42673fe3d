// PNG through libpng (png_reader.cpp): every colour type and bit depth expanded to 8-bit RGB or
// RGBA (16-bit samples cut to their top 8 bits, the rule the library's BMP loader keeps for wide
// fields), tRNS applied, interlaced images put back in order.
#include <cstring>
#include <new>

#include "asset_support.h"
#include "image_decoders.h"
#include "png_reader.h"

namespace tavrine_assets {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

int Refuse(const std::string &path, const PngTrouble &trouble) {
    return Fail(
        path +
        (trouble.headerRead ? ": the PNG cannot be decoded: " : ": not a PNG that can be read: ") +
        trouble.why);
}

// The sink's side of the reader: a buffer for the rows the reader asks for.
struct Rows {
    const std::string &path;
    RowSink &sink;
    Buffer buffer;
    bool stopped = false;

    static uint8_t *Start(void *context, uint32_t width, uint32_t height, unsigned channels,
                          uint32_t rows) {
        Rows &self = *static_cast<Rows *>(context);
        self.stopped = true;
        // No exception may leave through the reader, which would leave libpng's memory behind.
        try {
            if (!self.sink.Start(width, height, channels)) return nullptr;
            self.buffer.resize(size_t(width) * channels * rows);
        } catch (const std::bad_alloc &) {
            Fail(self.path + ": out of memory for the PNG's rows");
            return nullptr;
        }
        self.stopped = false;
        return self.buffer.data();
    }
    static void Row(void *context, uint32_t y, const uint8_t *rgba) {
        static_cast<Rows *>(context)->sink.Row(y, rgba);
    }
};

}  // namespace

bool IsPng(const uint8_t *data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool PngSize(const std::string &path, const uint8_t *data, size_t size, uint32_t &width,
             uint32_t &height) {
    PngTrouble trouble;
    return PngReadSize(data, size, &width, &height, &trouble) || Refuse(path, trouble);
}

bool DecodePng(const std::string &path, const uint8_t *data, size_t size, RowSink &sink) {
    // The cap is held against the header alone, before the chunks after it are read.
    uint32_t width = 0, height = 0;
    if (!PngSize(path, data, size, width, height) || !WithinCap(path, width, height)) return false;
    Rows rows{path, sink, {}};
    const PngRowTarget target = {&rows, Rows::Start, Rows::Row};
    PngTrouble trouble;
    if (PngReadRows(data, size, &target, &trouble)) return true;
    // Where the rows were refused, the reason is set already.
    return rows.stopped ? false : Refuse(path, trouble);
}

}  // namespace tavrine_assets
