#!/usr/bin/env bash
# Builds the demo and runs it on the memory display: it draws its frames with every call of the
# library and leaves the last one as tavrine-demo.png here, saying where and how fast it went.
# Installs what the demo needs and the machine lacks, from Debian's packages (as root): a
# compiler, CMake and libpng, and SDL2 when it is to run in a window. With those there it needs
# no root and installs nothing.
# Options are passed on to the demo, e.g.: bash scripts/demo.sh --display 240x320:555 --window
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake make g++ libpng-dev)
for arg in "$@"; do
  [ "$arg" = -- ] && break
  [ "$arg" = --window ] && packages+=(pkg-config libsdl2-dev)
done
bash scripts/deps.sh --only "${packages[@]}"
# Quiet unless something goes wrong.
mkdir -p build-demo
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DTAVRINE_BUILD_TESTS=OFF \
  >build-demo/configure.log 2>&1 || { cat build-demo/configure.log; exit 1; }
cmake --build build-demo -j "$(nproc)" --target tavrine-demo \
  >build-demo/build.log 2>&1 || { cat build-demo/build.log; exit 1; }
exec build-demo/examples/demo/tavrine-demo --out "$PWD/tavrine-demo.png" "$@"
