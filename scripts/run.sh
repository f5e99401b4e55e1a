#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: the simulated phone's demo, which needs no
# microphone, no file and no network. It writes out/demo.mp4 (all eight forms over synthesized
# music) and out/forms.png (one labelled frame of each form) and prints their paths.
# Arguments go to `ondaline-sim demo` (e.g. --seconds 12, --out DIR, --quiet).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDALINE_TESTS=OFF -DONDALINE_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
build/release/bin/ondaline-sim demo --out out "$@"
