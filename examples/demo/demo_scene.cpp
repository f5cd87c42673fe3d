// The demo's scene (demo_scene.h): every panel of the layout, drawn with the core's calls.
#include "demo_scene.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tavrine_demo {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kMeterRows = 4;  // the load meter's rows at the top
constexpr ImageSize kLargestImage = std::end(kImageSizes)[-1];
// The texts drawn larger are drawn at the font's size on an image of this many pixels first.
constexpr uint32_t kTextPixels = (6 * kMostTextLength - 1) * kTextHeight;
constexpr Rgb kKey{255, 0, 255};  // the sprites' colour key

uint32_t Less(uint32_t a, uint32_t b) {
    return a > b ? a - b : 0;
}

uint32_t Middle(uint32_t start, uint32_t length) {
    return start + length / 2;
}

// From 0 up to `span` and back down as `t` counts on, one step a count.
uint32_t Bounce(uint32_t t, uint32_t span) {
    if (span == 0) return 0;
    const uint32_t phase = t % (2 * span);
    return phase <= span ? phase : 2 * span - phase;
}

// The point `along` pixels clockwise round the edge of `a` from its top-left corner, `along` being
// less than the edge's length, 2 * (width - 1 + height - 1).
void PointOnEdge(const Box &a, uint32_t along, uint32_t &x, uint32_t &y) {
    const uint32_t w = a.width - 1, h = a.height - 1;
    if (along < w) {
        x = a.x + along, y = a.y;
    } else if (along < w + h) {
        x = a.x + w, y = a.y + along - w;
    } else if (along < 2 * w + h) {
        x = a.x + w - (along - w - h), y = a.y + h;
    } else {
        x = a.x, y = a.y + h - (along - 2 * w - h);
    }
}

void ClipTo(const Box &b) {
    Tavrine_SetClip(b.x, b.y, b.right() - 1, b.bottom() - 1);
}

size_t PicturePixels(const Layout &l) {
    return size_t(l.image.width) * l.image.height;
}

size_t SpritePixels(const Layout &l) {
    return l.spriteSide < 4 ? 0 : size_t(l.spriteSide) * l.spriteSide;
}

}  // namespace

SceneMemorySize SceneMemoryFor(const Layout &l) {
    return {2 * PicturePixels(l) + 2 * SpritePixels(l) + kTextPixels, SpritePixels(l)};
}

Layout LayOutScene(uint32_t width, uint32_t height) {
    char version[15];
    Tavrine_GetVersion(version);
    return LayOut(width, height, version);
}

ImageSize ScaledPictureSize(const Layout &l) {
    ImageSize pick = kImageSizes[0];
    for (const ImageSize size : kImageSizes) {
        pick = size;
        if (size.width >= l.spriteSide) break;
    }
    return pick;
}

Scene::Scene(const Layout &layout, uint32_t width, uint32_t height, bool is555,
             const SceneMemory &memory)
    : l_(layout), width_(width), height_(height), is555_(is555) {
    // The two base colours whose hues cycle: an orange through HSL, a teal through HSV.
    Tavrine_RGB2HSL(255, 140, 0, &orange_[0], &orange_[1], &orange_[2]);
    Tavrine_RGB2HSV(0, 200, 170, &teal_[0], &teal_[1], &teal_[2]);
    const SceneMemorySize need = SceneMemoryFor(l_);
    if (memory.pixels == nullptr || memory.pixelCount < need.pixels ||
        (need.alpha != 0 && (memory.alpha == nullptr || memory.alphaCount < need.alpha))) {
        return;
    }
    std::fill(memory.pixels, memory.pixels + need.pixels, uint16_t(0));
    std::fill(memory.alpha, memory.alpha + need.alpha, uint8_t(0));
    uint16_t *next = memory.pixels;
    const uint32_t w = l_.image.width, h = l_.image.height, n = l_.spriteSide;
    for (TavrineImage &picture : pictures_) {
        picture = {next, nullptr, w, h, w};
        next += PicturePixels(l_);
    }
    if (SpritePixels(l_) != 0) {
        figure_ = {next, nullptr, n, n, n};
        glow_ = {next + SpritePixels(l_), memory.alpha, n, n, n};
        next += 2 * SpritePixels(l_);
    }
    textPixels_ = next;
    MakeSprites();
}

