#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for the given number of seconds (default 20), keeping its
# corpus in build/fuzz/corpus/<target>; a finding's input goes to build/fuzz/artifacts. With
# no fuzz targets it says so and succeeds.
#
# The kept corpus is first merged into a fresh folder with libFuzzer's crash-resistant
# merge, under the same limits as the run: an entry that crashes, hangs or exceeds the
# memory limit on its own (the run that found it has failed and reported it) is then set
# aside in corpus/<target>.rejected and named, instead of failing every later run while
# the corpus loads.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case "${1:-}" in
  -h | --help) echo "usage: scripts/fuzz.sh [SECONDS]   (per target, side by side; default 20)"; exit 0 ;;
esac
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

limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024)

# merge_corpus <name> <binary> <corpus>
merge_corpus() {
  local name="$1" binary="$2" corpus="$3"
  local fresh="$corpus.merging" control="$corpus.merge-control" rejected="$corpus.rejected"
  [ -n "$(ls -A "$corpus")" ] || return 0
  rm -rf "$fresh" "$control"
  mkdir -p "$fresh"
  if ! "$binary" -merge=1 -merge_control_file="$control" "${limits[@]}" -artifact_prefix="$dir/artifacts/$name-merge-" \
    "$fresh" "$corpus" >"$corpus.merge.log" 2>&1; then
    echo "fuzz: $name: the corpus merge failed (see $corpus.merge.log); the corpus is used as it is"
    rm -rf "$fresh" "$control"
    return 0
  fi
  # The control file lists the inputs, then per input a STARTED line and, when the input
  # ran to its end, an FT line.
  local entry
  while read -r entry; do
    [ -n "$entry" ] || continue
    mkdir -p "$rejected"
    mv "$entry" "$rejected/"
    echo "fuzz: $name: corpus entry $(basename "$entry") fails on its own; set aside in $rejected"
  done < <(awk 'NR == 1 { n = $1; next } NR == 2 { next } NR <= n + 2 { file[NR - 3] = $0; next }
                $1 == "STARTED" { started[$2] = 1 } $1 == "FT" { done[$2] = 1 }
                END { for (i in started) if (!(i in done)) print file[i] }' "$control")
  rm -rf "$corpus" "$control"
  mv "$fresh" "$corpus"
}

cmake --build "$dir" --target "${names[@]}"
mkdir -p "$dir/artifacts"
# The targets run side by side, each for the given time; their output is shown target by
# target once all have ended.
fuzz_one() {
  local name="$1" binary="$2" corpus="$dir/corpus/$1"
  mkdir -p "$corpus"
  merge_corpus "$name" "$binary" "$corpus"
  echo "fuzz: $name for ${seconds} s"
  "$binary" -max_total_time="$seconds" "${limits[@]}" -artifact_prefix="$dir/artifacts/$name-" \
    -print_final_stats=1 "$corpus"
}
pids=()
for i in "${!names[@]}"; do
  fuzz_one "${names[$i]}" "${binaries[$i]}" >"$dir/${names[$i]}.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!names[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  cat "$dir/${names[$i]}.log"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: ${names[$i]} failed (exit $status); its finding is in $dir/artifacts"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: ${#names[@]} targets ran without a finding"
