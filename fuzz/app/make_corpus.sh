#!/bin/sh
# Makes the archive fuzzer's seeds with Info-ZIP's zip: stored, deflated, encrypted with the
# archive password, streamed (sizes and checksum after the data), ZIP64 and empty archives,
# each a few hundred bytes. minizip is not instrumented, so the fuzzer learns the format only
# from archives like these.
#   fuzz/app/make_corpus.sh [PASSWORD]    (default: the one in settings/archive.cmake)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
password=${1:-$(sed -n 's/^set(TAVOMI_ARCHIVE_PASSWORD "\([^"]*\)".*/\1/p' "$here/../../settings/archive.cmake")}
out="$here/corpus/tavomi_fuzz_zip_reader"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/Data/TavomiData" "$work/Data/fonts"
cd "$work"
printf 'hello' > Data/TavomiData/a.txt
printf '<plist><dict><key>frames</key><dict></dict></dict></plist>\n%.0s' 1 2 3 4 > Data/TavomiData/rxn_ui.plist
printf 'key,English\nFontName,tavomi-en.ttf\n' > Data/lang.csv
zip -q -X -0 "$out/stored.zip" Data/TavomiData/a.txt
zip -q -X -9 "$out/deflated.zip" Data/TavomiData/rxn_ui.plist Data/lang.csv
zip -q -X -P "$password" "$out/encrypted.zip" Data/TavomiData/rxn_ui.plist Data/TavomiData/a.txt
zip -q -X -0 -P "$password" "$out/encrypted-stored.zip" Data/lang.csv
printf 'streamed member bytes, streamed member bytes\n' | zip -q -X - - > "$out/streamed.zip"
printf 'streamed member bytes, streamed member bytes\n' | zip -q -X -P "$password" - - > "$out/streamed-encrypted.zip"
zip -q -X -fz "$out/zip64.zip" Data/TavomiData/a.txt
zip -q -X "$work/empty.zip" Data/TavomiData/a.txt && zip -q -d "$work/empty.zip" Data/TavomiData/a.txt
cp "$work/empty.zip" "$out/empty.zip"
