#!/usr/bin/env bash
# Builds binderd and the binder benchmark with optimisation in build/bench and runs it:
# in one run, the cases interleaved, a small call's p50/p99 beside a socketpair and a
# relay, throughput at 1-32 callers beside a thread-per-client relay (threads started for
# each round, and 16 and 32 threads kept), payloads of 0 B to 1000 KB, fresh large parcels
# beside vectors, a call-back, 10,000 services, and the daemon's memory with 1,000 idle
# clients.
#   scripts/bench-binder.sh [iterations]
#   scripts/bench-binder.sh --kernel [--arch amd64|armhf] [iterations]
#
# --kernel runs it in a guest on the kernel's binder driver (scripts/kernel-vm.sh; armhf
# with an armhf build in build/bench-armhf): two runs of the benchmark, one through
# binderd and one on /dev/binder with binderd --kernel as its context manager, take turns
# round by round (default 1000 iterations a case), and the small call, 16 callers, the
# 1000 KB call and the call-back of both are set side by side, with their ratios.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# In the guest: <bench build dir> <iterations>.
if [ "${1:-}" = "--guest" ]; then
  bin="$2/bin" iterations="$3"
  work="$(mktemp -d)"
  mkfifo "$work/to-binderd" "$work/to-kernel"
  "$bin/binder_bench" --turns "$work/to-binderd" "$work/to-kernel" --summary "$work/binderd" \
    "$iterations" >"$work/binderd.log" 2>&1 &
  binderd_run=$!
  "$bin/binder_bench" --kernel /dev/binder --turns "$work/to-kernel" "$work/to-binderd" \
    --summary "$work/kernel" "$iterations" >"$work/kernel.log" 2>&1 &
  kernel_run=$!
  printf t >"$work/to-binderd"
  # A run that fails leaves the other waiting for its turn: it is stopped.
  status=0
  wait -n "$binderd_run" "$kernel_run" || { status=1; kill "$binderd_run" "$kernel_run" 2>/dev/null || true; }
  wait "$binderd_run" 2>/dev/null || status=1
  wait "$kernel_run" 2>/dev/null || status=1
  echo "== through binderd"
  cat "$work/binderd.log"
  echo
  echo "== on the kernel's driver (/dev/binder)"
  cat "$work/kernel.log"
  [ "$status" -eq 0 ] && "$bin/binder_bench" --compare "$work/binderd" "$work/kernel" || status=1
  rm -rf "$work"
  exit "$status"
fi

KERNEL="" ARCH=amd64 ARGS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --kernel) KERNEL=1; shift ;;
    --arch) ARCH="$2"; shift 2 ;;
    *) ARGS+=("$1"); shift ;;
  esac
done

dir="$BUILD_ROOT/bench" options=()
case "$ARCH" in
  amd64) ;;
  armhf) dir="$BUILD_ROOT/bench-armhf" options=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake") ;;
  *) echo "bench-binder: unknown architecture $ARCH (amd64 or armhf)" >&2; exit 2 ;;
esac
[ -n "$KERNEL" ] || [ "$ARCH" = amd64 ] || { echo "bench-binder: --arch needs --kernel" >&2; exit 2; }
ensure_deps
configure_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAUTOTEST_TESTS=OFF -DAUTOTEST_BENCHMARKS=ON \
  "${options[@]}" >/dev/null
grep -q 'binder_bench' "$dir/build.ninja" ||
  { echo "bench-binder: $dir builds no benchmarks: Google Benchmark (libbenchmark-dev:$ARCH) is missing" >&2; exit 1; }
cmake --build "$dir" --target binder_bench binderd
if [ -n "$KERNEL" ]; then
  exec "$ROOT/scripts/kernel-vm.sh" --arch "$ARCH" -- "$ROOT/scripts/bench-binder.sh" --guest "$dir" "${ARGS[0]:-1000}"
fi
exec "$dir/bin/binder_bench" "${ARGS[@]}"