bool Scene::LoadPictures(PictureLoader load, void *user) {
    if (pictures_[0].pixels == nullptr) return false;
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    bool read = true;
    for (int i = 0; i < 2; ++i) {
        TavrineImage &picture = pictures_[i];
        if (Tavrine_SetTarget(&picture) == 0 || load(i, picture.pixels, user) == 0) read = false;
    }
    Tavrine_SetTarget(nullptr);
    return read;
}

void Scene::Draw(uint16_t *s, uint32_t frame) {
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    const Rgb background = HsvCycle(frame / 2, 140, 48);
    Tavrine_ClearScreen(s, background.r, background.g, background.b);

    Pictures(s);
    Lines(s, l_.cells[kLinesCell].area, frame);
    Circles(s, l_.cells[kCirclesCell].area, frame);
    Magnifier(s, l_.cells[kMagnifierCell].area, frame);
    Stars(s, l_.cells[kStarsCell].area, frame);
    Blend(s, l_.cells[kAlphaCell].area, frame);
    Shapes(s, l_.shapes, frame);
    Sprites(s, frame);
    HueBars(s, frame);
    Labels(s, frame);
    Corner(s, frame);
    Border(s);
}

Rgb Scene::HslCycle(uint32_t shift, uint32_t s, uint32_t l) const {
    Rgb c;
    Tavrine_HSL2RGB((orange_[0] + shift) & 255, s, l, &c.r, &c.g, &c.b);
    return c;
}

Rgb Scene::HsvCycle(uint32_t shift, uint32_t s, uint32_t v) const {
    Rgb c;
    Tavrine_HSV2RGB((teal_[0] + shift) & 255, s, v, &c.r, &c.g, &c.b);
    return c;
}

// The two pictures in the middle of their cells, left out where the layout finds they do not fit
// the display whole.
void Scene::Pictures(uint16_t *s) {
    if (!l_.picturesFit || pictures_[0].pixels == nullptr) return;
    for (int i = 0; i < 2; ++i) {
        const Box &box = l_.pictures[i];
        Tavrine_Blit(s, box.x, box.y, &pictures_[i], 0, 0, box.width, box.height, 0);
    }
}

// A turning star of spokes, joined at their tips into a polygon.
void Scene::Lines(uint16_t *s, const Box &a, uint32_t frame) {
    constexpr int kSpokes = 12;
    const int cx = int(Middle(a.x, a.width)), cy = int(Middle(a.y, a.height));
    const double outer = std::max(int(std::min(a.width, a.height) / 2) - 1, 1);
    int lastX = 0, lastY = 0;
    for (int i = 0; i <= kSpokes; ++i) {
        const double angle = frame * 0.03 + i * 2 * kPi / kSpokes;
        const double radius = i % 2 == 0 ? outer : outer * 0.53;
        const int x = cx + int(std::lround(radius * std::cos(angle)));
        const int y = cy + int(std::lround(radius * std::sin(angle)));
        const Rgb colour = HsvCycle(frame * 2 + uint32_t(i) * 20, 255, 255);
        if (i < kSpokes) Tavrine_Line(s, cx, cy, x, y, colour.r, colour.g, colour.b);
        if (i > 0) Tavrine_Line(s, lastX, lastY, x, y, 255, 255, 255);
        lastX = x;
        lastY = y;
    }
}

// Rings that grow out from the middle.
void Scene::Circles(uint16_t *s, const Box &a, uint32_t frame) {
    const uint32_t cx = Middle(a.x, a.width), cy = Middle(a.y, a.height);
    const Rings radii = RingRadii(a.width, a.height, frame);
    for (uint32_t ring = 0; ring < radii.size(); ++ring) {
        const Rgb colour = HslCycle(ring * 40 + frame, 255, 128);
        Tavrine_Circle(s, cx, cy, radii[ring], colour.r, colour.g, colour.b);
    }
}

