#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for the given number of seconds (default 20), keeping its
# corpus in build/fuzz/corpus/<target>. With no fuzz targets it says so and succeeds.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds="${1:-20}"
dir="$BUILD_ROOT/fuzz"
ensure_deps
# Warnings are enforced by the gcc builds; clang's own set is reported, not fatal.
cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DAUTOTEST_FUZZERS=ON -DAUTOTEST_SANITIZE=ON -DAUTOTEST_BENCHMARKS=OFF -DAUTOTEST_WERROR=OFF >/dev/null

names=()
binaries=()
while read -r name binary; do
  [ -n "$name" ] || continue
  names+=("$name")
  binaries+=("$binary")
done <"$dir/fuzzers.txt"

if [ "${#names[@]}" -eq 0 ]; then
  echo "fuzz: no fuzz targets"
  exit 0
fi

cmake --build "$dir" --target "${names[@]}"
for i in "${!names[@]}"; do
  corpus="$dir/corpus/${names[$i]}"
  mkdir -p "$corpus"
  echo "fuzz: ${names[$i]} for ${seconds} s"
  "${binaries[$i]}" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "$corpus"
done
echo "fuzz: ${#names[@]} targets ran without a finding"
