// Image files built by the tests: BMP and PCX writers small enough to read at a glance, a
// temporary file that removes itself, and what the loader tests share besides.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/guarded_display.h"
#include "tavrine.h"
#include "tavrine_host.h"

namespace tavrine_test {

using Bytes = std::vector<uint8_t>;

// Every draw mode, by its canonical code.
inline constexpr int32_t kEveryMode[] = {DM_CLIP | DM_SOLID, DM_CLIP | DM_ALPHA,
                                         DM_NOCLIP | DM_SOLID, DM_NOCLIP | DM_ALPHA};

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &) const = default;
};

// An image in memory, row 0 at the top.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

inline Picture RandomPicture(uint32_t width, uint32_t height, uint32_t seed) {
    std::mt19937 rng(seed);
    Picture p{width, height, {}};
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint32_t v = rng();
        p.pixels.push_back({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
    }
    return p;
}

inline void PutLe16(Bytes &out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
inline void PutLe32(Bytes &out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

// ---- BMP -------------------------------------------------------------------------------------

struct BmpOptions {
    // 40 is the classic information header; ImageMagick and GIMP write 124 (BITMAPV5), which puts
    // the pixels at 138.
    uint32_t infoHeaderBytes = 40;
    bool topDown = false;  // height stored negative, rows top first
    // What the data-offset field says; by default where the pixels really are.
    std::optional<uint32_t> dataOffsetField;
    // Bytes between the headers and the pixels.
    uint32_t gapBytes = 0;

    BmpOptions &InfoHeader(uint32_t bytes) {
        infoHeaderBytes = bytes;
        return *this;
    }
    BmpOptions &TopDown() {
        topDown = true;
        return *this;
    }
    BmpOptions &OffsetField(uint32_t offset) {
        dataOffsetField = offset;
        return *this;
    }
    BmpOptions &Gap(uint32_t bytes) {
        gapBytes = bytes;
        return *this;
    }
};

// A header block with the fields the loader reads; the rest as a writer fills them.
inline Bytes BmpHeader(uint32_t width, uint32_t heightField, uint32_t dataOffset,
                       uint32_t infoHeaderBytes = 40) {
    Bytes out(14 + infoHeaderBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(out, 10, dataOffset);
    PutLe32(out, 14, infoHeaderBytes);
    PutLe32(out, 18, width);
    PutLe32(out, 22, heightField);
    PutLe16(out, 26, 1);   // planes
    PutLe16(out, 28, 24);  // bits per pixel
    // The larger header's masks and colour-space words: nonzero, so a loader that took them
    // for pixels would show it.
    for (size_t i = 54; i < out.size(); ++i)
        out[i] = uint8_t(0x5A ^ i);
    return out;
}

inline uint64_t BmpRowBytes(uint32_t width) {
    return (uint64_t(width) * 3 + 3) / 4 * 4;
}

inline Bytes BmpFile(const Picture &p, const BmpOptions &o = {}) {
    const uint32_t dataAt = 14 + o.infoHeaderBytes + o.gapBytes;
    const uint32_t heightField = o.topDown ? 0u - p.height : p.height;
    Bytes out =
        BmpHeader(p.width, heightField, o.dataOffsetField.value_or(dataAt), o.infoHeaderBytes);
    out.resize(dataAt, 0xEE);
    for (uint32_t i = 0; i < p.height; ++i) {
        const uint32_t y = o.topDown ? i : p.height - 1 - i;
        for (uint32_t x = 0; x < p.width; ++x) {
            const Rgb c = p.at(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        // Padding that is not zero, so that drawing it would show.
        while ((out.size() - dataAt) % 4 != 0)
            out.push_back(0x77);
    }
    PutLe32(out, 2, uint32_t(out.size()));
    return out;
}

// ---- PCX -------------------------------------------------------------------------------------

struct PcxHeader {
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    uint16_t bytesPerLine = 0;
};

using PcxPalette = std::array<Rgb, 256>;

// 256 entries that all differ from each other and from black.
inline PcxPalette TestPalette() {
    PcxPalette pal{};
    for (unsigned i = 0; i < 256; ++i) {
        pal[i] = {uint8_t(255 - i), uint8_t(i * 7 + 3), uint8_t(i ^ 0xA5)};
    }
    return pal;
}

// The header of a width x height image whose window starts at (0, 0).
inline PcxHeader PcxWindow(uint16_t width, uint16_t height, uint16_t bytesPerLine) {
    return {0, 0, uint16_t(width - 1), uint16_t(height - 1), bytesPerLine};
}

// Header, the encoded stream as given, the marker byte and the palette.
inline Bytes PcxFile(const PcxHeader &h, const Bytes &encoded, const PcxPalette &pal) {
    Bytes out(128, 0);
    out[0] = 0x0A;  // manufacturer
    out[1] = 5;     // version
    out[2] = 1;     // run-length encoding
    out[3] = 8;     // bits per pixel
    PutLe16(out, 4, h.xmin);
    PutLe16(out, 6, h.ymin);
    PutLe16(out, 8, h.xmax);
    PutLe16(out, 10, h.ymax);
    out[65] = 1;  // planes
    PutLe16(out, 66, h.bytesPerLine);
    out.resize(128 + encoded.size());
    std::copy(encoded.begin(), encoded.end(), out.begin() + 128);
    out.push_back(0x0C);
    for (const Rgb &c : pal)
        out.insert(out.end(), {c.r, c.g, c.b});
    return out;
}

// Run-length encodes a decoded stream. With an rng, runs are cut at random lengths (zero-length
// runs and single-pixel runs included) and ignore line ends; without one, runs stay inside each
// line of `bytesPerLine` as the common writers keep them.
inline Bytes PcxEncode(const Bytes &stream, uint32_t bytesPerLine, std::mt19937 *rng = nullptr) {
    Bytes out;
    size_t i = 0;
    while (i < stream.size()) {
        if (rng != nullptr && (*rng)() % 16 == 0) out.insert(out.end(), {0xC0, uint8_t((*rng)())});
        const size_t lineEnd = rng ? stream.size() : (i / bytesPerLine + 1) * bytesPerLine;
        size_t limit = std::min<size_t>({i + 63, lineEnd, stream.size()});
        if (rng != nullptr) limit = std::min<size_t>(limit, i + 1 + (*rng)() % 63);
        size_t j = i + 1;
        while (j < limit && stream[j] == stream[i])
            ++j;
        if (j - i == 1 && stream[i] < 0xC0 && (rng == nullptr || (*rng)() % 2)) {
            out.push_back(stream[i]);
        } else {
            out.insert(out.end(), {uint8_t(0xC0 | (j - i)), stream[i]});
        }
        i = j;
    }
    return out;
}

// A picture's stream of indices, bytes-per-line wide, with runs so the encoder has some.
inline Bytes RandomStream(uint32_t bytesPerLine, uint32_t lines, std::mt19937 &rng) {
    Bytes stream;
    while (stream.size() < size_t(bytesPerLine) * lines) {
        const uint8_t index = uint8_t(rng());
        for (uint32_t k = 1 + rng() % (rng() % 4 == 0 ? 90 : 3); k > 0; --k)
            stream.push_back(index);
    }
    stream.resize(size_t(bytesPerLine) * lines);
    return stream;
}

// ---- References ------------------------------------------------------------------------------
// The loaders as pixel-by-pixel loops over the file's bytes, each pixel drawn with
// Tavrine_SetPixel; the loader tests and the equivalence test compare the loaders with them.

// The file read the plain way: header fields, then every stored row in file order, each pixel
// drawn with Tavrine_SetPixel when all three of its bytes are in the file.
inline int32_t ReferenceBmp(const Bytes &f, uint16_t *surface) {
    if (f.size() < 54) return 0;
    auto le32 = [&](size_t at) {
        return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
               uint32_t(f[at + 3]) << 24;
    };
    const uint32_t width = le32(18), heightField = le32(22), offset = le32(10);
    const bool topDown = heightField >> 31;
    const uint32_t height = topDown ? 0u - heightField : heightField;
    const uint64_t start = offset >= 54 && offset < f.size() ? offset : 54;
    const uint64_t rowBytes = BmpRowBytes(width);
    uint64_t rowAt = start;
    for (uint64_t i = 0; i < height && rowAt < f.size(); ++i, rowAt += rowBytes) {
        const uint32_t y = uint32_t(topDown ? i : height - 1 - i);
        for (uint64_t x = 0; x < width && rowAt + 3 * x + 3 <= f.size(); ++x) {
            const size_t at = size_t(rowAt + 3 * x);
            Tavrine_SetPixel(surface, uint32_t(x), y, f[at + 2], f[at + 1], f[at]);
        }
    }
    return 1;
}

// The file read the plain way: the decoded stream index by index, each drawn with
// Tavrine_SetPixel at (n mod bytes-per-line, n / bytes-per-line) when it is inside the image
// and before the end of its last line.
inline int32_t ReferencePcx(const Bytes &f, uint16_t *surface) {
    if (f.size() < 128 + 768) return 0;
    auto le16 = [&](size_t at) { return int32_t(f[at] | f[at + 1] << 8); };
    const int32_t width = le16(8) - le16(4) + 1, height = le16(10) - le16(6) + 1;
    const uint32_t bytesPerLine = uint32_t(le16(66));
    const size_t palette = f.size() - 768;
    if (width < 0 || height < 0) return 1;
    const uint64_t total = uint64_t(bytesPerLine) * uint64_t(height);
    uint64_t n = 0;
    auto plot = [&](uint8_t index) {
        if (n < total && n % bytesPerLine < uint64_t(width)) {
            const uint8_t *c = &f[palette + 3 * index];
            Tavrine_SetPixel(surface, uint32_t(n % bytesPerLine), uint32_t(n / bytesPerLine), c[0],
                             c[1], c[2]);
        }
        ++n;
    };
    for (size_t i = 128; n < total && i < f.size();) {
        const uint8_t code = f[i++];
        if (code >= 0xC0) {
            if (i == f.size()) break;
            const uint8_t index = f[i++];
            for (int k = 0; k < (code & 0x3F); ++k)
                plot(index);
        } else {
            plot(code);
        }
    }
    return 1;
}

// ---- Files -----------------------------------------------------------------------------------

// A file with the given bytes in the test's temporary directory, removed again on destruction.
class TempFile {
  public:
    explicit TempFile(const Bytes &bytes) {
        std::string name = testing::TempDir() + "tavrine_image_XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            ADD_FAILURE() << "cannot create " << name;
            return;
        }
        path_ = name;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                ADD_FAILURE() << "cannot write " << path_;
                break;
            }
            done += size_t(n);
        }
        close(fd);
    }
    ~TempFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const char *path() const { return path_.c_str(); }

  private:
    std::string path_;
};

// Descriptors this process has open, to show that every load closes its file.
inline size_t OpenFileCount() {
    size_t n = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++n;
        closedir(dir);
    }
    return n;
}

// A file of the committed test data (tests/data; see its README for how each file was made).
inline std::string TestDataPath(const std::string &name) {
    const char *dir = std::getenv("TAVRINE_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/" + name;
}

inline Bytes ReadFileBytes(const std::string &path) {
    Bytes out;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(uint8_t(c));
        std::fclose(f);
    }
    return out;
}

// A binary PPM (P6, maxval 255) as the netpbm tools write it.
inline std::optional<Picture> ReadPpm(const std::string &path) {
    const Bytes bytes = ReadFileBytes(path);
    Picture p;
    unsigned maxval = 0;
    int consumed = 0;
    const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    if (std::sscanf(head.c_str(), "P6 %u %u %u%n", &p.width, &p.height, &maxval, &consumed) != 3 ||
        maxval != 255) {
        return std::nullopt;
    }
    const size_t start = size_t(consumed) + 1;  // one whitespace byte after maxval
    if (bytes.size() != start + size_t(p.width) * p.height * 3) return std::nullopt;
    for (size_t i = start; i < bytes.size(); i += 3) {
        p.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    return p;
}

// ---- Drawing and comparing -------------------------------------------------------------------

struct DisplayShape {
    uint32_t width, height;
    int32_t xPitch, yPitch;
};

// Back to back; padded rows, so a column past the right edge would land in guard memory;
// mirrored; rotated. All are smaller than most of the images drawn on them.
inline constexpr DisplayShape kShapes[] = {
    {16, 12, 2, 32}, {16, 12, 2, 40}, {16, 12, -2, 32}, {12, 16, -32, 2}};

inline GuardedDisplay MakeDisplay(const DisplayShape &s, uint32_t format) {
    return GuardedDisplay(s.width, s.height, format, s.xPitch, s.yPitch);
}

// Gives every pixel a different starting value, so that blending and stray writes show.
inline void FillPattern(GuardedDisplay &d, uint32_t seed) {
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < d.height(); ++y)
        for (uint32_t x = 0; x < d.width(); ++x)
            d.at(x, y) = uint16_t(rng());
}

using Loader = int32_t (*)(const char *path, uint16_t *surface);
// Draws what a file holds pixel by pixel with Tavrine_SetPixel, and returns what the loader
// should return.
using Reference = int32_t (*)(const Bytes &file, uint16_t *surface);

// Loads `file` in `mode` and compares the result with the reference drawing the same file in the
// checked variant of the mode, both starting from the same pixels: the loader must write exactly
// the pixels the reference writes, blended the same way, and nothing outside the display. Leaves
// the mode and a blend factor of its own set, as the helpers below do.
inline void ExpectSameAsReference(const Bytes &file, Loader load, Reference reference,
                                  const DisplayShape &shape, uint32_t format, int32_t mode,
                                  const std::string &what) {
    SCOPED_TRACE(testing::Message() << what << ", mode " << mode << ", format " << format
                                    << ", display " << shape.width << "x" << shape.height
                                    << " pitches " << shape.xPitch << "," << shape.yPitch);
    const TempFile f(file);
    GuardedDisplay got = MakeDisplay(shape, format), want = MakeDisplay(shape, format);
    FillPattern(got, uint32_t(file.size()));
    FillPattern(want, uint32_t(file.size()));
    Tavrine_SetAlpha(77);
    ASSERT_TRUE(want.Install());
    Tavrine_SetDrawMode(mode | DM_CLIP);
    const int32_t expected = reference(file, want.surface());
    ASSERT_TRUE(got.Install());
    Tavrine_SetDrawMode(mode);
    EXPECT_EQ(load(f.path(), got.surface()), expected);
    EXPECT_TRUE(SamePixels(got, want));
    EXPECT_TRUE(got.GuardsIntact());
}

// The same in every draw mode, both formats and every display shape.
inline void ExpectSameAsReferenceEverywhere(const Bytes &file, Loader load, Reference reference,
                                            const std::string &what) {
    for (const DisplayShape &shape : kShapes)
        for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555})
            for (int32_t mode : kEveryMode)
                ExpectSameAsReference(file, load, reference, shape, format, mode, what);
}

