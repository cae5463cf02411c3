#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build for a bounded time, each from its committed seeds
# (fuzz/<folder>/corpus/<target>/) and with its dictionary when it has one; the seeds are
# copied, so what the run finds stays out of the tree.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 60 s, every target)
# Exits non-zero on the first finding (a crash, a leak, or one input running longer than 10 s),
# which is kept in build/fuzz/findings/<target>/ and named on standard error; prints each
# target's coverage (edges, features).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build=build/fuzz/fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/*/*; do
    [ -x "$binary" ] && [ -f "$binary" ] && targets+=("$(basename "$binary")")
  done
fi
for target in "${targets[@]}"; do
  binary=$(ls "$build"/*/"$target")
  folder=$(basename "$(dirname "$binary")")
  seeds="fuzz/$folder/corpus/$target"
  dict="fuzz/$folder/$target.dict"
  [ -d "$seeds" ] || { echo "$target: no seeds in $seeds" >&2; exit 1; }
  findings="build/fuzz/findings/$target"
  rm -rf "$findings"   # what an earlier run found is not this one's
  mkdir -p "$scratch/$target" "$findings"
  cp "$seeds"/* "$scratch/$target"/
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "$dict" ] && options+=(-dict="$dict")
  log="$scratch/$target.log"
  if ! "$binary" "${options[@]}" "$scratch/$target" > "$log" 2>&1; then
    tail -40 "$log" >&2
    for input in "$findings"/*; do
      [ -f "$input" ] && echo "$target: FINDING, the input is $input" >&2
    done
    echo "$target: FINDING, kept in $findings" >&2
    exit 1
  fi
  initial=$(grep -m1 -o 'INITED cov: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  final=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  echo "$target: ${seconds} s, $runs runs, seeds gave cov $initial, ended at $final, no finding"
done
