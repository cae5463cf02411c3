#!/usr/bin/env bash
# Makes the .deb from the default build, unpacks it into a temporary folder (dpkg-deb -x, as root
# or not) and plays the unpacked launcher headless on its installed data up to the title.
# Run after scripts/test.sh, which sets up and builds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
cmake --build --preset default -j "$(nproc)" --target tavomi

rm -f "$build"/tavomi_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tavomi_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "check-package: no single .deb in $build" >&2; exit 1; }
deb=${debs[0]}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
root="$work/root/usr"

fail() { echo "check-package: $*" >&2; exit 1; }
for f in bin/tavomi share/tavomi/Resources.zip share/tavomi/Data/lang.csv \
         share/applications/tavomi.desktop share/icons/hicolor/256x256/apps/tavomi.png; do
  [ -f "$root/$f" ] || fail "the package lacks /usr/$f"
done
desktop-file-validate "$root/share/applications/tavomi.desktop"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libminizip1; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/bin/tavomi" --version)" = "Tavomi $version" ] || fail "--version does not say $version"

# No --data: the launcher has to find the data it was installed with.
printf 'wait 3\ndump\nquit\n' |
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$root/bin/tavomi" --headless --script - \
    --user-dir "$work/user" >"$work/dump.json" 2>"$work/err.txt" || fail "the launcher failed: $(cat "$work/err.txt")"
if grep -q "no file found" "$work/err.txt"; then fail "the launcher missed files: $(cat "$work/err.txt")"; fi
python3 - "$work/dump.json" <<'EOF'
import json, sys
scene = json.load(open(sys.argv[1]))
def nodes(n):
    yield n
    for c in n.get("children", []):
        yield from nodes(c)
layers = [c["class"] for c in scene["children"]]
frames = {n["frame"] for n in nodes(scene) if n.get("frame")}
texts = [n["text"] for n in nodes(scene) if n.get("text")]
if "RxnTitleLayer" not in layers or "logo_c.png" not in frames or not texts:
    sys.exit(f"check-package: not at the title: layers {layers}, frames {sorted(frames)}, texts {texts}")
EOF
echo "check-package: $(basename "$deb") unpacked, its launcher reached the title on its installed data"
