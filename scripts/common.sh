# Shared by the scripts: repository paths, parallelism, and the steps that more than
# one script runs. Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_ROOT="${AUTOTEST_BUILD_ROOT:-$ROOT/build}"
CORES="$(nproc)"
# Many tests wait on other processes rather than compute: run a few more than the cores.
TEST_JOBS=$((CORES + 2))

# Installs the Debian packages once per run of a script (nested scripts skip it).
ensure_deps() {
  if [ -z "${AUTOTEST_DEPS_DONE:-}" ]; then
    "$ROOT/scripts/install-deps.sh"
    export AUTOTEST_DEPS_DONE=1
  fi
}

# configure_build <dir> <cmake options...>
configure_build() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DAUTOTEST_WERROR=ON "$@"
}

run_tests() {
  (cd "$1" && ctest --output-on-failure -j "$TEST_JOBS")
}

# install_and_consume <host build dir> <work dir>: installs the host build into an empty
# prefix, builds tests/consumer against that prefix alone, runs it and checks that its
# own log line and libutils' both come out in the system's format.
install_and_consume() {
  local build="$1" work="$2"
  local prefix="$work/prefix" consumer="$work/consumer"
  rm -rf "$work"
  mkdir -p "$work"
  cmake --install "$build" --prefix "$prefix" >"$work/install.log"
  cmake -S "$ROOT/tests/consumer" -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/configure.log"
  cmake --build "$consumer" >"$work/build.log"
  # Nothing of the source or build tree may be used: only the prefix.
  if grep -e "$ROOT/platform" -e "$build" "$consumer/build.ninja" >/dev/null; then
    echo "consumer: build refers to the source or build tree" >&2
    return 1
  fi
  ldd "$consumer/consumer" >"$work/ldd.txt"
  if ! grep -q "$prefix/lib/libatplatform.so" "$work/ldd.txt"; then
    echo "consumer: libatplatform does not come from the prefix" >&2
    cat "$work/ldd.txt" >&2
    return 1
  fi
  local out
  out="$("$consumer/consumer")"
  printf '%s\n' "$out"
  local ids='\( [0-9]+ [0-9]+\): '
  if ! grep -Eqx "W/consumer${ids}installed package in use, mutex held" <<<"$out"; then
    echo "consumer: its own log line is missing or not in the system's format" >&2
    return 1
  fi
  if ! grep -Eqx "W/ RefBase${ids}RefBase: Object at 0x[0-9a-f]+ lost last weak reference before it had a strong reference" <<<"$out"; then
    echo "consumer: libutils did not log through the system's writer" >&2
    return 1
  fi
}
