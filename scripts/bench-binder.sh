#!/usr/bin/env bash
# Builds binderd and the binder benchmark with optimisation in build/bench and runs it:
# the p50/p99 round trip of a small synchronous call through binderd (one and eight
# client threads) beside a socketpair ping-pong and a two-hop relay, and the ratios.
#   scripts/bench-binder.sh [iterations]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="$BUILD_ROOT/bench"
ensure_deps
configure_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAUTOTEST_TESTS=OFF -DAUTOTEST_BENCHMARKS=ON >/dev/null
cmake --build "$dir" --target binder_bench binderd
"$dir/bin/binder_bench" "$@"
