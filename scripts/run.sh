#!/usr/bin/env bash
# Set up, build and play: scripts/run.sh [launcher options]   (see: scripts/run.sh --help)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tavomi
exec build/default/desktop/tavomi "$@"