// For files of many read blocks: the same everywhere, then on a screen-sized display in every
// mode, whole in 5-6-5 and cut to two thirds in 5-5-5 on a padded layout.
inline void ExpectLargeFileLikeReference(const Bytes &file, Loader load, Reference reference,
                                         const std::string &what) {
    ExpectSameAsReferenceEverywhere(file, load, reference, what);
    for (int32_t mode : kEveryMode) {
        ExpectSameAsReference(file, load, reference, {240, 320, 2, 480}, TAVRINE_FORMAT_565, mode,
                              what);
        ExpectSameAsReference(Bytes(file.begin(), file.begin() + file.size() * 2 / 3), load,
                              reference, {240, 320, 2, 500}, TAVRINE_FORMAT_555, mode,
                              what + ", cut");
    }
}

// ExpectSameAsReference on a display shape, pixel format and mode picked, in that order, by `rng`.
inline void ExpectSameAsReferenceOnSomeDisplay(const Bytes &file, Loader load, Reference reference,
                                               std::mt19937 &rng, const std::string &what) {
    const DisplayShape &shape = kShapes[rng() % std::size(kShapes)];
    const uint32_t format = rng() % 2 ? TAVRINE_FORMAT_565 : TAVRINE_FORMAT_555;
    ExpectSameAsReference(file, load, reference, shape, format, kEveryMode[rng() % 4], what);
}

