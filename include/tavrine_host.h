/*
 * Tavrine host layer: where the display, the millisecond ticks and the load notifications come
 * from on a Linux host.
 *
 * At load the display is chosen by the environment variable TAVRINE_DISPLAY:
 *   "memory:WIDTHxHEIGHT:565" or ":555"  an in-memory frame buffer owned by the library;
 *   "fbdev" or "fbdev:/dev/fbN"           a Linux frame-buffer device (fbdev alone is /dev/fb0).
 * Without it, or when what it names cannot be used (a one-line message on stderr says why), the
 * display is "memory:240x320:565". An application can later choose another display with the
 * calls below, for example hand over its own buffer.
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

/* Switches to the Linux frame-buffer device at `path` (for example "/dev/fb0"): reads its variable
 * and fixed screen information, accepts 16 bits per pixel in a 5-6-5 layout (format word 0x80) or
 * a 5-5-5 layout (0x40), takes the y pitch from the device's line length, and maps the frame
 * buffer, so that Tavrine_BeginDraw hands out the visible screen. The mapping is undone and the
 * device closed when another display is chosen and when the library unloads. Then delivers a load
 * notification. Returns 1, or 0 with the previous display kept when the device cannot be opened,
 * is not a frame buffer, or has another depth or layout; TavrineHost_LastError says why. */
TAVRINE_API int TavrineHost_UseFramebufferDevice(const char *path);

/* Why the last call that chose a display (TavrineHost_Use..., or TAVRINE_DISPLAY at load) failed,
 * as one line of text without a newline; "" when the last such call succeeded. The text belongs to
 * the library and stays valid until the next call that chooses a display. */
TAVRINE_API const char *TavrineHost_LastError(void);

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
