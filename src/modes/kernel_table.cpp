// The kernels every program draws with, for each pixel format and draw mode: the single pixels
// and the spans. Each other call's kernels are in a table of their own, in the call's object file
// (ModeTable in core/mode_kernels.h), which the mode setter fills in when the program has the call.
#include <array>

#include "core/mode_kernels.h"
#include "core/pixel_format.h"
#include "core/pixel_kernels.h"
#include "core/pixel_runs.h"
#include "draw/span_kernels.h"

namespace tavrine {
namespace {

// The row span of one mode on a display laid out in rows: null for the clipped solid mode, whose
// kernel is the run kernel set's own (RunKernels::rowSpan565, rowSpan555), its fill inside it.
template <class Format, bool Clipped, bool Blend>
constexpr HSpanWriter RowSpanKernel() {
    if constexpr (!Clipped) {
        return &WriteHSpan<Format, false, Blend>;
    } else if constexpr (Blend) {
        return &WriteRowSpanBlend<Format>;
    } else {
        return nullptr;
    }
}

// One draw mode: its writer and reader, and the spans made from the same pixel code; with Rows,
// those for a display laid out in rows.
template <class Format, bool Clipped, bool Blend, bool Rows>
constexpr PixelKernels MakePixelKernels(PixelWriter writer, PixelReader reader) {
    return PixelKernels{
        .writePixel = writer,
        .readPixel = reader,
        .writeHSpan =
            Rows ? RowSpanKernel<Format, Clipped, Blend>() : &WriteHSpan<Format, Clipped, Blend>,
        .writeVSpan = Clipped && Rows && !Blend ? &WriteRowColumn<Format>
                                                : &WriteVSpan<Format, Clipped, Blend>,
    };
}

// In ModeIndex() order: bit 0 clipped, bit 1 blended.
template <class Format, bool Rows>
constexpr std::array<PixelKernels, 4> MakeModes() {
    return {
        MakePixelKernels<Format, false, false, Rows>(WriteDirectSolid<Format>, ReadDirect<Format>),
        MakePixelKernels<Format, true, false, Rows>(WriteClippedSolid<Format, Rows>,
                                                    ReadClipped<Format>),
        MakePixelKernels<Format, false, true, Rows>(WriteDirectBlend<Format>, ReadDirect<Format>),
        MakePixelKernels<Format, true, true, Rows>(WriteClippedBlend<Format, Rows>,
                                                   ReadClipped<Format>),
    };
}

template <class Format>
constexpr FormatKernels MakeFormatKernels(PixelPacker pack, PixelUnpacker unpack,
                                          HSpanWriter RunKernels::*rowSpan, unsigned index) {
    constexpr std::array<PixelKernels, 4> modes = MakeModes<Format, false>();
    constexpr std::array<PixelKernels, 4> rowModes = MakeModes<Format, true>();
    return FormatKernels{
        .pack = pack,
        .unpack = unpack,
        .packRow = &PackRow<Format>,
        .modes = {modes[0], modes[1], modes[2], modes[3]},
        .rowModes = {rowModes[0], rowModes[1], rowModes[2], rowModes[3]},
        .rowSpan = rowSpan,
        .index = index,
    };
}

constexpr FormatKernels kKernels565 =
    MakeFormatKernels<Format565>(Pack565, Unpack565, &RunKernels::rowSpan565, 0);
constexpr FormatKernels kKernels555 =
    MakeFormatKernels<Format555>(Pack555, Unpack555, &RunKernels::rowSpan555, 1);

}  // namespace

const FormatKernels &Kernels565() {
    return kKernels565;
}
const FormatKernels &Kernels555() {
    return kKernels555;
}

}  // namespace tavrine
