// The shared frame buffers, work lists and image files of the benchmarks, and their main().
#include "bench_support.h"
#include "harness_reporter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

namespace bench {

namespace {

// Both the size and the alignment of a frame buffer are multiples of this 2 MiB, because the
// kernel can back only aligned, whole stretches with huge pages.
constexpr size_t kHugePage = size_t{2} << 20;

// The memory of each geometry's, format's and role's frame buffer, made on first use and kept to
// the end (see Frame).
uint16_t *FrameMemory(const Geometry &g, const Format &f, FrameRole role) {
    // Two frames with the same size, format flags and role get the same memory, so writing through
    // one changes the other. Nothing is ever unmapped, so a pointer handed out stays valid after
    // its Frame is gone.
    static std::map<std::tuple<uint32_t, uint32_t, uint32_t, FrameRole>, uint16_t *> buffers;
    // The lookup inserts a null pointer for a new key, which marks the buffer as not yet made. The
    // reference writes the address back into the map below.
    uint16_t *&memory = buffers[{g.width, g.height, f.flags, role}];
    if (memory != nullptr) return memory;
    // Two bytes per pixel, rounded up to whole huge pages: 640 x 480 needs 614400 bytes and gets
    // 2097152.
    const size_t size = (size_t(g.width) * g.height * 2 + kHugePage - 1) / kHugePage * kHugePage;
    // mmap aligns only to ordinary pages, so one extra huge page is mapped to leave room for
    // moving the start up to a 2 MiB boundary and still having size bytes after it.
    void *mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) std::abort();
    const uintptr_t start = (uintptr_t(mapped) + kHugePage - 1) / kHugePage * kHugePage;
    // Advice only: refused, the buffer has pages of 4 KiB, the same for every benchmark.
    (void)madvise(reinterpret_cast<void *>(start), size, MADV_HUGEPAGE);
    memory = reinterpret_cast<uint16_t *>(start);
    return memory;
}

}  // namespace

Frame::Frame(const Geometry &g, const Format &f, FrameRole role)
    : width_(g.width), height_(g.height), format_(f.flags), pixels_(FrameMemory(g, f, role)) {
    // The memory may hold what an earlier frame with the same key drew, so each new frame starts
    // from the fixed pattern.
    Reset();
}

// Fills the buffer with a pattern that depends only on x and y, so every run starts from equal
// contents. The products wrap at 32 bits and bits 7 to 22 are kept: pixel (0, 0) is 0 and (1, 0)
// is 0x6EF3. Writing every pixel also makes the kernel supply the pages before any drawing.
void Frame::Reset() {
    for (uint32_t y = 0; y < height_; ++y) {
        for (uint32_t x = 0; x < width_; ++x) {
            pixels_[size_t(y) * width_ + x] = uint16_t((x * 2654435761u ^ y * 40503u) >> 7);
        }
    }
}

void Frame::Install() {
    const TavrineDisplayProperties props = {width_, height_, 2, pitch(), 16, format_};
    if (!TavrineHost_UseExternalDisplay(&props, pixels(), nullptr, nullptr)) std::abort();
}

// Drops the low bits of each channel without rounding; any format other than 555 is packed as 565.
// Red 255, green 128, blue 64 gives 0x7E08 in 555 and 0xFC08 in 565.
uint16_t PackedColour(uint32_t format, const FillColour &c) {
    if (format == TAVRINE_FORMAT_555) {
        return uint16_t((c.red & 0xF8) << 7 | (c.green & 0xF8) << 2 | c.blue >> 3);
    }
    return uint16_t((c.red & 0xF8) << 8 | (c.green & 0xFC) << 3 | c.blue >> 3);
}

uint16_t PackedColour(uint32_t format) {
    return PackedColour(format, kFillColours[0]);
}

std::vector<uint8_t> ColourPool(ColourInput input) {
    // The pool must divide into whole batches, and its 256 x 256 triples let x and y below each
    // run exactly from 0 to 255, so the smooth values fit a byte.
    static_assert(kColourPoolTriples % kPixelBatch == 0 && kColourPoolTriples == 256 * 256);
    std::vector<uint8_t> pool(3 * kColourPoolTriples);
    std::mt19937 rng(3);
    for (size_t i = 0; i < kColourPoolTriples; ++i) {
        // In the smooth pool, triple 1000 has x = 232 and y = 3, hence the channels 232, 3 and
        // 117.
        const uint32_t x = uint32_t(i % 256), y = uint32_t(i / 256);
        for (size_t c = 0; c < 3; ++c) {
            // The third channel runs between the other two, so that which one is largest
            // changes once along a row.
            const uint32_t smooth = c == 0 ? x : c == 1 ? y : (x + y) / 2;
            pool[3 * i + c] = uint8_t(input == ColourInput::kRandom ? rng() : smooth);
        }
    }
    return pool;
}

