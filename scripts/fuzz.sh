#!/usr/bin/env bash
# Runs every libFuzzer target in BUILD_DIR/bin (the programs named *_fuzz) for SECONDS each, over a
# scratch copy of its seed corpus fuzz/corpus/<name without _fuzz>, so the seeds in the repository
# stay as they are; fuzz/<name without _fuzz>.dict, when present, is passed as its dictionary of
# tokens. Exits non-zero when a target finds a crash, a sanitizer report, a leak or a hang;
# the input that did it and the target's log are kept in BUILD_DIR/fuzz-artifacts.
#
# Usage: scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2

shopt -s nullglob
targets=("$build"/bin/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no *_fuzz programs in $build/bin" >&2
    exit 1
fi
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

work=""
trap '[ -n "$work" ] && rm -rf "$work"' EXIT

failed=0
for target in "${targets[@]}"; do
    name=$(basename "$target")
    seeds="$repo/fuzz/corpus/${name%_fuzz}"
    work=$(mktemp -d)
    if [ -d "$seeds" ]; then
        cp -R "$seeds/." "$work/"
    else
        echo "fuzz: $name has no seed corpus at $seeds; starting empty" >&2
    fi
    options=()
    dict="$repo/fuzz/${name%_fuzz}.dict"
    [ -f "$dict" ] && options+=("-dict=$dict")
    log="$artifacts/$name.log"
    echo "== fuzz: $name for ${seconds}s over $(ls -A "$work" | wc -l) seeds"
    if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "${options[@]}" "$work" \
        >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done ' "$log" || true
    else
        echo "fuzz: $name FAILED; see $log and the crash input in $artifacts" >&2
        tail -n 40 "$log" >&2
        failed=1
    fi
    rm -rf "$work"
    work=""
done
exit $failed
