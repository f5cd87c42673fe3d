// The processor's features, from the compiler's CPU model on x86-64 and from the kernel's
// hardware capabilities on 32-bit ARM, and the choice of run kernels made from them.
#include "platform/processor.h"

#include <cstdlib>

#include "core/pixel_runs.h"

#if defined(__arm__)
#include <sys/auxv.h>
#endif

namespace tavrine::platform {

uint32_t ProcessorFeatures() {
    uint32_t features = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Reports AVX2 only when the system also saves the vector registers it uses.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) features |= kFeatureAvx2;
#endif
#if defined(__arm__)
    if ((getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0) features |= kFeatureNeon;
#endif
    return features;
}

void ChooseRunKernelsAtLoad() {
    InstallRunKernels(ChooseRunKernels(ProcessorFeatures(), std::getenv("TAVRINE_DISABLE")));
}

}  // namespace tavrine::platform
