// The PCX loader. The classic kind (one 8-bit plane, run-length encoded from offset 128, with the
// palette in the last 768 bytes of the file), and any header off the list
// (image/image_variant.h), are read from the window (xmin, ymin, xmax, ymax) and the bytes per
// scan line alone, as they always were. The other kinds (three or four 8-bit planes; 1 to 4
// planes of 1 bit or one of 2 or 4 bits, coloured from the header; stored rather than encoded)
// have a decoder of their own below.
//
// The decoded stream is a run of scan lines of bytes-per-line bytes for each plane; the first
// `width` pixels of a line are that image row. Runs may carry on from one line into the next. The
// file is outside input: the image rectangle is clipped to the display once, decoding stops at
// the last line that can be seen or where the file's data ends, whichever comes first, and the
// pixels that are drawn go through the current draw mode's row writer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "image/file_reader.h"
#include "image/image_variant.h"
#include "image/pixel_chunk.h"
#include "image/row_sink.h"
#include "tavrine.h"

namespace tavrine {
namespace {

constexpr uint32_t kHeaderBytes = kPcxHeaderBytes;
constexpr uint32_t kPaletteBytes = kPcxPaletteBytes;
constexpr uint8_t kRunMarker = 0xC0;

// Blue, green, red: the order the row writer takes.
struct Palette {
    uint8_t bgr[256][3];
};

// Turns the decoded stream into rows: the visible part of each scan line is gathered, a chunk
// at a time, and handed to the sink. Where the sink takes packed colours, the palette's colours
// are packed once for the file and a row is gathered as packed pixels, to be copied as they are;
// otherwise (the blended modes) as the triples the row writer blends.
template <bool Packed>
class Decoder {
  public:
    Decoder(const RowSink &sink, uint32_t bytesPerLine, uint32_t drawWidth, uint32_t drawHeight,
            const Palette &palette, const uint16_t *packed)
        : sink_(sink),
          bytesPerLine_(bytesPerLine),
          drawWidth_(drawWidth),
          drawHeight_(drawHeight),
          palette_(palette),
          packed_(packed) {}

    // Takes the single-index packets from p on, as long as they land inside the visible part of
    // the line and fit the chunk with room to spare: most packets of a detailed picture. Returns
    // where it stopped. The counters are kept in locals, which the byte stores cannot touch.
    const uint8_t *PutSingles(const uint8_t *p, const uint8_t *end) {
        uint32_t column = column_;
        const uint32_t pending = pending_;
        const uint32_t stop = std::min(drawWidth_ - 1, column + (kChunk - 1 - pending));
        if (column >= stop) return p;
        if constexpr (Packed) {
            const uint16_t *colours = packed_;
            uint16_t *out = gathered_ + pending;
            while (p != end && column < stop && (*p & kRunMarker) != kRunMarker) {
                *out++ = colours[*p++];
                ++column;
            }
        } else {
            const Palette &palette = palette_;
            uint8_t *out = gathered_ + 3 * pending;
            while (p != end && column < stop && (*p & kRunMarker) != kRunMarker) {
                const uint8_t *colour = palette.bgr[*p++];
                out[0] = colour[0], out[1] = colour[1], out[2] = colour[2];
                out += 3;
                ++column;
            }
        }
        pending_ = pending + (column - column_);
        column_ = column;
        return p;
    }

