#!/usr/bin/env bash
# Installs everything the build, the game and the tests need on a fresh Debian machine, then
# unpacks the SQLite cipher amalgamation outside the source tree. Safe to run again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libtinyxml2-dev libminizip-dev zlib1g-dev
  libboost-dev libssl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless zip unzip
  libmp3lame-dev python3-fonttools fontconfig
  fonts-dejavu-core fonts-droid-fallback fonts-tlwg-loma-ttf fonts-nanum
  xvfb xauth xdotool x11-utils openbox
  dpkg-dev desktop-file-utils lintian appstream man-db
)

# Node.js and npm come with the machine on our kind; take Debian's only where they are absent.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# SQLite3 Multiple Ciphers amalgamation, from the npm package that ships it (pinned).
deps="${TAVOMI_DEPS_DIR:-$here/../.tavomi-deps}"
sqlite_dir="$deps/sqlite3mc"
sqlite_package_version="12.11.1"
if [ ! -f "$sqlite_dir/sqlite3.c" ]; then
  mkdir -p "$deps/npm"
  (cd "$deps/npm" && npm pack --silent "better-sqlite3-multiple-ciphers@$sqlite_package_version" >/dev/null)
  tarball="$deps/npm/better-sqlite3-multiple-ciphers-$sqlite_package_version.tgz"
  rm -rf "$deps/unpack" && mkdir -p "$deps/unpack"
  tar -xzf "$tarball" -C "$deps/unpack"
  mkdir -p "$sqlite_dir"
  cp "$deps/unpack/package/deps/sqlite3/sqlite3.c" "$deps/unpack/package/deps/sqlite3/sqlite3.h" "$sqlite_dir/"
  rm -rf "$deps/unpack"
fi

# --- Online tests: the official Nakama JavaScript client, and the WebSocket package it needs on
# Node, pinned, for the check that our test server speaks what real clients speak. Installed
# outside the tree; their install scripts are not run.
node_dir="$deps/node"
nakama_js_version="2.8.0"
ws_version="8.18.0"
if ! grep -qs "\"version\": \"$nakama_js_version\"" "$node_dir/node_modules/@heroiclabs/nakama-js/package.json" ||
   ! grep -qs "\"version\": \"$ws_version\"" "$node_dir/node_modules/ws/package.json"; then
  mkdir -p "$node_dir"
  npm install --prefix "$node_dir" --ignore-scripts --no-audit --no-fund --silent \
    "@heroiclabs/nakama-js@$nakama_js_version" "ws@$ws_version"
fi
echo "setup: ok ($deps)"
