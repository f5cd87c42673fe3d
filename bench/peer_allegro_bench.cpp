// Allegro 4 doing Tavrine's work on a memory bitmap of the display's size and format (colour
// depth 16 for 5-6-5, 15 for 5-5-5), with no window (the system driver SYSTEM_NONE): pixels,
// spans, lines, circles, its 8 x 8 font, the clear, BMP and PCX files loaded (converted to the
// display's depth) and blitted onto the bitmap, and the HSV pair with its floats scaled to and
// from bytes as Tavrine's are. Solid only: the blenders are a mode of their own in Allegro.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <cerrno>

#include "bench_support.h"

namespace bench {
namespace {

void StartAllegro() {
    static const bool started = install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
    if (!started) std::abort();
}

int Depth(const Format &f) {
    return f.flags == TAVRINE_FORMAT_555 ? 15 : 16;
}

// A memory bitmap of the display's size and depth whose rows are the frame's: the same memory as
// every other library draws on (see Frame). Allegro reaches a memory bitmap's pixels through its
// table of row addresses alone, as its own sub-bitmaps do; the memory it allocated stays the
// bitmap's, for destroy_bitmap to free.
BITMAP *BitmapOn(Frame &frame, const Format &f) {
    BITMAP *bitmap = create_bitmap_ex(Depth(f), int(frame.width()), int(frame.height()));
    if (bitmap == nullptr) std::abort();
    for (uint32_t y = 0; y < frame.height(); ++y)
        bitmap->line[y] =
            reinterpret_cast<unsigned char *>(frame.pixels() + size_t(y) * frame.width());
    return bitmap;
}

// Runs `draw(bitmap, colour)` once per iteration on a memory bitmap of the display's size and
// depth, `colour` being the benchmark colour (or `c`) as the bitmap stores it.
template <class Draw>
Body OnBitmap(const Format &f, const Geometry &g, Draw draw,
              const FillColour &c = kFillColours[0]) {
    return [&f, &g, draw, c](benchmark::State &state) {
        StartAllegro();
        Frame frame(g, f);
        BITMAP *bitmap = BitmapOn(frame, f);
        const int colour = makecol_depth(Depth(f), c.red, c.green, c.blue);
        Loop(state, [&] { draw(bitmap, colour); });
        destroy_bitmap(bitmap);
    };
}

// Loads with `load` (converted to the display's depth) and blits the image onto the bitmap.
Body LoadAndBlit(const Format &f, const Geometry &g, BITMAP *(*load)(const char *, RGB *),
                 const std::string &(*file)(const Geometry &)) {
    return [&f, &g, load, file](benchmark::State &state) {
        StartAllegro();
        const std::string &path = file(g);
        set_color_depth(Depth(f));
        set_color_conversion(COLORCONV_TOTAL);
        Frame frame(g, f);
        BITMAP *display = BitmapOn(frame, f);
        PALETTE palette;
        Loop(state, [&] {
            BITMAP *image = load(path.c_str(), palette);
            if (image == nullptr) {
                state.SkipWithError("load failed");
                return;
            }
            blit(image, display, 0, 0, 0, 0, image->w, image->h);
            destroy_bitmap(image);
        });
        destroy_bitmap(display);
    };
}

void RegisterAllegroOn(const Format &f, const Geometry &g) {
    const int w = int(g.width), h = int(g.height), n = int(kShortLength);
    const std::vector<Point> points = RandomPixels(g);
    Register("SetPixel", "allegro", f, g, Unit::kCalls, kPixelBatch,
             OnBitmap(f, g, [points](BITMAP *b, int colour) {
                 for (const Point &p : points)
                     putpixel(b, int(p.x), int(p.y), colour);
             }));
    for (const FillColour &c : kFillColours) {
        Register(std::string("Clear") + c.suffix, "allegro", f, g, Unit::kPixels, double(w) * h,
                 OnBitmap(
                     f, g, [](BITMAP *b, int colour) { clear_to_color(b, colour); }, c));
        Register(std::string("HLineFull") + c.suffix, "allegro", f, g, Unit::kPixels, double(w) * h,
                 OnBitmap(
                     f, g,
                     [w, h](BITMAP *b, int colour) {
                         for (int y = 0; y < h; ++y)
                             hline(b, 0, y, w - 1, colour);
                     },
                     c));
    }
    Register("HLineShort", "allegro", f, g, Unit::kPixels, double(n) * h,
             OnBitmap(f, g, [starts = ShortStarts(g, true)](BITMAP *b, int colour) {
                 for (int y = 0; y < int(starts.size()); ++y) {
                     const int x = int(starts[size_t(y)]);
                     hline(b, x, y, x + int(kShortLength) - 1, colour);
                 }
             }));
    Register("VLineFull", "allegro", f, g, Unit::kPixels, double(w) * h,
             OnBitmap(f, g, [w, h](BITMAP *b, int colour) {
                 for (int x = 0; x < w; ++x)
                     vline(b, x, 0, h - 1, colour);
             }));
    Register("VLineShort", "allegro", f, g, Unit::kPixels, double(n) * w,
             OnBitmap(f, g, [starts = ShortStarts(g, false)](BITMAP *b, int colour) {
                 for (int x = 0; x < int(starts.size()); ++x) {
                     const int y = int(starts[size_t(x)]);
                     vline(b, x, y, y + int(kShortLength) - 1, colour);
                 }
             }));
    for (const bool longOnes : {false, true}) {
        const std::vector<Segment> lines = longOnes ? LongLines(g) : ShortLines(g);
        Register(longOnes ? "LineLong" : "LineShort", "allegro", f, g, Unit::kCalls,
                 double(lines.size()), OnBitmap(f, g, [lines](BITMAP *b, int colour) {
                     for (const Segment &s : lines)
                         line(b, int(s.a.x), int(s.a.y), int(s.b.x), int(s.b.y), colour);
                 }));
    }
    for (const uint32_t radius : kRadii) {
        Register("Circle" + std::to_string(radius), "allegro", f, g, Unit::kCalls, 1,
                 OnBitmap(f, g, [w, h, radius](BITMAP *b, int colour) {
                     circle(b, w / 2, h / 2, int(radius), colour);
                 }));
    }
    for (const FillBox &box : FillBoxes(g)) {
        Register(box.op, "allegro", f, g, Unit::kPixels, double(box.w) * box.h,
                 OnBitmap(f, g, [box](BITMAP *b, int colour) {
                     rectfill(b, int(box.x), int(box.y), int(box.x + box.w - 1),
                              int(box.y + box.h - 1), colour);
                 }));
    }
    for (const uint32_t radius : kRadii) {
        Register("FillCircle" + std::to_string(radius), "allegro", f, g, Unit::kCalls, 1,
                 OnBitmap(f, g, [w, h, radius](BITMAP *b, int colour) {
                     circlefill(b, w / 2, h / 2, int(radius), colour);
                 }));
    }
    const std::vector<Point> c = TriangleCorners(g);
    Register("FillTriangle", "allegro", f, g, Unit::kCalls, 1,
             OnBitmap(f, g, [c](BITMAP *b, int colour) {
                 triangle(b, int(c[0].x), int(c[0].y), int(c[1].x), int(c[1].y), int(c[2].x),
                          int(c[2].y), colour);
             }));
    Register("Text", "allegro", f, g, Unit::kCalls, 1, OnBitmap(f, g, [h](BITMAP *b, int colour) {
                 textout_ex(b, font, kText, 0, h / 2, colour, -1);
             }));
    Register("LoadBMP", "allegro", f, g, Unit::kCalls, 1, LoadAndBlit(f, g, load_bmp, BmpFile));
    Register("LoadPCX", "allegro", f, g, Unit::kCalls, 1, LoadAndBlit(f, g, load_pcx, PcxFile));
}

// Allegro's hue is in degrees, [0, 360), its saturation and value in [0, 1]; Tavrine's bytes are
// those scaled to 256ths of a turn and by 255 (and back by 1/256).
void Rgb2Hsv(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
             unsigned char *v) {
    float hue, saturation, value;
    rgb_to_hsv(int(r), int(g), int(b), &hue, &saturation, &value);
    *h = static_cast<unsigned char>(hue * (255.0f / 360.0f));
    *s = static_cast<unsigned char>(saturation * 255.0f);
    *v = static_cast<unsigned char>(value * 255.0f);
}

void Hsv2Rgb(uint32_t h, uint32_t s, uint32_t v, unsigned char *r, unsigned char *g,
             unsigned char *b) {
    int red, green, blue;
    hsv_to_rgb(float(h) * (360.0f / 256.0f), float(s) * (1.0f / 256.0f), float(v) * (1.0f / 256.0f),
               &red, &green, &blue);
    *r = static_cast<unsigned char>(red);
    *g = static_cast<unsigned char>(green);
    *b = static_cast<unsigned char>(blue);
}

void RegisterAllegro() {
    for (const Geometry &g : kGeometries) {
        for (const Format &f : kFormats)
            RegisterAllegroOn(f, g);
    }
    for (const ColourInputKind &kind : kColourInputs) {
        Register("RGB2HSV", "allegro", kind.name, Unit::kCalls, kPixelBatch,
                 ConvertPool(kind.input, [](auto... a) { Rgb2Hsv(a...); }));
        Register("HSV2RGB", "allegro", kind.name, Unit::kCalls, kPixelBatch,
                 ConvertPool(kind.input, [](auto... a) { Hsv2Rgb(a...); }));
    }
}

const Registrar kRegistrar(&RegisterAllegro);

}  // namespace
}  // namespace bench
