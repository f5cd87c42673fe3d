// Draw-mode selection and single-pixel access: a mode change installs the kernels of the current
// format and mode, from the format's own entry and from the table of each call the program has.
#include "core/mode_kernels.h"
#include "core/pixel_access.h"
#include "core/pixel_runs.h"
#include "core/state.h"
#include "tavrine.h"

namespace tavrine {

// Weak: a table whose calls the program does not use is left out of a static link with those
// calls, and its address is then null. Every slot is read only by the calls whose object file
// defines its table, so a slot left null is never called.
[[gnu::weak]] extern const ModeTable<CircleWriter> kCircleKernels;
[[gnu::weak]] extern const ModeTable<LineWriter> kLineKernels;
[[gnu::weak]] extern const ModeTable<TextWriter> kTextKernels;
[[gnu::weak]] extern const ModeTable<RowWriter> kRowKernels;
[[gnu::weak]] extern const ModeTable<PackedRowWriter> kPackedRowKernels;
[[gnu::weak]] extern const ModeTable<MaskWriter> kMaskKernels;
[[gnu::weak]] extern const ModeTable<RectWriter> kFillRectKernels;
[[gnu::weak]] extern const ModeTable<DiscWriter> kFillCircleKernels;
[[gnu::weak]] extern const ModeTable<TriangleWriter> kFillTriangleKernels;
[[gnu::weak]] extern const ModeTable<BlitWriter> kBlitKernels;
[[gnu::weak]] extern const ModeTable<ScaledBlitWriter> kBlitScaledKernels;
[[gnu::weak]] extern const ModeTable<RotatedBlitWriter> kBlitRotatedKernels;

namespace {

// The installed kernels, which g_state.mode points at.
ModeKernels g_installed;

template <class Kernel>
void InstallSlot(Kernel &slot, const ModeTable<Kernel> *table, unsigned format, unsigned mode) {
    slot = table != nullptr ? table->kernels[format][mode] : nullptr;
}

}  // namespace

void InstallMode(uint8_t code) {
    const FormatKernels &format = *g_state.format;
    // Outside a band there is no memory, so there a direct mode is clipped too (to the band); the
    // code stays the one asked for.
    const uint8_t kernels = BandNarrowed() ? uint8_t(code | DM_CLIP) : code;
    const unsigned mode = ModeIndex(kernels), f = format.index;
    const bool rows = RowLayout();
    const PixelKernels &pixels = (rows ? format.rowModes : format.modes)[mode];
    ModeKernels &k = g_installed;
    k.writePixel = pixels.writePixel;
    k.readPixel = pixels.readPixel;
    // A row span the table leaves empty is the run kernel set's.
    k.writeHSpan = pixels.writeHSpan != nullptr ? pixels.writeHSpan : g_runKernels.*format.rowSpan;
    // The layout decides once, here, whether a display in rows has its columns stored in place.
    k.writeVSpan = rows && !StoreColumnsInPlace(g_state.display.yPitch >> 1)
                       ? format.modes[mode].writeVSpan
                       : pixels.writeVSpan;
    InstallSlot(k.writeLine, &kLineKernels, f, mode);
    InstallSlot(k.writeCircle, &kCircleKernels, f, mode);
    InstallSlot(k.writeText, &kTextKernels, f, mode);
    InstallSlot(k.writeRow, &kRowKernels, f, mode);
    InstallSlot(k.writePackedRow, &kPackedRowKernels, f, mode);
    InstallSlot(k.writeMask, &kMaskKernels, f, mode);
    InstallSlot(k.writeFillRect, &kFillRectKernels, f, mode);
    InstallSlot(k.writeFillCircle, &kFillCircleKernels, f, mode);
    InstallSlot(k.writeFillTriangle, &kFillTriangleKernels, f, mode);
    InstallSlot(k.writeBlit, &kBlitKernels, f, mode);
    InstallSlot(k.writeBlitScaled, &kBlitScaledKernels, f, mode);
    InstallSlot(k.writeBlitRotated, &kBlitRotatedKernels, f, mode);
    g_state.writePixel = k.writePixel;
    g_state.readPixel = k.readPixel;
    g_state.writeHSpan = k.writeHSpan;
    g_state.writeVSpan = k.writeVSpan;
    g_state.mode = &k;
    g_state.modeCode = code;
    // The clip box of a band depends on whether the mode is direct.
    UpdateClip();
}

}  // namespace tavrine

using tavrine::g_state;

extern "C" {

void Tavrine_SetDrawMode(int32_t mode) {
    // Only the clip and alpha bits count; the mode is recorded in its canonical form so that
    // passing the recorded code back selects the same mode.
    const uint8_t bits = uint8_t(mode);
    const uint8_t code = uint8_t(((bits & DM_CLIP) ? DM_CLIP : DM_NOCLIP) |
                                 ((bits & DM_ALPHA) ? DM_ALPHA : DM_SOLID));
    tavrine::InstallMode(code);
}

void Tavrine_SetAlpha(uint32_t alpha) {
    g_state.alpha = uint8_t(alpha);
    g_state.inverseAlpha = uint8_t(255u - g_state.alpha);
}

void Tavrine_SetPixel(uint16_t *surface, uint32_t x, uint32_t y, uint32_t r, uint32_t g,
                      uint32_t b) {
    g_state.writePixel(surface, x, y, r, g, b);
}

void Tavrine_GetPixel(uint16_t *surface, uint32_t x, uint32_t y, unsigned char *r, unsigned char *g,
                      unsigned char *b) {
    g_state.readPixel(surface, x, y, r, g, b);
}

}  // extern "C"
