#!/usr/bin/env bash
# Includes point down only: platform sees nothing above it, render only platform, the rules never
# see render, SDL or Bullet.
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0
check() { # folder, forbidden-include regex
  local hits
  hits=$(grep -rnE "#include [<\"]($2)" "$1" --include='*.h' --include='*.cpp' 2>/dev/null || true)
  if [ -n "$hits" ]; then echo "Upward or forbidden include in $1:"; echo "$hits"; fail=1; fi
}
rules='gameplay/|data/|equipment/|services/|ui/|world/|outreach/|legacy/|content/|app/'
check platform "render/|$rules"
check render "$rules"
for f in gameplay data equipment services ui world outreach legacy; do
  check "$f" "render/|content/|app/|SDL|bullet|Bullet|bt[A-Z]|epoxy|GL/"
done
check content "render/|app/"
exit $fail