// One circle around the display's last pixel, of which the clipped mode keeps a quarter.
void Scene::Corner(uint16_t *s, uint32_t frame) {
    const uint32_t radius = Less(l_.cornerRadius, kCornerGrowth) + frame % (kCornerGrowth + 1);
    Tavrine_Circle(s, width_ - 1, height_ - 1, std::min(radius, l_.cornerRadius), 255, 255, 0);
}

// Reads a patch of the photograph back pixel by pixel and draws it three times larger. It reads
// the photograph's image, not the display, whose rows a strip may not have: a row of the patch at
// a time, since the image is read as the target and the display drawn on after.
void Scene::Magnifier(uint16_t *s, const Box &a, uint32_t frame) {
    constexpr uint32_t kZoom = 3;
    const Box &photo = l_.pictures[0];
    TavrineImage &image = pictures_[0];
    if (image.pixels == nullptr) return;
    const uint32_t width = std::clamp<uint32_t>(a.width / kZoom, 1u, photo.width);
    const uint32_t height = std::clamp<uint32_t>(a.height / kZoom, 1u, photo.height);
    const uint32_t fromX = frame % (photo.width - width + 1);
    const uint32_t fromY = (photo.height - height) / 2;
    const uint32_t sx = photo.x + fromX, sy = photo.y + fromY;
    const uint32_t ox = a.x + (a.width - std::min(a.width, width * kZoom)) / 2;
    const uint32_t oy = a.y + (a.height - std::min(a.height, height * kZoom)) / 2;
    Rgb row[kLargestImage.width];
    for (uint32_t y = 0; y < height; ++y) {
        Tavrine_SetTarget(&image);
        for (uint32_t x = 0; x < width; ++x) {
            Rgb &p = row[x];
            p = {};
            Tavrine_GetPixel(image.pixels, fromX + x, fromY + y, &p.r, &p.g, &p.b);
        }
        Tavrine_SetTarget(nullptr);
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t line = 0; line < kZoom; ++line) {
                Tavrine_HLine(s, ox + x * kZoom, ox + x * kZoom + kZoom - 1, oy + y * kZoom + line,
                              row[x].r, row[x].g, row[x].b);
            }
        }
    }
    // Where the patch comes from.
    Tavrine_HLine(s, sx, sx + width - 1, sy - 1, 255, 255, 0);
    Tavrine_HLine(s, sx, sx + width - 1, sy + height, 255, 255, 0);
}

// A field of single pixels drifting left, nearer ones faster and brighter.
void Scene::Stars(uint16_t *s, const Box &a, uint32_t frame) {
    if (a.width == 0 || a.height == 0) return;
    const uint32_t count = std::clamp<uint32_t>(a.width * a.height / 70, 10u, 4000u);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t depth = 1 + (seed >> 8) % 3;
        const uint32_t start = (seed >> 12) % a.width;
        const uint32_t x = (start + a.width - frame * depth % a.width) % a.width;
        seed = seed * 1103515245u + 12345u;
        const uint32_t y = (seed >> 12) % a.height;
        const uint32_t v = 85 * depth;
        Tavrine_SetPixel(s, a.x + x, a.y + y, v, v, v);
    }
}

// The two bars of one-pixel columns, their hues from the two colour models.
void Scene::HueBars(uint16_t *s, uint32_t frame) {
    const Box &hsl = l_.hslBar, &hsv = l_.hsvBar;
    if (hsl.width == 0 || hsl.height == 0) return;
    for (uint32_t i = 0; i < hsl.width; ++i) {
        const uint32_t shift = i * 256 / hsl.width + frame;
        const Rgb a = HslCycle(shift, 255, 128);
        Tavrine_VLine(s, hsl.x + i, hsl.y, hsl.bottom() - 1, a.r, a.g, a.b);
        const Rgb b = HsvCycle(shift, 255, 255);
        Tavrine_VLine(s, hsv.x + i, hsv.y, hsv.bottom() - 1, b.r, b.g, b.b);
    }
}

