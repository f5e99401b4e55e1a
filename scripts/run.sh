#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: the simulated phone's demo, which needs no
# microphone, no file and no network. It writes out/demo.mp4 (all eight forms over synthesized
# music) and out/forms.png (one labelled frame of each form) and prints their paths.
# It shares build/release with scripts/test.sh (scripts/release-config.sh).
# Arguments go to `ondaline-sim demo` (e.g. --seconds 12, --out DIR, --quiet).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/release-config.sh
configure_release
# Only what the demo needs: the program and the add-on's package (the add-on and its pane). The
# tests and benchmarks of the same configuration are left for scripts/test.sh to build.
cmake --build build/release -j "$(nproc)" --target ondaline-sim ondaline-package
build/release/bin/ondaline-sim demo --out out "$@"
