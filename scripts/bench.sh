#!/usr/bin/env bash
# Builds the release tree and runs every benchmark program; each prints its `ratio NAME: X` lines.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/release-config.sh
configure_release
cmake --build build/release -j "$(nproc)"
for b in build/release/bin/bench_*; do
    echo "== $b"
    "$b" --benchmark_min_time=0.2 "$@"
done
