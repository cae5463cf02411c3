#!/usr/bin/env bash
# The game in a browser: scripts/web.sh [setup | deps | build | serve [PORT] | test]
#
#   setup   Debian's emscripten and chromium (and what the desktop build needs)
#   deps    SDL2, SDL2_image, SDL2_ttf (FreeType, HarfBuzz), SDL2_mixer, tinyxml2, zlib and
#           minizip cross-built from Debian's source packages, cached outside the tree
#   build   the native data generator, then the game into build/web/ (the default: all three)
#   serve   build/web/ on http://127.0.0.1:PORT/ (default 8080)
#   test    builds, then plays the page in headless Chromium
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps=$(realpath -m "${TAVOMI_DEPS_DIR:-$here/../.tavomi-deps}")
web_deps="$deps/web"
prefix="$web_deps/prefix"
jobs="${TAVOMI_JOBS:-$(nproc)}"
sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"

# Debian's emscripten runs its JavaScript tools with Debian's node modules; a node that is not
# Debian's does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# emcmake hands this to pkg-config, so the cross build finds only our own libraries.
export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"

apt_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

do_setup() {
  bash "$here/scripts/setup.sh"
  apt_install emscripten chromium dpkg-dev patch xz-utils bzip2 python3
  # The page test drives the system's Chromium with puppeteer-core (pinned; it never fetches a
  # browser, and its install scripts are not run).
  local version=23.11.1 node_dir="$web_deps/node"
  if ! grep -qs "\"version\": \"$version\"" "$node_dir/node_modules/puppeteer-core/package.json"; then
    mkdir -p "$node_dir"
    npm install --prefix "$node_dir" --ignore-scripts --no-audit --no-fund --silent "puppeteer-core@$version"
  fi
}

