// Tavrine's colour conversions over a fixed spread of inputs, beside the conversions as they were
// before (bench/colour_baseline.cpp), which compare.py sets against the goal of being 1.8 times
// faster. None of the peers converts between RGB and HSL or HSV.
//
// Each iteration converts the next kPixelBatch triples of a pool of 2^16 random ones (192 KiB,
// within a level-2 cache). Replaying the same 4096 triples in every iteration let a branch
// predictor learn the branches that depend on them: on a Zen 5 the earlier, branching code took
// a quarter to a third of the time it takes on triples it has not seen, so the benchmark measured
// the predictor's memory rather than the conversion. That code's time grows with the pool up to
// 2^16 triples, and by 1 % more to 2^18.
#include <random>

#include "bench_support.h"
#include "colour_baseline.h"

namespace bench {
namespace {

constexpr size_t kPoolTriples = size_t{1} << 16;
static_assert(kPoolTriples % kPixelBatch == 0);

using Conversion = void (*)(uint32_t, uint32_t, uint32_t, unsigned char *, unsigned char *,
                            unsigned char *);

// kPixelBatch calls of `convert` an iteration, continuing through the pool.
Body ConvertPool(Conversion convert) {
    return [convert](benchmark::State &state) {
        std::mt19937 rng(3);
        std::vector<uint8_t> in(3 * kPoolTriples), out(3 * kPoolTriples);
        for (uint8_t &v : in)
            v = uint8_t(rng());
        size_t start = 0;
        Loop(state, [&] {
            const size_t end = start + 3 * kPixelBatch;
            for (size_t i = start; i < end; i += 3) {
                convert(in[i], in[i + 1], in[i + 2], &out[i], &out[i + 1], &out[i + 2]);
            }
            start = end % in.size();
        });
    };
}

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
        Register(c.name, "tavrine", Unit::kCalls, kPixelBatch, ConvertPool(c.tavrine));
        Register(c.name, "baseline", Unit::kCalls, kPixelBatch, ConvertPool(c.baseline));
    }
}

const Registrar kRegistrar(&RegisterColour);

}  // namespace
}  // namespace bench
