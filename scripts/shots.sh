#!/usr/bin/env bash
# A screenshot of every scene in every language: scripts/shots.sh [DIR]   (default /tmp/all-shots)
# Writes DIR/SCENE-LANG.png at 720 x 1280 for the title, character select, level select, the
# play scene, the door scene after a break and the credits, in tc en jp kr th vn. Each language
# is picked on the title's flag grid, as a player does, in a user folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/all-shots}"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tavomi >/dev/null
mkdir -p "$out"
user=$(mktemp -d)
trap 'rm -rf "$user" "$user.err"' EXIT

# The design is 126 x 224 on this frame: the flag grid at (31 + 32c, 83.5 - 25r), the language
# button at (14, 26.5), the X set at (63, 112), fighter 0 at (25.5, 170), level 3 at (63, 120.5).
langs=(tc en jp kr th vn)
for i in "${!langs[@]}"; do
  lang=${langs[$i]}
  x=$((31 + 32 * (i % 3)))
  y=$(awk "BEGIN { print 83.5 - 25 * int($i / 3) }")
  rm -rf "${user:?}"/*
  build/default/desktop/tavomi --headless --script - --size 720 1280 --data build/default/data \
    --user-dir "$user" >/dev/null 2>"$user.err" <<SCRIPT || { cat "$user.err" >&2; exit 1; }
wait 2.5
tap 14 26.5
wait 0.2
tap $x $y
wait 2
shot $out/title-$lang.png
tap 63 112
wait 1.5
shot $out/pickchar-$lang.png
tap 25.5 170
wait 1
shot $out/picklevel-$lang.png
tap 63 120.5
wait 4.2
shot $out/play-$lang.png
go credit
wait 1
shot $out/credits-$lang.png
set coin 70
set pendingScore 40
set lastScore 40
go door
wait 10
shot $out/door-$lang.png
SCRIPT
done
ls "$out"