// Each of the files `names` (under the test data's variants/) cut at every byte, drawn on a display
// shape, format and mode picked from `seed`, is what `reference` draws of the same bytes.
inline void ExpectEveryCutLikeReference(std::initializer_list<const char *> names, Loader load,
                                        Reference reference, size_t longerThan, uint32_t seed) {
    std::mt19937 rng(seed);
    for (const char *name : names) {
        const Bytes whole = ReadFileBytes(TestDataPath(std::string("variants/") + name));
        ASSERT_GT(whole.size(), longerThan) << name;
        for (size_t cut = 0; cut <= whole.size(); ++cut) {
            ExpectSameAsReferenceOnSomeDisplay(
                Bytes(whole.begin(), whole.begin() + cut), load, reference, rng,
                std::string(name) + " cut at " + std::to_string(cut));
            if (testing::Test::HasFailure()) return;
        }
    }
}

// A pixel a loader is expected to draw: where, and in which colour.
struct DrawnPixel {
    uint32_t x, y;
    Rgb colour;
};

// Loads `file` onto a `width` x `height` display of each format whose pixels all hold 1, in the
// clipped solid mode, and expects it to return 1 and draw exactly `drawn`, each as
// Tavrine_SetPixel draws its colour, and nothing else.
inline void ExpectDrawsExactly(Loader load, const Bytes &file, uint32_t width, uint32_t height,
                               const std::vector<DrawnPixel> &drawn, const std::string &what) {
    for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
        const TempFile f(file);
        GuardedDisplay got(width, height, format), want(width, height, format);
        got.Fill(1);
        want.Fill(1);
        ASSERT_TRUE(want.Install());
        for (const DrawnPixel &p : drawn)
            Tavrine_SetPixel(want.surface(), p.x, p.y, p.colour.r, p.colour.g, p.colour.b);
        ASSERT_TRUE(got.Install());
        EXPECT_EQ(load(f.path(), got.surface()), 1) << what;
        EXPECT_TRUE(SamePixels(got, want)) << what;
        EXPECT_EQ(got.CountNot(1), drawn.size()) << what;
    }
}

