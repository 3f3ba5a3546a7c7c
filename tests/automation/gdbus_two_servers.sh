#!/bin/sh
# Two programs side by side (two servers, each with its own bus name) open one
# project: the first holds it; the second reads it read-only, is told who holds
# it, and its save is refused naming the first; the first saves. Runs inside
# dbus-run-session (a private session bus).
#   gdbus_two_servers.sh PROGRAM BUNDLED-PROJECT
set -eu
program=$1
bundled=$2
scratch=$(mktemp -d)
first=""
second=""
trap 'for p in $first $second; do kill $p 2>/dev/null || true; done; rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$scratch/project"
for part in "$(dirname "$bundled")"/standard.*; do cp "$part" "$scratch/project/"; done
project="$scratch/project/standard.prd"
tries=300

# Both programs are started before the first call: a server ends by itself
# three seconds after its last call, and a start takes longer than that.
name=de.sarnwerk.Lirvo.Second
. "$(dirname "$0")/gdbus_client.sh"
second=$pid
name=de.sarnwerk.Lirvo.First
. "$(dirname "$0")/gdbus_client.sh"
first=$pid
expect "()" LoadProject "$project"
expect "(0,)" GetLasterror
# The first keeps being called, so that it holds the project throughout.
while kill -0 $first 2>/dev/null; do call GetCountProcesses >/dev/null 2>&1 || true; sleep 0.5; done &
keeper=$!
trap 'kill $keeper 2>/dev/null || true; for p in $first $second; do kill $p 2>/dev/null || true; done; rm -rf "$scratch"' EXIT

name=de.sarnwerk.Lirvo.Second
parts() { cksum "$scratch/project"/standard.prd "$scratch/project"/standard.prz "$scratch/project"/standard.szn; }
before=$(parts)
expect "()" LoadProject "$project"
expect "(-12,)" GetLasterror
status=$(call GetStatus)
echo "$status" | grep -q "Loaded read-only: open for writing in lirvo --automation --bus-name=de.sarnwerk.Lirvo.First (process $first," ||
  fail "status of the second load: $status"
if out=$(call SaveProject 2>&1); then fail "the second program saved: $out"; fi
echo "$out" | grep -q 'de.sarnwerk.Lirvo.Error.File' || fail "SaveProject of the second: $out"
echo "$out" | grep -q "(process $first," || fail "SaveProject of the second names no holder: $out"
expect "(-12,)" GetLasterror
[ "$(parts)" = "$before" ] || fail "the second program wrote the project"

name=de.sarnwerk.Lirvo.First
expect "()" SaveProject
expect "(0,)" GetLasterror
echo "two servers passed"
