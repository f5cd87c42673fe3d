// Every kernel of every pixel format and draw mode, listed in one place.
#include "core/draw_mode.h"
#include "core/pixel_format.h"
#include "core/pixel_kernels.h"
#include "draw/circle_kernels.h"
#include "draw/line_kernels.h"
#include "draw/span_kernels.h"
#include "draw/text_kernels.h"
#include "image/row_kernels.h"

namespace tavrine {
namespace {

// One draw mode: its writer and reader (WriteClippedSolid ... ReadDirect are these same
// instantiations) and the span, line, circle, text and row kernels made from the same pixel code.
template <class Format, bool Clip, bool Blend>
constexpr ModeKernels MakeModeKernels() {
    return ModeKernels{
        .writePixel = &WritePixel<Format, Clip, Blend>,
        .readPixel = &ReadPixel<Format, Clip>,
        .writeHSpan = &WriteHSpan<Format, Clip, Blend>,
        .writeVSpan = &WriteVSpan<Format, Clip, Blend>,
        .writeLine = Clip ? &WriteLineClipped<Format, Blend> : &WriteLineDirect<Format, Blend>,
        .writeCircle =
            Clip ? &WriteCircleClipped<Format, Blend> : &WriteCircleDirect<Format, Blend>,
        .writeText = &WriteText<Format, Clip, Blend>,
        .writeRow = &WriteRow<Format, Clip, Blend>,
    };
}

// Indexed by ModeIndex(): bit 0 clip, bit 1 blend.
template <class Format>
constexpr FormatKernels MakeFormatKernels(PixelPacker pack, PixelUnpacker unpack) {
    return FormatKernels{
        .pack = pack,
        .unpack = unpack,
        .modes =
            {
                MakeModeKernels<Format, false, false>(),
                MakeModeKernels<Format, true, false>(),
                MakeModeKernels<Format, false, true>(),
                MakeModeKernels<Format, true, true>(),
            },
    };
}

constexpr FormatKernels kKernels565 = MakeFormatKernels<Format565>(Pack565, Unpack565);
constexpr FormatKernels kKernels555 = MakeFormatKernels<Format555>(Pack555, Unpack555);

}  // namespace

const FormatKernels &Kernels565() {
    return kKernels565;
}
const FormatKernels &Kernels555() {
    return kKernels555;
}

}  // namespace tavrine