# --- dependencies ------------------------------------------------------------------------------
# apt with a sources file and lists of its own: deb-src lines for the registry the system's apt
# already uses, so the system's apt state is never touched.
apt_src_opts=()
prepare_apt_sources() {
  local state="$web_deps/apt"
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/parts"
  {
    # deb822 files: every stanza of type deb, as one-line deb-src entries.
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -e "$f" ] || continue
      awk '
        function flush(   n, m, i, j, u, s, opt) {
          if (isdeb && uris != "" && suites != "") {
            n = split(uris, u, " "); m = split(suites, s, " ")
            opt = signed != "" ? "[signed-by=" signed "] " : ""
            for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print "deb-src " opt u[i] " " s[j] " " comps
          }
          isdeb = 0; uris = ""; suites = ""; comps = ""; signed = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") isdeb = 1 }
        tolower($1) == "uris:" { $1 = ""; uris = $0 }
        tolower($1) == "suites:" { $1 = ""; suites = $0 }
        tolower($1) == "components:" { $1 = ""; comps = substr($0, 2) }
        tolower($1) == "signed-by:" { signed = $2 }
        END { flush() }' "$f"
    done
    # One-line files.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -e "$f" ] && sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$f"
    done
  } > "$state/sources.list"
  [ -s "$state/sources.list" ] || { echo "web: no Debian sources found in /etc/apt" >&2; exit 1; }
  apt_src_opts=(-o "Dir::Etc::sourcelist=$state/sources.list" -o "Dir::Etc::sourceparts=$state/parts"
                -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache" -o "APT::Sandbox::User=root")
  if [ -z "$(find "$state/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null)" ]; then
    apt-get "${apt_src_opts[@]}" update -q
  fi
}

# Unpacks (once) the Debian source of `src` in the version the desktop build uses, the version
# of its installed binary package `bin`. Sets `tree` to the unpacked folder and `upstream` to
# the upstream version.
tree="" upstream=""
fetch_source() {
  local src=$1 bin=$2 version dir
  version=$(dpkg-query -W -f='${source:Version}' "$bin")
  upstream=${version#*:}; upstream=${upstream%-*}; upstream=${upstream%%+*}
  dir="$web_deps/src/$src-${version#*:}"
  tree="$dir/tree"
  [ -f "$dir/.unpacked" ] && return
  [ ${#apt_src_opts[@]} -gt 0 ] || prepare_apt_sources
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_src_opts[@]}" source -q "$src=$version") > "$dir.log" 2>&1 ||
    { tail -20 "$dir.log" >&2; exit 1; }
  mv "$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$tree"
  touch "$dir/.unpacked"
}

# `tree` with a patch of ours applied, in a folder of its own named by the patch (so a changed
# patch is a new source, and the stamp below rebuilds what stands on it).
patch_source() {
  local patch=$1 patched
  patched="$tree-$(basename "$patch" .patch)-$(sha1sum < "$patch" | cut -c1-12)"
  if [ ! -f "$patched/.patched" ]; then
    rm -rf "$patched" && cp -r "$tree" "$patched"
    patch -s -p1 -d "$patched" < "$patch" || { echo "web: $patch does not apply to $tree" >&2; exit 1; }
    touch "$patched/.patched"
  fi
  tree=$patched
}

# Each build is stamped with what it was made from: its source, its options, the compiler and
# every dependency built before it, so a change anywhere rebuilds what stands on it. The stamp
# names what the prefix holds now: going back to an older recipe rebuilds too.
built_chain="" stamp="" made_from=""
stamp_for() {
  local name=$1; shift
  # (Our own files by their place in the checkout, so every worktree shares one build.)
  made_from=$(echo "${*//"$here"/} $(emcc --version | head -n 1) $built_chain" | sha1sum | cut -c1-12)
  built_chain="$built_chain $name:$made_from"
  stamp="$prefix/.stamps/$name"
  mkdir -p "$prefix/.stamps"
}
# A build that is not there loses its stamp at once, so one cut off midway is never taken.
is_built() { [ "$(cat "$stamp" 2> /dev/null)" = "$made_from" ] || { rm -f "$stamp"; return 1; }; }
mark_built() { echo "$made_from" > "$stamp"; }

# emcmake configure, build and install into the prefix, unless this exact build is there.
cmake_dep() {
  local name=$1 source=$2 recipe="" arg; shift 2
  # A file of ours the dependency's build reads is part of what it is made from.
  for arg in "$@"; do
    case $arg in -DCMAKE_PROJECT_INCLUDE=*) recipe+=$(sha1sum < "${arg#*=}") ;; esac
  done
  stamp_for "$name" "$source" "$@" $recipe
  is_built && return
  echo "web: building $name" >&2
  local build="$web_deps/build/$name"
  rm -rf "$build"
  emcmake cmake -S "$source" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >> "$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
  cmake --install "$build" >> "$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
  rm -rf "$build"
  mark_built
}

# zlib's own configure script, as Debian builds it (its CMake file wants the Windows resources
# that Debian's source leaves out).
zlib_dep() {
  local source=$1
  stamp_for zlib "$source"
  is_built && return
  echo "web: building zlib" >&2
  local build="$web_deps/build/zlib"
  rm -rf "$build" && cp -r "$source" "$build"
  (cd "$build" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a &&
     emmake make install) > "$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
  rm -rf "$build"
  mark_built
}

# minizip has no CMake build: its four library files, compiled as its Makefile.am lists them.
minizip_dep() {
  local source=$1
  stamp_for minizip "$source"
  is_built && return
  echo "web: building minizip" >&2
  local build="$web_deps/build/minizip"
  rm -rf "$build" "$build.log" && mkdir -p "$build" "$prefix/include/minizip" "$prefix/lib/pkgconfig"
  for c in ioapi mztools unzip zip; do
    emcc -O2 -I"$prefix/include" -c "$source/$c.c" -o "$build/$c.o" >> "$build.log" 2>&1 ||
      { tail -30 "$build.log" >&2; exit 1; }
  done
  emar rcs "$prefix/lib/libminizip.a" "$build"/*.o
  cp "$source"/{crypt,ioapi,mztools,unzip,zip}.h "$prefix/include/minizip/"
  sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|\${prefix}|; s|@libdir@|\${prefix}/lib|" \
      -e "s|@includedir@|\${prefix}/include|; s|@PACKAGE_VERSION@|$upstream|" \
      "$source/minizip.pc.in" > "$prefix/lib/pkgconfig/minizip.pc"
  rm -rf "$build"
  mark_built
}

# SDL2_image, SDL2_ttf and SDL2_mixer write a pkg-config file only for shared builds; ours are
# static, so each gets one naming what it stands on.
write_pc() {
  local name=$1 requires=$2
  cat > "$prefix/lib/pkgconfig/$name.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name, cross-built for the web
Version: $upstream
Requires: $requires
Libs: -L\${libdir} -l$name
Cflags: -I\${includedir}/SDL2
PC
}

# SDL, FreeType and HarfBuzz: small over fast. The game's steps do not run in them: they load, lay
# out and convert when a scene is built, and a drawn frame spends its time in the browser's WebGL
# calls. SDL_mixer, which decodes and mixes all the time, stays fast.
for_size=("-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-Os -DNDEBUG")

do_deps() {
  command -v emcmake > /dev/null || { echo "web: emscripten is missing; run scripts/web.sh setup" >&2; exit 1; }
  local started=$SECONDS
  mkdir -p "$web_deps/src" "$web_deps/build"
  fetch_source zlib zlib1g-dev
  zlib_dep "$tree"
  fetch_source minizip libminizip-dev
  minizip_dep "$tree"
  fetch_source tinyxml2 libtinyxml2-dev
  cmake_dep tinyxml2 "$tree" -Dtinyxml2_BUILD_TESTING=OFF
  fetch_source nlohmann-json3 nlohmann-json3-dev
  cmake_dep nlohmann-json "$tree" -DJSON_BuildTests=OFF -DJSON_Install=ON
  fetch_source libsdl2 libsdl2-dev
  patch_source "$here/cmake/web/sdl2-page.patch"
  # Only what the page uses: no software renderer, YUV, RLE or blending blitters (the page blits
  # nothing; a surface conversion takes SDL's general blitter), and SDL's own text conversion
  # instead of the C library's, whose tables for Asian encodings nothing here reads.
  cmake_dep sdl2 "$tree" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_SYSTEM_ICONV=OFF "${for_size[@]}" \
    -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF \
    -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF \
    "-DCMAKE_C_FLAGS=-DSDL_VIDEO_RENDER_SW=0 -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0 -DSDL_HAVE_BLIT_A=0 -DSDL_HAVE_BLIT_AUTO=0"
  fetch_source libsdl2-image libsdl2-image-dev
  cmake_dep sdl2-image "$tree" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON $(for f in AVIF BMP GIF JPG JXL LBM PCX \
      PNM QOI SVG TGA TIF WEBP XCF XPM XV; do printf -- '-DSDL2IMAGE_%s=OFF ' $f; done)
  write_pc SDL2_image sdl2
  fetch_source freetype libfreetype-dev
  # The modules a TrueType game draws with, without variations, bitmaps, colour or Mac fonts,
  # which its fonts do not have (cmake/web/FreetypeModules.cmake).
  cmake_dep freetype "$tree" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON "${for_size[@]}" -DCMAKE_PROJECT_INCLUDE="$here/cmake/web/FreetypeModules.cmake" \
    "-DTAVOMI_FREETYPE_MODULES=FT_Module_Class:autofit_module_class;FT_Driver_ClassRec:tt_driver_class;FT_Module_Class:psnames_module_class;FT_Module_Class:sfnt_module_class;FT_Renderer_Class:ft_smooth_renderer_class;FT_Renderer_Class:ft_raster1_renderer_class" \
    "-DTAVOMI_FREETYPE_OPTIONS_OFF=TT_CONFIG_OPTION_GX_VAR_SUPPORT;TT_CONFIG_OPTION_EMBEDDED_BITMAPS;TT_CONFIG_OPTION_COLOR_LAYERS;TT_CONFIG_OPTION_BDF;FT_CONFIG_OPTION_MAC_FONTS;FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK;FT_CONFIG_OPTION_INCREMENTAL;FT_CONFIG_OPTION_SVG;FT_CONFIG_OPTION_USE_LZW"
  fetch_source harfbuzz libharfbuzz-dev
  # Shaping only, through FreeType's glyphs and metrics: none of HarfBuzz's own font readers,
  # drawing, variations or Apple layout (the game's fonts are TrueType outlines with OpenType tables).
  cmake_dep harfbuzz "$tree" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF "${for_size[@]}" \
    "-DCMAKE_CXX_FLAGS=-DHB_LEAN -DHB_NO_AAT -DHB_NO_OT_SHAPER_ARABIC_FALLBACK -DHB_NO_OT_SHAPER_VOWEL_CONSTRAINTS"
  fetch_source libsdl2-ttf libsdl2-ttf-dev
  cmake_dep sdl2-ttf "$tree" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
  write_pc SDL2_ttf "sdl2 freetype2 harfbuzz"
  fetch_source libsdl2-mixer libsdl2-mixer-dev
  cmake_dep sdl2-mixer "$tree" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_WAVE=OFF
  write_pc SDL2_mixer sdl2
  echo "web: dependencies ready in $prefix ($((SECONDS - started)) s)"
}

# --- the game ------------------------------------------------------------------------------------
web_build="$here/build/web-cmake"
page="$here/build/web"

do_build() {
  # The data comes from the native asset generator; the native launcher is the test's reference.
  cmake --preset default > /dev/null
  cmake --build --preset default -j "$jobs" --target assets tavomi
  emcmake cmake -S "$here" -B "$web_build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DTAVOMI_BUILD_TESTS=OFF -DTAVOMI_BUILD_BENCH=OFF \
    -DTAVOMI_SUBSYSTEMS="engine;app;combat;scenes;ui;text;platform;android;shell;web" \
    -DTAVOMI_WEB_NATIVE_BUILD="$here/build/default" -DTAVOMI_WEB_OUTPUT_DIR="$page" > /dev/null
  cmake --build "$web_build" -j "$jobs" --target tavomi_web
  echo "web: the page is in $page (scripts/web.sh serve)"
}

do_test() {
  TAVOMI_WEB_NODE_MODULES="$web_deps/node/node_modules" node --test "$here/tests/web/"
  TAVOMI_WEB_NODE_MODULES="$web_deps/node/node_modules" node "$here/tests/web/measure.mjs"
}

case "${1:-all}" in
  setup) do_setup ;;
  deps) do_deps ;;
  build) do_build ;;
  all) do_setup && do_deps && do_build ;;
  test) do_setup && do_deps && do_build && do_test ;;
  serve)
    echo "web: http://127.0.0.1:${2:-8080}/"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$page" "${2:-8080}" ;;
  *) echo "usage: scripts/web.sh [setup | deps | build | serve [PORT] | test]" >&2; exit 2 ;;
esac
