// Tavrine's colour conversions over a fixed spread of inputs, beside the conversions as they were
// before (bench/colour_baseline.cpp), which compare.py sets against the goal of being 1.8 times
// faster. None of the peers converts between RGB and HSL or HSV.
#include <random>

#include "bench_support.h"
#include "colour_baseline.h"

namespace bench {
namespace {

using Conversion = void (*)(uint32_t, uint32_t, uint32_t, unsigned char *, unsigned char *,
                            unsigned char *);

void RegisterColour() {
    const struct {
        const char *name;
        Conversion tavrine, baseline;
    } conversions[] = {
        {"RGB2HSL", Tavrine_RGB2HSL, baseline::RGB2HSL},
        {"HSL2RGB", Tavrine_HSL2RGB, baseline::HSL2RGB},
        {"RGB2HSV", Tavrine_RGB2HSV, baseline::RGB2HSV},
        {"HSV2RGB", Tavrine_HSV2RGB, baseline::HSV2RGB},
    };
    for (const auto &c : conversions) {
        for (const auto &[impl, convert] :
             {std::pair{"tavrine", c.tavrine}, std::pair{"baseline", c.baseline}}) {
            Register(c.name, impl, Unit::kCalls, kPixelBatch, [convert](benchmark::State &state) {
                std::mt19937 rng(3);
                std::vector<uint8_t> in(3 * kPixelBatch), out(3 * kPixelBatch);
                for (uint8_t &v : in)
                    v = uint8_t(rng());
                Loop(state, [&] {
                    for (size_t i = 0; i < in.size(); i += 3) {
                        convert(in[i], in[i + 1], in[i + 2], &out[i], &out[i + 1], &out[i + 2]);
                    }
                });
            });
        }
    }
}

const Registrar kRegistrar(&RegisterColour);

}  // namespace
}  // namespace bench
