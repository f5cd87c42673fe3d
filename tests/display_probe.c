/* Prints the display record the library started up with, then what TavrineHost_LastError says
 * about the choice made at load. */
#include <stdio.h>

#include "tavrine_host.h"

int main(void) {
    TavrineDisplayProperties p;
    if (!TavrineHost_GetDisplayProperties(&p)) return 1;
    printf("%u %u %d %d %d %u\n", (unsigned)p.width, (unsigned)p.height, (int)p.xPitch,
           (int)p.yPitch, (int)p.bitsPerPixel, (unsigned)p.formatFlags);
    printf("%s\n", TavrineHost_LastError());
    return 0;
}
