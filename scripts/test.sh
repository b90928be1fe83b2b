#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite on the release
# build, then the whole suite again, the programs and the plug-in included, built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"

export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$PWD"
if [ ! -f build-sanitize/build.ninja ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIVU_SANITIZE=ON
fi
# A sanitized compile of a framework module takes up to 3 GB: fewer jobs on a small machine.
memory_gb=$(awk '/MemTotal/ { print int($2 / 1048576) }' /proc/meminfo)
jobs=$(( memory_gb / 3 < $(nproc) ? memory_gb / 3 : $(nproc) ))
cmake --build build-sanitize -- -j"$(( jobs > 0 ? jobs : 1 ))"
# Leaks are not reported: the framework keeps some objects until the process ends.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" "$@"
