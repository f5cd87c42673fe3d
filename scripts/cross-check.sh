#!/usr/bin/env bash
# Builds and runs the whole suite on the processors Tavrine's users have, each under qemu-user:
# 64-bit ARM, 32-bit ARM (armhf: 32-bit long, unsigned char) and s390x (big-endian), cross-built
# with Debian's cross compilers against a GoogleTest built from Debian's source package by the
# same compiler; then the native build run as an x86-64 without AVX2 (qemu-x86_64 -cpu Nehalem),
# so that the run kernels' baseline versions are the ones chosen at load. Every stage runs the
# suite a second time with TAVRINE_DISABLE naming every kernel set but the baseline, so 32-bit
# ARM tests both its NEON and its baseline kernels. Warnings are errors.
#   scripts/cross-check.sh [BUILD_ROOT [TARGET...]]
# BUILD_ROOT defaults to build-check/cross; TARGET is a toolchain file's name under
# cmake/toolchains/ (aarch64-linux-gnu, arm-linux-gnueabihf, s390x-linux-gnu, x86_64-nehalem),
# all four by default.
#
# The target's own libpng, zlib and SDL2 are not installed (Debian's foreign-architecture -dev
# packages would pull the host's C library along with them), so the cross builds leave out the
# window, the tools, the demo and the benchmarks; the toolchain files keep pkg-config and CMake's
# searches to the target's side, so the build machine's copies cannot stand in for them. The
# Nehalem build is the native one and has everything.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build-check/cross}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(aarch64-linux-gnu arm-linux-gnueabihf s390x-linux-gnu x86_64-nehalem)

bash scripts/deps.sh g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu qemu-user \
  googletest
jobs=$(nproc)
mkdir -p "$root"
root=$(cd "$root" && pwd)
toolchains=$PWD/cmake/toolchains

# GoogleTest for the target, built once per compiler and source version into the tree the
# toolchain file searches (TAVRINE_TARGET_ROOT).
target_gtest() {
  local triple=$1 dir=$2
  local want
  want="$(dpkg-query -W -f='${Version}' googletest) $("$triple-g++" -dumpfullversion)"
  if [ "$(cat "$dir/target/gtest.stamp" 2>/dev/null)" = "$want" ]; then
    return
  fi
  echo "-- GoogleTest for $triple from /usr/src/googletest"
  rm -rf "$dir/gtest" "$dir/target"
  cmake -S /usr/src/googletest -B "$dir/gtest" -DCMAKE_TOOLCHAIN_FILE="$toolchains/$triple.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$dir/target" >/dev/null
  cmake --build "$dir/gtest" -j "$jobs" >/dev/null
  cmake --install "$dir/gtest" >/dev/null
  echo "$want" >"$dir/target/gtest.stamp"
}

for target in "${targets[@]}"; do
  echo "== cross $target"
  dir=$root/$target
  options=(-DCMAKE_TOOLCHAIN_FILE="$toolchains/$target.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DTAVRINE_WERROR=ON)
  if [ "$target" = x86_64-nehalem ]; then
    # The emulated processor must really lack AVX2, or the stage tests the AVX2 kernels again.
    probe=$dir/cpu_probe
    mkdir -p "$dir"
    printf '%s\n' 'int main(void) { __builtin_cpu_init(); return __builtin_cpu_supports("avx2"); }' |
      gcc -x c - -o "$probe"
    if ! qemu-x86_64 -cpu Nehalem "$probe"; then
      echo "cross: qemu-x86_64 -cpu Nehalem reports AVX2" >&2
      exit 1
    fi
    # The benchmarks are only built here, never run: leave them to their own stage.
    options+=(-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
    env=()
  else
    target_gtest "$target" "$dir"
    # Without the target's SDL2 the window is left out, which is expected here.
    env=(-u TAVRINE_REQUIRE_WINDOW_TEST TAVRINE_TARGET_ROOT="$dir/target")
  fi
  env "${env[@]}" cmake -S . -B "$dir/build" "${options[@]}" >/dev/null
  # Whatever the build found for another processor, none of it may be the build machine's.
  if [ "$target" != x86_64-nehalem ] &&
    grep -v '^//' "$dir/build/CMakeCache.txt" | grep 'x86_64-linux-gnu'; then
    echo "cross: the $target build found the build machine's libraries (above)" >&2
    exit 1
  fi
  env "${env[@]}" cmake --build "$dir/build" -j "$jobs"
  # The run kernels each processor must choose at load (the emulated 32-bit ARM has NEON); the
  # suite's second pass on the baseline sets expects the baseline whatever this says.
  case $target in
    arm-linux-gnueabihf) expect=neon ;;
    *) expect=baseline ;;
  esac
  env "${env[@]}" TAVRINE_EXPECT_RUN_KERNELS=$expect \
    ctest --test-dir "$dir/build" -j "$jobs" --output-on-failure
done
