// The 256-colour PCX loader: one 8-bit plane, run-length encoded from offset 128, with the
// palette in the last 768 bytes of the file. Of the header only the window (xmin, ymin, xmax,
// ymax) and the bytes per scan line are read.
//
// The decoded stream is a run of scan lines of bytes-per-line indices each; the first `width` of
// a line are the pixels of that image row. Runs may carry on from one line into the next. The
// file is outside input: the image rectangle is clipped to the display once, decoding stops at
// the last line that can be seen or where the file's data ends, whichever comes first, and the
// pixels that are drawn go through the current draw mode's row writer.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "image/file_reader.h"
#include "tavrine.h"

namespace tavrine {
namespace {

constexpr uint32_t kHeaderBytes = 128;
constexpr uint32_t kPaletteBytes = 768;
constexpr uint8_t kRunMarker = 0xC0;

// Blue, green, red: the order the row writer takes.
struct Palette {
    uint8_t bgr[256][3];
};

// Turns the decoded stream into rows: the visible part of each scan line is gathered, a chunk
// at a time, and handed to the current draw mode's row writer.
class Decoder {
  public:
    Decoder(uint16_t *surface, uint32_t bytesPerLine, uint32_t drawWidth, uint32_t drawHeight,
            const Palette &palette)
        : surface_(surface),
          write_(g_state.mode->writeRow),
          bytesPerLine_(bytesPerLine),
          drawWidth_(drawWidth),
          drawHeight_(drawHeight),
          palette_(palette) {}

    // Takes the single-index packets from p on, as long as they land inside the visible part of
    // the line and fit the chunk with room to spare: most packets of a detailed picture. Returns
    // where it stopped. The counters are kept in locals, which the byte stores cannot touch.
    const uint8_t *PutSingles(const uint8_t *p, const uint8_t *end) {
        uint32_t column = column_, pending = pending_;
        const uint32_t stop = std::min(drawWidth_ - 1, column + (kChunk - 1 - pending));
        if (column >= stop) return p;
        const Palette &palette = palette_;
        uint8_t *out = gathered_ + 3 * pending;
        while (p != end && column < stop && (*p & kRunMarker) != kRunMarker) {
            const uint8_t *colour = palette.bgr[*p++];
            out[0] = colour[0], out[1] = colour[1], out[2] = colour[2];
            out += 3;
            ++column;
        }
        pending_ = pending + (column - column_);
        column_ = column;
        return p;
    }

    // Puts `count` copies of `index` into the stream. False once the last visible line is done.
    bool Put(uint8_t index, uint32_t count) {
        const uint8_t *colour = palette_.bgr[index];
        while (count != 0) {
            uint32_t step;
            if (column_ < drawWidth_) {
                step = std::min({count, drawWidth_ - column_, kChunk - pending_});
                for (uint8_t *out = gathered_ + 3 * pending_, *end = out + 3 * step; out != end;
                     out += 3) {
                    out[0] = colour[0], out[1] = colour[1], out[2] = colour[2];
                }
                pending_ += step;
                column_ += step;
                if (pending_ == kChunk || column_ == drawWidth_) Flush();
            } else {
                // The rest of the line (beyond the image or the display) is not drawn.
                step = std::min(count, bytesPerLine_ - column_);
                column_ += step;
            }
            count -= step;
            if (column_ == bytesPerLine_) {
                column_ = 0;
                if (++row_ == drawHeight_) return false;
            }
        }
        return true;
    }

    // Draws what has been gathered of the current line (the file's data may end inside one).
    void Flush() {
        if (pending_ != 0) write_(surface_, column_ - pending_, row_, gathered_, pending_);
        pending_ = 0;
    }

  private:
    static constexpr uint32_t kChunk = 512;

    uint16_t *surface_;
    RowWriter write_;
    uint32_t bytesPerLine_;
    uint32_t drawWidth_;
    uint32_t drawHeight_;
    const Palette &palette_;
    // Where the next index of the stream goes.
    uint32_t column_ = 0;
    uint32_t row_ = 0;
    // Pixels gathered and not yet drawn: they end just before column_ of row_.
    uint32_t pending_ = 0;
    uint8_t gathered_[3 * kChunk];
};

// Decodes packets until the file's data or the visible lines end. The stream is taken a block at
// a time and its packets read straight from the block; a run whose index byte is in the next
// block waits for it. Two top bits set: a run of (code & 0x3F) copies of the next byte; else one
// index.
void DecodeStream(FileReader &file, Decoder &decoder) {
    bool runWaiting = false;
    uint32_t waitingCount = 0;
    for (;;) {
        const size_t n = size_t(std::min<uint64_t>(file.Remaining(), FileReader::kBlockBytes));
        const uint8_t *p = n == 0 ? nullptr : file.Take(n);
        if (p == nullptr) return;
        const uint8_t *const end = p + n;
        if (runWaiting) {
            runWaiting = false;
            if (!decoder.Put(*p++, waitingCount)) return;
        }
        while (p != end) {
            p = decoder.PutSingles(p, end);
            if (p == end) break;
            const uint8_t code = *p++;
            if ((code & kRunMarker) != kRunMarker) {
                if (!decoder.Put(code, 1)) return;
                continue;
            }
            if (p == end) {
                runWaiting = true;
                waitingCount = code & 0x3Fu;
                break;
            }
            if (!decoder.Put(*p++, code & 0x3Fu)) return;
        }
    }
}

}  // namespace
}  // namespace tavrine

extern "C" int32_t Tavrine_LoadPCX(const char *path, uint16_t *surface) {
    using namespace tavrine;
    FileReader file(path);
    if (!file.IsOpen() || file.Size() < kHeaderBytes + kPaletteBytes) return 0;
    const uint8_t *header = file.Take(kHeaderBytes);
    if (header == nullptr) return 0;
    const int32_t xmin = LoadLe16(header + 4), ymin = LoadLe16(header + 6);
    const int32_t xmax = LoadLe16(header + 8), ymax = LoadLe16(header + 10);
    const uint32_t bytesPerLine = LoadLe16(header + 66);
    // From 16-bit fields these lie between -65534 and 65536: nothing wraps.
    const int32_t width = xmax - xmin + 1;
    const int32_t height = ymax - ymin + 1;

    file.SeekTo(file.Size() - kPaletteBytes);
    const uint8_t *entries = file.Take(kPaletteBytes);
    if (entries == nullptr) return 0;
    Palette palette;
    for (unsigned i = 0; i < 256; ++i) {
        palette.bgr[i][0] = entries[3 * i + 2];
        palette.bgr[i][1] = entries[3 * i + 1];
        palette.bgr[i][2] = entries[3 * i];
    }

    // A negative size draws nothing. Columns at or past bytes-per-line never occur in the
    // stream, and rows past the display can never be seen: decoding ends before them.
    if (width <= 0 || height <= 0) return 1;
    const uint32_t drawWidth = std::min({uint32_t(width), bytesPerLine, g_state.display.width});
    const uint32_t drawHeight = std::min(uint32_t(height), g_state.display.height);
    if (drawWidth == 0 || drawHeight == 0) return 1;

    Decoder decoder(surface, bytesPerLine, drawWidth, drawHeight, palette);
    file.SeekTo(kHeaderBytes);
    DecodeStream(file, decoder);
    decoder.Flush();
    return 1;
}