// Coloured stripes under a translucent band that sweeps down over them, its opacity
// breathing, all inside the panel.
void Scene::Blend(uint16_t *s, const Box &a, uint32_t frame) {
    if (a.width == 0 || a.height == 0) return;
    constexpr uint32_t kStripes = 6;
    for (uint32_t x = 0; x < a.width; ++x) {
        const Rgb c = HslCycle(x * kStripes / a.width * 256 / kStripes, 255, 128);
        Tavrine_VLine(s, a.x + x, a.y, a.bottom() - 1, c.r, c.g, c.b);
    }
    const uint32_t band = l_.bandHeight;
    const uint32_t top = l_.sweep.y + (frame * 2) % (l_.sweep.height - band + 1);
    const uint32_t alpha =
        std::min(96 + uint32_t(64 * (1 + std::sin(frame * 0.05))), kMostBandAlpha);
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_SetAlpha(alpha);
    for (uint32_t y = top; y < top + band; ++y)
        Tavrine_HLine(s, l_.sweep.x, l_.sweep.right() - 1, y, 255, 255, 255);
    Tavrine_SetAlpha(255);
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    const uint32_t scale = l_.bandTextScale, height = kTextHeight * scale;
    const ShortText text = BandText(alpha, Less(a.width, 4 * scale), scale);
    Print(s, {text, {a.x + 2 * scale, top + (band - std::min(band, height)) / 2, 0, 0}, scale},
          {0, 0, 96});
}

// Filled shapes cut to their panel by the clip rectangle: a triangle whose corners run round
// the panel's edge, a square that grows and shrinks in its outline, and a disc blended over
// them that swings from side to side, cut where it passes the edge. Only whole numbers from
// the frame count, so that every processor draws the same picture.
void Scene::Shapes(uint16_t *s, const Box &a, uint32_t frame) {
    if (a.width < 4 || a.height < 4) return;
    const uint32_t right = a.right() - 1, bottom = a.bottom() - 1;
    Tavrine_SetClip(a.x, a.y, right, bottom);
    Tavrine_FillRect(s, a.x, a.y, right, bottom, 16, 24, 48);

    const uint32_t edge = 2 * (a.width - 1 + a.height - 1);
    uint32_t x[3], y[3];
    for (uint32_t i = 0; i < 3; ++i)
        PointOnEdge(a, (frame * 2 + i * edge / 3) % edge, x[i], y[i]);
    const Rgb corner = HsvCycle(frame, 160, 230);
    Tavrine_FillTriangle(s, x[0], y[0], x[1], y[1], x[2], y[2], corner.r, corner.g, corner.b);

    const uint32_t cx = Middle(a.x, a.width), cy = Middle(a.y, a.height);
    const uint32_t most = std::min(a.width, a.height) / 2 - 1;  // half the outline's side
    const uint32_t half = 1 + Bounce(frame / 2, most - 1);
    Tavrine_Rect(s, cx - most, cy - most, cx + most, cy + most, 255, 255, 255);
    const Rgb square = HslCycle(frame * 3 + 128, 255, 110);
    Tavrine_FillRect(s, cx - half, cy - half, cx + half - 1, cy + half - 1, square.r, square.g,
                     square.b);

    const uint32_t radius = std::max<uint32_t>(std::min(a.width, a.height) / 4, 2u);
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_SetAlpha(160);
    Tavrine_FillCircle(s, a.x + Bounce(frame, a.width - 1), cy, radius, 255, 220, 64);
    Tavrine_SetAlpha(255);
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    Tavrine_ResetClip();
}

