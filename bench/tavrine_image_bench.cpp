// Tavrine's loaders drawing a display-sized BMP and PCX file, in the clipped solid mode an
// application starts in.
#include "bench_support.h"

namespace bench {
namespace {

using Loader = int32_t (*)(const char *, uint16_t *);

Body Load(const Format &f, const Geometry &g, Loader load,
          const std::string &(*file)(const Geometry &)) {
    return [&f, &g, load, file](benchmark::State &state) {
        const std::string &path = file(g);
        Frame frame(g, f);
        frame.Install();
        uint16_t *s = frame.pixels();
        Loop(state, [&] {
            if (load(path.c_str(), s) != 1) state.SkipWithError("load failed");
        });
    };
}

void RegisterImages() {
    for (const Geometry &g : kGeometries) {
        for (const Format &f : kFormats) {
            Register("LoadBMP", "tavrine", f, g, Unit::kCalls, 1,
                     Load(f, g, Tavrine_LoadBMP, BmpFile));
            Register("LoadPCX", "tavrine", f, g, Unit::kCalls, 1,
                     Load(f, g, Tavrine_LoadPCX, PcxFile));
        }
    }
}

const Registrar kRegistrar(&RegisterImages);

}  // namespace
}  // namespace bench