namespace {

// Format and channel order are template parameters, so neither is tested again for every pixel.
// Only the outer two bytes trade places between RGB and BGR; green stays in the middle.
template <bool Is555, bool Bgr>
void Pack(const uint8_t *bytes, size_t count, uint16_t *out) {
    for (size_t i = 0; i < count; ++i, bytes += 3) {
        const unsigned r = bytes[Bgr ? 2 : 0], g = bytes[1], b = bytes[Bgr ? 0 : 2];
        out[i] = Is555 ? uint16_t((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3)
                       : uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
    }
}

}  // namespace

void PackPixels(const uint8_t *bytes, bool bgr, size_t count, uint16_t *out, uint32_t format) {
    if (format == TAVRINE_FORMAT_555) {
        bgr ? Pack<true, true>(bytes, count, out) : Pack<true, false>(bytes, count, out);
    } else {
        bgr ? Pack<false, true>(bytes, count, out) : Pack<false, false>(bytes, count, out);
    }
}

const Sprite &SpriteOf(const Format &f) {
    static Sprite sprites[2];
    // One sprite per packed format, built on the first request; a non-empty pixel array means that
    // it is complete.
    Sprite &s = sprites[f.flags == TAVRINE_FORMAT_555 ? 1 : 0];
    if (!s.pixels.empty()) return s;
    const size_t n = size_t(kSpriteSide) * kSpriteSide;
    s.pixels.resize(n), s.alpha.resize(n), s.argb.resize(n);
    for (uint32_t y = 0; y < kSpriteSide; ++y) {
        for (uint32_t x = 0; x < kSpriteSide; ++x) {
            const size_t i = x + y * size_t(kSpriteSide);
            // Marks diagonal stripes of 8 x 8 blocks in the key colour, magenta. Block (1, 3) sums
            // to 4 and is key, block (1, 1) sums to 2 and is not.
            const bool key = (x / 8 + y / 8) % 4 == 0;
            const uint8_t rgb[3] = {key ? uint8_t(255) : uint8_t(x * 4),
                                    key ? uint8_t(0) : uint8_t(y * 4),
                                    key ? uint8_t(255) : uint8_t(x * y)};
            PackPixels(rgb, false, 1, &s.pixels[i], f.flags);
            // Splits the sprite into four diagonal bands, 0 to 3; x + y is at most 2 * kSpriteSide
            // - 2, so 4 is never reached. The first band is fully transparent, the last fully
            // opaque, and the two between vary, keeping the low 8 bits of the sum.
            const uint32_t band = (x + y) * 4 / (2 * kSpriteSide);
            s.alpha[i] = band == 0 ? 0 : band == 3 ? 255 : uint8_t(x * 2 + y);
            s.argb[i] = uint32_t(s.alpha[i]) << 24 | uint32_t(rgb[0]) << 16 |
                        uint32_t(rgb[1]) << 8 | rgb[2];
        }
    }
    return s;
}

std::vector<Point> RandomPixels(const Geometry &g) {
    // The fixed seed gives the same points for a given geometry on every call. Points may repeat.
    std::mt19937 rng(7);
    std::vector<Point> points(kPixelBatch);
    for (Point &p : points)
        p = {uint32_t(rng() % g.width), uint32_t(rng() % g.height)};
    return points;
}

namespace {

std::vector<Segment> Lines(const Geometry &g, bool shortOnes) {
    std::mt19937 rng(11);
    std::vector<Segment> lines(256);
    // Short lines start at least this far from each edge, so an offset of up to kShortLength
    // either way cannot leave the display. Both sides must exceed twice the margin, or the modulus
    // below is zero or wraps.
    const uint32_t margin = shortOnes ? kShortLength : 0;
    for (Segment &s : lines) {
        if (shortOnes) {
            s.a = {margin + uint32_t(rng() % (g.width - 2 * margin)),
                   margin + uint32_t(rng() % (g.height - 2 * margin))};
            // Ranges from -kShortLength to +kShortLength inclusive. Both offsets can be 0, which
            // makes a line of a single point.
            const int32_t dx = int32_t(rng() % (2 * kShortLength + 1)) - int32_t(kShortLength);
            const int32_t dy = int32_t(rng() % (2 * kShortLength + 1)) - int32_t(kShortLength);
            s.b = {uint32_t(int32_t(s.a.x) + dx), uint32_t(int32_t(s.a.y) + dy)};
        } else {
            // From one edge of the display to the opposite one, in every direction.
            if (rng() % 2 == 0) {
                s.a = {0, uint32_t(rng() % g.height)};
                s.b = {g.width - 1, uint32_t(rng() % g.height)};
            } else {
                s.a = {uint32_t(rng() % g.width), 0};
                s.b = {uint32_t(rng() % g.width), g.height - 1};
            }
            if (rng() % 2 == 0) std::swap(s.a, s.b);
        }
    }
    return lines;
}

// The colour of image pixel (x, y): bands of flat colour between gradients with a little noise.
void PicturePixel(const Geometry &g, uint32_t x, uint32_t y, uint8_t &r, uint8_t &gr, uint8_t &b,
                  uint8_t &index) {
    // The top five bits of the mixed product, so 0 to 31.
    const uint32_t noise = (x * 2654435761u ^ y * 2246822519u) >> 27;
    // Every third band of 16 rows is flat, giving the PCX encoder long runs. Row 48 is in band 3:
    // index 60, colour (60, 195, 90).
    if ((y / 16) % 3 == 0) {
        index = uint8_t(y / 16 % 8 * 20);
        r = index, gr = uint8_t(255 - index), b = 90;
        return;
    }
    // The sum can pass 255 and wraps: x = 639 of 640 gives 255, and with noise 5 the index is 4.
    index = uint8_t((x * 256 / g.width + noise) & 0xFF);
    r = uint8_t(x * 255 / g.width);
    gr = uint8_t(y * 255 / g.height);
    b = uint8_t(noise * 8);
}

// Stores the low byte first, as both file formats require, over bytes that must already exist in
// the vector.
void Put16(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    Put16(out, at, v & 0xFFFF), Put16(out, at + 2, v >> 16);
}

std::vector<uint8_t> MakeBmp(const Geometry &g) {
    // BMP rows are padded to a multiple of four bytes: 638 pixels take 1914 bytes and are stored
    // in 1916.
    const uint32_t rowBytes = (g.width * 3 + 3) / 4 * 4;
    // The zero fill supplies the row padding and the header fields not set below, among them the
    // compression type, where 0 means uncompressed.
    std::vector<uint8_t> out(54 + size_t(rowBytes) * g.height, 0);
    out[0] = 'B', out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, g.width);
    Put32(out, 22, g.height);
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    Put32(out, 34, rowBytes * g.height);
    for (uint32_t y = 0; y < g.height; ++y) {
        // A positive height means that the bottom row comes first, so image row 0 goes to the end
        // of the file.
        uint8_t *row = &out[54 + size_t(g.height - 1 - y) * rowBytes];
        for (uint32_t x = 0; x < g.width; ++x) {
            uint8_t r, gr, b, index;
            PicturePixel(g, x, y, r, gr, b, index);
            row[3 * x] = b, row[3 * x + 1] = gr, row[3 * x + 2] = r;
        }
    }
    return out;
}

std::vector<uint8_t> MakePcx(const Geometry &g) {
    // PCX lines have an even length; with an odd width the last byte stays 0 and is encoded with
    // the rest.
    const uint32_t bytesPerLine = (g.width + 1) / 2 * 2;
    std::vector<uint8_t> out(128, 0);
    out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
    // PCX stores the last coordinates, not the sizes, hence the subtraction of 1.
    Put16(out, 8, g.width - 1);
    Put16(out, 10, g.height - 1);
    Put16(out, 12, 72), Put16(out, 14, 72);
    out[65] = 1;
    Put16(out, 66, bytesPerLine);
    Put16(out, 68, 1);
    std::vector<uint8_t> line(bytesPerLine, 0);
    for (uint32_t y = 0; y < g.height; ++y) {
        for (uint32_t x = 0; x < g.width; ++x) {
            uint8_t r, gr, b;
            PicturePixel(g, x, y, r, gr, b, line[x]);
        }
        // Runs of up to 63 within the scan line, as common encoders write them.
        for (uint32_t x = 0; x < bytesPerLine;) {
            uint32_t run = 1;
            while (x + run < bytesPerLine && run < 63 && line[x + run] == line[x])
                ++run;
            // A byte with both top bits set is a run count, so a single value from 0xC0 up needs a
            // count of 1 before it: 0xC8 becomes C1 C8. 130 bytes of 20 become runs of 63, 63 and
            // 4, six bytes in all.
            if (run > 1 || line[x] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
            out.push_back(line[x]);
            x += run;
        }
    }
    // The value 12 announces the 256-colour palette, which readers look for 769 bytes before the
    // end of the file, so nothing may follow it.
    out.push_back(12);
    for (uint32_t i = 0; i < 256; ++i) {
        out.push_back(uint8_t(i));
        out.push_back(uint8_t(255 - i));
        out.push_back(uint8_t(i * 7));
    }
    return out;
}

class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrine-bench-XXXXXX");
        // mkdtemp replaces the X characters in place, so the path is taken from the string only
        // afterwards.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchDirectory() {
        // With an error code, a failed removal is ignored instead of throwing from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
        const std::string path = (path_ / name).string();
        std::FILE *f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::abort();
        }
        std::fclose(f);
        return path;
    }

  private:
    std::filesystem::path path_;
};

