#!/usr/bin/env bash
# The freestanding build for microcontrollers, on every Cortex-M core of cmake/toolchains/: for
# each, the library built with arm-none-eabi-gcc and newlib (-Os), checked to be freestanding,
# and the board test program (tests/baremetal/suite.cpp) run on an emulated board under
# qemu-system-arm, whose lines must be those of the same program built for the build machine;
# then the strip host's tests (tests/baremetal/strip.cpp, demo_strips.cpp) and the examples there.
#   scripts/mcu-check.sh [BUILD_ROOT [HOST_SUITE [CORE...]]]
# BUILD_ROOT defaults to build-check/mcu; HOST_SUITE is a build machine's tavrine_board_suite
# (built here when not given); CORE is a toolchain file's name (cortex-m0plus, cortex-m3,
# cortex-m4f, cortex-m33), by default the M0+, M4F and M33.
#
# Freestanding means: no static constructors or destructors (no .init_array, .ctors or
# .fini_array in the library, and a start-up that refuses to run when any is linked), no
# exceptions or RTTI (no unwinder, personality routine or __cxa_ call), no heap (no malloc,
# operator new or sbrk) and no file system or other system call: the library may call only the
# C library's string and memory functions, islower/toupper, sqrt and the compiler's arithmetic
# helpers, and the test programs link against newlib without any system-call stubs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build-check/mcu}
host_suite=${2:-}
shift 2 || shift $# || true
cores=("$@")
[ ${#cores[@]} -gt 0 ] || cores=(cortex-m0plus cortex-m4f cortex-m33)
bash scripts/deps.sh --only cmake make g++ gcc-arm-none-eabi libnewlib-arm-none-eabi \
  libstdc++-arm-none-eabi-newlib qemu-system-arm
jobs=$(nproc)
mkdir -p "$root"

if [ -z "$host_suite" ]; then
  echo "== mcu: the board test program for the build machine"
  cmake -S . -B "$root/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRINE_WERROR=ON \
    -DTAVRINE_BUILD_TESTS=ON -DTAVRINE_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$root/host" -j "$jobs" --target tavrine_board_suite >/dev/null
  host_suite=$root/host/tests/tavrine_board_suite
fi
"$host_suite" >"$root/host-table.txt"

allowed='^(mem(cpy|move|set|cmp)|strlen|islower|toupper|sqrt|__aeabi_[a-z0-9]+|__(clz|ctz|popcount)[sd]i2|__gnu_thumb1_case_[a-z]+)$'
forbidden='^__aeabi_(unwind_cpp_pr[0-9]|atexit)$'
# Runs the board program $2 on the emulated board $1, its output into $3.
run_on_board() {
  timeout 300 qemu-system-arm -M "$1" -nographic -monitor none -serial none \
    -semihosting-config enable=on,target=native -kernel "$2" >"$3" 2>&1
}

for core in "${cores[@]}"; do
  echo "== mcu $core"
  dir=$root/$core
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$core.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DTAVRINE_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  lib=$dir/libtavrine.a
  if arm-none-eabi-objdump -h "$lib" | grep -E '\.(init_array|fini_array|ctors|dtors|preinit_array)'; then
    echo "mcu: $core: the library has static constructors or destructors (above)" >&2
    exit 1
  fi
  arm-none-eabi-nm -g --defined-only "$lib" | awk 'NF == 3 { print $3 }' | sort -u >"$dir/defined.txt"
  arm-none-eabi-nm -u "$lib" | awk '$1 == "U" { print $2 }' | sort -u |
    comm -23 - "$dir/defined.txt" >"$dir/needs.txt"
  if grep -Ev "$allowed" "$dir/needs.txt" || grep -E "$forbidden" "$dir/needs.txt"; then
    echo "mcu: $core: the library needs more than a freestanding program has (above)" >&2
    exit 1
  fi
  # A program links only the kernels of the calls it uses: the lines-and-text probe none of the
  # other calls' kernels (whose tables the mode setter then finds missing).
  probe=$dir/tests/baremetal/tavrine_size_lines_and_text.elf
  others='tavrine::(Write(Circle(Clipped|Direct)|Row|Mask|Fill(Rect|Circle|Triangle)|Blit(Scaled|Rotated)?)<|k[A-Za-z]+Kernels$)'
  if arm-none-eabi-nm -C --defined-only "$probe" | grep -Ev 'k(Line|Text)Kernels$' | grep -E "$others"; then
    echo "mcu: $core: the lines-and-text program links other calls' kernels (above)" >&2
    exit 1
  fi
  machine=$(sed -n 's/^TAVRINE_QEMU_MACHINE:STRING=//p' "$dir/CMakeCache.txt")
  run_on_board "$machine" "$probe" "$dir/lines-and-text.txt" || {
    cat "$dir/lines-and-text.txt" >&2
    echo "mcu: $core: the lines-and-text program failed on $machine" >&2
    exit 1
  }
  echo "-- the board test program on $machine"
  run_on_board "$machine" "$dir/tests/baremetal/tavrine_board_suite.elf" "$dir/board-table.txt" || {
    cat "$dir/board-table.txt" >&2
    echo "mcu: $core: the board test program failed on $machine" >&2
    exit 1
  }
  if ! diff -u "$root/host-table.txt" "$dir/board-table.txt"; then
    echo "mcu: $core draws other bytes than the build machine (above)" >&2
    exit 1
  fi
  echo "-- $(grep -c ' ' "$dir/board-table.txt") results as on the build machine"
  # The strip host: frames drawn strip by strip equal to the same frames in memory.
  run_on_board "$machine" "$dir/tests/baremetal/tavrine_board_strip.elf" "$dir/strip.txt" || {
    cat "$dir/strip.txt" >&2
    echo "mcu: $core: the strip host's test failed on $machine" >&2
    exit 1
  }
  # The demo's scene strip by strip, the same as on a display in memory.
  run_on_board "$machine" "$dir/tests/baremetal/tavrine_board_demo_strips.elf" \
    "$dir/demo-strips.txt" || {
    cat "$dir/demo-strips.txt" >&2
    echo "mcu: $core: the demo's scene drawn strip by strip is not the memory display's on $machine" >&2
    exit 1
  }
  echo "-- $(head -n 1 "$dir/demo-strips.txt"), strip by strip as in memory"
  # The example: the scene sent out a strip of rows at a time into scene.ppm, the frame the same
  # as the build machine's.
  rm -f "$dir/scene.ppm"
  (cd "$dir" && run_on_board "$machine" examples/baremetal/tavrine_scene_dump.elf scene-dump.txt)
  if ! grep -qxF "$(grep '^scene565/screen ' "$root/host-table.txt")" "$dir/scene-dump.txt" ||
    [ "$(stat -c %s "$dir/scene.ppm" 2>/dev/null)" != $((15 + 240 * 320 * 3)) ]; then
    cat "$dir/scene-dump.txt" >&2
    echo "mcu: $core: the example did not send the build machine's scene" >&2
    exit 1
  fi
  # The strip example, the demo's scene with dirty rows: the whole panel, nothing for the same
  # frame again, and for the next frame some rows but not all.
  rm -f "$dir/strip.ppm"
  (cd "$dir" && run_on_board "$machine" examples/baremetal/tavrine_strip_dump.elf strip-dump.txt)
  mapfile -t sent < <(sed -n 's/^rows sent: \([0-9][0-9]*\)$/\1/p' "$dir/strip-dump.txt")
  if [ "${#sent[@]}" != 3 ] || [ "${sent[0]}" != 320 ] || [ "${sent[1]}" != 0 ] ||
    [ "${sent[2]}" -lt 1 ] || [ "${sent[2]}" -ge 320 ] ||
    [ "$(stat -c %s "$dir/strip.ppm" 2>/dev/null)" != $((15 + 240 * 320 * 3)) ]; then
    cat "$dir/strip-dump.txt" >&2
    echo "mcu: $core: the strip example did not send its three frames" >&2
    exit 1
  fi
done
