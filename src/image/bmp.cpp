// The 24-bit BMP loader. Only the width, the height and the pixel-data offset are taken from the
// header; every pixel is three bytes, blue, green, red, in rows padded to four bytes.
//
// The file is outside input, so its dimensions steer nothing: the image rectangle is clipped to
// the display once, rows and columns off the display are passed over undecoded, and drawing
// stops where the file's data ends. The pixels that are drawn go through the current draw mode's
// row writer, a row at a time, so blended modes blend the image in.
#include <algorithm>
#include <cstdint>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "image/file_reader.h"
#include "tavrine.h"

namespace tavrine {
namespace {

constexpr uint32_t kHeaderBytes = 54;  // file header and the classic 40-byte information header

struct BmpLayout {
    uint32_t width;
    uint32_t height;
    bool topDown;
    uint64_t rowBytes;  // pixels and padding of one stored row
};

// Draws `count` pixels of image row y from the reader, as many at a time as a block holds. False
// when the data ran out first; the whole pixels read until then are drawn.
bool DrawRow(FileReader &file, RowWriter write, uint16_t *surface, uint32_t y, uint32_t count) {
    constexpr uint64_t kChunk = FileReader::kBlockBytes / 3;
    for (uint32_t x = 0; x < count;) {
        const uint32_t n = uint32_t(std::min({uint64_t(count - x), kChunk, file.Remaining() / 3}));
        const uint8_t *bgr = n == 0 ? nullptr : file.Take(size_t(n) * 3);
        if (bgr == nullptr) return false;
        write(surface, x, y, bgr, n);
        x += n;
    }
    return true;
}

void DrawPixels(FileReader &file, const BmpLayout &bmp, uint16_t *surface) {
    const uint32_t drawWidth = std::min(bmp.width, g_state.display.width);
    const uint32_t drawHeight = std::min(bmp.height, g_state.display.height);
    if (drawWidth == 0 || drawHeight == 0) return;
    const RowWriter write = g_state.mode->writeRow;
    const uint64_t rowTail = bmp.rowBytes - uint64_t(drawWidth) * 3;

    if (bmp.topDown) {
        for (uint32_t y = 0; y < drawHeight; ++y) {
            if (!DrawRow(file, write, surface, y, drawWidth)) return;
            file.Skip(rowTail);
        }
        return;
    }
    // Bottom-up: the rows below the display come first in the file. The skip is checked against
    // what is left before it is multiplied out, as it can exceed 64 bits.
    const uint64_t rowsBelow = bmp.height - drawHeight;
    if (rowsBelow != 0) {
        if (rowsBelow > file.Remaining() / bmp.rowBytes) return;
        file.Skip(rowsBelow * bmp.rowBytes);
    }
    for (uint32_t y = drawHeight; y-- > 0;) {
        if (!DrawRow(file, write, surface, y, drawWidth)) return;
        file.Skip(rowTail);
    }
}

}  // namespace
}  // namespace tavrine

extern "C" int32_t Tavrine_LoadBMP(const char *path, uint16_t *surface) {
    using namespace tavrine;
    FileReader file(path);
    if (!file.IsOpen()) return 0;
    // No width or height is taken from bytes the file does not have.
    const uint8_t *header = file.Take(kHeaderBytes);
    if (header == nullptr) return 0;

    BmpLayout bmp{};
    bmp.width = LoadLe32(header + 18);
    const uint32_t heightField = LoadLe32(header + 22);
    const uint32_t dataOffset = LoadLe32(header + 10);
    // A negative height marks a file stored top row first.
    bmp.topDown = (heightField >> 31) != 0;
    bmp.height = bmp.topDown ? 0u - heightField : heightField;
    const uint64_t pixelBytes = uint64_t(bmp.width) * 3;
    bmp.rowBytes = pixelBytes + (4 - pixelBytes % 4) % 4;

    // Writers with larger headers (124 bytes, pixels at 138) say where the pixels are; an offset
    // into the headers or past the end is not believed, and the pixels follow the 54 bytes.
    if (dataOffset >= kHeaderBytes && dataOffset < file.Size()) file.SeekTo(dataOffset);

    DrawPixels(file, bmp, surface);
    return 1;
}
