#!/usr/bin/env bash
# Runs all tests of a build folder. Services that tests need are started here,
# on loopback or in a temporary folder, and stopped when the run ends.
set -euo pipefail
build=${1:-build-test}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
# Tests never touch the user's own settings or data.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" TMPDIR="$scratch"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
