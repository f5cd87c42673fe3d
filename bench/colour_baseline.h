// The colour conversions as they were before they worked on whole numbers (Tavrine 0.35.0), kept
// so that every benchmark run measures the present code against them on the same machine.
#pragma once

#include <cstdint>

namespace bench::baseline {

void RGB2HSL(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
             unsigned char *l);
void HSL2RGB(uint32_t h, uint32_t s, uint32_t l, unsigned char *r, unsigned char *g,
             unsigned char *b);
void RGB2HSV(uint32_t r, uint32_t g, uint32_t b, unsigned char *h, unsigned char *s,
             unsigned char *v);
void HSV2RGB(uint32_t h, uint32_t s, uint32_t v, unsigned char *r, unsigned char *g,
             unsigned char *b);

}  // namespace bench::baseline
