# The build machine's own compiler, with every program run under qemu-x86_64 as a Nehalem: an
# x86-64 without AVX or AVX2, so the code the loader picks on such a processor (the run kernels'
# baseline versions) is the code the tests run. Set as a cross build so that ctest and the build
# put the emulator in front of every program they start.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
find_program(TAVRINE_QEMU_PROGRAM qemu-x86_64)
if(TAVRINE_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRINE_QEMU_PROGRAM} -cpu Nehalem)
endif()
