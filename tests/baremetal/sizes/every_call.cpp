// The size of a program that uses every call of the freestanding library: the whole of it that a
// program can reach (every drawing, shape, blit, mask, target, frame, clip and colour call, the
// three memory loaders, the bare-metal host's calls and the strip host's), kept from the linker's
// garbage collection by a volatile table.
#include <stdint.h>

#include <initializer_list>

#include "tavrine.h"
#include "tavrine_baremetal.h"

namespace {

uint16_t g_frame[240 * 135];
uint16_t g_sprite[16 * 16];
uint8_t g_spriteAlpha[16 * 16];
uint64_t g_rowHashes[135];

struct Calls {
    void *calls[41];
};

// The calls' addresses are read through a volatile pointer, so none of them can be dropped, and
// each is called once so that the mode tables they reach are kept too.
const Calls kCalls = {{
    reinterpret_cast<void *>(Tavrine_SetDrawMode),
    reinterpret_cast<void *>(Tavrine_SetAlpha),
    reinterpret_cast<void *>(Tavrine_SetPixel),
    reinterpret_cast<void *>(Tavrine_GetPixel),
    reinterpret_cast<void *>(Tavrine_BeginDraw),
    reinterpret_cast<void *>(Tavrine_EndDraw),
    reinterpret_cast<void *>(Tavrine_GetVersion),
    reinterpret_cast<void *>(Tavrine_ClearScreen),
    reinterpret_cast<void *>(Tavrine_HLine),
    reinterpret_cast<void *>(Tavrine_VLine),
    reinterpret_cast<void *>(Tavrine_Line),
    reinterpret_cast<void *>(Tavrine_Circle),
    reinterpret_cast<void *>(Tavrine_FillRect),
    reinterpret_cast<void *>(Tavrine_Rect),
    reinterpret_cast<void *>(Tavrine_FillCircle),
    reinterpret_cast<void *>(Tavrine_FillTriangle),
    reinterpret_cast<void *>(Tavrine_PrintString),
    reinterpret_cast<void *>(Tavrine_DrawMask),
    reinterpret_cast<void *>(Tavrine_SetClip),
    reinterpret_cast<void *>(Tavrine_ResetClip),
    reinterpret_cast<void *>(Tavrine_LoadBMPFromMemory),
    reinterpret_cast<void *>(Tavrine_LoadPCXFromMemory),
    reinterpret_cast<void *>(Tavrine_LoadImageFromMemory),
    reinterpret_cast<void *>(Tavrine_SetTarget),
    reinterpret_cast<void *>(Tavrine_SetColourKey),
    reinterpret_cast<void *>(Tavrine_Blit),
    reinterpret_cast<void *>(Tavrine_BlitScaled),
    reinterpret_cast<void *>(Tavrine_BlitRotated),
    reinterpret_cast<void *>(Tavrine_RGB2HSL),
    reinterpret_cast<void *>(Tavrine_HSL2RGB),
    reinterpret_cast<void *>(Tavrine_RGB2HSV),
    reinterpret_cast<void *>(Tavrine_HSV2RGB),
    reinterpret_cast<void *>(TavrineHost_UseExternalDisplay),
    reinterpret_cast<void *>(TavrineHost_SetTickSource),
    reinterpret_cast<void *>(TavrineHost_GetDisplayProperties),
    reinterpret_cast<void *>(TavrineHost_Notify),
    reinterpret_cast<void *>(TavrineHost_LastError),
    reinterpret_cast<void *>(TavrineStrip_UseDisplay),
    reinterpret_cast<void *>(TavrineStrip_SetBigEndian),
    reinterpret_cast<void *>(TavrineStrip_TrackDirtyRows),
    reinterpret_cast<void *>(TavrineStrip_DrawFrame),
}};

const TavrineImage kSprite = {g_sprite, g_spriteAlpha, 16, 16, 16};

void Flush(uint32_t, uint32_t, uint32_t, uint32_t, const uint16_t *, void *) {}

// Every drawing call in every mode, on whatever the library draws on at the time.
void DrawEverything(uint16_t *s, void *) {
    unsigned char r = 0, g = 0, b = 0;
    for (int32_t mode :
         {DM_CLIP | DM_SOLID, DM_CLIP | DM_ALPHA, DM_NOCLIP | DM_SOLID, DM_NOCLIP | DM_ALPHA}) {
        Tavrine_SetDrawMode(mode);
        Tavrine_SetAlpha(128);
        Tavrine_SetPixel(s, 1, 1, 1, 2, 3);
        Tavrine_GetPixel(s, 1, 1, &r, &g, &b);
        Tavrine_HLine(s, 0, 10, 2, r, g, b);
        Tavrine_VLine(s, 3, 0, 10, 1, 2, 3);
        Tavrine_Line(s, 0, 0, 20, 9, 1, 2, 3);
        Tavrine_Circle(s, 30, 30, 9, 1, 2, 3);
        Tavrine_FillRect(s, 2, 2, 9, 9, 1, 2, 3);
        Tavrine_Rect(s, 2, 2, 9, 9, 1, 2, 3);
        Tavrine_FillCircle(s, 30, 30, 9, 1, 2, 3);
        Tavrine_FillTriangle(s, 0, 0, 20, 5, 7, 19, 1, 2, 3);
        Tavrine_PrintString(s, "A", 40, 40, 1, 2, 3);
        Tavrine_SetClip(1, 1, 100, 100);
        Tavrine_DrawMask(s, 5, 5, g_spriteAlpha, 8, 8, 16, 1, 2, 3);
        Tavrine_SetColourKey(1, 2, 3);
        Tavrine_Blit(s, 5, 5, &kSprite, 0, 0, 16, 16, TAVRINE_BLIT_KEY);
        Tavrine_BlitScaled(s, 5, 5, 32, 8, &kSprite, TAVRINE_BLIT_FLIP_X);
        Tavrine_BlitRotated(s, 50, 50, &kSprite, 8192, 65536, 0);
        Tavrine_ResetClip();
        Tavrine_LoadBMPFromMemory(g_frame, 64, s);
        Tavrine_LoadPCXFromMemory(g_frame, 1024, s);
    }
}

}  // namespace

