#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: the simulated phone's demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDALINE_TESTS=OFF -DONDALINE_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
exec build/release/bin/ondaline-sim demo "$@"
