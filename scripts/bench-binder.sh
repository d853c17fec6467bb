#!/usr/bin/env bash
# Builds binderd and the binder benchmark with optimisation in build/bench and runs it:
# in one run, the cases interleaved, a small call's p50/p99 beside a socketpair and a
# relay, throughput at 1-32 callers beside a thread-per-client relay (threads started for
# each round, and 16 and 32 threads kept), payloads of 0 B to 1000 KB, fresh large parcels
# beside vectors, a call-back, 10,000 services, and the daemon's memory with 1,000 idle
# clients.
#   scripts/bench-binder.sh [iterations]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="$BUILD_ROOT/bench"
ensure_deps
configure_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAUTOTEST_TESTS=OFF -DAUTOTEST_BENCHMARKS=ON >/dev/null
cmake --build "$dir" --target binder_bench binderd
"$dir/bin/binder_bench" "$@"
