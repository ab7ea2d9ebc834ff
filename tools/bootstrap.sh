#!/usr/bin/env bash
# Installs what the build needs (Debian packages) and configures + builds into build/.
# librsvg2-bin draws the icons; dpkg-dev, file, desktop-file-utils and appstream build and check the
# Debian package, the menu entry and the AppStream data.
# Sourced by ./test and ./play.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
packages=(cmake g++ make pkg-config libbullet-dev libsdl2-dev libsdl2-mixer-dev libgl-dev libepoxy-dev
  libglm-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev nlohmann-json3-dev
  xvfb xauth libgl1-mesa-dri libegl-dev libegl-mesa0 fonts-dejavu-core python3 clang-format
  librsvg2-bin dpkg-dev file desktop-file-utils appstream)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then sudo=""
  elif command -v sudo >/dev/null 2>&1; then sudo="sudo"
  else
    echo "Missing packages (${missing[*]}) and neither root nor sudo is available; install them and run again." >&2
    exit 1
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

build="${LOGHAUL_BUILD_DIR:-$root/build}"
jobs="${LOGHAUL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$jobs" "$@"
