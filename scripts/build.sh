#!/usr/bin/env bash
# Configures (once) and builds into build/: the targets named, or everything (the tests and
# benchmarks included) when none is.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build ${targets[@]+"${targets[@]}"} -- -j"$(nproc)"
