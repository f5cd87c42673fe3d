// The fast paths against the plain one. Random sequences of calls run twice on identical displays:
// once through the library's calls, once as the pixel-by-pixel loops that define them, built
// only from Tavrine_SetPixel (the writer slot of the current mode). The two surfaces must match
// after every call, in every mode, both formats and many layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/draw_state.h"
#include "support/guarded_display.h"
#include "support/image_files.h"
#include "support/plain_images.h"
#include "support/plain_walks.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::Bytes;
using tavrine_test::GuardedDisplay;
using tavrine_test::PlainBlitting;

namespace {

struct Layout {
    uint32_t w, h;
    int32_t xPitch, yPitch;
};

// Back to back, padded rows, mirrored either way, rotated either way (and with padded columns),
// sizes around the run kernels' block length (64 pixels) so wide spans take the block loop and
// its remainder, and rows longer than the loaders' chunks (512 PCX pixels, 1365 BMP pixels).
// Columns on a display in rows take their own paths where the rows are a multiple of 512 bytes
// apart (padded to 1024 bytes here) and where each row starts one pixel before the last (the
// column is then a run backwards through memory).
constexpr Layout kLayouts[] = {
    {37, 23, 2, 74},  {37, 23, 2, 84},   {37, 23, -2, 74}, {37, 23, 2, -74},  {37, 23, -2, -74},
    {23, 37, -74, 2}, {23, 37, 74, -2},  {300, 5, 2, 600}, {300, 5, -2, 600}, {129, 9, 2, 260},
    {5, 200, 2, 10},  {9, 130, 260, -2}, {1, 1, 2, 2},     {2, 3, -2, -4},    {1400, 2, 2, 2800},
    {20, 30, -64, 2}, {24, 70, 2, 1024}, {1, 70, 2, -2},
};

// The set cells of the glyph drawn for each byte, row by row, learned once from the library
// itself on a display of one cell (the glyphs are checked against the font table elsewhere; here
// only where and how they are drawn matters).
struct Cell {
    uint32_t column, row;
};

const std::vector<std::vector<Cell>> &Glyphs() {
    static const std::vector<std::vector<Cell>> glyphs = [] {
        std::vector<std::vector<Cell>> all(256);
        GuardedDisplay cell(6, 5);
        for (unsigned c = 1; c < 256; ++c) {
            cell.Fill(0);
            EXPECT_TRUE(cell.Install());
            const char text[2] = {char(c), 0};
            Tavrine_PrintString(cell.surface(), text, 0, 0, 255, 255, 255);
            for (uint32_t k = 0; k < 5; ++k) {
                for (uint32_t l = 0; l < 6; ++l) {
                    if (cell.at(l, k) != 0) all[c].push_back({l, k});
                }
            }
        }
        return all;
    }();
    return glyphs;
}

uint32_t g_now = 0;
uint32_t Now() {
    return g_now;
}

class Sequence {
  public:
    Sequence(const Layout &l, uint32_t format, uint32_t seed)
        : layout_(l),
          fast_(l.w, l.h, format, l.xPitch, l.yPitch),
          plain_(l.w, l.h, format, l.xPitch, l.yPitch),
          rng_(seed),
          is555_(format == TAVRINE_FORMAT_555) {
        // Both surfaces share the geometry, so one display record serves the two.
        EXPECT_TRUE(fast_.Install());
        Tavrine_SetAlpha(alpha_);  // load notifications keep the last sequence's
        const uint16_t start = uint16_t(rng_());
        for (uint32_t y = 0; y < l.h; ++y) {
            for (uint32_t x = 0; x < l.w; ++x) {
                const uint16_t v = uint16_t(start + x * 977u + y * 31u);
                fast_.at(x, y) = v;
                plain_.at(x, y) = v;
            }
        }
        mode_ = DM_CLIP | DM_SOLID;
    }