// The sprite images, square and spriteSide a side, drawn once through the library onto images
// of the display's format: a figure on the colour key (a disc with a wedge cut out and an eye
// above it, so that each flip shows), and a glow whose alpha plane falls off from the middle.
void Scene::MakeSprites() {
    const uint32_t n = l_.spriteSide;
    if (n < 4 || figure_.pixels == nullptr) return;
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    if (Tavrine_SetTarget(&figure_) != 0) {
        uint16_t *f = figure_.pixels;
        const uint32_t c = n / 2, last = n - 1;
        Tavrine_FillRect(f, 0, 0, last, last, kKey.r, kKey.g, kKey.b);
        Tavrine_FillCircle(f, c, c, c - 1, 255, 210, 0);
        Tavrine_FillTriangle(f, c, c, last + 1, c - n / 4, last + 1, c + n / 4, kKey.r, kKey.g,
                             kKey.b);
        Tavrine_FillCircle(f, c, c - n / 4, n / 12, 40, 40, 80);
        sprites_ = true;
    }
    if (Tavrine_SetTarget(&glow_) != 0) {
        uint16_t *g = glow_.pixels;
        Tavrine_FillRect(g, 0, 0, n - 1, n - 1, 255, 255, 255);
        Tavrine_FillCircle(g, n / 2, n / 2, n / 4, 255, 64, 160);
    } else {
        sprites_ = false;
    }
    Tavrine_SetTarget(nullptr);
    // Opaque in the middle to clear at the inscribed circle, counted in half pixels.
    const uint32_t r2 = n * n;
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x < n; ++x) {
            const uint32_t dx = 2 * x + 1 > n ? 2 * x + 1 - n : n - 2 * x - 1;
            const uint32_t dy = 2 * y + 1 > n ? 2 * y + 1 - n : n - 2 * y - 1;
            const uint32_t d2 = dx * dx + dy * dy;
            glow_.alpha[x + y * n] = uint8_t(d2 >= r2 ? 0 : 255 - 255 * d2 / r2);
        }
    }
}

// The four sprites, each clipped to its box: the figure keyed over a chequerboard and flipped
// another way every half second, the glow and its shadow drifting over a gradient, the figure
// turning, and the picture the caller gave (or, without it, the figure) stretched one way
// and squashed the other. All from whole numbers.
void Scene::Sprites(uint16_t *s, uint32_t frame) {
    if (!sprites_) return;
    const uint32_t n = l_.spriteSide;
    Tavrine_SetColourKey(kKey.r, kKey.g, kKey.b);

    const Box &k = l_.sprites[kKeyedSprite];
    ClipTo(k);
    const uint32_t square = std::max<uint32_t>(n / 6, 2u);
    for (uint32_t y = 0; y < k.height; y += square) {
        for (uint32_t x = 0; x < k.width; x += square) {
            const uint32_t v = (x / square + y / square) % 2 == 0 ? 60 : 110;
            Tavrine_FillRect(s, k.x + x, k.y + y, k.x + x + square - 1, k.y + y + square - 1, v, v,
                             v + 40);
        }
    }
    constexpr uint32_t kFlips[] = {TAVRINE_BLIT_FLIP_X, TAVRINE_BLIT_FLIP_X | TAVRINE_BLIT_FLIP_Y,
                                   TAVRINE_BLIT_FLIP_Y, 0};
    Tavrine_Blit(s, Middle(k.x, k.width) - n / 2, Middle(k.y, k.height) - n / 2, &figure_, 0, 0, n,
                 n, TAVRINE_BLIT_KEY | kFlips[frame / 30 % 4]);

    const Box &a = l_.sprites[kAlphaSprite];
    ClipTo(a);
    for (uint32_t x = 0; x < a.width; ++x) {
        const uint32_t v = x * 255 / std::max<uint32_t>(a.width - 1, 1u);
        Tavrine_VLine(s, a.x + x, a.y, a.bottom() - 1, v, 255 - v, 96);
    }
    // Its alpha plane as a mask draws its shadow, down and to the right.
    const uint32_t gx = a.x + Bounce(frame, a.width - n),
                   gy = a.y + Bounce(frame / 2, a.height - n);
    Tavrine_DrawMask(s, gx + n / 8, gy + n / 8, glow_.alpha, n, n, n, 0, 0, 32);
    Tavrine_Blit(s, gx, gy, &glow_, 0, 0, n, n, 0);

    const Box &t = l_.sprites[kTurningSprite];
    ClipTo(t);
    Tavrine_FillRect(s, t.x, t.y, t.right() - 1, t.bottom() - 1, 24, 40, 72);
    // At 1/sqrt(2) of its size the turned square reaches no farther than its own half side.
    constexpr uint32_t kInscribed = 46341;
    Tavrine_BlitRotated(s, Middle(t.x, t.width), Middle(t.y, t.height), &figure_,
                        int32_t(frame * 512 % 65536), kInscribed, TAVRINE_BLIT_KEY);

    const Box &z = l_.sprites[kScaledSprite];
    ClipTo(z);
    Tavrine_FillRect(s, z.x, z.y, z.right() - 1, z.bottom() - 1, 72, 40, 24);
    const uint32_t w = n / 4 + Bounce(frame, n - n / 4),
                   h = n / 4 + Bounce(frame + n / 2, n - n / 4);
    const bool picture = scaledPicture_ != nullptr;
    Tavrine_BlitScaled(s, Middle(z.x, z.width) - w / 2, Middle(z.y, z.height) - h / 2, w, h,
                       picture ? scaledPicture_ : &figure_, picture ? 0 : TAVRINE_BLIT_KEY);
    Tavrine_ResetClip();
}

