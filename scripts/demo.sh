#!/usr/bin/env bash
# The main job. For now: builds the system on the host, installs it into build/demo and
# runs tests/consumer, an outside program that logs through the installed package; then
# walks the channels of tvsim with examples/channel_walk beside binderd, and stops both.
# When the agent and its services run, run_demo below is the place to change.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

run_demo() {
  configure_build "$BUILD_ROOT/host" >/dev/null
  cmake --build "$BUILD_ROOT/host"
  install_and_consume "$BUILD_ROOT/host" "$BUILD_ROOT/demo"
  with_tvsim "$BUILD_ROOT/host/bin" "$BUILD_ROOT/host/bin/channel_walk"
}

ensure_deps
run_demo
