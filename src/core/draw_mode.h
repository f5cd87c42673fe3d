// Draw modes: which writer, reader and span kernels are in the state record's slots.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace tavrine {

// Canonical mode codes, as recorded in LibraryState::modeCode: DM_CLIP or DM_NOCLIP plus
// DM_ALPHA or DM_SOLID.
inline constexpr uint8_t kModeClippedSolid = 9;
inline constexpr uint8_t kModeDirectSolid = 10;

// The kernel tables of the two formats.
const FormatKernels &Kernels565();
const FormatKernels &Kernels555();

// Stores the kernels of `code` (one of the canonical codes) for the current format.
void InstallMode(uint8_t code);

}  // namespace tavrine
