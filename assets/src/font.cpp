// Fonts: TrueType, OpenType, BDF and PCF through FreeType, PSF through the reader of psf_reader.h.
// Each glyph is rendered once, the first time it is drawn or measured, into the font's cache (an
// arena of coverage bytes and a table of glyphs); later calls find it there and render or
// allocate nothing. Drawing is one Tavrine_DrawMask a glyph.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "asset_support.h"
#include "psf_reader.h"
#include "tavrine.h"
#include "tavrine_assets.h"
#include "utf8.h"

namespace tavrine_assets {
namespace {

constexpr uint32_t kLargestPixelSize = 1024;
// Font files are read whole; none of the formats needs more, and a PSF unpacks to far less.
constexpr uint64_t kLargestFontBytes = uint64_t(64) << 20;
constexpr size_t kLargestPsfBytes = size_t(4) << 20;

struct Glyph {
    int32_t left = 0, top = 0;  // the bitmap's corner from the pen, up from the baseline
    uint32_t width = 0, height = 0;
    size_t offset = 0;    // of its coverage bytes in the arena, width a row
    int64_t advance = 0;  // 26.6 fixed point
    uint32_t index = 0;   // the font's glyph index, for kerning
};

// gzip-compressed bytes unpacked, up to `limit`; false when they are damaged or larger.
bool Gunzip(const std::string &path, const tavrine_assets::Buffer &in, size_t limit,
            tavrine_assets::Buffer &out) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Fail(path + ": cannot start zlib");
    z.next_in = const_cast<Bytef *>(in.data());
    z.avail_in = uInt(std::min<size_t>(in.size(), UINT32_MAX));
    out.resize(limit);
    z.next_out = out.data();
    z.avail_out = uInt(limit);
    const int status = inflate(&z, Z_FINISH);
    const size_t produced = limit - z.avail_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        return Fail(path + (status == Z_BUF_ERROR && produced == limit
                                ? ": unpacks to more than a console font can be"
                                : ": damaged gzip data"));
    }
    out.resize(produced);
    return true;
}

}  // namespace
}  // namespace tavrine_assets

struct TavrineAssetsFont {
    // FreeType's faces, or the PSF font.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    tavrine_assets::Buffer file;  // FreeType reads the face from it for as long as it is open
    bool kerning = false;
    bool psf = false;
    tavrine_assets::PsfFont psfFont;

    int32_t ascent = 0, lineHeight = 0;
    // The cache: glyphs of characters below 256 by table, the others by map.
    std::vector<tavrine_assets::Glyph> glyphs;
    std::array<int32_t, 256> latin;
    std::unordered_map<uint32_t, uint32_t> others;
    std::vector<uint8_t> arena;
    // Kerning of the pairs last met, by a hash of the pair: FreeType looks each pair up in the
    // font's table (and scales it) every time it is asked, a seventh of drawing a warm line.
    struct KerningPair {
        uint32_t left = 0, right = 0;  // glyph indices; 0 (the missing glyph) is never kerned
        int64_t delta = 0;             // 26.6 fixed point
    };
    std::array<KerningPair, 1024> kerned{};

