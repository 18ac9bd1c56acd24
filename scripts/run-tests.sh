#!/usr/bin/env bash
# Builds Pelorus twice and runs every test each time: a Release build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Then builds the fuzz targets with clang and runs
# each for 20 s (README, Fuzzing). Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DPELORUS_WERROR=$werror "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

build_and_test build/release -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build_and_test build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORUS_SANITIZE=ON -DPELORUS_BUILD_BENCH=OFF

# The fuzz targets: a clang tree of their own (its warnings are the GCC trees' business), every
# target run for a short while, several at once; a crash fails the run.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORUS_FUZZ=ON -DPELORUS_WERROR=OFF \
  -DPELORUS_BUILD_TESTS=OFF -DPELORUS_BUILD_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target pelorus_fuzz
bash scripts/run-fuzz.sh build/fuzz 20 $((jobs < 8 ? jobs : 8))
