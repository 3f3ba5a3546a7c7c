# The client side both gdbus scripts share; sourced with `name` (the bus name
# the program takes), `program`, `scratch` and `tries` (of 0.2 s) set.
# Starts the program as an automation server and waits until it owns the
# name; sets `pid`.

fail() { echo "FAIL: $*" >&2; exit 1; }

"$program" --automation --bus-name=$name >"$scratch/program.log" 2>&1 &
pid=$!

owned=no
for _ in $(seq 1 "$tries"); do
  if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner $name | grep -q true; then owned=yes; break; fi
  kill -0 $pid 2>/dev/null || { cat "$scratch/program.log" >&2; fail "the program ended before owning $name"; }
  sleep 0.2
done
[ $owned = yes ] || fail "$name was never owned"

call() {
  gdbus call --session --dest $name --object-path /de/sarnwerk/Lirvo/Server \
    --method de.sarnwerk.Lirvo.Server1."$@"
}
expect() {  # expect WANTED MEMBER ARGS...
  wanted=$1; shift
  got=$(call "$@") || fail "$* failed"
  [ "$got" = "$wanted" ] || fail "$*: $got, wanted $wanted"
}
