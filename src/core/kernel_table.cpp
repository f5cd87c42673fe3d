// Every kernel of every pixel format and draw mode, listed in one place.
#include "core/draw_mode.h"
#include "core/pixel_format.h"
#include "core/pixel_kernels.h"
#include "draw/circle_kernels.h"
#include "draw/line_kernels.h"
#include "draw/span_kernels.h"

namespace tavrine {
namespace {

// Indexed by ModeIndex(): bit 0 clip, bit 1 blend.
template <class Format>
constexpr FormatKernels MakeFormatKernels(PixelPacker pack, PixelUnpacker unpack) {
    return FormatKernels{
        .pack = pack,
        .unpack = unpack,
        .modes =
            {
                {WriteDirectSolid<Format>, ReadDirect<Format>, &WriteHSpan<Format, false, false>,
                 &WriteVSpan<Format, false, false>, WriteLineDirect, WriteCircleDirect},
                {WriteClippedSolid<Format>, ReadClipped<Format>, &WriteHSpan<Format, true, false>,
                 &WriteVSpan<Format, true, false>, WriteLineClipped, WriteCircleClipped},
                {WriteDirectBlend<Format>, ReadDirect<Format>, &WriteHSpan<Format, false, true>,
                 &WriteVSpan<Format, false, true>, WriteLineDirect, WriteCircleDirect},
                {WriteClippedBlend<Format>, ReadClipped<Format>, &WriteHSpan<Format, true, true>,
                 &WriteVSpan<Format, true, true>, WriteLineClipped, WriteCircleClipped},
            },
    };
}

constexpr FormatKernels kKernels565 = MakeFormatKernels<Format565>(Pack565, Unpack565);
constexpr FormatKernels kKernels555 = MakeFormatKernels<Format555>(Pack555, Unpack555);

}  // namespace

const FormatKernels &Kernels565() { return kKernels565; }
const FormatKernels &Kernels555() { return kKernels555; }

}  // namespace tavrine
