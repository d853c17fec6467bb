#!/usr/bin/env bash
# The main job: builds what it needs on the host, then runs the real agent against the
# simulated television. binderd and tvsim (built-in scenario) run on a private socket;
# autotest runs in the agent's sandbox with "autotest=true" in its /proc/cmdline and a
# fresh /Customer, and atctl, the test controller, runs scripts/demo.atctl in the same
# namespace: it writes each command into /Customer/testpipe after the previous one's
# AT_RESULT line, shows the agent's console as it comes and ends with its summary (and
# two reports: JUnit, build/host/demo-report.xml, and a page to look at beside it,
# build/host/demo-report.html). Before it, examples/channel_walk lists and
# steps through the stored channels of the same television. Everything started is stopped
# at the end, on Ctrl-C too. Exit status 0 when the walk and every command passed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Longest wait for one command's result line (the script gives the scan its own).
RESULT_TIMEOUT=${DEMO_RESULT_TIMEOUT:-180}

say() {
  printf '\033[1;36mdemo: %s\033[0m\n' "$*"
}

# ---- inside the sandbox -----------------------------------------------------------------

# drive <bin dir> <console file> <JUnit file> <HTML file>: starts the agent and runs
# the demo's script through atctl once the agent reads its pipe.
drive() {
  local bin="$1" console="$2" junit="$3" html="$4"
  "$bin/autotest" >>"$console" 2>&1 &
  AGENT=$!
  trap 'kill -TERM "$AGENT" 2>/dev/null; wait "$AGENT" 2>/dev/null || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  local waited=0
  until [ -p /Customer/testpipe ] && grep -q '^######auto test loop start' "$console"; do
    kill -0 "$AGENT" 2>/dev/null || { cat "$console"; say "the agent ended unexpectedly"; return 1; }
    [ "$waited" -lt 600 ] || { cat "$console"; say "the agent did not start its loop within 60 s"; return 1; }
    sleep 0.1
    waited=$((waited + 1))
  done
  cat "$console"
  say "atctl run scripts/demo.atctl"
  "$bin/atctl" run --console "$console" --timeout "$RESULT_TIMEOUT" --junit "$junit" --html "$html" \
    "$ROOT/scripts/demo.atctl"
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
  cmake --build "$build" --target binderd binderctl tvsim tvsimctl autotest atctl channel_walk

  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if ! "$ROOT/scripts/agent-sandbox.sh" --check; then
    say "the agent needs its sandbox; only the channel walk runs here"
    with_tvsim "$bin" "$bin/channel_walk"
    return 1
  fi

  start_tvsim "$bin"
  say "first: examples/channel_walk lists and steps through the stored channels"
  "$bin/channel_walk" || status=1

  say "then: the agent, driven by atctl through its command pipe"
  WORK="$(mktemp -d)"
  mkdir "$WORK/Customer"
  : >"$WORK/console"
  "$ROOT/scripts/agent-sandbox.sh" "console=ttyS0 autotest=true" "$WORK/Customer" -- \
    "$BASH" "$ROOT/scripts/demo.sh" --drive "$bin" "$WORK/console" "$build/demo-report.xml" "$build/demo-report.html" &
  DRIVER=$!
  wait "$DRIVER" || status=$?
  DRIVER=""
  [ ! -s "$build/demo-report.html" ] || say "the run's report: $build/demo-report.html (open it in a browser)"
  cleanup
  return "$status"
}

ensure_deps
run_demo