const std::string &ImageFile(const Geometry &g, const char *extension,
                             std::vector<uint8_t> (*make)(const Geometry &)) {
    // Being static, the directory lasts until normal exit, when its files are deleted; an abort
    // leaves them behind.
    static ScratchDirectory directory;
    static std::map<std::string, std::string> files;
    // The geometry's name is the whole key, so two geometries must not share a name, or the second
    // would get the first one's image.
    const std::string name = std::string(g.name) + extension;
    auto it = files.find(name);
    if (it == files.end()) it = files.emplace(name, directory.Write(name, make(g))).first;
    return it->second;
}

std::vector<void (*)()> &Registrations() {
    // A local static exists from the first call on, so Registrar objects in other source files can
    // add to it during static initialisation, whatever order they run in.
    static std::vector<void (*)()> all;
    return all;
}

void Add(const std::string &name, Unit unit, double count, Body body) {
    const char *counter = unit == Unit::kPixels ? "pixels" : "calls";
    // The lambda keeps its own copies of the body and the count, since it runs long after this
    // call. The counter is the plain count, not multiplied by iterations or divided by time.
    benchmark::RegisterBenchmark(name.c_str(), [counter, count, body](benchmark::State &state) {
        body(state);
        state.counters[counter] = count;
    });
}

}  // namespace

