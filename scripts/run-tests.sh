#!/usr/bin/env bash
# Builds Pelorus twice and runs every test each time: a Release build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs missing Debian packages first and checks
# the sources' style (scripts/check-style.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Formatting and member names first: a second, and no build needed.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then bash scripts/check-style.sh; fi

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
