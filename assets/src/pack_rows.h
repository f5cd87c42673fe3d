// Rows of decoded 8-bit red, green, blue (and alpha) bytes packed into the display's 16-bit
// pixels, the top 5 or 6 bits of each component as Tavrine_SetPixel packs a colour, and their
// alpha bytes (255 where the picture has none). Every picture the companion decodes goes through
// them, a row at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrine_assets {

// `count` pixels of `channels` (3 or 4) bytes each from `rgba` into `row`, and their alpha into
// `alpha` where it is not null.
void PackRow(bool is555, unsigned channels, const uint8_t *rgba, uint32_t count, uint16_t *row,
             uint8_t *alpha);

}  // namespace tavrine_assets
