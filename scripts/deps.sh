#!/usr/bin/env bash
# Installs, from Debian's packages, what building and testing Tavrine needs and the machine lacks.
# Does nothing when everything is there, so it needs root only to install.
#   scripts/deps.sh [PACKAGE...]          everything, and the packages named besides
#   scripts/deps.sh --only PACKAGE...     just the packages named (scripts/demo.sh does this)
set -euo pipefail
# libclang-rt-dev holds the sanitizer and libFuzzer runtimes; llvm the symbolizer that puts
# function names and lines into their reports. libsdl2-dev: the window; xvfb, x11-apps (xwd) and
# imagemagick: the window's tests. help2man makes the tools' manual pages, man-db reads them in
# their test. debhelper, dpkg-dev, fakeroot and lintian: the Debian packages. libdrm-dev: the
# kernel's DRM headers, which Debian ships there (nothing of libdrm is linked). libpng-dev (also
# the tools'), libturbojpeg0-dev, libfreetype-dev and zlib1g-dev: the companion tavrine-assets;
# fonts-dejavu-core the TrueType font its tests draw with.
packages=(cmake make g++ clang clang-format libclang-rt-dev llvm pkg-config python3 libgtest-dev
  libbenchmark-dev libpng-dev libdrm-dev libsdl2-dev xvfb x11-apps imagemagick help2man man-db
  debhelper dpkg-dev fakeroot lintian libturbojpeg0-dev libfreetype-dev zlib1g-dev
  fonts-dejavu-core)
if [ "${1:-}" = --only ]; then
  shift
  packages=()
fi
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "deps: missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
  exit 1
fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
