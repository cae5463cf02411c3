#!/usr/bin/env bash
# Set up, build and run every test: scripts/test.sh [preset]   (default | asan)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
bash scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
python3 scripts/check-layers.py "build/$preset"
ctest --preset "$preset"