    ~TavrineAssetsFont() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

namespace tavrine_assets {
namespace {

std::string FreeTypeError(FT_Error error) {
    const char *text = FT_Error_String(error);
    return text != nullptr ? text : "FreeType error " + std::to_string(error);
}

Glyph RenderPsf(TavrineAssetsFont &font, uint32_t character) {
    const PsfFont &psf = font.psfFont;
    Glyph g;
    g.index = PsfGlyph(psf, character);
    g.width = psf.width;
    g.height = psf.height;
    g.top = int32_t(psf.height);
    g.advance = int64_t(psf.width) << 6;
    g.offset = font.arena.size();
    const uint8_t *bits = psf.bitmaps.data() + size_t(g.index) * psf.glyphBytes;
    for (uint32_t y = 0; y < psf.height; ++y) {
        for (uint32_t x = 0; x < psf.width; ++x) {
            const bool set = (bits[y * psf.rowBytes + x / 8] >> (7 - x % 8) & 1) != 0;
            font.arena.push_back(set ? 255 : 0);
        }
    }
    return g;
}

Glyph RenderFreeType(TavrineAssetsFont &font, uint32_t character) {
    FT_Face face = font.face;
    Glyph g;
    g.index = FT_Get_Char_Index(face, character);
    if (g.index == 0) g.index = FT_Get_Char_Index(face, kReplacementCharacter);
    // Glyph 0 is the font's missing-glyph box.
    if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bitmap = slot->bitmap;
    g.advance = slot->advance.x;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        return g;  // colour bitmaps (emoji) are not drawn
    }
    // A bitmap font's glyph may give a size and no bits at all.
    if (bitmap.buffer == nullptr) return g;
    g.width = bitmap.width;
    g.height = bitmap.rows;
    g.offset = font.arena.size();
    const unsigned levels = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? bitmap.num_grays : 2;
    for (uint32_t y = 0; y < g.height; ++y) {
        const ptrdiff_t step = bitmap.pitch;
        const unsigned char *row = step >= 0 ? bitmap.buffer + y * size_t(step)
                                             : bitmap.buffer + (g.height - 1 - y) * size_t(-step);
        for (uint32_t x = 0; x < g.width; ++x) {
            unsigned v;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                v = (row[x / 8] >> (7 - x % 8) & 1) != 0 ? 255 : 0;
            } else {
                v = levels == 256 ? row[x] : row[x] * 255u / (levels - 1);
            }
            font.arena.push_back(uint8_t(v));
        }
    }
    return g;
}

const Glyph &GlyphOf(TavrineAssetsFont &font, uint32_t character) {
    int32_t *slot = character < 256 ? &font.latin[character] : nullptr;
    if (slot != nullptr && *slot >= 0) return font.glyphs[size_t(*slot)];
    if (slot == nullptr) {
        const auto it = font.others.find(character);
        if (it != font.others.end()) return font.glyphs[it->second];
    }
    font.glyphs.push_back(font.psf ? RenderPsf(font, character) : RenderFreeType(font, character));
    const uint32_t index = uint32_t(font.glyphs.size() - 1);
    if (slot != nullptr) {
        *slot = int32_t(index);
    } else {
        font.others.emplace(character, index);
    }
    return font.glyphs.back();
}

// The horizontal kerning of a pair of glyph indices (neither 0), from the font's cache of pairs
// or else from FreeType (0 where it has none).
int64_t Kerning(TavrineAssetsFont &font, uint32_t left, uint32_t right) {
    auto &pair = font.kerned[(left * 0x9E3779B1u ^ right) * 0x85EBCA6Bu >> 22];
    if (pair.left == left && pair.right == right) return pair.delta;
    FT_Vector delta{};
    if (FT_Get_Kerning(font.face, left, right, FT_KERNING_DEFAULT, &delta) != 0) delta.x = 0;
    pair = {left, right, int64_t(delta.x)};
    return pair.delta;
}

// Walks the text as DrawText lays it out, calling place(glyph, x, y) with each glyph's bitmap
// corner relative to the text's origin; returns the longest line's advance and the line count.
template <class Place>
void Layout(TavrineAssetsFont &font, const char *utf8, uint32_t &width, uint32_t &lines,
            Place place) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8);
    int64_t pen = 0, widest = 0;
    uint32_t line = 0, previous = 0;
    bool any = false;
    while (true) {
        const uint32_t c = NextCharacter(s);
        if (c == 0) break;
        any = true;
        if (c == '\n') {
            widest = std::max(widest, (pen + 32) >> 6);
            pen = 0;
            previous = 0;
            ++line;
            continue;
        }
        const Glyph &g = GlyphOf(font, c);
        if (font.kerning && previous != 0 && g.index != 0) pen += Kerning(font, previous, g.index);
        place(g, ((pen + 32) >> 6) + g.left,
              int64_t(font.ascent) + int64_t(line) * font.lineHeight - g.top);
        pen += g.advance;
        previous = g.index;
    }
    widest = std::max(widest, (pen + 32) >> 6);
    width = uint32_t(std::max<int64_t>(widest, 0));
    lines = any ? line + 1 : 0;
}