// Text larger than the font: drawn once at the font's size on an image of its own, over a key that
// cannot be its colour (red's top bit turned, which every format keeps), and scaled onto the
// display with the key left out, each of the font's pixels a square.
void Scene::Print(uint16_t *s, const Text &t, const Rgb &c) {
    const uint32_t x0 = t.box.x, y0 = t.box.y;
    if (t.scale <= 1) {
        Tavrine_PrintString(s, t.text.c_str(), x0, y0, c.r, c.g, c.b);
        return;
    }
    const uint32_t width = TextWidth(t.text.view());
    if (width == 0 || textPixels_ == nullptr) return;
    const TavrineImage text{textPixels_, nullptr, width, kTextHeight, width};
    const Rgb key{static_cast<unsigned char>(c.r ^ 0x80), c.g, c.b};
    Tavrine_SetTarget(&text);
    Tavrine_ClearScreen(textPixels_, key.r, key.g, key.b);
    Tavrine_PrintString(textPixels_, t.text.c_str(), 0, 0, c.r, c.g, c.b);
    Tavrine_SetTarget(nullptr);
    Tavrine_SetColourKey(key.r, key.g, key.b);
    Tavrine_BlitScaled(s, x0, y0, width * t.scale, kTextHeight * t.scale, &text, TAVRINE_BLIT_KEY);
}

void Scene::Labels(uint16_t *s, uint32_t frame) {
    const Rgb white{255, 255, 255};
    Print(s, l_.title, HslCycle(frame, 255, 160));
    // The meter is the bar across the top: how much of the last frame period this frame's
    // drawing took.
    Print(s, l_.meterLabel, white);
    for (const Cell &c : l_.cells)
        Print(s, c.label, white);
    Print(s, l_.hslLabel, white);
    Print(s, l_.hsvLabel, white);
    const ShortText status = StatusText(frame, width_, height_, is555_, l_.status.width, l_.scale);
    Print(s, {status, l_.status, l_.scale}, white);
}

// The display's edge, drawn in a direct mode: every pixel of it is known to be on the display.
void Scene::Border(uint16_t *s) {
    if (width_ < 2 || height_ <= kMeterRows) return;
    const uint32_t right = width_ - 1, bottom = height_ - 1;
    Tavrine_SetDrawMode(DM_NOCLIP | DM_SOLID);
    Tavrine_HLine(s, 0, right, bottom, 128, 128, 128);
    Tavrine_VLine(s, 0, kMeterRows, bottom, 128, 128, 128);
    Tavrine_VLine(s, right, kMeterRows, bottom, 128, 128, 128);
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
}

}  // namespace tavrine_demo
