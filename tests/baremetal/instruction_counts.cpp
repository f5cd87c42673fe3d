// Instructions per call on an emulated board: qemu-system-arm run with -icount shift=0 advances
// its clock by exactly 1 ns per instruction, and the SysTick timer counts that clock at the
// board's processor clock (25 MHz on mps2-an385 and -an386, 20 MHz on -an505): one count per 40
// or 50 instructions, which a loop of known length (two instructions a turn, 200000 in all)
// measures first. Counts are instructions, to that step, not cycles: the emulator models no
// pipeline, wait states or memory. Prints "NAME INSTRUCTIONS" lines.
#include <stdint.h>

#include <initializer_list>

#include "embedded_files.h"
#include "semihosting.h"
#include "tavrine.h"
#include "tavrine_baremetal.h"

namespace {

volatile uint32_t &Reg(uintptr_t address) {
    return *reinterpret_cast<volatile uint32_t *>(address);
}
constexpr uintptr_t kSysTickControl = 0xE000E010, kSysTickLoad = 0xE000E014,
                    kSysTickValue = 0xE000E018;
uint32_t g_instructionsPerTick = 1;

uint16_t g_frame[240 * 320];
// A 64 x 64 sprite, its alpha plane and the same sprite with a colour-keyed checkerboard; a
// 16 x 16 coverage mask; a 23 x 13 image to load into; the strip host's 16 rows of 240.
uint16_t g_sprite[64 * 64], g_keyedSprite[64 * 64];
uint8_t g_spriteAlpha[64 * 64];
uint8_t g_mask[16 * 16];
uint16_t g_image[23 * 13];
uint16_t g_strip[240 * 16];

template <class Work>
uint32_t Ticks(Work work) {
    Reg(kSysTickLoad) = 0xFFFFFF;
    Reg(kSysTickValue) = 0;
    Reg(kSysTickControl) = 5;  // enabled, the processor's clock, no interrupt
    const uint32_t start = Reg(kSysTickValue);
    work();
    const uint32_t end = Reg(kSysTickValue);
    Reg(kSysTickControl) = 0;
    return (start - end) & 0xFFFFFF;
}

template <class Work>
void Count(const char *name, Work work) {
    const uint32_t ticks = Ticks(work);
    SemihostWrite(name);
    SemihostWrite(" ");
    SemihostWriteNumber(ticks * g_instructionsPerTick);
    SemihostWrite("\n");
}

const EmbeddedFile *Find(const char *name) {
    for (unsigned i = 0; i < kEmbeddedFileCount; ++i) {
        const char *a = kEmbeddedFiles[i].name, *b = name;
        while (*a != '\0' && *a == *b)
            ++a, ++b;
        if (*a == *b) return &kEmbeddedFiles[i];
    }
    return nullptr;
}

// The strip host's frame: a clear and a line, so that what it costs beyond the two calls shows.
void DrawClearAndLine(uint16_t *s, void *) {
    Tavrine_ClearScreen(s, 1, 2, 3);
    Tavrine_Line(s, 0, 0, 239, 319, 255, 255, 255);
}

// The host's own work: the strips' frame calls and flushes, nothing drawn.
void DrawNothing(uint16_t *, void *) {}

// The panel takes the rows at once: the count is the host's and the kernels', not a bus's.
void Flush(uint32_t, uint32_t, uint32_t, uint32_t, const uint16_t *, void *) {}

}  // namespace

