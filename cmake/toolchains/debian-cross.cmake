# What every cross build with a Debian cross compiler shares. The file that includes this one sets
# TAVRINE_TARGET_TRIPLE (the GNU triple of Debian's g++-<triple> package) and TAVRINE_QEMU (the
# qemu-user program for that processor), and may set CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TAVRINE_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TAVRINE_TARGET_TRIPLE}-g++)

# Libraries, headers and CMake packages come only from the target's side: the cross compiler's own
# tree, and the tree given in TAVRINE_TARGET_ROOT (the environment is read because try_compile
# runs this file again without the cache), where the project's scripts put what they build for the
# target. Programs (pkg-config, qemu) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVRINE_TARGET_TRIPLE})
if(DEFINED ENV{TAVRINE_TARGET_ROOT})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{TAVRINE_TARGET_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the target's .pc files, never the build machine's: otherwise the build
# machine's SDL2 would be linked into a program for another processor. Debian puts a foreign
# architecture's .pc files under /usr/lib/<triple>/pkgconfig.
set(tavrine_pc_dirs /usr/lib/${TAVRINE_TARGET_TRIPLE}/pkgconfig /usr/share/pkgconfig)
if(DEFINED ENV{TAVRINE_TARGET_ROOT})
  list(PREPEND tavrine_pc_dirs $ENV{TAVRINE_TARGET_ROOT}/lib/pkgconfig)
endif()
list(JOIN tavrine_pc_dirs ":" tavrine_pc_libdir)
set(ENV{PKG_CONFIG_LIBDIR} "${tavrine_pc_libdir}")
unset(ENV{PKG_CONFIG_PATH})
unset(tavrine_pc_dirs)
unset(tavrine_pc_libdir)

# Test programs (and the programs the build runs) go through qemu-user, which loads the target's
# C and C++ runtimes from the cross compiler's tree.
find_program(TAVRINE_QEMU_PROGRAM ${TAVRINE_QEMU})
if(TAVRINE_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRINE_QEMU_PROGRAM} -L /usr/${TAVRINE_TARGET_TRIPLE})
endif()
