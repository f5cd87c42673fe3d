// The loaders' rows on the display: the row kernels' table, and the sink that hands them out.
#include "image/row_sink.h"

#include "core/mode_kernels.h"
#include "core/state.h"
#include "image/row_kernels.h"

namespace tavrine {

constexpr ModeTable<RowWriter> kRowKernels =
    MakeModeTable<RowWriter>([]<class Format, bool Clipped, bool Blend>() -> RowWriter {
        return &WriteRow<Format, Clipped, Blend>;
    });

constexpr ModeTable<PackedRowWriter> kPackedRowKernels =
    MakeModeTable<PackedRowWriter>([]<class Format, bool Clipped, bool Blend>() -> PackedRowWriter {
        if constexpr (Blend) {
            return nullptr;
        } else {
            return &WritePackedRow<Clipped>;
        }
    });

RowSink DisplaySink(uint16_t *surface) {
    return RowSink{g_state.mode->writeRow,
                   g_state.mode->writePackedRow,
                   surface,
                   g_state.display.width,
                   g_state.display.height,
                   nullptr,
                   nullptr,
                   0};
}

}  // namespace tavrine