std::vector<Segment> ShortLines(const Geometry &g) {
    return Lines(g, true);
}
std::vector<Segment> LongLines(const Geometry &g) {
    return Lines(g, false);
}

const std::string &BmpFile(const Geometry &g) {
    return ImageFile(g, ".bmp", MakeBmp);
}
const std::string &PcxFile(const Geometry &g) {
    return ImageFile(g, ".pcx", MakePcx);
}

void Register(const std::string &op, const std::string &impl, const Format &f, const Geometry &g,
              Unit unit, double count, Body body) {
    Add(op + "/" + impl + "/" + f.name + "/" + g.name, unit, count, std::move(body));
}

void Register(const std::string &op, const std::string &impl, Unit unit, double count, Body body) {
    Add(op + "/" + impl, unit, count, std::move(body));
}

void Register(const std::string &op, const std::string &impl, const std::string &kind, Unit unit,
              double count, Body body) {
    Add(op + "/" + impl + "/" + kind, unit, count, std::move(body));
}

Registrar::Registrar(void (*add)()) {
    // Only stores the function; the benchmarks themselves are registered when RegisterAll calls
    // it.
    Registrations().push_back(add);
}

void RegisterAll() {
    for (auto add : Registrations())
        add();
}

}  // namespace bench

int main(int argc, char **argv) {
    // Must come first, as RunBenchmarks can run only what is already registered.
    bench::RegisterAll();
    return bench::RunBenchmarks(argc, argv);
}
