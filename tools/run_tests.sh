#!/usr/bin/env bash
# Runs all tests of a build folder. Services that tests need are started here,
# on loopback or in a temporary folder, and stopped when the run ends.
#   tools/run_tests.sh [BUILD_DIR] [FUZZ_BUILD_DIR]
# When the fuzz build folder (default build-fuzz, configured by ./setup.sh test)
# exists, its targets are brought up to date and run for a short, bounded time
# after the tests; a crash, leak or hang they find fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-test}
fuzz_build=${2:-build-fuzz}
fuzz_seconds=${LIRVO_FUZZ_SECONDS:-120}
# A fixed seed and number of runs make the test command's fuzz step repeatable:
# the same inputs on every machine. Longer explorations set LIRVO_FUZZ_SEED
# and LIRVO_FUZZ_RUNS (the time bound stays a safety cap).
fuzz_seed=${LIRVO_FUZZ_SEED:-1}
fuzz_runs=${LIRVO_FUZZ_RUNS:-40000}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
# Tests never touch the user's own settings or data.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" TMPDIR="$scratch"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

run_fuzz_target() {
  local target=$1 seeds=$2
  local corpus="$scratch/corpus-$target" artifacts="$fuzz_build/fuzz-artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  "$fuzz_build/fuzz/$seeds" "$corpus" >/dev/null
  # Inputs that once failed are replayed on every run.
  cp "$root/fuzz/corpus/"* "$corpus/" 2>/dev/null || true
  echo "Fuzzing $target: seed $fuzz_seed, $fuzz_runs runs (at most ${fuzz_seconds}s)"
  if ! "$fuzz_build/fuzz/$target" -seed="$fuzz_seed" -runs="$fuzz_runs" -max_total_time="$fuzz_seconds" \
      -timeout=5 -rss_limit_mb=2048 \
      -dict="$root/fuzz/part_file.dict" -artifact_prefix="$artifacts" -print_final_stats=1 \
      "$corpus" >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log"
    echo "FAILED: $target found a crash, leak or hang; the input is in $artifacts" >&2
    return 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$scratch/$target.log" || true
}

if [ -f "$fuzz_build/CMakeCache.txt" ]; then
  cmake --build "$fuzz_build" --target part_file_fuzz part_file_seeds >/dev/null
  run_fuzz_target part_file_fuzz part_file_seeds
else
  echo "Fuzz step skipped: no fuzz build in $fuzz_build (./setup.sh test configures it)."
fi