    // Runs one random call on both surfaces; returns what it was, for the failure message.
    std::string Step() {
        std::ostringstream what;
        switch (rng_() % 24) {
            case 0: {
                const int32_t modes[] = {DM_CLIP | DM_SOLID,
                                         DM_CLIP | DM_ALPHA,
                                         DM_NOCLIP | DM_SOLID,
                                         DM_NOCLIP | DM_ALPHA,
                                         0,
                                         1,
                                         4,
                                         13,
                                         int32_t(rng_())};
                const int32_t mode = modes[rng_() % std::size(modes)];
                what << "SetDrawMode(" << mode << ")";
                Tavrine_SetDrawMode(mode);
                mode_ = mode;
                break;
            }
            case 1: {
                const uint32_t choices[] = {0, 1, 128, 254, 255, uint32_t(rng_())};
                const uint32_t alpha = choices[rng_() % std::size(choices)];
                what << "SetAlpha(" << alpha << ")";
                Tavrine_SetAlpha(alpha);
                alpha_ = alpha;
                break;
            }
            case 2: {
                const uint32_t x = X(), y = Y(), r = C(), g = C(), b = C();
                what << "SetPixel(" << x << ", " << y << ")";
                Tavrine_SetPixel(fast_.surface(), x, y, r, g, b);
                Tavrine_SetPixel(plain_.surface(), x, y, r, g, b);
                break;
            }
            case 3: {
                const uint32_t x = X(), y = Y();
                what << "GetPixel(" << x << ", " << y << ")";
                unsigned char fast[3] = {1, 2, 3}, plain[3] = {1, 2, 3};
                Tavrine_GetPixel(fast_.surface(), x, y, &fast[0], &fast[1], &fast[2]);
                Tavrine_GetPixel(plain_.surface(), x, y, &plain[0], &plain[1], &plain[2]);
                EXPECT_TRUE(std::equal(fast, fast + 3, plain)) << what.str();
                break;
            }
            case 4: {
                if (rng_() % 4 != 0) return "skipped ClearScreen";
                const uint32_t r = C(), g = C(), b = C();
                what << "ClearScreen(" << r << ", " << g << ", " << b << ")";
                Tavrine_ClearScreen(fast_.surface(), r, g, b);
                PlainClear(r, g, b);
                break;
            }
            case 5:
            case 6: {
                const uint32_t x0 = X(), x1 = X(), y = Y(), r = C(), g = C(), b = C();
                what << "HLine(" << x0 << ", " << x1 << ", " << y << ")";
                Tavrine_HLine(fast_.surface(), x0, x1, y, r, g, b);
                PlainSpan(false, y, x0, x1, r, g, b);
                break;
            }
            case 7:
            case 8: {
                const uint32_t x = X(), y0 = Y(), y1 = Y(), r = C(), g = C(), b = C();
                what << "VLine(" << x << ", " << y0 << ", " << y1 << ")";
                Tavrine_VLine(fast_.surface(), x, y0, y1, r, g, b);
                PlainSpan(true, x, y0, y1, r, g, b);
                break;
            }
            case 9: {
                what << "frame with load meter";
                Frame();
                break;
            }
            case 10: {
                const Bytes file = RandomBmp();
                what << "LoadBMP of " << file.size() << " bytes";
                Load(file, Tavrine_LoadBMP, tavrine_test::ReferenceBmp);
                break;
            }
            case 11: {
                const Bytes file = RandomPcx();
                what << "LoadPCX of " << file.size() << " bytes";
                Load(file, Tavrine_LoadPCX, tavrine_test::ReferencePcx);
                break;
            }
            case 12: {
                // The plain walk visits every step, so the ends stay within a few display
                // sizes (far-away ends are the line tests' business).
                const uint32_t x0 = Near(layout_.w), y0 = Near(layout_.h), x1 = Near(layout_.w),
                               y1 = Near(layout_.h), r = C(), g = C(), b = C();
                what << "Line(" << x0 << ", " << y0 << ", " << x1 << ", " << y1 << ")";
                Tavrine_Line(fast_.surface(), x0, y0, x1, y1, r, g, b);
                tavrine_test::PlainLine(plain_.surface(), x0, y0, x1, y1, r, g, b);
                break;
            }
            case 13: {
                uint32_t cx = X(), cy = Y(), radius = rng_() % (layout_.w + layout_.h);
                if (!Clipped()) {
                    // The whole outline on the display.
                    radius = std::min({radius, cx, cy, layout_.w - 1 - cx, layout_.h - 1 - cy});
                }
                const uint32_t r = C(), g = C(), b = C();
                what << "Circle(" << cx << ", " << cy << ", " << radius << ")";
                Tavrine_Circle(fast_.surface(), cx, cy, radius, r, g, b);
                tavrine_test::WalkCircle(cx, cy, radius, [&](uint32_t x, uint32_t y) {
                    Tavrine_SetPixel(plain_.surface(), x, y, r, g, b);
                });
                break;
            }
            case 14: {
                std::string text = RandomText();
                uint32_t x = X(), y = Y();
                if (Clipped() && rng_() % 2 == 0) {
                    // A cell whose last column or row is the display's last, or one past it.
                    x = layout_.w - 4 - 6 * (rng_() % 3) + rng_() % 2;
                    y = layout_.h - 4 - rng_() % 2;
                }
                if (!Clipped()) {
                    // Every cell on the display.
                    const uint32_t cells = std::min<uint32_t>(uint32_t(text.size()), layout_.w / 6);
                    text.resize(layout_.h < 5 ? 0 : cells);
                    x = rng_() % (layout_.w - 6 * cells + 1);
                    y = rng_() % (layout_.h < 5 ? 1 : layout_.h - 4);
                }
                const uint32_t r = C(), g = C(), b = C();
                what << "PrintString(\"" << Printable(text) << "\", " << x << ", " << y << ")";
                Tavrine_PrintString(fast_.surface(), text.c_str(), x, y, r, g, b);
                PlainText(text, x, y, r, g, b);
                break;
            }
            case 15: {
                uint32_t w = rng_() % (layout_.w + 6), h = rng_() % (layout_.h + 6);
                uint32_t x = X(), y = Y();
                if (!Clipped()) {
                    w = std::min(w, layout_.w), h = std::min(h, layout_.h);
                    x = rng_() % (layout_.w - w + 1), y = rng_() % (layout_.h - h + 1);
                }
                const uint32_t pitch = w + rng_() % 3;
                std::vector<uint8_t> mask(size_t(pitch) * h + 1);
                for (uint8_t &c : mask) {
                    const uint32_t pick = rng_() % 4;
                    c = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(rng_());
                }
                const uint32_t r = C(), g = C(), b = C();
                what << "DrawMask(" << x << ", " << y << ", " << w << "x" << h << ")";
                Tavrine_DrawMask(fast_.surface(), x, y, mask.data(), w, h, pitch, r, g, b);
                tavrine_test::PlainMask(plain_.surface(), {mode_, alpha_}, x, y, mask.data(), w, h,
                                        pitch, r, g, b);
                break;
            }
            case 16: {
                // The plain paths clip through the writer, so a rectangle cuts both alike.
                if (rng_() % 3 == 0) {
                    what << "ResetClip()";
                    clip_ = {0, 0, UINT32_MAX, UINT32_MAX};
                    Tavrine_ResetClip();
                    break;
                }
                clip_ = {X(), Y(), X(), Y()};
                what << "SetClip(" << clip_[0] << ", " << clip_[1] << ", " << clip_[2] << ", "
                     << clip_[3] << ")";
                Tavrine_SetClip(clip_[0], clip_[1], clip_[2], clip_[3]);
                break;
            }
            case 17: {
                const uint32_t x0 = Near(layout_.w), y0 = Near(layout_.h), x1 = Near(layout_.w),
                               y1 = Near(layout_.h), r = C(), g = C(), b = C();
                what << "FillRect(" << x0 << ", " << y0 << ", " << x1 << ", " << y1 << ")";
                Tavrine_FillRect(fast_.surface(), x0, y0, x1, y1, r, g, b);
                PlainRect(
                    x0, y0, x1, y1, [](int64_t, int64_t, int64_t, int64_t) { return true; }, r, g,
                    b);
                break;
            }
            case 18: {
                const uint32_t x0 = Near(layout_.w), y0 = Near(layout_.h), x1 = Near(layout_.w),
                               y1 = Near(layout_.h), r = C(), g = C(), b = C();
                what << "Rect(" << x0 << ", " << y0 << ", " << x1 << ", " << y1 << ")";
                Tavrine_Rect(fast_.surface(), x0, y0, x1, y1, r, g, b);
                PlainRect(
                    x0, y0, x1, y1,
                    [](int64_t x, int64_t y, int64_t w, int64_t h) {
                        return x == 0 || y == 0 || x == w || y == h;
                    },
                    r, g, b);
                break;
            }
            case 19: {
                int64_t cx = int32_t(Near(layout_.w)), cy = int32_t(Near(layout_.h));
                uint32_t radius = rng_() % (layout_.w + layout_.h);
                if (!Clipped()) {
                    radius = uint32_t(std::min<int64_t>(
                        {radius, cx, cy, layout_.w - 1 - cx, layout_.h - 1 - cy}));
                }
                const uint32_t r = C(), g = C(), b = C();
                what << "FillCircle(" << cx << ", " << cy << ", " << radius << ")";
                Tavrine_FillCircle(fast_.surface(), uint32_t(cx), uint32_t(cy), radius, r, g, b);
                PlainFillCircle(cx, cy, radius, r, g, b);
                break;
            }
            case 20: {
                int64_t xs[3], ys[3];
                for (int k = 0; k < 3; ++k) {
                    xs[k] = int32_t(Near(layout_.w));
                    ys[k] = int32_t(Near(layout_.h));
                }
                const uint32_t r = C(), g = C(), b = C();
                what << "FillTriangle(" << xs[0] << ", " << ys[0] << ", " << xs[1] << ", " << ys[1]
                     << ", " << xs[2] << ", " << ys[2] << ")";
                Tavrine_FillTriangle(fast_.surface(), uint32_t(xs[0]), uint32_t(ys[0]),
                                     uint32_t(xs[1]), uint32_t(ys[1]), uint32_t(xs[2]),
                                     uint32_t(ys[2]), r, g, b);
                tavrine_test::PlainTriangle(xs, ys, [&](int64_t x, int64_t y) {
                    if (Clipped() || (x >= 0 && y >= 0 && x < layout_.w && y < layout_.h))
                        Tavrine_SetPixel(plain_.surface(), uint32_t(x), uint32_t(y), r, g, b);
                });
                break;
            }
            case 21: {
                RandomImage image = MakeImage(layout_.w + 6, layout_.h + 6);
                const TavrineImage &im = image.image;
                uint32_t sx = rng_() % (im.width + 2), sy = rng_() % (im.height + 2);
                uint32_t w = rng_() % (im.width + 3), h = rng_() % (im.height + 3);
                if (rng_() % 8 == 0) w = uint32_t(rng_()), h = uint32_t(rng_());
                uint32_t x = X(), y = Y();
                if (!Clipped()) {
                    // The region, cut to the image, on the display.
                    sx = std::min(sx, im.width - 1), sy = std::min(sy, im.height - 1);
                    w = std::min({w, im.width - sx, layout_.w});
                    h = std::min({h, im.height - sy, layout_.h});
                    x = rng_() % (layout_.w - w + 1), y = rng_() % (layout_.h - h + 1);
                }
                const PlainBlitting b = Blitting();
                what << "Blit(" << x << ", " << y << ", " << im.width << "x" << im.height
                     << (im.alpha ? " with alpha" : "") << ", " << sx << ", " << sy << ", " << w
                     << ", " << h << ", flags " << b.flags << ")";
                Tavrine_Blit(fast_.surface(), x, y, &im, sx, sy, w, h, b.flags);
                tavrine_test::PlainBlit(plain_.surface(), {mode_, alpha_}, x, y, im, sx, sy, w, h,
                                        b);
                break;
            }
            case 22: {
                RandomImage image = MakeImage(layout_.w + 6, layout_.h + 6);
                const TavrineImage &im = image.image;
                uint32_t w = rng_() % (2 * layout_.w + 3), h = rng_() % (2 * layout_.h + 3);
                uint32_t x = X(), y = Y();
                if (!Clipped()) {
                    w = std::min(w, layout_.w), h = std::min(h, layout_.h);
                    x = rng_() % (layout_.w - w + 1), y = rng_() % (layout_.h - h + 1);
                }
                const PlainBlitting b = Blitting();
                what << "BlitScaled(" << x << ", " << y << ", " << w << ", " << h << ", "
                     << im.width << "x" << im.height << (im.alpha ? " with alpha" : "")
                     << ", flags " << b.flags << ")";
                Tavrine_BlitScaled(fast_.surface(), x, y, w, h, &im, b.flags);
                tavrine_test::PlainBlitScaled(plain_.surface(), {mode_, alpha_}, x, y, w, h, im, b);
                break;
            }
            case 23: {
                // Quarter turns, whose sine and cosine are exact; other angles are checked
                // against the library's own sine in the internal tests.
                const uint32_t side = std::min(layout_.w, layout_.h);
                RandomImage image = MakeImage(Clipped() ? layout_.w + 6 : (side + 1) / 2,
                                              Clipped() ? layout_.h + 6 : (side + 1) / 2);
                const TavrineImage &im = image.image;
                const uint32_t quarter = rng_() % 4;
                const int32_t angle = int32_t(quarter * 16384 + (rng_() % 3) * 65536);
                const int64_t cosines[] = {65536, 0, -65536, 0};
                const int64_t c = cosines[quarter], s = cosines[(quarter + 3) % 4];
                uint32_t scale = 65536, cx = X(), cy = Y();
                if (Clipped()) {
                    const uint32_t scales[] = {65536, 32768, 98304, 131072, 1, 65535, 200000};
                    scale = scales[rng_() % std::size(scales)];
                } else {
                    cx = layout_.w / 2, cy = layout_.h / 2;
                }
                const PlainBlitting b = Blitting();
                what << "BlitRotated(" << cx << ", " << cy << ", " << im.width << "x" << im.height
                     << (im.alpha ? " with alpha" : "") << ", angle " << angle << ", scale "
                     << scale << ", flags " << b.flags << ")";
                Tavrine_BlitRotated(fast_.surface(), cx, cy, &im, angle, scale, b.flags);
                tavrine_test::PlainBlitRotated(plain_.surface(), {mode_, alpha_}, layout_.w,
                                               layout_.h, cx, cy, im, c, s, scale, b);
                break;
            }
        }
        return what.str();
    }

