// What the memory system allows for the same work: memset of the bytes a solid fill writes,
// memcpy of the bytes a blend reads and writes, stores (or copies) down each column, directly
// and through a table of row pointers, plain stores to the pixels a scattered call sets,
// and for the loaders one read() of the whole file followed by the plainest packing of its pixels.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "bench_support.h"

namespace bench {
namespace {

// Kept out of line so the compiler cannot turn a column walk into a row walk.
[[gnu::noinline]] void StoreColumn(uint16_t *p, size_t step, uint32_t count, uint16_t value) {
    for (uint32_t i = 0; i < count; ++i, p += step)
        *p = value;
}
[[gnu::noinline]] void CopyColumn(uint16_t *p, const uint16_t *q, size_t step, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, p += step, q += step)
        *p = *q;
}
// A column walk as code that keeps a table of row pointers makes it: the same stores, each
// through its row's pointer.
[[gnu::noinline]] void StoreColumnByRows(uint16_t *const *rows, uint32_t x, uint32_t count,
                                         uint16_t value) {
    for (uint32_t i = 0; i < count; ++i)
        rows[i][x] = value;
}
[[gnu::noinline]] void CopyColumnByRows(uint16_t *const *rows, const uint16_t *const *sources,
                                        uint32_t x, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        rows[i][x] = sources[i][x];
}

struct Span {
    uint32_t x, y, length;
};

std::vector<Span> Spans(const Geometry &g, bool horizontal, bool full) {
    std::vector<Span> out;
    const uint32_t extent = horizontal ? g.height : g.width;
    const uint32_t along = horizontal ? g.width : g.height;
    for (uint32_t i = 0; i < extent; ++i) {
        const uint32_t start = full ? 0 : ShortStart(i, along);
        const uint32_t length = full ? along : kShortLength;
        out.push_back(horizontal ? Span{start, i, length} : Span{i, start, length});
    }
    return out;
}

// Solid spans: memset of each row's bytes, or stores down each column. Blended spans: memcpy of
// each row's bytes from another frame, or copies down each column.
Body SpanLimit(const Format &f, const Geometry &g, bool horizontal, bool full, bool blend,
               const FillColour &c = kFillColours[0]) {
    return [&f, &g, horizontal, full, blend, c](benchmark::State &state) {
        Frame frame(g, f), source(g, f, FrameRole::kSource);
        const std::vector<Span> spans = Spans(g, horizontal, full);
        const size_t w = g.width;
        uint16_t *s = frame.pixels();
        const uint16_t *src = source.pixels();
        const uint16_t value = PackedColour(f.flags, c);
        Loop(state, [&] {
            for (const Span &sp : spans) {
                const size_t at = sp.y * w + sp.x;
                if (horizontal && blend) {
                    std::memcpy(s + at, src + at, sp.length * 2u);
                } else if (horizontal) {
                    std::memset(s + at, value & 0xFF, sp.length * 2u);
                } else if (blend) {
                    CopyColumn(s + at, src + at, w, sp.length);
                } else {
                    StoreColumn(s + at, w, sp.length, value);
                }
            }
        });
    };
}

// The columns again, through tables of row pointers over the same frame buffers.
Body ColumnByRowsLimit(const Format &f, const Geometry &g, bool full, bool blend) {
    return [&f, &g, full, blend](benchmark::State &state) {
        Frame frame(g, f), source(g, f, FrameRole::kSource);
        const std::vector<Span> spans = Spans(g, false, full);
        std::vector<uint16_t *> rows, sources;
        for (uint32_t y = 0; y < g.height; ++y) {
            rows.push_back(frame.pixels() + size_t(y) * g.width);
            sources.push_back(source.pixels() + size_t(y) * g.width);
        }
        const uint16_t value = PackedColour(f.flags);
        Loop(state, [&] {
            for (const Span &sp : spans) {
                if (blend) {
                    CopyColumnByRows(&rows[sp.y], &sources[sp.y], sp.x, sp.length);
                } else {
                    StoreColumnByRows(&rows[sp.y], sp.x, sp.length, value);
                }
            }
        });
    };
}

// One store per pixel, to the same pixels in the same order.
Body StoreLimit(const Format &f, const Geometry &g, std::vector<uint32_t> offsets) {
    return [&f, &g, offsets](benchmark::State &state) {
        Frame frame(g, f);
        uint16_t *s = frame.pixels();
        const uint16_t value = PackedColour(f.flags);
        Loop(state, [&] {
            for (const uint32_t offset : offsets)
                s[offset] = value;
        });
    };
}

// The pixels one call sets: drawn once in white on a black display, then read back.
std::vector<uint32_t> TouchedPixels(const Geometry &g,
                                    const std::function<void(uint16_t *)> &draw) {
    std::vector<uint16_t> surface(size_t(g.width) * g.height, 0);
    const TavrineDisplayProperties props = {g.width, g.height,          2, int32_t(2 * g.width),
                                            16,      TAVRINE_FORMAT_565};
    if (!TavrineHost_UseExternalDisplay(&props, surface.data(), nullptr, nullptr)) std::abort();
    draw(surface.data());
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < surface.size(); ++i) {
        if (surface[i] != 0) offsets.push_back(uint32_t(i));
    }
    return offsets;
}