int main() {
    const Calls *volatile calls = &kCalls;
    const TavrineDisplayProperties display = {240, 135, 2, 480, 16, TAVRINE_FORMAT_565};
    TavrineHost_UseExternalDisplay(&display, g_frame, nullptr, nullptr);
    uint16_t *s = nullptr;
    Tavrine_BeginDraw(&s);
    DrawEverything(s, nullptr);
    Tavrine_LoadImageFromMemory(g_frame, 1024, &kSprite);
    Tavrine_SetTarget(&kSprite);
    DrawEverything(g_sprite, nullptr);
    Tavrine_SetTarget(nullptr);
    Tavrine_ClearScreen(s, 0, 0, 0);
    unsigned char r = 1, g = 2, b = 3;
    Tavrine_RGB2HSL(r, g, b, &r, &g, &b);
    Tavrine_HSL2RGB(r, g, b, &r, &g, &b);
    Tavrine_RGB2HSV(r, g, b, &r, &g, &b);
    Tavrine_HSV2RGB(r, g, b, &r, &g, &b);
    Tavrine_EndDraw(&s, 1);
    // The same frame through the strip host: 8 rows of the panel at a time, in g_frame.
    TavrineStrip_UseDisplay(240, 135, TAVRINE_FORMAT_565, g_frame, 8, Flush, nullptr);
    TavrineStrip_SetBigEndian(1);
    TavrineStrip_TrackDirtyRows(g_rowHashes, 135);
    TavrineStrip_DrawFrame(DrawEverything, nullptr, 1);
    return calls->calls[0] == nullptr ? 1 : r;
}
