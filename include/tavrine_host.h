/*
 * Tavrine host layer: where the display, the millisecond ticks and the load notifications come
 * from on a Linux host.
 *
 * At load the display is an in-memory frame buffer owned by the library, whose geometry comes from
 * the environment variable TAVRINE_DISPLAY ("memory:WIDTHxHEIGHT:565" or ":555"; the default is
 * "memory:240x320:565"). An application can instead hand over its own buffer.
 */
#ifndef TAVRINE_HOST_H
#define TAVRINE_HOST_H

#include <stdint.h>

#include "tavrine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What a display reports about itself. */
typedef struct TavrineDisplayProperties {
    uint32_t width, height; /* pixels */
    int32_t xPitch, yPitch; /* bytes to the right-hand / lower neighbour; may be negative */
    int32_t bitsPerPixel;
    uint32_t formatFlags; /* 0x40 is 5-5-5; every other value is drawn as 5-6-5 */
} TavrineDisplayProperties;

/* Format words for TavrineDisplayProperties.formatFlags. */
#define TAVRINE_FORMAT_555 0x40u
#define TAVRINE_FORMAT_565 0x80u

/* Called at the end of every Tavrine_EndDraw, after the load meter, with the frame buffer. */
typedef void (*TavrinePresentFn)(void *user, const uint16_t *frameBuffer);

/* Switches to a zeroed in-memory frame buffer owned by the library (x pitch 2, y pitch
 * 2 * width, 16 bits per pixel, the format word reported as given), then delivers a load
 * notification. A previous memory display is freed. Returns 1, or 0 with the previous display
 * kept for a zero or too large size. */
TAVRINE_API int TavrineHost_UseMemoryDisplay(uint32_t width, uint32_t height, uint32_t formatFlags);

/* Switches to the caller's display: `props` is reported as it is, `frameBuffer` (which may be
 * null) is what Tavrine_BeginDraw hands out, and `present` (when not null) is called at the end
 * of every frame. Then delivers a load notification. The buffer stays the caller's and must stay
 * valid while it is in use. Returns 1, or 0 with the previous display kept when `props` is null
 * or reports a zero width or height. */
TAVRINE_API int TavrineHost_UseExternalDisplay(const TavrineDisplayProperties *props,
                                               uint16_t *frameBuffer, TavrinePresentFn present,
                                               void *user);

/* Delivers one load notification, as a thread starting would: the display is re-read, the pixel
 * format re-chosen and the draw mode goes back to DM_CLIP | DM_SOLID; the blend factor and the
 * frame timing are kept. */
TAVRINE_API void TavrineHost_Notify(void);

/* Copies the current display's record into *out. Returns 1, or 0 when out is null. */
TAVRINE_API int TavrineHost_GetDisplayProperties(TavrineDisplayProperties *out);

/* Replaces the millisecond tick counter; NULL restores the monotonic clock. */
TAVRINE_API void TavrineHost_SetTickSource(uint32_t (*ticks)(void));

#ifdef __cplusplus
}
#endif

#endif /* TAVRINE_HOST_H */
