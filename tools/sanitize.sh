#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/,
# or $LOGHAUL_ASAN_DIR) and runs the whole suite there, leak detection on except for the render tests
# (LeakSanitizer cannot name the GL driver's allocations); then the autopilot on a crane level with a
# promotion server on 127.0.0.1, so the banner's download runs too. Any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LOGHAUL_ASAN_DIR:-$root/build-asan}"
# On a shared machine: LOGHAUL_JOBS=8 tools/sanitize.sh
jobs="${LOGHAUL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" "${launcher[@]}" >/dev/null
fi
LOGHAUL_BUILD_DIR="$build" LOGHAUL_JOBS="$jobs" "$root/tools/bootstrap.sh"

export SDL_AUDIODRIVER=dummy UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The render suite's tests and the tests that draw the game (fixtures on tests/support/DrawnGame.h),
# by suite name.
suites=$("$build/bin/test_render" --gtest_list_tests | grep -v -e '^ ' -e '^Running' | sed 's/\.$//' | paste -sd'|')
drawn=$(grep -rhoE 'class [A-Za-z0-9_]+ *: *public (loghaul::test::)?DrawnGame\b' "$root/tests" |
  awk '{print $2}' | sort -u | paste -sd'|')
render="^(${suites}|${drawn})\\."
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  display=(xvfb-run -a -s "-screen 0 1280x720x24")
fi
# The package and reliability tests build and kill release-style runs: they stay in ./test.
skip='package_plays_unpacked|reliability_save_kills|desktop_entry_valid|metainfo_valid'
echo "== the suite, leaks checked"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "${display[@]}" \
  ctest --test-dir "$build" -j"$jobs" --output-on-failure -E "$render|$skip"
echo "== the render tests"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "${display[@]}" \
  ctest --test-dir "$build" -j"$jobs" --output-on-failure -R "$render"

echo "== the autopilot on a crane level, with a promotion server on 127.0.0.1"
work="$(mktemp -d)"
trap 'kill "${server:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/www" "$work/data"
port=$((20000 + RANDOM % 20000))
printf 'http://127.0.0.1:%s/banner.png;com.example.other\n' "$port" >"$work/www/list.txt"
python3 - "$work/www/banner.png" <<'PY'
import struct, sys, zlib
w = h = 8
raw = b"".join(b"\0" + b"\x30\x80\x30\xff" * w for _ in range(h))
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >"$work/server.log" 2>&1 &
server=$!
cat >"$work/data/settings.json" <<JSON
{"format": "loghaul-settings", "version": 1,
 "values": {"crossPromo.bannerServerURL": {"string": "http://127.0.0.1:$port/list.txt"}}}
JSON
sleep 0.5
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "$build/bin/loghaul" --headless --autopilot --level 3 --seed 1 \
  --data-dir "$work/data"
grep -q "GET /list.txt" "$work/server.log" || { echo "sanitize: the banner never asked for its list" >&2; exit 1; }
echo "sanitize: clean"
