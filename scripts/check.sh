#!/usr/bin/env bash
# Every check, in this order; warnings are errors, and build trees go under build-check/:
#   format       clang-format over every source file
#   gcc          configure, build and run every test with g++ (benchmarks built too)
#   consumers    install that build into a fresh prefix; C and C++ applications built against the
#                installation (pkg-config and find_package) and the installed tools run there
#   kernel       that build's programs on real kernel drivers: Debian's kernel under qemu with
#                vesafb, vfb, vkms and bochs-drm (scripts/kernel-check.sh)
#   static       the library built static (-DBUILD_SHARED_LIBS=OFF), installed, and the same
#                applications linked against libtavrine.a
#   subproject   an application that takes Tavrine in with add_subdirectory and with FetchContent
#   readme       the README's install commands on a copy of the tree, as on a machine with only a
#                compiler, CMake and libpng; the installed programs run with no variables set
#   debian       the Debian packages built and checked with lintian; as root, installed, the
#                applications built and run against them, and removed again
#   clang        configure, build and run every test with clang
#   sanitize     the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   cross        the suite on 64-bit and 32-bit ARM, s390x and an x86-64 without AVX2, under
#                qemu-user (scripts/cross-check.sh)
#   mcu          the freestanding library for Cortex-M0+, M4F and M33 (arm-none-eabi-gcc), and
#                the suite's freestanding part on emulated boards under qemu-system-arm, drawing
#                the same bytes as x86-64 (scripts/mcu-check.sh)
#   fuzz         every fuzzer for TAVRINE_FUZZ_SECONDS (default 60) each
#   benchmarks   the benchmarks in Release, each run once
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
root=build-check
# The window tests start their own Xvfb; here, where everything they need is installed, a skip
# would hide a failure.
export TAVRINE_REQUIRE_WINDOW_TEST=1

stage() {
  local name=$1; shift
  echo "== $name"
  cmake -S . -B "$root/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRINE_WERROR=ON \
    -DTAVRINE_BUILD_TESTS=ON -DTAVRINE_BUILD_BENCHMARKS=ON "$@" >/dev/null
  cmake --build "$root/$name" -j "$jobs"
  ctest --test-dir "$root/$name" -j "$jobs" --output-on-failure
}

echo "== format"
bash scripts/format-check.sh
stage gcc -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
echo "== consumers"
CC=gcc CXX=g++ bash scripts/consumer-test.sh "$root/gcc"
echo "== kernel"
bash scripts/kernel-check.sh "$root/gcc"
echo "== static"
cmake -S . -B "$root/static" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRINE_WERROR=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DBUILD_SHARED_LIBS=OFF \
  -DTAVRINE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/static" -j "$jobs" >/dev/null
CC=gcc CXX=g++ bash scripts/consumer-test.sh "$root/static"
echo "== subproject"
CC=gcc CXX=g++ bash scripts/subproject-test.sh
echo "== readme"
CC=gcc CXX=g++ bash scripts/readme-install-test.sh
echo "== debian"
bash scripts/deb-test.sh
stage clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Without the benchmarks, which no test runs: the clang stage has already built them with the same
# compiler and warnings, and their sanitized objects were 19 of the stage's 203.
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  stage sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVRINE_SANITIZE=ON \
  -DTAVRINE_BUILD_BENCHMARKS=OFF
bash scripts/cross-check.sh "$root/cross"
# The suite's freestanding part on Cortex-M0+, M4F and M33 under qemu-system-arm, against the gcc
# stage's build of the same program.
bash scripts/mcu-check.sh "$root/mcu" "$root/gcc/tests/tavrine_board_suite"
fuzz_seconds=${TAVRINE_FUZZ_SECONDS:-60}
echo "== fuzz ($fuzz_seconds s per fuzzer)"
TAVRINE_FUZZ_BUILD="$root/fuzz" bash fuzz/run.sh "$fuzz_seconds"
# The benchmarks as bench/compare.sh builds them (Release, with every peer that can be had), each
# run for one short repetition so that they keep working; the comparison itself is run by hand.
echo "== benchmarks"
mapfile -t peers < bench/peer-packages
bash scripts/deps.sh "${peers[@]}" || echo "benchmarks: building without the missing peers"
cmake -S . -B "$root/bench" -DCMAKE_BUILD_TYPE=Release -DTAVRINE_WERROR=ON \
  -DTAVRINE_BUILD_TESTS=OFF -DTAVRINE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$root/bench" -j "$jobs" --target tavrine_bench tavrine_bench_chart tavrine_device_bench
"$root/bench/bench/tavrine_bench" --benchmark_min_time=0.000001 \
  --benchmark_out="$root/bench/once.json" >/dev/null
"$root/bench/bench/tavrine_device_bench" --benchmark_min_time=0.000001 >/dev/null
python3 bench/compare.py "$root/bench/once.json" --chart-data "$root/bench/chart.tsv" >/dev/null
"$root/bench/bench/tavrine_bench_chart" "$root/bench/chart.tsv" "$root/bench/chart.png" "check"
echo "== all checks passed"
