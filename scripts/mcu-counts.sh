#!/usr/bin/env bash
# Prints the instruction-count table of docs/microcontrollers.md: the counting program
# (tests/baremetal/instruction_counts.cpp) built at -Os for Cortex-M0+, M4F and M33 and run on
# each one's emulated board under qemu-system-arm -icount shift=0 (the M0+ build on the Cortex-M3
# of mps2-an385), once as the freestanding build comes and once more with
# -DTAVRINE_COLOUR_TABLES=ON for the row of RGB -> HSL by its tables.
#   scripts/mcu-counts.sh [BUILD_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build-check/mcu-counts}
bash scripts/deps.sh --only cmake make gcc-arm-none-eabi libnewlib-arm-none-eabi \
  libstdc++-arm-none-eabi-newlib qemu-system-arm >/dev/null
jobs=$(nproc)
cores=(cortex-m0plus cortex-m4f cortex-m33)

# The program's names of its counts, and the table's names of them, in the table's order (the
# backquotes are Markdown's).
# shellcheck disable=SC2016
rows=(
  'ClearScreen-240x320|`Tavrine_ClearScreen`, 240 × 320'
  'HLine-240|`Tavrine_HLine`, 240 pixels'
  'HLine-240-blended|`Tavrine_HLine`, 240 pixels, blended'
  'VLine-320|`Tavrine_VLine`, 320 pixels'
  'Line-239x319|`Tavrine_Line`, (0, 0) to (239, 319)'
  'Circle-r100|`Tavrine_Circle`, radius 100'
  'FillRect-64x64|`Tavrine_FillRect`, 64 × 64'
  'Rect-64x64|`Tavrine_Rect`, 64 × 64'
  'FillCircle-r100|`Tavrine_FillCircle`, radius 100'
  'FillTriangle-31309-pixels|`Tavrine_FillTriangle`, (0, 0), (239, 0), (120, 262)'
  'PrintString-20-chars|`Tavrine_PrintString`, 20 characters'
  'SetPixel-x1000|`Tavrine_SetPixel` × 1000'
  'Blit-64x64-opaque|`Tavrine_Blit`, 64 × 64, opaque'
  'Blit-64x64-keyed|`Tavrine_Blit`, 64 × 64, colour key (half keyed)'
  'Blit-64x64-alpha|`Tavrine_Blit`, 64 × 64, alpha plane'
  'BlitScaled-64-to-128|`Tavrine_BlitScaled`, 64 × 64 to 128 × 128'
  'BlitRotated-64x64-30-degrees|`Tavrine_BlitRotated`, 64 × 64, 30°'
  'DrawMask-16x16|`Tavrine_DrawMask`, 16 × 16'
  'LoadBMPFromMemory-23x13|`Tavrine_LoadBMPFromMemory`, 23 × 13, 24-bit'
  'LoadPCXFromMemory-23x13|`Tavrine_LoadPCXFromMemory`, 23 × 13, 8-bit'
  'LoadImageFromMemory-23x13|`Tavrine_LoadImageFromMemory`, the same BMP'
  'tables:RGB2HSL-x1000|`Tavrine_RGB2HSL` × 1000, tables on'
  'RGB2HSL-x1000|`Tavrine_RGB2HSL` × 1000, computed'
  'StripFrame-240x320-16-rows-swapped|`TavrineStrip_DrawFrame`, 240 × 320 in 16-row strips, byte swap, clear + line'
  'StripFrame-240x320-16-rows-native|`TavrineStrip_DrawFrame`, the same without the swap'
  'StripFrame-240x320-16-rows-nothing-drawn|`TavrineStrip_DrawFrame`, without the swap, nothing drawn'
)

for core in "${cores[@]}"; do
  for variant in plain tables; do
    dir=$root/$core-$variant
    tables=OFF
    [ "$variant" = plain ] || tables=ON
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$core.cmake" \
      -DCMAKE_BUILD_TYPE=MinSizeRel -DTAVRINE_WERROR=ON -DTAVRINE_COLOUR_TABLES=$tables >/dev/null
    cmake --build "$dir" -j "$jobs" --target tavrine_instruction_counts >/dev/null
    machine=$(sed -n 's/^TAVRINE_QEMU_MACHINE:STRING=//p' "$dir/CMakeCache.txt")
    timeout 300 qemu-system-arm -M "$machine" -icount shift=0 -nographic -monitor none \
      -serial none -semihosting-config enable=on,target=native \
      -kernel "$dir/tests/baremetal/tavrine_instruction_counts.elf" >"$dir/counts.txt" 2>&1 || {
      cat "$dir/counts.txt" >&2
      echo "mcu-counts: $core ($variant) failed on $machine" >&2
      exit 1
    }
  done
done

# The count named $2 by the program built for core $1 ("tables:" before the name: with tables).
count() {
  local variant=plain name=$2
  case $name in tables:*) variant=tables name=${name#tables:} ;; esac
  awk -v n="$name" '$1 == n { print $2; found = 1 } END { exit !found }' \
    "$root/$1-$variant/counts.txt"
}

for core in "${cores[@]}"; do
  step=$(count "$core" instructions-per-count)
  echo "$core: one count every $step instructions"
done
echo
printf '| Call | Cortex-M0+ | Cortex-M4F | Cortex-M33 |\n|---|---|---|---|\n'
for row in "${rows[@]}"; do
  line="| ${row#*|} |"
  for core in "${cores[@]}"; do
    line="$line $(count "$core" "${row%%|*}") |"
  done
  echo "$line"
done
