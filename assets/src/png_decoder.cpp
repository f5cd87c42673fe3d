// PNG through libspng: every colour type and bit depth expanded to 8-bit RGBA (16-bit samples
// decoded as they are and cut to their top 8 bits here, the rule the library's BMP loader keeps
// for wide fields), tRNS applied, interlaced images put back in order.
#include <spng.h>

#include <cstring>
#include <memory>

#include "asset_support.h"
#include "image_decoders.h"

namespace tavrine_assets {
namespace {

struct ContextFree {
    void operator()(spng_ctx *ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A context over the file with its header read; false with the reason set.
bool Open(const std::string &path, const uint8_t *data, size_t size, Context &ctx,
          spng_ihdr &ihdr) {
    ctx.reset(spng_ctx_new(0));
    if (!ctx) return Fail(path + ": out of memory for the PNG decoder");
    // No chunk can be longer than the file; the cache of ancillary chunks is bounded the same.
    spng_set_chunk_limits(ctx.get(), size, size);
    int error = spng_set_png_buffer(ctx.get(), data, size);
    if (error == 0) error = spng_get_ihdr(ctx.get(), &ihdr);
    if (error != 0) return Fail(path + ": not a PNG that can be read: " + spng_strerror(error));
    return true;
}

// Without an alpha channel or tRNS, three channels are enough.
bool Opaque(spng_ctx *ctx, const spng_ihdr &ihdr) {
    spng_trns trns{};
    return (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
            ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR ||
            ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) &&
           spng_get_trns(ctx, &trns) == SPNG_ECHUNKAVAIL;
}

}  // namespace

bool IsPng(const uint8_t *data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool PngSize(const std::string &path, const uint8_t *data, size_t size, uint32_t &width,
             uint32_t &height) {
    Context ctx;
    spng_ihdr ihdr{};
    if (!Open(path, data, size, ctx, ihdr)) return false;
    width = ihdr.width;
    height = ihdr.height;
    return true;
}

bool DecodePng(const std::string &path, const uint8_t *data, size_t size, RowSink &sink) {
    Context ctx;
    spng_ihdr ihdr{};
    if (!Open(path, data, size, ctx, ihdr)) return false;
    if (!WithinCap(path, ihdr.width, ihdr.height)) return false;
    const bool wide = ihdr.bit_depth == 16;
    const int format = wide                      ? SPNG_FMT_RGBA16
                       : Opaque(ctx.get(), ihdr) ? SPNG_FMT_RGB8
                                                 : SPNG_FMT_RGBA8;
    const unsigned channels = format == SPNG_FMT_RGB8 ? 3 : 4;
    const size_t width = ihdr.width, samples = width * channels;
    const size_t rowBytes = wide ? 2 * samples : samples;
    const auto failed = [&](int error) {
        return Fail(path + ": the PNG cannot be decoded: " + spng_strerror(error));
    };
    // A row of 16-bit samples (host-endian): each keeps its top 8 bits.
    Buffer narrowed(wide ? samples : 0);
    const auto narrow = [&](const uint8_t *row) {
        if (!wide) return row;
        for (size_t i = 0; i < samples; ++i) {
            uint16_t v;
            std::memcpy(&v, row + 2 * i, 2);
            narrowed[i] = uint8_t(v >> 8);
        }
        return static_cast<const uint8_t *>(narrowed.data());
    };
    if (ihdr.interlace_method != 0) {
        // The passes fill every row several times over: the picture is decoded whole first.
        size_t bytes = 0;
        int error = spng_decoded_image_size(ctx.get(), format, &bytes);
        if (error != 0) return Fail(path + ": " + spng_strerror(error));
        Buffer decoded(bytes);
        error =
            spng_decode_image(ctx.get(), decoded.data(), decoded.size(), format, SPNG_DECODE_TRNS);
        if (error != 0) return failed(error);
        if (!sink.Start(ihdr.width, ihdr.height, channels)) return false;
        for (uint32_t y = 0; y < ihdr.height; ++y)
            sink.Row(y, narrow(decoded.data() + y * rowBytes));
        return true;
    }
    // Row by row, as spng_decode_image decodes: until the row that reports the end of the image.
    int error = spng_decode_image(ctx.get(), nullptr, 0, format,
                                  SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    if (error != 0) return failed(error);
    if (!sink.Start(ihdr.width, ihdr.height, channels)) return false;
    Buffer row(rowBytes);
    for (uint32_t y = 0; y < ihdr.height && error == 0; ++y) {
        error = spng_decode_row(ctx.get(), row.data(), row.size());
        if (error == 0 || error == SPNG_EOI) sink.Row(y, narrow(row.data()));
    }
    return error == SPNG_EOI ? true : failed(error);
}

}  // namespace tavrine_assets
