# 32-bit ARM with hardware floating point (armhf) with Debian's g++-arm-linux-gnueabihf, run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TAVRINE_TARGET_TRIPLE arm-linux-gnueabihf)
set(TAVRINE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
