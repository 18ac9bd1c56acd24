#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree for a while, several at once, and prints what each
# reached. Any crash, leak, sanitizer report or timeout fails the run; its input is kept in
# BUILD/fuzz/crashes/<target>/ and the end of its log is shown.
#
#   bash scripts/run-fuzz.sh BUILD SECONDS [PARALLEL] [TARGET...]
#
# BUILD is a tree configured with -DPELORUS_FUZZ=ON and built (target pelorus_fuzz). Each target
# starts from its seeds and its working corpus BUILD/fuzz/corpus/<target>/, to which it adds what
# it finds, so later runs go on from there. PARALLEL defaults to 8.
set -euo pipefail
build=${1:?usage: run-fuzz.sh BUILD SECONDS [PARALLEL] [TARGET...]}
seconds=${2:?usage: run-fuzz.sh BUILD SECONDS [PARALLEL] [TARGET...]}
parallel=${3:-8}
shift $(($# < 3 ? $# : 3))
dir=$(cd "$build/fuzz" && pwd)
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < "$dir/targets.txt"; fi
mkdir -p "$dir/logs"
# The targets write their inputs to files, and the settings stores flush what they write: a
# memory file system keeps that from the disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

run_one() {
  local dir=$1 seconds=$2 t=$3
  mkdir -p "$dir/corpus/$t" "$dir/crashes/$t"
  # Leaks count as faults; the fuzzer's own limits bound memory and time per input.
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$dir/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/$t/" "$dir/corpus/$t" "$dir/seeds/$t" > "$dir/logs/$t.log" 2>&1; then
    echo "$t ok"
  else
    echo "$t FAILED"
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ "$dir" "$seconds" {} \
  > "$dir/logs/results.txt"

failed=0
printf '%-24s %12s %8s %8s %10s\n' target executions cov ft exec/s
for t in "${targets[@]}"; do
  log="$dir/logs/$t.log"
  if grep -qx "$t FAILED" "$dir/logs/results.txt"; then
    failed=1
    echo "$t: FAILED (log $log, inputs in $dir/crashes/$t/)"
    tail -n 40 "$log"
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
  printf '%-24s %12s %8s %8s %10s\n' "$t" "$runs" "$cov" "$ft" "$speed"
done
exit $failed
