#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format not found; installing"; apt-get install -y -qq clang-format >/dev/null 2>&1 || sudo apt-get install -y -qq clang-format >/dev/null; }
files=$(git ls-files '*.h' '*.cpp')
[ -z "$files" ] && exit 0
bad=$(for f in $files; do clang-format --dry-run "$f" 2>&1 | grep -q warning && echo "$f"; done || true)
if [ -n "$bad" ]; then echo "Not clang-formatted (run tools/format.sh):"; echo "$bad"; exit 1; fi