    // The two surfaces hold the same pixels.
    testing::AssertionResult Same() const { return tavrine_test::SamePixels(fast_, plain_); }
    // Neither surface was written outside its display.
    testing::AssertionResult GuardsIntact() const {
        testing::AssertionResult fast = fast_.GuardsIntact();
        if (!fast) return fast << " (library's calls)";
        testing::AssertionResult plain = plain_.GuardsIntact();
        if (!plain) return plain << " (pixel-by-pixel path)";
        return testing::AssertionSuccess();
    }

  private:
    bool Clipped() const { return (mode_ & DM_CLIP) != 0; }

    // In the clipped modes anything at all, edges and wrapped values included; in the direct
    // ones the caller keeps to the display.
    uint32_t Coordinate(uint32_t extent) {
        if (!Clipped()) return rng_() % extent;
        switch (rng_() % 8) {
            case 0:
                return uint32_t(rng_());
            case 1:
                return extent + rng_() % 3;
            case 2:
                return uint32_t(0) - 1 - rng_() % 3;
            case 3:
                return rng_() % 2 == 0 ? 0 : extent - 1;
            default:
                return rng_() % extent;
        }
    }
    // Up to twice the extent beyond either edge in the clipped modes.
    uint32_t Near(uint32_t extent) {
        if (!Clipped()) return rng_() % extent;
        return uint32_t(int32_t(rng_() % (5 * extent)) - int32_t(2 * extent));
    }
    uint32_t X() { return Coordinate(layout_.w); }
    uint32_t Y() { return Coordinate(layout_.h); }
    // Only the low 8 bits count, so the high ones are random too.
    uint32_t C() { return uint32_t(rng_()); }

