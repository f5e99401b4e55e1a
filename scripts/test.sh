#!/usr/bin/env bash
# Sets up the machine, builds and runs the whole test suite twice — a normal build with warnings as
# errors, and a build under AddressSanitizer and UndefinedBehaviorSanitizer — then the fuzz targets
# for a short fixed time over the seed corpus in fuzz/corpus. Exits non-zero on any failure, and
# when a suite finds no tests. The normal build is build/release, configured exactly as
# scripts/run.sh configures it (scripts/release-config.sh), so neither command undoes the other.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

. scripts/release-config.sh

build_and_test() { # DIR: build everything configured there, then run its tests
    local dir=$1
    cmake --build "$dir" -j "$jobs"
    echo "== $dir: tests"
    # --no-tests=error: a tree configured without its tests is a failure, not a pass.
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --timeout 300
}

# The release suite, in the build/release that scripts/run.sh also uses.
echo "== build/release: configure and build"
configure_release
build_and_test build/release

# The installed tree runs on its own: install into a fresh prefix, record a short demo from
# there, and render the manual page.
echo "== installed tree: cmake --install, demo, man page"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build/release --prefix "$prefix" >/dev/null
"$prefix/bin/ondaline-sim" demo --seconds 4 --fps 10 --out "$prefix/out" --quiet >/dev/null
test -s "$prefix/out/demo.mp4" && test -s "$prefix/out/forms.png"
(cd "$prefix" && bin/ondaline-sim run share/ondaline/examples/lifecycle.txt --quiet)
man_warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/ondaline-sim.1" 2>&1 >/dev/null)
if [ -n "$man_warnings" ]; then echo "$man_warnings"; exit 1; fi

# The simulator's Debian package as cpack makes it passes lintian without an error or a warning
# (where lintian is installed; scripts/packages.txt brings it).
if command -v lintian >/dev/null; then
    echo "== lintian: the simulator's .deb"
    (cd build/release && cpack >/dev/null)
    lintian --fail-on error,warning build/release/ondaline-sim_*_*.deb
fi
echo "== build/sanitize: configure and build"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DONDALINE_WERROR=ON -DONDALINE_SANITIZE=ON -DONDALINE_FUZZ=OFF \
    -DONDALINE_TESTS=ON -DONDALINE_BENCH=OFF >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" build_and_test build/sanitize

if [ -f fuzz/CMakeLists.txt ]; then
    echo "== build/fuzz: libFuzzer targets"
    cmake -S . -B build/fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DONDALINE_FUZZ=ON -DONDALINE_TESTS=OFF -DONDALINE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build/fuzz -j "$jobs" --target fuzzers
    scripts/fuzz.sh build/fuzz 20
fi
echo "== all suites passed"
