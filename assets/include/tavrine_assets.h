/*
 * tavrine-assets: PNG and JPEG images and fonts from files for Tavrine, decoded by the libraries
 * made for each format (libpng, libjpeg-turbo, FreeType).
 *
 * Images are decoded into the caller's TavrineImage (tavrine.h), packed in the display's pixel
 * format exactly as the library packs a colour (each component's top 5 or 6 bits):
 *
 *     uint32_t w, h;
 *     if (TavrineAssets_ImageSize("ship.png", &w, &h)) {
 *         TavrineImage ship = {malloc(2 * w * h), malloc(w * h), w, h, w};
 *         TavrineAssets_LoadImage("ship.png", &ship);
 *     }
 *
 * Fonts (TrueType, OpenType, BDF, PCF and the Linux console's PSF) draw UTF-8 text through the
 * current draw mode, anti-aliased where the font is:
 *
 *     TavrineAssetsFont *font = TavrineAssets_OpenFont("DejaVuSans.ttf", 16);
 *     TavrineAssets_DrawText(screen, font, "Hello, wörld", 10, 10, 255, 255, 255);
 *     TavrineAssets_CloseFont(font);
 *
 * What fails returns 0 (or NULL) and TavrineAssets_LastError() says why. Files come from outside:
 * nothing in one makes a call crash, read past the file or allocate more than the pixel cap
 * (TavrineAssets_SetMaxPixels) allows. Calls are made from the thread that draws, like every
 * Tavrine call.
 */
#ifndef TAVRINE_ASSETS_H
#define TAVRINE_ASSETS_H

#include <stdint.h>

#include "tavrine.h"

#if defined(__GNUC__)
#define TAVRINE_ASSETS_API __attribute__((visibility("default")))
#else
#define TAVRINE_ASSETS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Images --------------------------------------------------------------------------------- */

/* Reads the width and height a PNG, JPEG, BMP or PCX file is loaded at (told apart by content,
 * not by name) into *width and *height (either may be NULL); a JPEG whose EXIF orientation turns
 * it on its side reports the turned size. Returns 1, or 0 with the outputs left as they were. */
TAVRINE_ASSETS_API int32_t TavrineAssets_ImageSize(const char *path, uint32_t *width,
                                                   uint32_t *height);

/* Decodes the file into the caller's image: the part of the picture within the image's width x
 * height, pixel (x, y) at image->pixels[x + y * image->pitch] packed in the display's format
 * (TavrineHost_GetDisplayProperties: 5-5-5 for TAVRINE_FORMAT_555, 5-6-5 otherwise), and where
 * image->alpha is not NULL its alpha at image->alpha[x + y * image->pitch] (255 where the file
 * has none). Pixels outside the picture are left as they were.
 *
 * PNG: every colour type and bit depth, palettes with tRNS, interlaced; 16-bit samples keep their
 * top 8 bits. JPEG: baseline and progressive, greyscale and colour, turned as its EXIF orientation
 * says. BMP and PCX: handed to the library's own decoders (Tavrine_LoadImage), except a BMP whose
 * pixels are an embedded PNG or JPEG, which is decoded here. The draw mode does not apply.
 *
 * Returns 1, or 0 (LastError says why, the image untouched) when the image or its pixels are
 * NULL, its pitch is below its width, the file cannot be read, is none of the formats, is larger
 * than the pixel cap, or cannot be decoded. */
TAVRINE_ASSETS_API int32_t TavrineAssets_LoadImage(const char *path, const TavrineImage *image);

/* The most pixels (width x height) a file may have for LoadImage to decode it, and so the bound
 * on what it allocates; files claiming more are refused from their header, before anything is
 * allocated. 0 restores the default, 16777216 (4096 x 4096). */
TAVRINE_ASSETS_API void TavrineAssets_SetMaxPixels(uint64_t maxPixels);

/* Why the last call of this library that failed did: a line of text, valid until the next call. */
TAVRINE_ASSETS_API const char *TavrineAssets_LastError(void);

/* ---- Fonts ---------------------------------------------------------------------------------- */

typedef struct TavrineAssetsFont TavrineAssetsFont;

/* Opens a TrueType or OpenType font at pixelSize pixels a line (em size), or a BDF, PCF or PSF
 * (1 or 2, gzip-compressed or not) bitmap font at its own size (the size nearest pixelSize where
 * the file has several). Glyphs are rendered once, on first use, into the font's own cache; no
 * later call renders or allocates for a glyph drawn before. Returns NULL (LastError says why)
 * when the file cannot be read or is not a font, or pixelSize is 0 or above 1024. */
TAVRINE_ASSETS_API TavrineAssetsFont *TavrineAssets_OpenFont(const char *path, uint32_t pixelSize);

/* Draws the zero-terminated UTF-8 text in (r, g, b) through the current draw mode, each glyph
 * with Tavrine_DrawMask (anti-aliased coverage laid by the library's blend rule; bitmap fonts are
 * fully covered or not at all). (x, y) is the top-left corner of the first line: its baseline
 * lies the font's ascent below y. Pen positions follow the glyphs' advances and the font's
 * kerning; '\n' starts a new line one line height down at x. A byte sequence that is not UTF-8
 * draws U+FFFD (or the font's missing-glyph box where it has none), as does a character the font
 * lacks; nothing past the terminating zero is read. Returns 1, or 0 for a NULL font or text. */
TAVRINE_ASSETS_API int32_t TavrineAssets_DrawText(uint16_t *surface, TavrineAssetsFont *font,
                                                  const char *utf8, uint32_t x, uint32_t y,
                                                  uint32_t r, uint32_t g, uint32_t b);

/* The size DrawText gives the text: *width the longest line's advance, *height the number of
 * lines times the line height (either may be NULL). Returns 1, or 0 for a NULL font or text. */
TAVRINE_ASSETS_API int32_t TavrineAssets_MeasureText(TavrineAssetsFont *font, const char *utf8,
                                                     uint32_t *width, uint32_t *height);

/* Closes the font and frees its cache. NULL is ignored. */
TAVRINE_ASSETS_API void TavrineAssets_CloseFont(TavrineAssetsFont *font);

#ifdef __cplusplus
}
#endif

#endif /* TAVRINE_ASSETS_H */