    // Every pixel of the display, whatever the mode: direct and solid.
    void PlainClear(uint32_t r, uint32_t g, uint32_t b) {
        Tavrine_SetDrawMode(DM_NOCLIP | DM_SOLID);
        for (uint32_t y = 0; y < layout_.h; ++y) {
            for (uint32_t x = 0; x < layout_.w; ++x)
                Tavrine_SetPixel(plain_.surface(), x, y, r, g, b);
        }
        Tavrine_SetDrawMode(mode_);
    }

    // From the smaller end to the larger. Coordinates past the display are dropped by the
    // clipped writer, so the walk stops there instead of running to 2^32.
    void PlainSpan(bool vertical, uint32_t fixed, uint32_t a, uint32_t b, uint32_t r, uint32_t g,
                   uint32_t bl) {
        const uint32_t lo = std::min(a, b), hi = std::max(a, b);
        const uint32_t extent = vertical ? layout_.h : layout_.w;
        for (uint64_t t = lo; t <= hi; ++t) {
            if (Clipped() && t >= extent) break;
            if (vertical) {
                Tavrine_SetPixel(plain_.surface(), fixed, uint32_t(t), r, g, bl);
            } else {
                Tavrine_SetPixel(plain_.surface(), uint32_t(t), fixed, r, g, bl);
            }
        }
    }