void RegisterShapes(const Format &f, const Geometry &g) {
    for (const bool longOnes : {false, true}) {
        const std::vector<Segment> lines = longOnes ? LongLines(g) : ShortLines(g);
        std::vector<uint32_t> offsets;
        for (const Segment &l : lines) {
            const std::vector<uint32_t> one = TouchedPixels(g, [&l](uint16_t *s) {
                Tavrine_Line(s, l.a.x, l.a.y, l.b.x, l.b.y, 255, 255, 255);
            });
            offsets.insert(offsets.end(), one.begin(), one.end());
        }
        for (const char *suffix : {"", "Blend"}) {
            Register(std::string(longOnes ? "LineLong" : "LineShort") + suffix, "limit_stores", f,
                     g, Unit::kCalls, double(lines.size()), StoreLimit(f, g, offsets));
        }
    }
    for (const uint32_t radius : kRadii) {
        const std::vector<uint32_t> offsets = TouchedPixels(g, [&g, radius](uint16_t *s) {
            Tavrine_Circle(s, g.width / 2, g.height / 2, radius, 255, 255, 255);
        });
        for (const char *suffix : {"", "Blend"}) {
            Register("Circle" + std::to_string(radius) + suffix, "limit_stores", f, g, Unit::kCalls,
                     1, StoreLimit(f, g, offsets));
        }
    }
    const std::vector<uint32_t> offsets = TouchedPixels(
        g, [&g](uint16_t *s) { Tavrine_PrintString(s, kText, 0, g.height / 2, 255, 255, 255); });
    for (const char *suffix : {"", "Blend"}) {
        Register(std::string("Text") + suffix, "limit_stores", f, g, Unit::kCalls, 1,
                 StoreLimit(f, g, offsets));
    }
}

// The whole file in one read().
size_t ReadFile(const std::string &path, std::vector<uint8_t> &buffer) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    close(fd);
    return n < 0 ? 0 : size_t(n);
}

std::vector<uint8_t> FileBuffer(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) std::abort();
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return std::vector<uint8_t>(size_t(size) + 1);
}

void RegisterLoads(const Format &f, const Geometry &g) {
    Register("LoadBMP", "limit_read", f, g, Unit::kCalls, 1, [&f, &g](benchmark::State &state) {
        const std::string &path = BmpFile(g);
        std::vector<uint8_t> buffer = FileBuffer(path);
        Frame frame(g, f);
        const size_t rowBytes = (g.width * 3 + 3) / 4 * 4;
        Loop(state, [&] {
            if (ReadFile(path, buffer) < 54 + rowBytes * g.height) state.SkipWithError("short");
            for (uint32_t y = 0; y < g.height; ++y) {
                PackPixels(&buffer[54 + (g.height - 1 - y) * rowBytes], true, g.width,
                           frame.pixels() + size_t(y) * g.width, f.flags);
            }
        });
    });
    Register("LoadPCX", "limit_read", f, g, Unit::kCalls, 1, [&f, &g](benchmark::State &state) {
        const std::string &path = PcxFile(g);
        std::vector<uint8_t> buffer = FileBuffer(path);
        Frame frame(g, f);
        uint16_t *s = frame.pixels();
        Loop(state, [&] {
            const size_t size = ReadFile(path, buffer);
            if (size < 128 + 768) state.SkipWithError("short");
            uint16_t palette[256];
            PackPixels(&buffer[size - 768], false, 256, palette, f.flags);
            const uint32_t bytesPerLine = buffer[66] | buffer[67] << 8;
            const uint8_t *p = &buffer[128];
            uint32_t x = 0, y = 0;
            while (y < g.height) {
                uint32_t count = 1, index = *p++;
                if ((index & 0xC0) == 0xC0) count = index & 0x3F, index = *p++;
                for (; count > 0; --count) {
                    if (x < g.width) s[y * g.width + x] = palette[index];
                    if (++x == bytesPerLine) x = 0, ++y;
                }
            }
        });
    });
}

