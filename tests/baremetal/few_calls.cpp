// A program that uses few calls (lines, text, rectangles, single pixels), linked from the static
// library: it links only those calls' kernels, and must draw with them what a program that has
// every call draws. Built twice (tests/CMakeLists.txt): as it is, when the mode setter must find
// every other call's table missing, and with TAVRINE_FEW_CALLS_LINK_ALL, which links every call
// and so every table. Prints one hash per format and mode; the test compares the two programs'
// lines.
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "tavrine.h"
#include "tavrine_baremetal.h"

namespace {

constexpr uint32_t kWidth = 61, kHeight = 37;
uint16_t g_frame[kWidth * kHeight];

#ifdef TAVRINE_FEW_CALLS_LINK_ALL
void *const volatile kOthers[] = {
    reinterpret_cast<void *>(Tavrine_Circle),
    reinterpret_cast<void *>(Tavrine_FillCircle),
    reinterpret_cast<void *>(Tavrine_FillTriangle),
    reinterpret_cast<void *>(Tavrine_DrawMask),
    reinterpret_cast<void *>(Tavrine_Blit),
    reinterpret_cast<void *>(Tavrine_BlitScaled),
    reinterpret_cast<void *>(Tavrine_BlitRotated),
    reinterpret_cast<void *>(Tavrine_LoadBMPFromMemory),
};
constexpr bool kAll = true;
#else
constexpr bool kAll = false;
#endif

uint64_t Hash(const uint16_t *p, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

int main() {
#ifdef TAVRINE_FEW_CALLS_LINK_ALL
    if (kOthers[0] == nullptr) return 1;
#endif
    int failed = 0;
    for (uint32_t format : {uint32_t(TAVRINE_FORMAT_565), uint32_t(TAVRINE_FORMAT_555)}) {
        const TavrineDisplayProperties display = {kWidth, kHeight, 2, 2 * kWidth, 16, format};
        TavrineHost_UseExternalDisplay(&display, g_frame, nullptr, nullptr);
        for (int32_t mode :
             {DM_CLIP | DM_SOLID, DM_CLIP | DM_ALPHA, DM_NOCLIP | DM_SOLID, DM_NOCLIP | DM_ALPHA}) {
            uint16_t *s = nullptr;
            Tavrine_BeginDraw(&s);
            Tavrine_ClearScreen(s, 10, 20, 30);
            Tavrine_SetDrawMode(mode);
            Tavrine_SetAlpha(100);
            // Whether the calls this program lacks have kernels installed: none when only the
            // few calls are linked, all when every call is.
            const tavrine::ModeKernels &k = *tavrine::g_state.mode;
            const bool others[] = {
                k.writeCircle != nullptr,       k.writeFillCircle != nullptr,
                k.writeFillTriangle != nullptr, k.writeMask != nullptr,
                k.writeBlit != nullptr,         k.writeBlitScaled != nullptr,
                k.writeBlitRotated != nullptr,  k.writeRow != nullptr,
            };
            for (bool present : others) {
                if (present != kAll) {
                    std::printf("mode %d: a call's kernels are %s\n", int(mode),
                                present ? "linked without the call" : "missing");
                    failed = 1;
                }
            }
            if (mode & DM_CLIP) Tavrine_SetClip(3, 2, 50, 30);
            for (uint32_t i = 0; i < 60; i += 7)
                Tavrine_Line(s, i, 0, 60 - i, 36, i * 3, 255 - i, 128);
            Tavrine_PrintString(s, "FEW CALLS", 2, 14, 255, 255, 255);
            Tavrine_FillRect(s, 40, 25, 58, 34, 200, 0, 90);
            Tavrine_Rect(s, 1, 1, 59, 35, 0, 255, 0);
            Tavrine_HLine(s, 0, 60, 20, 9, 9, 200);
            Tavrine_VLine(s, 30, 0, 36, 200, 9, 9);
            Tavrine_SetPixel(s, 5, 5, 1, 2, 3);
            unsigned char r = 0, g = 0, b = 0;
            Tavrine_GetPixel(s, 5, 5, &r, &g, &b);
            Tavrine_ResetClip();
            Tavrine_EndDraw(&s, 0);
            std::printf("%s mode %d: %016llx %u %u %u\n",
                        format == TAVRINE_FORMAT_555 ? "555" : "565", int(mode),
                        static_cast<unsigned long long>(Hash(g_frame, kWidth * kHeight)), r, g, b);
        }
    }
    return failed;
}