bool OpenFreeType(const std::string &path, TavrineAssetsFont &font, uint32_t pixelSize) {
    FT_Error error = FT_Init_FreeType(&font.library);
    if (error != 0) return Fail(path + ": cannot start FreeType: " + FreeTypeError(error));
    error = FT_New_Memory_Face(font.library, font.file.data(), FT_Long(font.file.size()), 0,
                               &font.face);
    if (error != 0) return Fail(path + ": not a font FreeType reads: " + FreeTypeError(error));
    FT_Face face = font.face;
    // FreeType selects a Unicode character map by itself; a PCF whose properties do not name its
    // character set has only its own, whose codes are taken as they are.
    if (face->charmap == nullptr && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    if (FT_IS_SCALABLE(face)) {
        error = FT_Set_Pixel_Sizes(face, 0, pixelSize);
    } else if (face->num_fixed_sizes > 0) {
        // A bitmap font is drawn at its own size: the strike nearest the size asked for.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            const auto distance = [&](int k) {
                return std::abs(int64_t(face->available_sizes[k].height) - int64_t(pixelSize));
            };
            if (distance(i) < distance(best)) best = i;
        }
        error = FT_Select_Size(face, best);
    } else {
        return Fail(path + ": a font with neither outlines nor bitmaps");
    }
    if (error != 0) return Fail(path + ": cannot size the font: " + FreeTypeError(error));
    font.kerning = FT_HAS_KERNING(face);
    // Rounded up: the metrics are 26.6 fixed point.
    font.ascent = int32_t((face->size->metrics.ascender + 63) >> 6);
    font.lineHeight = int32_t((face->size->metrics.height + 63) >> 6);
    if (font.lineHeight <= 0) font.lineHeight = int32_t(pixelSize);
    return true;
}

}  // namespace
}  // namespace tavrine_assets

extern "C" TavrineAssetsFont *TavrineAssets_OpenFont(const char *path, uint32_t pixelSize) {
    using namespace tavrine_assets;
    if (path == nullptr) return Fail("no path given"), nullptr;
    if (pixelSize == 0 || pixelSize > kLargestPixelSize) {
        return Fail("a pixel size of " + std::to_string(pixelSize) + "; fonts open at 1 to " +
                    std::to_string(kLargestPixelSize)),
               nullptr;
    }
    auto font = std::make_unique<TavrineAssetsFont>();
    font->latin.fill(-1);
    if (!ReadWholeFile(path, kLargestFontBytes, font->file)) return nullptr;
    Buffer unpacked;
    const Buffer *bytes = &font->file;
    if (font->file.size() >= 2 && font->file[0] == 0x1F && font->file[1] == 0x8B) {
        // Gzip: a packed console font (FreeType opens packed PCF and BDF files itself).
        if (!Gunzip(path, font->file, kLargestPsfBytes, unpacked)) return nullptr;
        if (!LooksLikePsf(unpacked.data(), unpacked.size())) unpacked.clear();
        if (!unpacked.empty()) bytes = &unpacked;
    }
    if (LooksLikePsf(bytes->data(), bytes->size())) {
        if (!ReadPsf(path, bytes->data(), bytes->size(), font->psfFont)) return nullptr;
        font->psf = true;
        font->ascent = int32_t(font->psfFont.height);
        font->lineHeight = int32_t(font->psfFont.height);
        font->file.clear();
        font->file.shrink_to_fit();
        return font.release();
    }
    if (!OpenFreeType(path, *font, pixelSize)) return nullptr;
    return font.release();
}

extern "C" int32_t TavrineAssets_DrawText(uint16_t *surface, TavrineAssetsFont *font,
                                          const char *utf8, uint32_t x, uint32_t y, uint32_t r,
                                          uint32_t g, uint32_t b) {
    using namespace tavrine_assets;
    if (font == nullptr || utf8 == nullptr) return Fail("no font or no text");
    uint32_t width = 0, lines = 0;
    Layout(*font, utf8, width, lines, [&](const Glyph &glyph, int64_t gx, int64_t gy) {
        if (glyph.width == 0 || glyph.height == 0) return;
        // Coordinates wrap as every drawing call's do: left of or above the display is off it.
        Tavrine_DrawMask(surface, uint32_t(int64_t(x) + gx), uint32_t(int64_t(y) + gy),
                         font->arena.data() + glyph.offset, glyph.width, glyph.height, glyph.width,
                         r, g, b);
    });
    return 1;
}

extern "C" int32_t TavrineAssets_MeasureText(TavrineAssetsFont *font, const char *utf8,
                                             uint32_t *width, uint32_t *height) {
    using namespace tavrine_assets;
    if (font == nullptr || utf8 == nullptr) return Fail("no font or no text");
    uint32_t w = 0, lines = 0;
    Layout(*font, utf8, w, lines, [](const Glyph &, int64_t, int64_t) {});
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = lines * uint32_t(font->lineHeight);
    return 1;
}

extern "C" void TavrineAssets_CloseFont(TavrineAssetsFont *font) {
    delete font;
}