    // Puts `count` copies of `index` into the stream. False once the last visible line is done.
    bool Put(uint8_t index, uint32_t count) {
        while (count != 0) {
            uint32_t step;
            if (column_ < drawWidth_) {
                step = std::min({count, drawWidth_ - column_, kChunk - pending_});
                if constexpr (Packed) {
                    std::fill_n(gathered_ + pending_, step, packed_[index]);
                } else {
                    const uint8_t *colour = palette_.bgr[index];
                    for (uint8_t *out = gathered_ + 3 * pending_, *end = out + 3 * step; out != end;
                         out += 3) {
                        out[0] = colour[0], out[1] = colour[1], out[2] = colour[2];
                    }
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
        if (pending_ != 0) {
            if constexpr (Packed) {
                sink_.PackedRow(column_ - pending_, row_, gathered_, pending_);
            } else {
                sink_.Row(column_ - pending_, row_, gathered_, pending_);
            }
        }
        pending_ = 0;
    }

  private:
    static constexpr uint32_t kChunk = 512;

    const RowSink &sink_;
    uint32_t bytesPerLine_;
    uint32_t drawWidth_;
    uint32_t drawHeight_;
    const Palette &palette_;
    const uint16_t *packed_;  // the palette in the display's format, when Packed
    // Where the next index of the stream goes.
    uint32_t column_ = 0;
    uint32_t row_ = 0;
    // Pixels gathered and not yet drawn: they end just before column_ of row_.
    uint32_t pending_ = 0;
    std::conditional_t<Packed, uint16_t[kChunk], uint8_t[3 * kChunk]> gathered_;
};

// Decodes packets until the file's data or the visible lines end. The stream is taken a block at
// a time and its packets read straight from the block; a run whose index byte is in the next
// block waits for it. Two top bits set: a run of (code & 0x3F) copies of the next byte; else one
// index.
template <bool Packed>
void DecodeStream(FileReader &file, Decoder<Packed> &decoder) {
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

// ---- Planes ----------------------------------------------------------------------------------

// The decoded stream of the other kinds: run-length packets or stored bytes. A position in it
// (where the next packet starts, and what is left of a run) can be taken and returned to.
class PlaneStream {
  public:
    struct Mark {
        uint64_t at = 0;
        uint32_t runLeft = 0;
        uint8_t runValue = 0;
    };

    PlaneStream(FileReader &file, bool runLength) : in_(file), runLength_(runLength) {}

    // Decodes the next `count` bytes into `out`, or passes over them when `out` is null. Returns
    // how many there were: fewer once the file's data has ended.
    uint32_t Read(uint8_t *out, uint32_t count) {
        uint32_t done = 0;
        while (done < count) {
            if (runLeft_ != 0) {
                const uint32_t n = std::min(runLeft_, count - done);
                if (out != nullptr) std::memset(out + done, runValue_, n);
                runLeft_ -= n;
                done += n;
                continue;
            }
            if (!runLength_) {
                uint32_t n = count - done;
                const uint8_t *stored = in_.Some(n);
                if (stored == nullptr) break;
                if (out != nullptr) std::memcpy(out + done, stored, n);
                done += n;
                continue;
            }
            uint8_t code;
            if (!in_.Next(code)) break;
            if ((code & kRunMarker) != kRunMarker) {
                if (out != nullptr) out[done] = code;
                ++done;
            } else if (!in_.Next(runValue_)) {
                break;
            } else {
                runLeft_ = code & 0x3Fu;
            }
        }
        return done;
    }

    Mark Here() const { return Mark{in_.Position(), runLeft_, runValue_}; }

    void Return(const Mark &mark) {
        in_.SeekTo(mark.at);
        runLeft_ = mark.runLeft;
        runValue_ = mark.runValue;
    }

  private:
    ByteStream in_;
    bool runLength_;
    uint32_t runLeft_ = 0;
    uint8_t runValue_ = 0;
};

// One chunk's bytes of each plane.
struct PlaneBytes {
    uint8_t plane[4][kChunkPixels];
};

// Three or four planes of 8 bits: red, green, blue and alpha. A pixel whose alpha is 0 is not
// shown; any other alpha shows it as the draw mode draws it.
template <bool Alpha>
struct RgbPlanes {
    static constexpr unsigned kBits = 8;
    static constexpr bool kMasked = Alpha;

    void operator()(const PlaneBytes &p, uint32_t count, PixelChunk &chunk) const {
        uint8_t *out = chunk.bgr;
        for (uint32_t i = 0; i < count; ++i, out += 3) {
            out[0] = p.plane[2][i], out[1] = p.plane[1][i], out[2] = p.plane[0][i];
            if constexpr (Alpha) chunk.shown[i] = p.plane[3][i];
        }
    }
};

// Palette indices: one plane of 8, 4 or 2 bits (the leftmost pixel in the high bits), or up to
// four planes of 1 bit, plane n giving bit n of the index.
template <unsigned Bits>
struct IndexPlanes {
    static constexpr unsigned kBits = Bits;
    static constexpr bool kMasked = false;
    const Palette &palette;
    unsigned planes;

    void operator()(const PlaneBytes &p, uint32_t count, PixelChunk &chunk) const {
        constexpr unsigned kPerByte = 8 / Bits, kMask = (1u << Bits) - 1;
        uint8_t *out = chunk.bgr;
        for (uint32_t i = 0; i < count; ++i, out += 3) {
            const unsigned shift = (kPerByte - 1 - i % kPerByte) * Bits;
            unsigned index = 0;
            for (unsigned n = 0; n < planes; ++n)
                index |= ((p.plane[n][i / kPerByte] >> shift) & kMask) << n;
            const uint8_t *colour = palette.bgr[index];
            out[0] = colour[0], out[1] = colour[1], out[2] = colour[2];
        }
    }
};

constexpr uint64_t StoredBytes(uint64_t count, unsigned bits) {
    return (count * bits + 7) / 8;
}

// Decodes scan lines of `planes` planes and draws the visible part of each. A line is gathered a
// chunk of columns at a time, every plane's bytes of them together; where a line is wider on the
// display than a chunk, the first pass through it marks where each later chunk of each plane
// begins, and the stream returns to those marks, so every byte is still decoded a bounded
// number of times.
template <class Convert>
void DrawPlanes(PlaneStream &in, const PcxDescription &pcx, const Convert &convert,
                const RowSink &sink) {
    constexpr unsigned kBits = Convert::kBits;
    // The window makes an image at most 65536 pixels wide.
    constexpr uint32_t kMaxChunks = 65536 / kChunkPixels;
    const uint32_t drawWidth = std::min({uint32_t(pcx.width), pcx.pixelsPerLine, sink.width});
    const uint32_t drawHeight = std::min(uint32_t(pcx.height), sink.height);
    if (drawWidth == 0 || drawHeight == 0) return;
    const unsigned planes = pcx.planes;
    const uint32_t chunks = (drawWidth + kChunkPixels - 1) / kChunkPixels;
    const uint32_t firstChunk = std::min(drawWidth, kChunkPixels);
    const uint32_t visibleBytes = uint32_t(StoredBytes(drawWidth, kBits));
    PlaneBytes bytes;
    PixelChunk chunk;
    PlaneStream::Mark marks[4][kMaxChunks];

    for (uint32_t y = 0; y < drawHeight; ++y) {
        // The whole pixels of the line are those whose bytes every plane delivered.
        uint32_t whole = drawWidth;
        for (unsigned n = 0; n < planes; ++n) {
            uint32_t got = in.Read(bytes.plane[n], uint32_t(StoredBytes(firstChunk, kBits)));
            for (uint32_t c = 1; c < chunks; ++c) {
                const uint32_t from = uint32_t(StoredBytes(c * kChunkPixels, kBits));
                if (got != from) break;
                marks[n][c] = in.Here();
                const uint32_t to =
                    uint32_t(StoredBytes(std::min(drawWidth, (c + 1) * kChunkPixels), kBits));
                got += in.Read(nullptr, to - from);
            }
            got += in.Read(nullptr, pcx.bytesPerLine - visibleBytes);
            whole = std::min<uint32_t>(whole, uint32_t(uint64_t(got) * 8 / kBits));
        }
        convert(bytes, std::min(whole, firstChunk), chunk);
        sink.Chunk(0, y, chunk, std::min(whole, firstChunk), Convert::kMasked);
        if (whole > kChunkPixels) {
            const PlaneStream::Mark lineEnd = in.Here();
            for (uint32_t c = 1; c * kChunkPixels < whole; ++c) {
                const uint32_t x = c * kChunkPixels;
                const uint32_t n = std::min(whole - x, kChunkPixels);
                for (unsigned p = 0; p < planes; ++p) {
                    in.Return(marks[p][c]);
                    in.Read(bytes.plane[p], uint32_t(StoredBytes(n, kBits)));
                }
                convert(bytes, n, chunk);
                sink.Chunk(x, y, chunk, n, Convert::kMasked);
            }
            in.Return(lineEnd);
        }
        if (whole < drawWidth) return;
    }
}

// The 16 colours of the standard EGA palette, for files whose header leaves its own all zero.
constexpr uint8_t kEgaPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// The colours of the header kinds: the header's 16 entries of red, green and blue (from byte
// 16). Two cases the writers leave open are settled as the common readers settle them: a
// one-bit image whose first two entries are both black is black and white, and a header whose
// entries are all zero stands for the EGA palette.
void HeaderPalette(const uint8_t *header, const PcxDescription &pcx, Palette &palette) {
    std::memset(palette.bgr, 0, sizeof palette.bgr);
    const uint8_t *rgb = header + 16;
    const bool allZero = std::all_of(rgb, rgb + 48, [](uint8_t b) { return b == 0; });
    const bool oneBit = pcx.bitsPerPixel == 1 && pcx.planes == 1;
    const bool firstTwoBlack = std::all_of(rgb, rgb + 6, [](uint8_t b) { return b == 0; });
    for (unsigned i = 0; i < 16; ++i) {
        const uint8_t *c = rgb + 3 * i;
        if (oneBit && firstTwoBlack) {
            static constexpr uint8_t kBlackWhite[2][3] = {{0, 0, 0}, {255, 255, 255}};
            c = kBlackWhite[i & 1];
        } else if (allZero) {
            c = kEgaPalette[i];
        }
        palette.bgr[i][0] = c[2];
        palette.bgr[i][1] = c[1];
        palette.bgr[i][2] = c[0];
    }
}

// Kept out of line: inlined into the loader, it would crowd the classic kind's decoding loop
// (measurably: a display-sized PCX took 8% longer to load).
[[gnu::noinline]] void DrawOtherKinds(FileReader &file, const PcxDescription &pcx,
                                      const uint8_t *header, const RowSink &sink) {
    if (pcx.width <= 0 || pcx.height <= 0) return;
    Palette palette;
    if (pcx.kind == PcxKind::kIndexed8) {
        // Stored (not encoded) indices, with the palette at the end of the file.
        file.SeekTo(file.Size() - kPaletteBytes);
        const uint8_t *entries = file.Take(kPaletteBytes);
        if (entries == nullptr) return;
        for (unsigned i = 0; i < 256; ++i) {
            palette.bgr[i][0] = entries[3 * i + 2];
            palette.bgr[i][1] = entries[3 * i + 1];
            palette.bgr[i][2] = entries[3 * i];
        }
    } else if (pcx.kind == PcxKind::kHeaderPalette) {
        HeaderPalette(header, pcx, palette);
    }
    file.SeekTo(kHeaderBytes);
    PlaneStream in(file, pcx.runLength);
    if (pcx.kind == PcxKind::kRgb) {
        if (pcx.planes == 4) {
            DrawPlanes(in, pcx, RgbPlanes<true>{}, sink);
        } else {
            DrawPlanes(in, pcx, RgbPlanes<false>{}, sink);
        }
        return;
    }
    switch (pcx.bitsPerPixel) {
        case 1:
            DrawPlanes(in, pcx, IndexPlanes<1>{palette, pcx.planes}, sink);
            break;
        case 2:
            DrawPlanes(in, pcx, IndexPlanes<2>{palette, 1}, sink);
            break;
        case 4:
            DrawPlanes(in, pcx, IndexPlanes<4>{palette, 1}, sink);
            break;
        default:
            DrawPlanes(in, pcx, IndexPlanes<8>{palette, 1}, sink);
            break;
    }
}

}  // namespace

int32_t LoadPcx(FileReader &file, const RowSink &sink) {
    if (file.Size() < kHeaderBytes) return 0;
    const uint8_t *header = file.Take(kHeaderBytes);
    if (header == nullptr) return 0;
    const PcxDescription pcx = DescribePcx(header, kHeaderBytes, file.Size());
    if (pcx.kind == PcxKind::kTooShort) return 0;
    const bool classic =
        pcx.kind == PcxKind::kUnrecognised || (pcx.kind == PcxKind::kIndexed8 && pcx.runLength);
    if (!classic) {
        // The header stays in the reader's block while the palette is read from it; a copy
        // keeps it whatever the reader does.
        uint8_t kept[kHeaderBytes];
        std::memcpy(kept, header, kHeaderBytes);
        DrawOtherKinds(file, pcx, kept, sink);
        return 1;
    }
    const int32_t width = pcx.width, height = pcx.height;
    const uint32_t bytesPerLine = pcx.bytesPerLine;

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
    const uint32_t drawWidth = std::min({uint32_t(width), bytesPerLine, sink.width});
    const uint32_t drawHeight = std::min(uint32_t(height), sink.height);
    if (drawWidth == 0 || drawHeight == 0) return 1;

    file.SeekTo(kHeaderBytes);
    if (sink.TakesPacked()) {
        uint16_t packed[256];
        g_state.format->packRow(packed, palette.bgr[0], 256);
        Decoder<true> decoder(sink, bytesPerLine, drawWidth, drawHeight, palette, packed);
        DecodeStream(file, decoder);
        decoder.Flush();
    } else {
        Decoder<false> decoder(sink, bytesPerLine, drawWidth, drawHeight, palette, nullptr);
        DecodeStream(file, decoder);
        decoder.Flush();
    }
    return 1;
}

}  // namespace tavrine