int main() {
    const TavrineDisplayProperties display = {240, 320, 2, 480, 16, TAVRINE_FORMAT_565};
    TavrineHost_UseExternalDisplay(&display, g_frame, nullptr, nullptr);
    uint16_t *s = g_frame;
    const uint32_t calibration = Ticks([] {
        uint32_t n = 100000;
        __asm volatile(".syntax unified\n1: subs %0, #1\n\tbne 1b" : "+l"(n));
    });
    if (calibration == 0) return 1;
    g_instructionsPerTick = (200000 + calibration / 2) / calibration;
    SemihostWrite("instructions-per-count ");
    SemihostWriteNumber(g_instructionsPerTick);
    SemihostWrite("\n");
    Count("ClearScreen-240x320", [&] { Tavrine_ClearScreen(s, 1, 2, 3); });
    Count("HLine-240", [&] { Tavrine_HLine(s, 0, 239, 100, 255, 0, 0); });
    Count("VLine-320", [&] { Tavrine_VLine(s, 10, 0, 319, 255, 0, 0); });
    Count("Line-239x319", [&] { Tavrine_Line(s, 0, 0, 239, 319, 255, 255, 255); });
    Count("Circle-r100", [&] { Tavrine_Circle(s, 120, 160, 100, 255, 255, 0); });
    Count("PrintString-20-chars",
          [&] { Tavrine_PrintString(s, "THE QUICK BROWN FOX!", 0, 200, 255, 255, 255); });
    Count("FillRect-64x64", [&] { Tavrine_FillRect(s, 10, 10, 73, 73, 0, 255, 0); });
    Count("Rect-64x64", [&] { Tavrine_Rect(s, 10, 10, 73, 73, 0, 255, 0); });
    Count("FillCircle-r100", [&] { Tavrine_FillCircle(s, 120, 160, 100, 0, 0, 255); });
    // 239 x 262 / 2 = 31309 pixels, the disc's 31416 or so.
    Count("FillTriangle-31309-pixels",
          [&] { Tavrine_FillTriangle(s, 0, 0, 239, 0, 120, 262, 255, 0, 255); });
    // Pixels of every colour; the keyed sprite's 8 x 8 squares alternately the colour key
    // (magenta, the default); alpha rising from 0 at the top-left corner to 255 at the bottom
    // right, so that nearly every pixel is blended.
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t i = x + y * 64;
            g_sprite[i] = uint16_t(i * 2654435761u >> 16);
            g_keyedSprite[i] = ((x ^ y) & 8) != 0 ? 0xF81F : g_sprite[i];
            g_spriteAlpha[i] = uint8_t((x + y) * 255 / 126);
        }
    const TavrineImage sprite = {g_sprite, nullptr, 64, 64, 64};
    const TavrineImage keyed = {g_keyedSprite, nullptr, 64, 64, 64};
    const TavrineImage alpha = {g_sprite, g_spriteAlpha, 64, 64, 64};
    Count("Blit-64x64-opaque", [&] { Tavrine_Blit(s, 10, 10, &sprite, 0, 0, 64, 64, 0); });
    Count("Blit-64x64-keyed",
          [&] { Tavrine_Blit(s, 10, 10, &keyed, 0, 0, 64, 64, TAVRINE_BLIT_KEY); });
    Count("Blit-64x64-alpha", [&] { Tavrine_Blit(s, 10, 10, &alpha, 0, 0, 64, 64, 0); });
    Count("BlitScaled-64-to-128", [&] { Tavrine_BlitScaled(s, 10, 10, 128, 128, &sprite, 0); });
    // 30 degrees: 65536 / 12 of a turn, rounded down.
    Count("BlitRotated-64x64-30-degrees",
          [&] { Tavrine_BlitRotated(s, 120, 160, &sprite, 5461, 65536, 0); });
    for (uint32_t i = 0; i < 16 * 16; ++i)
        g_mask[i] = uint8_t(i);
    Count("DrawMask-16x16", [&] { Tavrine_DrawMask(s, 10, 10, g_mask, 16, 16, 16, 255, 0, 0); });
    Count("SetPixel-x1000", [&] {
        for (uint32_t i = 0; i < 1000; ++i)
            Tavrine_SetPixel(s, i % 240, i % 320, 1, 2, 3);
    });
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_SetAlpha(128);
    Count("HLine-240-blended", [&] { Tavrine_HLine(s, 0, 239, 100, 255, 0, 0); });
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    for (const char *name : {"pillow.bmp", "pillow.pcx"}) {
        const EmbeddedFile *f = Find(name);
        if (f == nullptr) return 1;
        const auto load = name[7] == 'b' ? Tavrine_LoadBMPFromMemory : Tavrine_LoadPCXFromMemory;
        Count(name[7] == 'b' ? "LoadBMPFromMemory-23x13" : "LoadPCXFromMemory-23x13",
              [&] { load(f->bytes, f->size, s); });
    }
    {
        const EmbeddedFile *f = Find("pillow.bmp");
        if (f == nullptr) return 1;
        const TavrineImage image = {g_image, nullptr, 23, 13, 23};
        Count("LoadImageFromMemory-23x13",
              [&] { Tavrine_LoadImageFromMemory(f->bytes, f->size, &image); });
    }
    Count("RGB2HSL-x1000", [] {
        unsigned char h, sat, l;
        for (uint32_t i = 0; i < 1000; ++i)
            Tavrine_RGB2HSL(i, i * 7, i * 13, &h, &sat, &l);
    });
    // Last: the strip host becomes the display. Every row of every frame flushed (no dirty rows).
    if (TavrineStrip_UseDisplay(240, 320, TAVRINE_FORMAT_565, g_strip, 16, Flush, nullptr) != 1)
        return 1;
    int32_t swappedRows = 0, nativeRows = 0;
    TavrineStrip_SetBigEndian(1);
    Count("StripFrame-240x320-16-rows-swapped",
          [&] { swappedRows = TavrineStrip_DrawFrame(DrawClearAndLine, nullptr, 0); });
    TavrineStrip_SetBigEndian(0);
    Count("StripFrame-240x320-16-rows-native",
          [&] { nativeRows = TavrineStrip_DrawFrame(DrawClearAndLine, nullptr, 0); });
    Count("StripFrame-240x320-16-rows-nothing-drawn",
          [] { TavrineStrip_DrawFrame(DrawNothing, nullptr, 0); });
    return swappedRows == 320 && nativeRows == 320 ? 0 : 1;
}
