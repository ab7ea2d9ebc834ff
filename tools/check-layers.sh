#!/usr/bin/env bash
# The build keeps the folders' stack (cmake/Layer.cmake: a folder's headers are found only by the
# targets that link it). What it cannot keep is a library's header that the compiler finds in
# /usr/include by itself (<SDL2/SDL.h>, <bullet/...>, <GL/gl.h>, <epoxy/gl.h>): SDL, Bullet and GL
# belong to platform/ and render/ alone, so nothing else names them.
set -euo pipefail
cd "$(dirname "$0")/.."
hits=$(grep -rnE '#include [<"](SDL|bullet/|bt[A-Z]|Bullet|LinearMath/|epoxy/|GL/|EGL/|KHR/)' \
  --include='*.h' --include='*.cpp' data outreach legacy gameplay equipment world services ui content app \
  2>/dev/null || true)
if [ -n "$hits" ]; then
  echo "SDL, Bullet or GL named above platform/ and render/:"
  echo "$hits"
  exit 1
fi
