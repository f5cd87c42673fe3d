/*
 * A C99 application that makes no host call at all: the library's start-up must have installed
 * the default display (memory:240x320:565) before main, so the first frame already has a frame
 * buffer to draw on. Linked statically this shows that the start-up survives a static link, which
 * keeps only the archive members that something references.
 */
#include <stdio.h>

#include <tavrine.h>

int main(void) {
    uint16_t *screen = NULL;
    unsigned char r = 0, g = 0, b = 0;
    if (Tavrine_BeginDraw(&screen) == NULL || screen == NULL) {
        fprintf(stderr, "first frame: no frame buffer (the library did not start up)\n");
        return 1;
    }
    Tavrine_ClearScreen(screen, 0, 0, 255);
    /* Start-up selects the clipped solid mode: a pixel past the 240-pixel width is dropped.
     */
    Tavrine_SetPixel(screen, 239, 319, 255, 0, 0);
    Tavrine_SetPixel(screen, 240, 0, 0, 255, 0);
    Tavrine_EndDraw(&screen, 0);
    /* 240 pixels to a row, 5-6-5; unclipped, (240, 0) would have landed on (0, 1). */
    if (screen[319 * 240 + 239] != 0xF800 || screen[0] != 0x001F || screen[240] != 0x001F) {
        fprintf(stderr, "first frame: pixels %04x %04x %04x, expected f800 001f 001f\n",
                (unsigned)screen[319 * 240 + 239], (unsigned)screen[0], (unsigned)screen[240]);
        return 1;
    }
    Tavrine_GetPixel(screen, 239, 319, &r, &g, &b);
    if (r != 248 || g != 0 || b != 0) {
        fprintf(stderr, "first frame: read back (%d, %d, %d), expected (248, 0, 0)\n", r, g, b);
        return 1;
    }
    printf("first frame drawn on the default 240x320 5-6-5 display\n");
    return 0;
}
