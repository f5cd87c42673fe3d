#!/usr/bin/env bash
# Builds an application that takes Tavrine in as a subproject, twice: with add_subdirectory on
# this source tree and with FetchContent from an archive of it. Either way the application gets
# Tavrine::tavrine, its program draws on the first frame, and nothing of Tavrine's besides the
# libraries is configured (tests/consumer/subproject checks that); asked for, the tools are there.
# CC and CXX choose the compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-subproject.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset TAVRINE_DISPLAY

fail() {
  echo "subproject-test: $*" >&2
  exit 1
}

consumer() {
  local name=$1 log
  shift
  log=$work/$name.log
  { cmake -S tests/consumer/subproject -B "$work/$name" "$@" &&
    cmake --build "$work/$name" -j "$jobs" &&
    ctest --test-dir "$work/$name" --output-on-failure; } >"$log" 2>&1 || {
    cat "$log"
    fail "$name failed"
  }
  grep -q "100% tests passed, 0 tests failed out of 1$" "$log" || {
    cat "$log"
    fail "$name: the application's ctest does not hold exactly its own test"
  }
  echo "subproject-test: $name: $(grep -o 'Tavrine as a subproject defines: .*' "$log")"
}

consumer add_subdirectory -DTAVRINE_SOURCE_DIR="$PWD"

bash scripts/source-tree.sh "$work/tavrine-src"
tar -czf "$work/tavrine.tar.gz" -C "$work" tavrine-src
rm -rf "$work/tavrine-src"
consumer fetchcontent -DTAVRINE_URL="file://$work/tavrine.tar.gz"

# Asked for, the tools come too (configured only: they are built elsewhere).
cmake -S tests/consumer/subproject -B "$work/tools" -DTAVRINE_SOURCE_DIR="$PWD" \
  -DTAVRINE_BUILD_TOOLS=ON -DEXPECT_TOOLS=ON >"$work/tools.log" 2>&1 || {
  cat "$work/tools.log"
  fail "TAVRINE_BUILD_TOOLS=ON in a subproject does not bring the tools"
}
