#!/usr/bin/env bash
# The main job: builds what it needs on the host, then runs the real agent against the
# simulated television. binderd and tvsim (built-in scenario) run on a private socket;
# autotest runs in the agent's sandbox with "autotest=true" in its /proc/cmdline and a
# fresh /Customer, and a driver in the same namespace writes a short sequence of direct
# commands into /Customer/testpipe, each after the previous one's AT_RESULT line, while
# the agent's console is shown as it comes. Then examples/channel_walk lists and steps
# through the channels the scan stored. Everything started is stopped at the end, on
# Ctrl-C too. Exit status 0 when every command passed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Each entry: the command line written to the pipe, then what it asks for.
COMMANDS=(
  "17 1 28|switch the input source to DTV (28)"
  "17 8|read the input source back (reply on the log channel)"
  "17 88|read the digital route"
  "17 89 0|switch the route to DVB-T"
  "17 44|count the analogue channels"
  "17 45|count the digital channels"
  "17 28|signal test: zap through every digital channel"
  "17 4 9|analogue scan, country Germany (9)"
  "17 44|count the analogue channels the scan stored"
  "17 3 9|digital scan, country Germany (9)"
  "17 45|count the digital channels the scan stored"
)
# Longest wait for one command's result line (the scan has no limit of its own).
RESULT_TIMEOUT=${DEMO_RESULT_TIMEOUT:-180}

say() {
  printf '\033[1;36mdemo: %s\033[0m\n' "$*"
}

# ---- inside the sandbox -----------------------------------------------------------------

# drive <autotest> <console file>: starts the agent, writes the commands into its pipe
# and shows the console until the last result line.
drive() {
  local autotest="$1" console="$2" shown=0 failed=0
  "$autotest" >>"$console" 2>&1 &
  AGENT=$!
  trap 'kill -TERM "$AGENT" 2>/dev/null; wait "$AGENT" 2>/dev/null || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  show_console() {
    local size
    size=$(stat -c %s "$console")
    if [ "$size" -gt "$shown" ]; then
      tail -c +$((shown + 1)) "$console" | head -c $((size - shown))
      shown=$size
    fi
  }
  agent_alive() {
    kill -0 "$AGENT" 2>/dev/null || { show_console; say "the agent ended unexpectedly"; return 1; }
  }

  local waited=0
  until [ -p /Customer/testpipe ]; do
    agent_alive || return 1
    [ "$waited" -lt 600 ] || { show_console; say "no /Customer/testpipe after 60 s"; return 1; }
    sleep 0.1
    waited=$((waited + 1))
  done
  exec 3>/Customer/testpipe
  show_console

  local entry line before result
  for entry in "${COMMANDS[@]}"; do
    line="${entry%%|*}"
    before=$(grep -c '^AT_RESULT ' "$console" || true)
    say "> $line    (${entry#*|})"
    printf '%s\n' "$line" >&3
    waited=0
    while [ "$(grep -c '^AT_RESULT ' "$console" || true)" -le "$before" ]; do
      show_console
      agent_alive || return 1
      if [ "$waited" -ge $((RESULT_TIMEOUT * 10)) ]; then
        say "no AT_RESULT for '$line' within $RESULT_TIMEOUT s"
        return 1
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
    show_console
    result=$(grep '^AT_RESULT ' "$console" | sed -n "$((before + 1))p")
    [[ "$result" == *" PASS" ]] || failed=$((failed + 1))
  done
  exec 3>&-
  if [ "$failed" -eq 0 ]; then
    say "all ${#COMMANDS[@]} commands passed"
  else
    say "$failed of ${#COMMANDS[@]} commands failed"
    return 1
  fi
}

if [ "${1:-}" = "--drive" ]; then
  shift
  drive "$@"
  exit
fi

# ---- on the host --------------------------------------------------------------------------

WORK=""
DRIVER=""
cleanup() {
  if [ -n "$DRIVER" ]; then
    kill -TERM "$DRIVER" 2>/dev/null || true
    wait "$DRIVER" 2>/dev/null || true
    DRIVER=""
  fi
  stop_tvsim || true
  [ -z "$WORK" ] || rm -rf "$WORK"
  WORK=""
}

run_demo() {
  local build="$BUILD_ROOT/host" bin="$BUILD_ROOT/host/bin" status=0
  [ -f "$build/build.ninja" ] || configure_build "$build" >/dev/null
  cmake --build "$build" --target binderd tvsim tvsimctl autotest channel_walk

  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if ! "$ROOT/scripts/agent-sandbox.sh" --check; then
    say "the agent needs its sandbox; only the channel walk runs here"
    with_tvsim "$bin" "$bin/channel_walk"
    return 1
  fi

  say "first: the agent, driven through its command pipe"
  start_tvsim "$bin"
  WORK="$(mktemp -d)"
  mkdir "$WORK/Customer"
  : >"$WORK/console"
  "$ROOT/scripts/agent-sandbox.sh" "console=ttyS0 autotest=true" "$WORK/Customer" -- \
    "$BASH" "$ROOT/scripts/demo.sh" --drive "$bin/autotest" "$WORK/console" &
  DRIVER=$!
  wait "$DRIVER" || status=$?
  DRIVER=""

  say "then: examples/channel_walk on the same television"
  "$bin/channel_walk" || status=1
  cleanup
  return "$status"
}

ensure_deps
run_demo
