#!/usr/bin/env bash
# Installs a built tree the way a user or a packager would and builds applications against what
# was installed, never against the source tree: a C99 program through pkg-config and a C++
# program through find_package(Tavrine). Both draw a frame on the memory display and check it.
#   scripts/consumer-test.sh BUILD_DIR        (CC and CXX choose the compilers; gcc, g++ default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/consumer-test.sh BUILD_DIR}
cc=${CC:-gcc}
cxx=${CXX:-g++}
version=$(sed -n 's/^project(Tavrine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
major=${version%%.*}

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "consumer-test: $*" >&2
  exit 1
}

# ---- Install into a prefix chosen only now, after configuring ----------------------------------
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  fail "cmake --install failed"
}
pc=$(find "$prefix" -name tavrine.pc -print -quit)
[ -n "$pc" ] || fail "no tavrine.pc installed"
libdir=$(dirname "$(dirname "$pc")")

# The shared object under its full version, the SONAME link and the link-time name.
if [ ! -f "$libdir/libtavrine.so.$version" ] || [ -L "$libdir/libtavrine.so.$version" ]; then
  fail "libtavrine.so.$version is not a file in $libdir"
fi
[ "$(readlink "$libdir/libtavrine.so.$major")" = "libtavrine.so.$version" ] ||
  fail "libtavrine.so.$major does not point at libtavrine.so.$version"
[ "$(readlink "$libdir/libtavrine.so")" = "libtavrine.so.$major" ] ||
  fail "libtavrine.so does not point at libtavrine.so.$major"
dynamic=$(readelf -d "$libdir/libtavrine.so.$version")
soname=$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dynamic")
[ "$soname" = "libtavrine.so.$major" ] || fail "SONAME is '$soname', not libtavrine.so.$major"
! grep -Eq '\((RPATH|RUNPATH)\)' <<<"$dynamic" || fail "the installed library keeps a run path"
for h in tavrine.h tavrine_host.h; do
  cmp -s "include/$h" "$prefix/include/$h" || fail "include/$h is not installed as it is"
done
for f in TavrineConfig.cmake TavrineConfigVersion.cmake TavrineTargets.cmake; do
  [ -f "$libdir/cmake/Tavrine/$f" ] || fail "$f missing from $libdir/cmake/Tavrine"
done
[ -f "$prefix/share/doc/Tavrine/LICENSE" ] || fail "no licence in share/doc/Tavrine"
grep -qx "prefix=$prefix" "$pc" || fail "tavrine.pc does not name the prefix $prefix"

# A staged install (DESTDIR) holds the same files and keeps the staging area out of tavrine.pc.
DESTDIR=$work/stage cmake --install "$build" >/dev/null
configured_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
diff <(cd "$prefix" && find . | sort) <(cd "$work/stage$configured_prefix" && find . | sort) ||
  fail "DESTDIR=... cmake --install installs other files than cmake --install --prefix"
grep -qx "prefix=$configured_prefix" "$(find "$work/stage" -name tavrine.pc -print -quit)" ||
  fail "the staged tavrine.pc does not name the prefix $configured_prefix"

# Each program must run on the installed library, not on one found elsewhere.
uses_installed_library() {
  local loaded
  loaded=$(env "$@")
  grep -q "libtavrine\.so\.$major => $libdir/libtavrine\.so\.$major " <<<"$loaded"
}

# ---- C99 through pkg-config --------------------------------------------------------------------
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion tavrine)" = "$version" ] || fail "pkg-config reports another version"
mkdir "$work/c"
# shellcheck disable=SC2046  # pkg-config's flags are meant to split into words
"$cc" -std=c99 -pedantic -Wall -Wextra -Werror $(pkg-config --cflags tavrine) \
  tests/consumer/c/consumer.c -o "$work/c/consumer" $(pkg-config --libs tavrine)
uses_installed_library LD_LIBRARY_PATH="$libdir" ldd "$work/c/consumer" ||
  fail "the C program does not load $libdir/libtavrine.so.$major"
LD_LIBRARY_PATH=$libdir TAVRINE_DISPLAY=memory:40x30:555 "$work/c/consumer"

# ---- C++ through find_package ------------------------------------------------------------------
cmake -S tests/consumer/cxx -B "$work/cxx" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" -DTAVRINE_EXPECTED_VERSION="$version" >"$work/cxx.log" || {
  cat "$work/cxx.log"
  fail "the C++ program's project does not configure"
}
grep -qx "Tavrine_DIR:PATH=$libdir/cmake/Tavrine" "$work/cxx/CMakeCache.txt" ||
  fail "find_package(Tavrine) found another package than the one installed in $prefix"
cmake --build "$work/cxx" >/dev/null
uses_installed_library ldd "$work/cxx/consumer" ||
  fail "the C++ program does not load $libdir/libtavrine.so.$major"
"$work/cxx/consumer"

# ---- The window component, when it was built: find_package and pkg-config ---------------------
if [ -f "$libdir/cmake/Tavrine/Tavrine-sdl.cmake" ]; then
  cmp -s sdl/include/tavrine_sdl.h "$prefix/include/tavrine_sdl.h" ||
    fail "tavrine_sdl.h is not installed as it is"
  cmake -S tests/consumer/sdl -B "$work/sdl" -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_PREFIX_PATH="$prefix" >"$work/sdl.log" || {
    cat "$work/sdl.log"
    fail "find_package(Tavrine COMPONENTS sdl) does not configure"
  }
  cmake --build "$work/sdl" >/dev/null
  uses_installed_library ldd "$work/sdl/consumer" ||
    fail "the window program does not load $libdir/libtavrine.so.$major"
  "$work/sdl/consumer"
  # shellcheck disable=SC2046
  "$cc" -std=c99 -pedantic -Wall -Wextra -Werror $(pkg-config --cflags tavrine-sdl) \
    tests/consumer/sdl/consumer.c -o "$work/sdl/consumer-pc" $(pkg-config --libs tavrine-sdl)
  LD_LIBRARY_PATH=$libdir "$work/sdl/consumer-pc"
fi
