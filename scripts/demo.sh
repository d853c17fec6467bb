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
#
#   scripts/demo.sh [--kernel [--arch amd64|armhf]]
#
# --kernel runs the same in a guest on the kernel's binder driver (scripts/kernel-vm.sh),
# with the host build or, for armhf, the armhf build (build/armhf): binderd --kernel is the
# context manager on /dev/binder, where tvsim, the walk and the agent find it by
# themselves, and `binderctl list` shows the services there first. The reports come back
# through a directory shared with the guest, as build/<host|armhf>/demo-kernel-report.xml
# and .html.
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

# ---- the run, on the host or in a guest -----------------------------------------------------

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

# run_part [--kernel] <bin dir> <JUnit file> <HTML file>: the channel walk, then the agent
# driven by atctl, beside a fresh binderd and tvsim (start_tvsim; with --kernel on the
# kernel's driver, whose service list it shows first).
run_part() {
  local kernel=""
  [ "$1" != --kernel ] || { kernel=--kernel; shift; }
  local bin="$1" junit="$2" html="$3" status=0
  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if ! "$ROOT/scripts/agent-sandbox.sh" --check; then
    say "the agent needs its sandbox; only the channel walk runs here"
    with_tvsim "$bin" "$bin/channel_walk"
    return 1
  fi

  start_tvsim $kernel "$bin"
  if [ -n "$kernel" ]; then
    say "binderctl list: the services on /dev/binder, the kernel's driver"
    "$bin/binderctl" list || status=1
  fi
  say "first: examples/channel_walk lists and steps through the stored channels"
  "$bin/channel_walk" || status=1

  say "then: the agent, driven by atctl through its command pipe"
  WORK="$(mktemp -d)"
  mkdir "$WORK/Customer"
  : >"$WORK/console"
  "$ROOT/scripts/agent-sandbox.sh" "console=ttyS0 autotest=true" "$WORK/Customer" -- \
    "$BASH" "$ROOT/scripts/demo.sh" --drive "$bin" "$WORK/console" "$junit" "$html" &
  DRIVER=$!
  wait "$DRIVER" || status=$?
  DRIVER=""
  cleanup
  return "$status"
}

# In the guest (see --kernel below): the run part on the kernel's driver, the reports
# into the shared directory.
# The guest's console is a terminal, but what is printed there ends in the host's log:
# through a pipe, atctl prints plain lines instead of a live status line.
if [ "${1:-}" = "--guest" ]; then
  run_part --kernel "$2" "$3/demo-report.xml" "$3/demo-report.html" 2>&1 | cat
  exit "${PIPESTATUS[0]}"
fi

# ---- on the host --------------------------------------------------------------------------

# build <dir> <cmake options...>: configures <dir> once and builds what the demo runs.
build() {
  local dir="$1"
  shift
  [ -f "$dir/build.ninja" ] || configure_build "$dir" "$@" >/dev/null
  cmake --build "$dir" --target binderd binderctl tvsim tvsimctl autotest atctl channel_walk
}

run_demo() {
  local build="$BUILD_ROOT/host" status=0
  build "$build"
  run_part "$build/bin" "$build/demo-report.xml" "$build/demo-report.html" || status=$?
  [ ! -s "$build/demo-report.html" ] || say "the run's report: $build/demo-report.html (open it in a browser)"
  return "$status"
}

# run_kernel_demo <amd64|armhf>: the same run in a guest on the kernel's binder driver
# (scripts/kernel-vm.sh), with the host build or the armhf build. The guest's writes stay
# there, except in a directory shared with it, where the reports come back from.
run_kernel_demo() {
  local arch="$1" build status=0
  case "$arch" in
    amd64) build="$BUILD_ROOT/host"; build "$build" ;;
    armhf)
      build="$BUILD_ROOT/armhf"
      build "$build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake" -DAUTOTEST_BENCHMARKS=OFF
      ;;
    *) echo "demo: unknown architecture $arch (amd64 or armhf)" >&2; return 2 ;;
  esac
  WORK="$(mktemp -d)"
  trap '[ -z "$WORK" ] || rm -rf "$WORK"' EXIT
  "$ROOT/scripts/kernel-vm.sh" --arch "$arch" --share "$WORK" -- \
    "$ROOT/scripts/demo.sh" --guest "$build/bin" "$WORK" || status=$?
  local kind
  for kind in xml html; do
    [ ! -s "$WORK/demo-report.$kind" ] || cp "$WORK/demo-report.$kind" "$build/demo-kernel-report.$kind"
  done
  [ ! -s "$WORK/demo-report.html" ] ||
    say "the run's report: $build/demo-kernel-report.html (open it in a browser)"
  return "$status"
}

KERNEL="" ARCH=amd64
while [ $# -gt 0 ]; do
  case "$1" in
    --kernel) KERNEL=1; shift ;;
    --arch) ARCH="$2"; shift 2 ;;
    *) echo "usage: $0 [--kernel [--arch amd64|armhf]]" >&2; exit 2 ;;
  esac
done
ensure_deps
if [ -n "$KERNEL" ]; then
  run_kernel_demo "$ARCH"
else
  run_demo
fi
