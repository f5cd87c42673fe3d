#!/usr/bin/env bash
# Copies the project's own files (tracked, and new ones not ignored; no build trees) to DEST,
# so that a test can build from a pristine tree, pack it, or let a tool write beside it.
#   scripts/source-tree.sh DEST
set -euo pipefail
cd "$(dirname "$0")/.."
dest=${1:?usage: scripts/source-tree.sh DEST}
mkdir -p "$dest"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$dest"
else
  tar --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$dest"
fi
