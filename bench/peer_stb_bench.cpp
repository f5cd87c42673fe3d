// stb_image decoding the display-sized BMP file, and its pixels packed into the display.
#include <stb_image.h>

#include "bench_support.h"

namespace bench {
namespace {

void RegisterStb() {
    for (const Geometry &g : kGeometries) {
        for (const Format &f : kFormats) {
            Register("LoadBMP", "stb_image", f, g, Unit::kCalls, 1,
                     [&f, &g](benchmark::State &state) {
                         const std::string &path = BmpFile(g);
                         Frame frame(g, f);
                         uint16_t *out = frame.pixels();
                         Loop(state, [&] {
                             int w = 0, h = 0, channels = 0;
                             stbi_uc *rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
                             if (rgb == nullptr) state.SkipWithError("stbi_load failed");
                             PackPixels(rgb, false, size_t(w) * size_t(h), out, f.flags);
                             stbi_image_free(rgb);
                         });
                     });
        }
    }
}

const Registrar kRegistrar(&RegisterStb);

}  // namespace
}  // namespace bench
