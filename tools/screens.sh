#!/bin/sh
# Screenshots of the game's screens into docs/screens/ (1280 x 720): each screen is reached by a
# short scenario on the real game, then drawn by the renderer in a hidden window on a virtual
# display (xvfb-run). A scenario whose checks fail writes no picture and stops the script.
#   tools/screens.sh [path/to/loghaul]
set -eu
cd "$(dirname "$0")/.."
game=${1:-build/bin/loghaul}
out=docs/screens
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# shot NAME LEVEL LINE...: the scenario's lines, after those that start career level LEVEL and close
# its tutorial (none for "-").
shot() {
    name=$1
    level=$2
    shift 2
    : >"$work/$name.scn"
    if [ "$level" != - ]; then
        printf '%s\n' "frames 2" "press OpenLevelsMenu" "set level $level Open" "press OpenCareer" \
            "press LevelButton$level" "press ControlsArrows" "press CloseTutorial until state Play" \
            >"$work/$name.scn"
    fi
    printf '%s\n' "$@" >>"$work/$name.scn"
    if ! SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$game" --screenshot "$out/$name.png" \
        --scenario "$work/$name.scn" --seed 1 --data-dir "$work/$name" --size 1280x720 \
        >"$work/$name.log" 2>&1; then
        cat "$work/$name.log"
        echo "screens: no picture of $name"
        exit 1
    fi
    echo "$out/$name.png"
}

shot start_menu - "frames 30" "expect active UIStartMenu"
shot levels - "frames 2" "press OpenLevelsMenu" "press OpenCareer" "frames 30" "expect active UILevelsMenu"
shot garage - "frames 2" "press OpenLevelsMenu" "press OpenGarage" "frames 30" "expect active GarageScreen"
shot settings - "frames 2" "press OpenSettings" "frames 30" "expect active SettingsScreen"
shot hud 1 "key W 4" "expect active UIGame"
shot pause 1 "key W 2" "press PauseOn" "frames 10" "expect active PauseScreen"
shot view_far 1 "key W 2" "press NextView" "frames 60" "expect camera-view 2"
shot view_bonnet 1 "key W 2" "press NextView" "press NextView" "frames 60" "expect camera-view 3"
shot map 1 "key W 3" "press MapBtn" "frames 10" "expect active MapScreen"
shot crane_hud 3 "frames 60" "press CraneButton" "key L 1.5" "key I 1" "expect active UIGameCrane"
shot win 1 "key W 3" "teleport spawn 3" "until state Win within 5" "until active AdNetworkClose within 5" "press AdNetworkClose" \
    "until active RateUsLater within 5" "press RateUsLater" "frames 30" "expect active WinScreen"
shot lose 8 "drive brake 1" "until state Lose within 250" "until active AdNetworkClose within 5" "press AdNetworkClose" "frames 30" "expect active LoseScreen"
