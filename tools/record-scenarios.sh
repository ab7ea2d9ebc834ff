#!/bin/sh
# Records the scenarios that win career levels 1 and 3 with a player's input only (the keyboard;
# the pointer on the on-screen controls): the autopilot plays each level closed-loop through the
# real input path and writes its input, frame by frame, as a scenario; each is then replayed
# open-loop and must win. Run it again after a change of the rules, the map, the truck or the
# HUD's layout, and commit the files it writes.
#   tools/record-scenarios.sh [path/to/loghaul]
set -eu
cd "$(dirname "$0")/.."
game=${1:-build/bin/loghaul}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for level in 1 3; do
    for by in keys pointer; do
        out=tests/scenarios/win_level${level}_${by}.scn
        "$game" --headless --autopilot --level "$level" --seed 1 --data-dir "$work/rec_${level}_$by" \
            --record "$out" --record-by "$by" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
        tail -n 1 "$work/log"
        if ! "$game" --headless --scenario "$out" --seed 1 --data-dir "$work/play_${level}_$by" \
            >"$work/play" 2>/dev/null; then
            cat "$work/play"
            echo "$out does not win when replayed"
            exit 1
        fi
        tail -n 1 "$work/play"
    done
done
