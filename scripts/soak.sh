#!/usr/bin/env bash
# The reliability campaign for binderd (not part of scripts/test.sh): builds the host
# build and runs binder_soak against a private binderd: kill loops with death notices,
# many processes making many calls, one-way floods to a stopped service, a slow reader,
# floods of bad and silent connections, hostile clients stopped in their direct calls (or
# not reading their replies) on more links than the service has loopers, and clients whose
# links would exhaust a service's descriptors. Prints each phase's figures, then binderd's
# memory (before, at peak, after), the calls made and lost and the death notices per
# recipient. Exits non-zero when a call was lost, a notice missing or doubled, or
# binderd did not end cleanly.
#   scripts/soak.sh [--scale PERCENT]     (default sizes: 100)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="$BUILD_ROOT/host"
ensure_deps
configure_build "$dir" >/dev/null
cmake --build "$dir" --target binder_soak binderd
"$dir/bin/binder_soak" "$@"
