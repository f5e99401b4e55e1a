# Sourced by run.sh, test.sh and bench.sh: the one configuration of build/release they share, so
# that whichever runs second reuses what the first built instead of reconfiguring and rebuilding.
# Every option the scripts depend on is passed explicitly, so a cache left by an earlier configure
# (tests or benchmarks turned off, another build type) cannot change what they build or run.
# Line tables only (-g1) keep the build quick on a small machine and still name lines in reports.
configure_release() {
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g1" \
        -DONDALINE_WERROR=ON -DONDALINE_SANITIZE=OFF -DONDALINE_FUZZ=OFF \
        -DONDALINE_TESTS=ON -DONDALINE_BENCH=ON >/dev/null
}
