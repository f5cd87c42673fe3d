/*
 * A C99 application built against the installed window library. It needs no X server: it checks
 * that a window of no size is refused with a reason and the library's display left as it was.
 */
#include <stdio.h>
#include <string.h>

#include <tavrine_sdl.h>

int main(void) {
    TavrineDisplayProperties before, after;
    if (!TavrineHost_UseMemoryDisplay(16, 8, TAVRINE_FORMAT_555) ||
        !TavrineHost_GetDisplayProperties(&before)) {
        return 1;
    }
    if (TavrineSdl_Open("consumer", 0, 8, TAVRINE_FORMAT_565, 1) != NULL) {
        fprintf(stderr, "a window of width 0 was opened\n");
        return 1;
    }
    if (strstr(TavrineSdl_LastError(), "zero size") == NULL) {
        fprintf(stderr, "unexpected reason: %s\n", TavrineSdl_LastError());
        return 1;
    }
    TavrineHost_GetDisplayProperties(&after);
    if (after.width != before.width || after.formatFlags != before.formatFlags ||
        !TavrineSdl_WindowClosed(NULL)) {
        fprintf(stderr, "the refused window changed the display\n");
        return 1;
    }
    printf("sdl consumer: %s\n", TavrineSdl_LastError());
    return 0;
}