// The sprite's rows copied into the display with memcpy: the bytes an opaque blit moves.
Body SpriteCopy(const Format &f, const Geometry &g) {
    return [&f, &g](benchmark::State &state) {
        Frame frame(g, f);
        const Sprite &sprite = SpriteOf(f);
        const Point at = SpriteAt(g);
        uint16_t *s = frame.pixels();
        Loop(state, [&] {
            for (uint32_t y = 0; y < kSpriteSide; ++y) {
                std::memcpy(s + (at.y + y) * size_t(g.width) + at.x,
                            sprite.pixels.data() + y * size_t(kSpriteSide), 2 * kSpriteSide);
            }
        });
    };
}

void RegisterLimits() {
    for (const Geometry &g : kGeometries) {
        for (const Format &f : kFormats) {
            const double all = double(g.width) * g.height;
            Register("Sprite", "limit_memcpy", f, g, Unit::kPixels,
                     double(kSpriteSide) * kSpriteSide, SpriteCopy(f, g));
            // memset of the bytes a fill in each colour writes, its low byte repeated.
            for (const FillColour &c : kFillColours) {
                const int byte = PackedColour(f.flags, c) & 0xFF;
                Register(std::string("Clear") + c.suffix, "limit_memset", f, g, Unit::kPixels, all,
                         [&f, &g, byte](benchmark::State &state) {
                             Frame frame(g, f);
                             uint16_t *s = frame.pixels();
                             Loop(state, [&] { std::memset(s, byte, frame.bytes()); });
                         });
                if (*c.suffix == '\0') continue;
                Register(std::string("HLineFull") + c.suffix, "limit_memset", f, g, Unit::kPixels,
                         all, SpanLimit(f, g, true, true, false, c));
            }
            // The filled rectangles: memset of each of their rows' bytes.
            for (const FillBox &b : FillBoxes(g)) {
                Register(b.op, "limit_memset", f, g, Unit::kPixels, double(b.w) * b.h,
                         [&f, &g, b](benchmark::State &state) {
                             Frame frame(g, f);
                             uint16_t *s = frame.pixels();
                             Loop(state, [&] {
                                 for (uint32_t y = b.y; y < b.y + b.h; ++y)
                                     std::memset(s + size_t(y) * g.width + b.x, 0x5A, b.w * 2u);
                             });
                         });
            }
            for (const bool horizontal : {true, false}) {
                const std::string name = horizontal ? "HLine" : "VLine";
                const double shortPixels = double(kShortLength) * (horizontal ? g.height : g.width);
                const char *solid = horizontal ? "limit_memset" : "limit_stores";
                const char *blended = horizontal ? "limit_memcpy" : "limit_copies";
                Register(name + "Full", solid, f, g, Unit::kPixels, all,
                         SpanLimit(f, g, horizontal, true, false));
                Register(name + "Short", solid, f, g, Unit::kPixels, shortPixels,
                         SpanLimit(f, g, horizontal, false, false));
                Register(name + "FullBlend", blended, f, g, Unit::kPixels, all,
                         SpanLimit(f, g, horizontal, true, true));
                Register(name + "ShortBlend", blended, f, g, Unit::kPixels, shortPixels,
                         SpanLimit(f, g, horizontal, false, true));
                if (horizontal) continue;
                for (const bool full : {true, false}) {
                    const std::string length = full ? "Full" : "Short";
                    const double pixels = full ? all : shortPixels;
                    Register(name + length, "limit_rows", f, g, Unit::kPixels, pixels,
                             ColumnByRowsLimit(f, g, full, false));
                    Register(name + length + "Blend", "limit_rows", f, g, Unit::kPixels, pixels,
                             ColumnByRowsLimit(f, g, full, true));
                }
            }
            std::vector<uint32_t> offsets;
            for (const Point &p : RandomPixels(g))
                offsets.push_back(p.y * g.width + p.x);
            Register("SetPixel", "limit_stores", f, g, Unit::kCalls, kPixelBatch,
                     StoreLimit(f, g, offsets));
            Register("SetPixelBlend", "limit_stores", f, g, Unit::kCalls, kPixelBatch,
                     StoreLimit(f, g, offsets));
            RegisterLoads(f, g);
            RegisterShapes(f, g);
        }
    }
    for (const Geometry &g : kWideGeometries) {
        const Format &f = kFormats[0];
        const double all = double(g.width) * g.height;
        Register("VLineFull", "limit_stores", f, g, Unit::kPixels, all,
                 SpanLimit(f, g, false, true, false));
        Register("VLineFull", "limit_rows", f, g, Unit::kPixels, all,
                 ColumnByRowsLimit(f, g, true, false));
    }
}

const Registrar kRegistrar(&RegisterLimits);

}  // namespace
}  // namespace bench