// Draws `p` pixel by pixel through the current draw mode.
inline void DrawPicture(const Picture &p, uint16_t *surface) {
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const Rgb c = p.at(x, y);
            Tavrine_SetPixel(surface, x, y, c.r, c.g, c.b);
        }
}

// Loads the file at `path` onto a display of `shape` in `format` and `mode`, and expects what
// `draw(surface)` gives in the clipped variant of the mode; both displays start from the same
// pattern (from `seed`), and blend at `alpha`.
template <class Draw>
void ExpectLoadDrawsAs(Loader load, const std::string &path, const DisplayShape &shape,
                       uint32_t format, int32_t mode, uint32_t alpha, uint32_t seed, Draw draw) {
    SCOPED_TRACE(testing::Message() << path << ", mode " << mode << ", format " << format
                                    << ", display " << shape.width << "x" << shape.height);
    GuardedDisplay got = MakeDisplay(shape, format);
    GuardedDisplay want = MakeDisplay(shape, format);
    FillPattern(got, seed);
    FillPattern(want, seed);
    Tavrine_SetAlpha(alpha);
    ASSERT_TRUE(want.Install());
    Tavrine_SetDrawMode(mode | DM_CLIP);
    draw(want.surface());
    ASSERT_TRUE(got.Install());
    Tavrine_SetDrawMode(mode);
    EXPECT_EQ(load(path.c_str(), got.surface()), 1);
    EXPECT_TRUE(SamePixels(got, want));
    EXPECT_TRUE(got.GuardsIntact());
}

// Loads the file at `path` in every mode, format and display shape, and expects what drawing
// `p` pixel by pixel gives.
inline void ExpectDrawsPicture(Loader load, const std::string &path, const Picture &p) {
    for (const DisplayShape &base : kShapes) {
        // As it comes, and on a display larger than the image.
        for (const DisplayShape &shape : {base, DisplayShape{p.width + 3, p.height + 2, 2, 0}}) {
            for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
                for (int32_t mode : kEveryMode) {
                    ExpectLoadDrawsAs(load, path, shape, format, mode, 200, 5,
                                      [&p](uint16_t *surface) { DrawPicture(p, surface); });
                }
            }
        }
    }
}

}  // namespace tavrine_test
