/* The public headers compile as C99 and a C program can draw with them. */
#include <stdio.h>

#include "tavrine.h"
#include "tavrine_host.h"

/* Draws one red pixel on an 8 x 8 memory display, checks it in raw memory and through the
   read-back call, then checks that a null device path fails with an error text. */
int main(void) {
    uint16_t *surface = NULL;
    unsigned char r = 0, g = 0, b = 0;
    char version[15];
    if (!TavrineHost_UseMemoryDisplay(8, 8, TAVRINE_FORMAT_565)) return 1;
    Tavrine_BeginDraw(&surface);
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    Tavrine_SetPixel(surface, 3, 4, 255, 0, 0);
    Tavrine_GetPixel(surface, 3, 4, &r, &g, &b);
    Tavrine_EndDraw(&surface, 0);
    Tavrine_GetVersion(version);
    /* Red 255 keeps its top five bits, 31: stored as 31 << 11 = 0xF800, read back as 31 << 3 =
       248. The index assumes rows of exactly 8 pixels. */
    if (surface[4 * 8 + 3] != 0xF800 || r != 248 || g != 0 || b != 0) {
        fprintf(stderr, "pixel (3, 4) is %04x, read back as (%d, %d, %d)\n", surface[4 * 8 + 3], r,
                g, b);
        return 1;
    }
    if (TavrineHost_UseFramebufferDevice(NULL) != 0 || TavrineHost_LastError()[0] == '\0') {
        fprintf(stderr, "a missing device path was not refused\n");
        return 1;
    }
    printf("%s\n", version);
    return 0;
}
