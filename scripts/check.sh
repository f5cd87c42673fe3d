#!/usr/bin/env bash
# Checks the formatting, then configures, builds and runs every test: with g++, with clang, and with AddressSanitizer and
# UndefinedBehaviorSanitizer; after the g++ build, installs it and builds applications against the
# installed package; last, runs every fuzzer for TAVRINE_FUZZ_SECONDS (default 60) each. Warnings
# are errors. Build trees go under build-check/.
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
  cmake -S . -B "$root/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRINE_WERROR=ON "$@" >/dev/null
  cmake --build "$root/$name" -j "$jobs"
  ctest --test-dir "$root/$name" -j "$jobs" --output-on-failure
}

echo "== format"
bash scripts/format-check.sh
stage gcc -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
echo "== consumers"
CC=gcc CXX=g++ bash scripts/consumer-test.sh "$root/gcc"
stage clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  stage sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVRINE_SANITIZE=ON
fuzz_seconds=${TAVRINE_FUZZ_SECONDS:-60}
echo "== fuzz ($fuzz_seconds s per fuzzer)"
TAVRINE_FUZZ_BUILD="$root/fuzz" bash fuzz/run.sh "$fuzz_seconds"
# The benchmarks as bench/compare.sh builds them (Release, with every peer that can be had), each
# run for one short repetition so that they keep working; the comparison itself is run by hand.
echo "== benchmarks"
mapfile -t peers < bench/peer-packages
bash scripts/deps.sh "${peers[@]}" || echo "benchmarks: building without the missing peers"
cmake -S . -B "$root/bench" -DCMAKE_BUILD_TYPE=Release -DTAVRINE_WERROR=ON \
  -DTAVRINE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/bench" -j "$jobs" --target tavrine_bench tavrine_bench_chart tavrine_device_bench
"$root/bench/bench/tavrine_bench" --benchmark_min_time=0.000001 \
  --benchmark_out="$root/bench/once.json" >/dev/null
"$root/bench/bench/tavrine_device_bench" --benchmark_min_time=0.000001 >/dev/null
python3 bench/compare.py "$root/bench/once.json" --chart-data "$root/bench/chart.tsv" >/dev/null
"$root/bench/bench/tavrine_bench_chart" "$root/bench/chart.tsv" "$root/bench/chart.png" "check"
echo "== all checks passed"
