#!/usr/bin/env bash
cd "$(dirname "$0")/.." && git ls-files '*.h' '*.cpp' | xargs -r clang-format -i
