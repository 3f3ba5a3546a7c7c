#!/usr/bin/env bash
# Runs all tests of a build folder. Services that tests need are started here,
# on loopback or in a temporary folder, and stopped when the run ends.
#   tools/run_tests.sh [BUILD_DIR] [FUZZ_BUILD_DIR]
# When the fuzz build folder (default build-fuzz, configured by ./setup.sh test)
# exists, its targets are brought up to date and run for a short, bounded time
# after the tests; a crash, leak, hang or broken round trip they find fails the
# run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-test}
fuzz_build=${2:-build-fuzz}
fuzz_seconds=${LIRVO_FUZZ_SECONDS:-170}
# Fixed seeds and a fixed number of runs make the test command's fuzz step
# repeatable: the same inputs on every machine. One fuzzer process per seed
# runs at the same time, each on its own copy of the corpus. Longer
# explorations set LIRVO_FUZZ_SEEDS (a list) and LIRVO_FUZZ_RUNS (per seed);
# the time bound stays a safety cap.
fuzz_seeds=${LIRVO_FUZZ_SEEDS:-${LIRVO_FUZZ_SEED:-1 2 3}}
fuzz_runs=${LIRVO_FUZZ_RUNS:-30000}
# Address randomisation would make the sanitizers' type checks take other
# branches from run to run, and with them the coverage the fuzzer follows:
# the fuzzers run without it where the system allows that.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
# The leak checker's stop-the-world tracer reads the dynamic TLS blocks it
# recorded through __tls_get_addr; after the window tests have loaded and
# unloaded enough plugins and name libraries, one of those records is stale
# on this glibc and the tracer crashes after every test passed. Without the
# interception it still checks every heap block; only pointers kept solely in
# a plugin's thread-local storage go unseen (they could only add reports).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
# Tests never touch the user's own settings or data.
scratch=$(mktemp -d)
pg_dir=""
cleanup() {
  if [ -n "$pg_dir" ]; then
    runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$pg_dir"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" TMPDIR="$scratch"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
# A throwaway PostgreSQL server on loopback for the project-database tests,
# stopped and removed when the run ends. Its superuser logs in with a
# password that needs quoting. Without it the tests skip the server cases
# and say why.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
start_test_server() {
  [ -n "$pg_bin" ] && [ -x "$pg_bin/initdb" ] || { echo "no PostgreSQL server binaries"; return 1; }
  [ "$(id -u)" = 0 ] && id postgres >/dev/null 2>&1 || { echo "not root, or no user postgres"; return 1; }
  pg_dir=$(mktemp -d /tmp/lirvo-pg.XXXXXX)
  chown postgres "$pg_dir"
  local password="it's a \\ secret" port
  printf '%s\n' "$password" >"$pg_dir/pw"
  chown postgres "$pg_dir/pw"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' 2>/dev/null) ||
    port=$((20000 + RANDOM % 20000))
  runuser -u postgres -- "$pg_bin/initdb" -D "$pg_dir/data" -U postgres --pwfile="$pg_dir/pw" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$pg_dir/initdb.log" 2>&1 ||
    { echo "initdb failed: $(tail -n 3 "$pg_dir/initdb.log")"; return 1; }
  runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w -t 30 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $pg_dir -c fsync=off" start >/dev/null 2>&1 ||
    { echo "the server did not start: $(tail -n 3 "$pg_dir/log")"; return 1; }
  export LIRVO_TEST_PGHOST=127.0.0.1 LIRVO_TEST_PGPORT=$port LIRVO_TEST_PGUSER=postgres LIRVO_TEST_PGPASSWORD="$password"
}
if ! start_test_server >"$scratch/pg-start.log" 2>&1; then
  export LIRVO_TEST_PG_UNAVAILABLE="$(tail -n 3 "$scratch/pg-start.log")"
  echo "PostgreSQL test server not started: $LIRVO_TEST_PG_UNAVAILABLE"
fi
# The npm package xlsx reads the workbooks the program writes, as an outside
# reader would; it is fetched once into the build folder. Offline, or without
# npm, the workbook tests that need it skip and say why.
npm_cache="$(cd "$build" && pwd)/npm-readers"
if [ ! -d "$npm_cache/node_modules/xlsx" ] && command -v npm >/dev/null 2>&1; then
  mkdir -p "$npm_cache"
  timeout 120 npm install --prefix "$npm_cache" --no-audit --no-fund --silent --loglevel=error xlsx >/dev/null 2>&1 ||
    echo "npm package xlsx not installed (offline?): the workbook tests that read with it skip"
fi
[ -d "$npm_cache/node_modules" ] && export NODE_PATH="$npm_cache/node_modules${NODE_PATH:+:$NODE_PATH}"
# Every folder uses only its own layer and those below; a violation fails the run.
"$root/tools/check_layers.sh" "$root"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# run_fuzz_target TARGET SEED_WRITER DICTIONARY REPLAY_FOLDER
run_fuzz_target() {
  local target=$1 seeds=$2 dict=$3 replay=$4
  local artifacts="$fuzz_build/fuzz-artifacts/$target/" seed pids=() failed=0
  mkdir -p "$artifacts" "$scratch/seeds-$target"
  "$fuzz_build/fuzz/$seeds" "$scratch/seeds-$target" >/dev/null
  echo "Fuzzing $target: seeds $fuzz_seeds, $fuzz_runs runs each (at most ${fuzz_seconds}s)"
  for seed in $fuzz_seeds; do
    local corpus="$scratch/corpus-$target-$seed"
    mkdir -p "$corpus"
    cp "$scratch/seeds-$target/"* "$corpus/"
    # Inputs that once failed are replayed on every run.
    cp "$root/fuzz/$replay/"* "$corpus/" 2>/dev/null || true
    "${no_aslr[@]}" "$fuzz_build/fuzz/$target" -seed="$seed" -runs="$fuzz_runs" -max_total_time="$fuzz_seconds" \
      -reload=0 -timeout=5 -rss_limit_mb=2048 \
      -dict="$root/fuzz/$dict" -artifact_prefix="$artifacts" -print_final_stats=1 \
      "$corpus" >"$scratch/$target-$seed.log" 2>&1 &
    pids+=($!)
  done
  local i=0
  for seed in $fuzz_seeds; do
    if ! wait "${pids[$i]}"; then
      tail -n 60 "$scratch/$target-$seed.log"
      echo "FAILED: $target (seed $seed) found a crash, leak, hang or broken round trip; the input is in $artifacts" >&2
      failed=1
    else
      echo "seed $seed: $(grep -E '^Done' "$scratch/$target-$seed.log" || true);" \
        "$(grep -oE 'DONE +cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$scratch/$target-$seed.log" || true)"
    fi
    i=$((i + 1))
  done
  return $failed
}

if [ -f "$fuzz_build/CMakeCache.txt" ]; then
  # Quiet when it works; a build that fails shows why before the command stops.
  if ! cmake --build "$fuzz_build" --target part_file_fuzz part_file_seeds rtf_fuzz rtf_seeds workbook_fuzz workbook_seeds \
      >"$scratch/fuzz-build.log" 2>&1; then
    cat "$scratch/fuzz-build.log"
    echo "The fuzz build in $fuzz_build failed."
    exit 1
  fi
  fuzz_failed=0
  run_fuzz_target part_file_fuzz part_file_seeds part_file.dict corpus || fuzz_failed=1
  run_fuzz_target rtf_fuzz rtf_seeds rtf.dict rtf_corpus || fuzz_failed=1
  run_fuzz_target workbook_fuzz workbook_seeds workbook.dict workbook_corpus || fuzz_failed=1
  exit $fuzz_failed
else
  echo "Fuzz step skipped: no fuzz build in $fuzz_build (./setup.sh test configures it)."
fi