    // Every pixel of the box from the smaller corner to the larger for which keep(x, y, w, h)
    // holds, with x and y counted from the smaller corner and w, h the box's last offsets, row by
    // row. The corners are unsigned, so a box may run to 2^32; pixels past the display are dropped
    // by the clipped writer, so the walk stops there.
    template <class Keep>
    void PlainRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Keep keep, uint32_t r,
                   uint32_t g, uint32_t b) {
        const uint32_t left = std::min(x0, x1), top = std::min(y0, y1);
        const int64_t w = std::max(x0, x1) - left, h = std::max(y0, y1) - top;
        for (int64_t y = 0; y <= h && top + y < layout_.h; ++y) {
            for (int64_t x = 0; x <= w && left + x < layout_.w; ++x) {
                if (keep(x, y, w, h)) {
                    Tavrine_SetPixel(plain_.surface(), uint32_t(left + x), uint32_t(top + y), r, g,
                                     b);
                }
            }
        }
    }

    // Each row from the outline's leftmost to its rightmost point on it, as the walk plots them;
    // a direct mode's disc is cut to the display.
    void PlainFillCircle(int64_t cx, int64_t cy, uint32_t radius, uint32_t r, uint32_t g,
                         uint32_t b) {
        std::vector<int64_t> widths(size_t(radius) + 1, -1);
        tavrine_test::WalkPasses(radius, [&](int64_t i, int64_t y) {
            const tavrine_test::PassPoints p = tavrine_test::PointsOf(i, y);
            for (int k = 0; k < 8; ++k) {
                int64_t &w = widths[size_t(std::abs(p.ys[k]))];
                w = std::max(w, std::abs(p.xs[k]));
            }
        });
        for (int64_t t = -int64_t(radius); t <= int64_t(radius); ++t) {
            const int64_t w = widths[size_t(std::abs(t))];
            for (int64_t x = cx - w; x <= cx + w; ++x) {
                const int64_t y = cy + t;
                if (x < 0 || y < 0 || x >= layout_.w || y >= layout_.h) continue;
                Tavrine_SetPixel(plain_.surface(), uint32_t(x), uint32_t(y), r, g, b);
            }
        }
    }

