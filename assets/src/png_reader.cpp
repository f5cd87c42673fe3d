// libpng's calls, written as C (see png_reader.h): every function here that libpng can jump out
// of holds only plain values, and what libpng allocates is freed by png_destroy_read_struct
// whichever way the decode ends.
#include "png_reader.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace tavrine_assets {
namespace {

// The signature and the header chunk: its length, type, 13 bytes of fields and CRC.
constexpr size_t kHeaderBytes = 8 + 8 + 13 + 4;

struct Source {
    const uint8_t *data;
    size_t left;
    PngTrouble *trouble;
};

void ReadSource(png_structp png, png_bytep into, size_t bytes) {
    Source *source = static_cast<Source *>(png_get_io_ptr(png));
    if (bytes > source->left) png_error(png, "the file ends early");
    std::memcpy(into, source->data, bytes);
    source->data += bytes;
    source->left -= bytes;
}

[[noreturn]] void Trouble(png_structp png, png_const_charp why) {
    Source *source = static_cast<Source *>(png_get_error_ptr(png));
    std::snprintf(source->trouble->why, sizeof source->trouble->why, "%s", why);
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) {}

// A reader over the source that refuses what libpng would pass with a warning (its "benign"
// errors): a zlib stream whose checksum does not match, data beyond the rows, a tRNS chunk that
// does not fit the picture. Only the chunks the pixels need are kept (PLTE, tRNS); the others
// are skipped (one whose CRC is wrong is dropped, as any ancillary chunk is), so that nothing
// but the rows is allocated for a file's metadata. False, with the reason, when out of memory.
bool NewReader(Source *source, png_structp *png, png_infop *info) {
    PngTrouble *trouble = source->trouble;
    trouble->headerRead = false;
    trouble->why[0] = '\0';
    *png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, Trouble, Warning);
    *info = *png == nullptr ? nullptr : png_create_info_struct(*png);
    if (*info == nullptr) {
        png_destroy_read_struct(png, nullptr, nullptr);
        std::snprintf(trouble->why, sizeof trouble->why, "out of memory for the PNG decoder");
        return false;
    }
    png_set_read_fn(*png, source, ReadSource);
    png_set_benign_errors(*png, 0);
    png_set_keep_unknown_chunks(*png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Every size the format allows is read; the caller's cap decides what is decoded.
    png_set_user_limits(*png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    return true;
}

// A header read and checked sets the width, which is never 0.
bool HeaderRead(png_structp png, png_infop info) {
    return png_get_image_width(png, info) != 0;
}

// The header and the chunks before the image data, then the rows. Returns false when the target
// stops; libpng jumps out of it on any damage.
bool Decode(png_structp png, png_infop info, const PngRowTarget *target) {
    png_read_info(png, info);
    const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const bool alpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const unsigned channels = alpha ? 4 : 3;
    png_set_expand(png);
    png_set_strip_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    uint8_t *rows =
        target->start(target->context, width, height, channels, passes > 1 ? height : 1);
    if (rows == nullptr) return false;
    png_read_update_info(png, info);
    const size_t rowBytes = size_t(width) * channels;
    if (png_get_rowbytes(png, info) != rowBytes || png_get_channels(png, info) != channels ||
        png_get_bit_depth(png, info) != 8) {
        png_error(png, "the rows do not come out as 8-bit RGB or RGBA");
    }
    if (passes > 1) {
        // Each pass adds its pixels to the rows the earlier passes left.
        for (int pass = 0; pass < passes; ++pass) {
            for (uint32_t y = 0; y < height; ++y)
                png_read_row(png, rows + y * rowBytes, nullptr);
        }
        for (uint32_t y = 0; y < height; ++y)
            target->row(target->context, y, rows + y * rowBytes);
        return true;
    }
    // The last row also reads the rest of the zlib stream, and its checksum with it.
    for (uint32_t y = 0; y < height; ++y) {
        png_read_row(png, rows, nullptr);
        target->row(target->context, y, rows);
    }
    return true;
}

}  // namespace

bool PngReadSize(const uint8_t *data, size_t size, uint32_t *width, uint32_t *height,
                 PngTrouble *trouble) {
    // Cut to the header, the reader stops at the chunk after it, having checked the header.
    Source source = {data, size < kHeaderBytes ? size : kHeaderBytes, trouble};
    png_structp png;
    png_infop info;
    if (!NewReader(&source, &png, &info)) return false;
    if (setjmp(png_jmpbuf(png)) == 0) png_read_info(png, info);
    const bool read = HeaderRead(png, info);
    if (read) {
        *width = png_get_image_width(png, info);
        *height = png_get_image_height(png, info);
    }
    trouble->headerRead = read;
    png_destroy_read_struct(&png, &info, nullptr);
    return read;
}

bool PngReadRows(const uint8_t *data, size_t size, const PngRowTarget *target,
                 PngTrouble *trouble) {
    Source source = {data, size, trouble};
    png_structp png;
    png_infop info;
    if (!NewReader(&source, &png, &info)) return false;
    volatile bool done = false;
    if (setjmp(png_jmpbuf(png)) == 0) done = Decode(png, info, target);
    trouble->headerRead = HeaderRead(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return done;
}

}  // namespace tavrine_assets
