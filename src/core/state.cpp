// Start-up from the display record, and the library's identity.
#include "core/state.h"

#include <algorithm>
#include <cstring>

#include "core/display_api.h"
#include "core/mode_kernels.h"
#include "tavrine.h"

namespace tavrine {

LibraryState g_state = {
    .display = {},
    .packPixel = nullptr,
    .unpackPixel = nullptr,
    .writePixel = nullptr,
    .readPixel = nullptr,
    .writeHSpan = nullptr,
    .writeVSpan = nullptr,
    .frameStartTick = 0,
    .frameTime = 0,
    .modeCode = 0,
    .inverseAlpha = 0,
    .alpha = 255,
    .mode = nullptr,
    .format = nullptr,
    .clip = {},
    .corners = {1, 1, 0, 0},
    .rowStep = 0,
    .clipRect = kWholeClipRect,
    .screen = {},
    .onTarget = false,
    .bandTop = 0,
    .bandBottom = UINT32_MAX,
    .colourKey = 0xFF00FF,
};

namespace {
constexpr uint32_t kFormat555 = 0x40;
constexpr char kVersion[] = "Tavrine V0.35A";
}  // namespace

int LibraryInit() {
    // A notification may come with another display: drawing goes back to the display, and a clip
    // rectangle set for the old one is dropped, as the mode is.
    g_state.screen = platform::GetDisplayProperties();
    g_state.display = g_state.screen;
    g_state.onTarget = false;
    g_state.clipRect = kWholeClipRect;
    // Only the exact word selects 5-5-5; a word with other flags besides is drawn as 5-6-5.
    const FormatKernels &format =
        g_state.display.formatFlags == kFormat555 ? Kernels555() : Kernels565();
    g_state.format = &format;
    g_state.packPixel = format.pack;
    g_state.unpackPixel = format.unpack;
    UpdateClip();
    // Every notification puts the mode back to clipped solid, whatever was chosen before;
    // its kernels are those of the format just chosen.
    InstallMode(kModeClippedSolid);
    return 1;
}

void ReadDisplayGeometry() {
    g_state.screen = platform::GetDisplayProperties();
    // While a target is drawn on, the display's new layout waits for the return to the display.
    if (!g_state.onTarget) g_state.display = g_state.screen;
    UpdateClip();
    // The same mode, in the kernels for the new layout.
    if (g_state.format != nullptr) InstallMode(g_state.modeCode);
}

void UpdateClip() {
    // A direct mode on a band keeps to the band and nothing else, as it would keep to the
    // display's memory: the application's clip rectangle is the clipped modes' alone.
    const bool band = BandNarrowed();
    const ClipRect &r = band && !(g_state.modeCode & DM_CLIP) ? kWholeClipRect : g_state.clipRect;
    const uint32_t top = band ? std::max(r.y0, g_state.bandTop) : r.y0;
    const uint64_t rows =
        band ? std::min(g_state.bandBottom, g_state.display.height) : g_state.display.height;
    const uint32_t right = uint32_t(std::min<uint64_t>(uint64_t(r.x1) + 1, g_state.display.width));
    const uint32_t bottom = uint32_t(std::min<uint64_t>(uint64_t(r.y1) + 1, rows));
    const bool empty = r.x0 >= right || top >= bottom;
    g_state.clip = empty ? ClipBox{} : ClipBox{r.x0, top, right, bottom};
    g_state.corners =
        empty ? ClipCorners{1, 1, 0, 0} : ClipCorners{r.x0, top, right - 1, bottom - 1};
    g_state.rowStep = g_state.display.yPitch >> 1;
}

void SetBand(uint32_t top, uint32_t bottom) {
    g_state.bandTop = top;
    g_state.bandBottom = bottom;
    // The mode is installed again: on a band the direct codes take the clipped kernels.
    if (g_state.format != nullptr)
        InstallMode(g_state.modeCode);
    else
        UpdateClip();
}

bool BandNarrowed() {
    return !g_state.onTarget &&
           (g_state.bandTop != 0 || g_state.bandBottom < g_state.display.height);
}

}  // namespace tavrine

extern "C" void Tavrine_GetVersion(char *buffer) {
    std::memcpy(buffer, tavrine::kVersion, sizeof tavrine::kVersion);
}
