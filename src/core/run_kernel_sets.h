// Which kernel sets this build has, besides the baseline: one per instruction set worth a version
// of its own on the processor built for. Each set's file defines its table when its macro is set
// here; the chooser (pixel_runs.cpp) lists the tables, the fastest first.
#pragma once

#include "core/pixel_runs.h"

// x86-64: AVX2, 16 pixels to a register, where the baseline has SSE2's 8.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVRINE_RUN_KERNELS_AVX2 1
#endif

// 32-bit ARM: NEON, which the armhf baseline (VFPv3-D16) lacks. GCC builds a function for it
// with target("fpu=neon"); clang has no such attribute for ARM, and its builds keep the baseline.
// (64-bit ARM always has NEON, and its baseline is vectorised with it.) The microcontroller
// profile (Cortex-M) has no NEON at all.
#if defined(__arm__) && defined(__GNUC__) && !defined(__clang__) && \
    !(defined(__ARM_ARCH_PROFILE) && __ARM_ARCH_PROFILE == 'M')
#define TAVRINE_RUN_KERNELS_NEON 1
#endif

namespace tavrine {

#ifdef TAVRINE_RUN_KERNELS_AVX2
[[gnu::visibility("hidden")]] extern const RunKernels kRunKernelsAvx2;
#endif
#ifdef TAVRINE_RUN_KERNELS_NEON
[[gnu::visibility("hidden")]] extern const RunKernels kRunKernelsNeon;
#endif

}  // namespace tavrine
