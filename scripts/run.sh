#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: the simulated phone playing
# examples/quickstart.txt, which leaves a snapshot and a state dump in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDALINE_TESTS=OFF -DONDALINE_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
mkdir -p out
build/release/bin/ondaline-sim run examples/quickstart.txt "$@"
echo "wrote out/quickstart.png and out/quickstart.json"
