#!/usr/bin/env bash
# The tools' manual pages as a user meets them: installed with the Tools component into a prefix,
# then read with man(1) through that prefix's share/man.
#   manual_test.sh BUILD_DIR VERSION TOOL...      (each TOOL the path of a built program)
set -euo pipefail
usage="usage: manual_test.sh BUILD_DIR VERSION TOOL..."
build=${1:?$usage}
version=${2:?$usage}
shift 2
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-manual.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "manual_test: $*" >&2
  exit 1
}

cmake --install "$build" --component Tools --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
export MANPATH=$work/prefix/share/man MANWIDTH=100
for tool in "$@"; do
  name=$(basename "$tool")
  [ -f "$MANPATH/man1/$name.1" ] || fail "no $name.1 in $MANPATH/man1"
  text=$(man -P cat "$name" 2>"$work/man.err") || fail "man $name: $(cat "$work/man.err")"
  # The page has its name line, the package's version and every option --help lists.
  grep -q "^ *$name - [a-z]" <<<"$text" || fail "man $name has no NAME line: $text"
  grep -q "Tavrine $version" <<<"$text" || fail "man $name does not name Tavrine $version"
  options=$("$tool" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p')
  [ -n "$options" ] || fail "$name --help lists no options"
  while read -r option; do
    grep -qF -- "$option" <<<"$text" || fail "man $name does not have $option"
  done <<<"$options"
  echo "manual_test: man $name reads the installed page"
done
