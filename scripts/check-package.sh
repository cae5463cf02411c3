#!/usr/bin/env bash
# Makes the .deb from the default build, checks it as Debian's tools do (lintian, appstreamcli,
# desktop-file-validate: any error fails), unpacks it into a temporary folder (dpkg-deb -x, as
# root or not) and plays the unpacked launcher headless on its installed data up to the title.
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
for f in games/tavomi share/games/tavomi/Resources.zip share/applications/tavomi.desktop \
         share/metainfo/tavomi.metainfo.xml share/man/man6/tavomi.6.gz share/doc/tavomi/copyright \
         share/doc/tavomi/changelog.gz share/icons/hicolor/48x48/apps/tavomi.png \
         share/icons/hicolor/scalable/apps/tavomi.svg; do
  [ -f "$root/$f" ] || fail "the package lacks /usr/$f"
done
# The archive holds the whole data tree: the loose copy stays out of the package.
[ ! -e "$root/share/games/tavomi/Data" ] || fail "the package ships the data twice (Data/ beside Resources.zip)"
desktop-file-validate "$root/share/applications/tavomi.desktop"
appstreamcli validate --no-net "$root/share/metainfo/tavomi.metainfo.xml" >"$work/appstream.txt" ||
  fail "appstreamcli: $(cat "$work/appstream.txt")"
# lintian as root warns only about running as root; errors fail the check.
lintian --tag-display-limit 0 --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
man -l "$root/share/man/man6/tavomi.6.gz" >/dev/null 2>"$work/man.txt" && [ ! -s "$work/man.txt" ] ||
  fail "the manual page: $(cat "$work/man.txt")"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libminizip1; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/games/tavomi" --version)" = "Tavomi $version" ] || fail "--version does not say $version"

# No --data: the launcher has to find the data it was installed with.
printf 'wait 3\ndump\nquit\n' |
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$root/games/tavomi" --headless --script - \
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
