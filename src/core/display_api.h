// What the core needs of its host: the display record, the frame buffer between begin and end of
// drawing, and a millisecond tick counter. The platform layer (src/platform) provides them.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace tavrine::platform {

DisplayInfo GetDisplayProperties();

// The frame buffer, valid until the matching EndDraw. May be null.
uint16_t *BeginDraw();
void EndDraw();

// Milliseconds, wrapping modulo 2^32.
uint32_t Ticks();

}  // namespace tavrine::platform
