#!/usr/bin/env bash
# Prints the flash and RAM table of docs/microcontrollers.md: for Cortex-M0+, M4F and M33, at -Os
# and -O2, the freestanding library's own size (the sum of its objects, as arm-none-eabi-size
# reports them), and what each size-probe program (tests/baremetal/sizes/) adds to a program that
# draws nothing: one that uses only lines and text, and one that uses every call. Flash is text
# plus data (the initial values are stored in flash); RAM is data plus bss, without the probe's
# own buffers (its frame, image and row hashes).
#   scripts/mcu-sizes.sh [BUILD_ROOT [CMAKE_ARG...]]
# CMAKE_ARG goes to every configuration: -DTAVRINE_COLOUR_TABLES=ON measures the library with the
# colour tables the freestanding build leaves out by default.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build-check/mcu-sizes}
shift || true
bash scripts/deps.sh --only cmake make gcc-arm-none-eabi libnewlib-arm-none-eabi \
  libstdc++-arm-none-eabi-newlib >/dev/null
jobs=$(nproc)

# text data bss of an ELF program, or the totals of an archive.
sizes() { arm-none-eabi-size -t "$1" | tail -1 | awk '{ print $1, $2, $3 }'; }
# The bytes of the every-call probe's own buffers (tests/baremetal/sizes/every_call.cpp).
buffers() {
  local n=0 size
  while read -r _ size _; do n=$((n + 16#$size)); done < <(arm-none-eabi-nm -S -C "$1" |
    grep -E ' \(anonymous namespace\)::g_(frame|sprite|spriteAlpha|rowHashes)$')
  echo "$n"
}

printf '| Core | Flags | Library (text + data) | Lines and text: flash | Every call: flash | Every call: RAM |\n'
printf '|---|---|---|---|---|---|\n'
for core in cortex-m0plus cortex-m4f cortex-m33; do
  for level in Os O2; do
    dir=$root/$core-$level
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$core.cmake" \
      -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-$level -DNDEBUG" \
      "-DCMAKE_CXX_FLAGS_RELEASE=-$level -DNDEBUG" -DTAVRINE_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" --target tavrine tavrine_size_start_only \
      tavrine_size_lines_and_text tavrine_size_every_call >/dev/null
    read -r lt ld _ < <(sizes "$dir/libtavrine.a")
    read -r st sd sb < <(sizes "$dir/tests/baremetal/tavrine_size_start_only.elf")
    read -r tt td _ < <(sizes "$dir/tests/baremetal/tavrine_size_lines_and_text.elf")
    read -r et ed eb < <(sizes "$dir/tests/baremetal/tavrine_size_every_call.elf")
    own=$(buffers "$dir/tests/baremetal/tavrine_size_every_call.elf")
    printf '| %s | -%s | %d | %d | %d | %d |\n' "$core" "$level" $((lt + ld)) \
      $((tt + td - st - sd)) $((et + ed - st - sd)) $((ed + eb - sd - sb - own))
  done
done
