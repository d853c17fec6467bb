#!/usr/bin/env bash
# Runs the compat programs through a private binderd: the service tool's list, check
# and call, the service's dump, the service and its client, and permission checks granted and refused
# (those need root, to run the client as another user). With BINDER_DEVICE set, on that
# device of the kernel's binder driver, with binderd as its context manager.
#
# Usage: run.sh PROGRAM_DIR BINDERD [EMULATOR ARGS...]
set -u
bin="$1"
binderd="$2"
shift 2
emu=("$@")

dir="$(mktemp -d)"
chmod 755 "$dir"
if [ -n "${BINDER_DEVICE:-}" ]; then
  unset BINDER_SOCKET
else
  export BINDER_SOCKET="$dir/binder.socket"
fi
export BINDER_PERMISSIONS="$dir/permissions"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT

passed=0
failed=0
# expect NAME EXPECTED COMMAND...: the command's standard output must be EXPECTED exactly.
expect() {
  local name="$1" expected="$2" actual
  shift 2
  actual="$("$@" 2>"$dir/stderr")"
  if [ "$actual" == "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED %s\n--- expected\n%s\n--- actual\n%s\n--- stderr\n' "$name" "$expected" "$actual"
    cat "$dir/stderr"
  fi
}
run() { "${emu[@]}" "$bin/$1" "${@:2}"; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "${emu[@]}" "$bin/$1" "${@:2}"; }

if [ -n "${BINDER_DEVICE:-}" ]; then
  "${emu[@]}" "$binderd" --kernel "$BINDER_DEVICE" >"$dir/binderd.log" 2>&1 &
  pids+=($!)
  # Calls to handle 0 are dead replies until binderd is the context manager.
  for _ in $(seq 200); do grep -q 'context manager' "$dir/binderd.log" && break; sleep 0.1; done
else
  "${emu[@]}" "$binderd" --socket "$BINDER_SOCKET" >"$dir/binderd.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do [ -S "$BINDER_SOCKET" ] && break; sleep 0.1; done
fi
"${emu[@]}" "$bin/compat_server" >"$dir/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  [ "$(run service check zorva.compat 2>/dev/null)" == "Service zorva.compat: found" ] && break
  sleep 0.1
done

expect "check finds the service" "Service zorva.compat: found" run service check zorva.compat
expect "check of an unknown name" "Service zorva.nothing: not found" run service check zorva.nothing
expect "list names the service and its interface" \
  "$(printf 'Found 1 services:\n0\tzorva.compat: [zorva.ICompatService]')" run service list
expect "call with i32 and i64" "Result: Parcel(0000002a 00000000 '*.......')" \
  run service call zorva.compat 1 i32 2 i64 40
expect "call with s16" \
  "Result: Parcel(00000009 00650068 006c006c 0020006f 006f0062 00000062 '....h.e.l.l.o. .b.o.b...')" \
  run service call zorva.compat 2 s16 bob
expect "call with null" "Result: Parcel(00000001 '....')" run service call zorva.compat 3 null
# A refused call has no reply data: the status is the transaction's result.
expect "call of an unknown code" "Result: Parcel(NULL)" run service call zorva.compat 99

# The dump is written by the service into this program's own standard output.
expect "dump of the service" "$(printf 'CompatService (zorva.compat)\n  args: -a --brief')" \
  run compat_dump zorva.compat -a --brief
expect "dump of an unknown name" "" run compat_dump zorva.nothing

# Two counted calls above, four in the client before its reset.
expect "client as root" "$(printf '%s\n' 'add: 42' 'greet: hello compat' 'whoami: uid=0' \
  'squares: 1 4 9 16 sum=30' 'reset: granted after 6 calls' 'stats: granted, resets=1')" run compat_client

# (util-linux's setpriv; busybox's takes none of these options)
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
  client_as_nobody() {
    printf '%s\n' 'add: 42' 'greet: hello compat' 'whoami: uid=65534' 'squares: 1 4 9 16 sum=30' "$1" "$2"
  }
  expect "another uid without a permission file" \
    "$(client_as_nobody 'reset: refused -1' 'stats: refused -1')" as_nobody compat_client
  if grep -q "Permission Denial: can't reset from pid=[0-9]*, uid=65534" "$dir/server.log"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED the refusal is logged through alog"
    cat "$dir/server.log"
  fi
  echo "zorva.permission.RESET 65534" >"$BINDER_PERMISSIONS"
  expect "another uid granted one permission" \
    "$(client_as_nobody 'reset: granted after 8 calls' 'stats: refused -1')" as_nobody compat_client
  printf '%s\n' "zorva.permission.RESET 65534" "zorva.permission.STATS 0 65534" >"$BINDER_PERMISSIONS"
  expect "another uid granted both" \
    "$(client_as_nobody 'reset: granted after 4 calls' 'stats: granted, resets=3')" as_nobody compat_client
  # The cached grant outlives the file; the uncached check does not.
  rm "$BINDER_PERMISSIONS"
  expect "a cached grant stays, others are checked again" \
    "$(client_as_nobody 'reset: refused -1' 'stats: granted, resets=3')" as_nobody compat_client
else
  echo "skipped: permission checks as another uid (need root and setpriv)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