    // Two frame starts `period` ticks apart, `elapsed` ticks of drawing, then the meter: rows 0-3
    // black, and a white bar on rows 1 and 2 from x = 1 to elapsed * (W - 2) / period, at most
    // W - 2, drawn direct and solid.
    void Frame() {
        const uint32_t period = 1 + rng_() % 50, elapsed = rng_() % 60;
        uint16_t *unused = nullptr;
        g_now = 1000;
        Tavrine_BeginDraw(&unused);
        g_now += period;
        Tavrine_BeginDraw(&unused);
        g_now += elapsed;
        uint16_t *surface = fast_.surface();
        Tavrine_EndDraw(&surface, 1);

        const uint32_t w = layout_.w;
        if (w < 2) return;
        Tavrine_SetDrawMode(DM_NOCLIP | DM_SOLID);
        const uint32_t rows = std::min(layout_.h, 4u);
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                Tavrine_SetPixel(plain_.surface(), x, y, 0, 0, 0);
        }
        const uint32_t length = std::min(uint32_t(uint64_t(elapsed) * (w - 2) / period), w - 2);
        for (uint32_t y = 1; y <= 2 && y < rows; ++y) {
            for (uint32_t x = std::min(1u, length); x <= std::max(1u, length); ++x) {
                Tavrine_SetPixel(plain_.surface(), x, y, 255, 255, 255);
            }
        }
        Tavrine_SetDrawMode(mode_);
    }

    static std::string Printable(const std::string &text) {
        std::ostringstream out;
        for (const unsigned char c : text) {
            if (c >= 0x20 && c < 0x7F) {
                out << c;
            } else {
                out << "\\x" << std::hex << unsigned(c) << std::dec;
            }
        }
        return out.str();
    }

    // Letters of both cases, digits, punctuation, characters the font lacks, bytes above 0x7F.
    std::string RandomText() {
        static constexpr char kPool[] = "AZaz09$+-*/=%\"'#@_(),.;:?!\\|{}<>[] &~\t\x80\xC9\xFF";
        std::string text(rng_() % 14, ' ');
        for (char &c : text)
            c = kPool[rng_() % (sizeof kPool - 1)];
        return text;
    }

    // Each character's set cells, row by row, in the cell 6 pixels on from the last.
    void PlainText(const std::string &text, uint32_t x, uint32_t y, uint32_t r, uint32_t g,
                   uint32_t b) {
        for (size_t i = 0; i < text.size(); ++i) {
            for (const Cell &cell : Glyphs()[static_cast<unsigned char>(text[i])]) {
                Tavrine_SetPixel(plain_.surface(), x + 6 * uint32_t(i) + cell.column, y + cell.row,
                                 r, g, b);
            }
        }
    }

    // An image of up to maxW x maxH pixels, padded rows, a few distinct colours (so that keys
    // match) packed in the display's format, and now and then an alpha plane of 0, 255 and
    // values between.
    struct RandomImage {
        std::vector<uint16_t> pixels;
        std::vector<uint8_t> alpha;
        TavrineImage image;
    };
    RandomImage MakeImage(uint32_t maxW, uint32_t maxH) {
        RandomImage out;
        const uint32_t w = 1 + rng_() % maxW, h = 1 + rng_() % maxH, pitch = w + rng_() % 3;
        out.pixels.resize(size_t(pitch) * h);
        uint16_t colours[4];
        for (uint16_t &c : colours)
            c = uint16_t(rng_() & (is555_ ? 0x7FFF : 0xFFFF));
        for (uint16_t &p : out.pixels)
            p = colours[rng_() % 4];
        if (rng_() % 2 == 0) {
            out.alpha.resize(out.pixels.size());
            for (uint8_t &a : out.alpha) {
                const uint32_t pick = rng_() % 4;
                a = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(rng_());
            }
        }
        out.image = TavrineImage{out.pixels.data(), out.alpha.empty() ? nullptr : out.alpha.data(),
                                 w, h, pitch};
        // The key: one of the colours, or one the image does not hold.
        const uint16_t key = rng_() % 4 == 0 ? uint16_t(0x0821) : colours[rng_() % 4];
        uint32_t r, g, b;
        tavrine_test::UnpackPlain(key, is555_, r, g, b);
        Tavrine_SetColourKey(r | (rng_() & 0xFF00), g, b);
        key_ = uint16_t(is555_ ? (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3
                               : (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
        return out;
    }
    PlainBlitting Blitting() { return PlainBlitting{uint32_t(rng_() % 8), key_, is555_}; }

    // Smaller or larger than the display, either row order, either header size, and now and then
    // cut short.
    Bytes RandomBmp() {
        const uint32_t w = rng_() % (layout_.w + 8), h = rng_() % (layout_.h + 8);
        tavrine_test::BmpOptions options;
        if (rng_() % 2) options.TopDown();
        if (rng_() % 3 == 0) options.InfoHeader(124);
        Bytes file = tavrine_test::BmpFile(tavrine_test::RandomPicture(w, h, rng_()), options);
        if (rng_() % 4 == 0) file.resize(54 + rng_() % (file.size() - 53));
        return file;
    }

    // A window anywhere, lines longer than the image, runs of random length across line ends,
    // and now and then a stream cut short.
    Bytes RandomPcx() {
        const uint32_t w = 1 + rng_() % (layout_.w + 8), h = 1 + rng_() % (layout_.h + 8);
        const uint32_t bytesPerLine = w + rng_() % 3;
        const uint16_t xmin = uint16_t(rng_() % 100), ymin = uint16_t(rng_() % 100);
        Bytes stream(size_t(bytesPerLine) * h);
        uint8_t index = uint8_t(rng_());
        for (uint8_t &v : stream)
            v = rng_() % 4 == 0 ? index = uint8_t(rng_()) : index;
        Bytes encoded = tavrine_test::PcxEncode(stream, bytesPerLine, &rng_);
        if (rng_() % 4 == 0) encoded.resize(rng_() % (encoded.size() + 1));
        const tavrine_test::PcxHeader header{xmin, ymin, uint16_t(xmin + w - 1),
                                             uint16_t(ymin + h - 1), uint16_t(bytesPerLine)};
        return tavrine_test::PcxFile(header, encoded, tavrine_test::TestPalette());
    }

    // The loader on one surface; on the other the file read byte by byte, every pixel drawn with
    // Tavrine_SetPixel in the checked variant of the mode (the loaders never draw off the display,
    // whatever the mode), where a direct mode is not cut by the clip rectangle.
    void Load(const Bytes &file, tavrine_test::Loader load, tavrine_test::Reference reference) {
        const tavrine_test::TempFile f(file);
        const int32_t loaded = load(f.path(), fast_.surface());
        Tavrine_SetDrawMode(mode_ | DM_CLIP);
        if (!Clipped()) Tavrine_ResetClip();
        EXPECT_EQ(loaded, reference(file, plain_.surface()));
        Tavrine_SetClip(clip_[0], clip_[1], clip_[2], clip_[3]);
        Tavrine_SetDrawMode(mode_);
    }

    Layout layout_;
    GuardedDisplay fast_, plain_;
    std::mt19937 rng_;
    int32_t mode_;
    uint32_t alpha_ = 255;
    std::array<uint32_t, 4> clip_ = {0, 0, UINT32_MAX, UINT32_MAX};  // corners as last set
    bool is555_;
    uint16_t key_ = 0;
};

class Equivalence : public tavrine_test::DrawStateTest {
  protected:
    void TearDown() override {
        TavrineHost_SetTickSource(nullptr);
        DrawStateTest::TearDown();
    }
};

// After every call both the pixels and the guards are checked, so that a difference or a stray
// write is reported with the call that made it.
TEST_F(Equivalence, FastPathsMatchThePixelByPixelPath) {
    Glyphs();
    TavrineHost_SetTickSource(Now);
    uint32_t seed = 2024;
    for (const Layout &l : kLayouts) {
        for (const uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
            Sequence sequence(l, format, seed++);
            for (int i = 0; i < 400; ++i) {
                const std::string call = sequence.Step();
                ASSERT_TRUE(sequence.Same())
                    << call << " (step " << i << ") on " << l.w << "x" << l.h << " pitches "
                    << l.xPitch << ", " << l.yPitch << ", format " << format;
                ASSERT_TRUE(sequence.GuardsIntact())
                    << call << " (step " << i << ") on " << l.w << "x" << l.h << " pitches "
                    << l.xPitch << ", " << l.yPitch << ", format " << format;
            }
        }
    }
}

}  // namespace
