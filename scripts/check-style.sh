#!/usr/bin/env bash
# Checks that the tracked C++ sources follow the tree's style: formatted by .clang-format, and no
# member named in another convention than mName / mpName (m_name, name_). With --names it also runs
# clang-tidy's naming check of .clang-tidy over every translation unit of build/release (which must
# have been configured; it takes a few minutes).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"

# Identifiers of the other conventions, outside comments and literals is close enough: none of the
# tree's comments or texts uses one.
if grep -nP '\bm_[A-Za-z]|(?<![\\\w])[a-z][A-Za-z0-9]*_\b' "${sources[@]}" | grep -vE '^[^:]+:[0-9]+:\s*//'; then
  echo "check-style: members are named mName or mpName" >&2
  exit 1
fi

if [ "${1:-}" = "--names" ]; then
  run-clang-tidy -p build/release -quiet -j "$(nproc)" -extra-arg=-w \
    -header-filter="$(pwd)/" \
    "$(pwd)/(base|graphics|media|scenario|screens|interpreter|frame|installer|tools|platform|tests|bench)/"
fi
