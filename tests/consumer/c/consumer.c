/*
 * A C99 application built against the installed library through pkg-config. It starts on the
 * memory display that TAVRINE_DISPLAY names (memory:40x30:555), runs two frames with a controlled
 * clock and checks the frame buffer, load meter included.
 */
#include <stdio.h>
#include <string.h>

#include <tavrine.h>
#include <tavrine_host.h>

enum { kWidth = 40, kHeight = 30 };

static int failures = 0;
static uint32_t now = 0;

static uint32_t FakeTicks(void) {
    return now;
}

static void ExpectPixel(const uint16_t *screen, uint32_t x, uint32_t y, uint16_t expected,
                        const char *what) {
    uint16_t actual = screen[y * kWidth + x];
    if (actual != expected) {
        fprintf(stderr, "%s: pixel (%u, %u) is %04x, expected %04x\n", what, (unsigned)x,
                (unsigned)y, (unsigned)actual, (unsigned)expected);
        ++failures;
    }
}

int main(void) {
    TavrineDisplayProperties props;
    uint16_t *screen = NULL;
    unsigned char r = 1, g = 2, b = 3;
    char version[15];

    if (!TavrineHost_GetDisplayProperties(&props) || props.width != kWidth ||
        props.height != kHeight || props.xPitch != 2 || props.yPitch != 2 * kWidth ||
        props.formatFlags != TAVRINE_FORMAT_555) {
        fprintf(stderr, "the display at load is not TAVRINE_DISPLAY=memory:40x30:555\n");
        return 1;
    }
    TavrineHost_SetTickSource(FakeTicks);

    /* The first frame start only sets the clock's origin; the second measures a 40 ms period. */
    now = 1000;
    Tavrine_BeginDraw(&screen);
    Tavrine_EndDraw(&screen, 0);
    now = 1040;
    if (Tavrine_BeginDraw(&screen) == NULL || screen == NULL) {
        fprintf(stderr, "no frame buffer\n");
        return 1;
    }
    Tavrine_ClearScreen(screen, 0, 0, 255);         /* 5-5-5 blue: 0x001f */
    Tavrine_HLine(screen, 30, 5, 10, 255, 0, 0);    /* ends in either order: x 5-30 red */
    Tavrine_VLine(screen, 20, 12, 1000, 0, 255, 0); /* clipped at the bottom edge */
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_SetAlpha(128);
    /* Over blue (0, 0, 248): r = g = 255 * 128 >> 8 = 127, b = (255 * 128 + 248 * 127) >> 8 = 250,
     * packed 5-5-5 as fields (15, 15, 31). */
    Tavrine_SetPixel(screen, 3, 20, 255, 255, 255);
    Tavrine_SetPixel(screen, kWidth, 20, 255, 255, 255); /* off the display: nothing */
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    now = 1050; /* 10 of 40 ms: the bar is 10 * 38 / 40 = 9 pixels, x 1-9 */
    Tavrine_EndDraw(&screen, 1);

    ExpectPixel(screen, 0, 9, 0x001f, "clear");
    ExpectPixel(screen, 4, 10, 0x001f, "span start");
    ExpectPixel(screen, 5, 10, 0x7c00, "span start");
    ExpectPixel(screen, 30, 10, 0x7c00, "span end");
    ExpectPixel(screen, 31, 10, 0x001f, "span end");
    ExpectPixel(screen, 20, 11, 0x001f, "vertical span start");
    ExpectPixel(screen, 20, 12, 0x03e0, "vertical span start");
    ExpectPixel(screen, 20, kHeight - 1, 0x03e0, "clipped vertical span");
    ExpectPixel(screen, 3, 20, (15 << 10) | (15 << 5) | 31, "blend");
    ExpectPixel(screen, kWidth - 1, 20, 0x001f, "clipped pixel");
    ExpectPixel(screen, 0, 1, 0x0000, "meter border");
    ExpectPixel(screen, 1, 1, 0x7fff, "meter bar");
    ExpectPixel(screen, 9, 2, 0x7fff, "meter bar end");
    ExpectPixel(screen, 10, 2, 0x0000, "meter after the bar");
    ExpectPixel(screen, 5, 0, 0x0000, "meter top row");
    ExpectPixel(screen, 5, 3, 0x0000, "meter bottom row");
    ExpectPixel(screen, 5, 4, 0x001f, "below the meter");

    Tavrine_GetPixel(screen, 5, 10, &r, &g, &b);
    if (r != 248 || g != 0 || b != 0) {
        fprintf(stderr, "read back (%d, %d, %d), expected (248, 0, 0)\n", r, g, b);
        ++failures;
    }
    Tavrine_GetVersion(version);
    if (memcmp(version, "Tavrine V0.35A", 15) != 0) {
        fprintf(stderr, "unexpected version text\n");
        ++failures;
    }
    if (failures == 0) printf("c99 consumer: %s, frame checked\n", version);
    return failures == 0 ? 0 : 1;
}
