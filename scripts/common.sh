# Shared by the scripts: repository paths, parallelism, and the steps that more than
# one script runs. Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_ROOT="${AUTOTEST_BUILD_ROOT:-$ROOT/build}"
# AUTOTEST_JOBS limits what runs at once on a shared machine: compile jobs (as
# CMAKE_BUILD_PARALLEL_LEVEL, unless that is set) and tests. Without it: every core.
if [ -n "${AUTOTEST_JOBS:-}" ]; then
  [[ "$AUTOTEST_JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "AUTOTEST_JOBS must be a number above 0" >&2; exit 2; }
  export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$AUTOTEST_JOBS}"
  TEST_JOBS=$AUTOTEST_JOBS
else
  # Many tests wait on other processes rather than compute: run a few more than the cores.
  TEST_JOBS=$(($(nproc) + 2))
fi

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
  local build work
  build="$(cd "$1" && pwd)"
  rm -rf "$2"
  mkdir -p "$2"
  work="$(cd "$2" && pwd)"
  local prefix="$work/prefix" consumer="$work/consumer"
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

# consume_compat <work dir>: builds tests/compat against the prefix that
# install_and_consume left in <work dir>/prefix and runs its programs through the
# prefix's binderd.
consume_compat() {
  local work
  work="$(cd "$1" && pwd)"
  local prefix="$work/prefix" compat="$work/compat"
  cmake -S "$ROOT/tests/compat" -B "$compat" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/compat-configure.log"
  cmake --build "$compat" >"$work/compat-build.log"
  if grep -e "$ROOT/platform" -e "$BUILD_ROOT/host/" "$compat/build.ninja" >/dev/null; then
    echo "compat: build refers to the source or build tree" >&2
    return 1
  fi
  bash "$ROOT/tests/compat/run.sh" "$compat" "$prefix/bin/binderd"
}

# ---- tvsim (the simulated television) -------------------------------------------------

# start_tvsim [--kernel] <bin dir>: starts a private binderd and a tvsim with the built-in
# scenario, both from <bin dir>, and points BINDER_SOCKET at that binderd. With --kernel,
# binderd is instead the context manager of the kernel's driver on /dev/binder, which
# every program then finds without a variable. stop_tvsim stops them
# (SIGTERM) and fails, showing its log, if either did not end cleanly; it does nothing
# when they are not running, so traps may call it too.
TVSIM_DIR=""
TVSIM_PIDS=()
start_tvsim() {
  local kernel=""
  [ "$1" != --kernel ] || { kernel=1; shift; }
  local bin="$1"
  TVSIM_DIR="$(mktemp -d)"
  if [ -n "$kernel" ]; then
    unset BINDER_SOCKET BINDER_DEVICE
    "$bin/binderd" --kernel >"$TVSIM_DIR/binderd.log" 2>&1 &
    TVSIM_PIDS=($!)
    for _ in $(seq 300); do
      grep -q '^binderd: context manager on ' "$TVSIM_DIR/binderd.log" && break
      kill -0 "${TVSIM_PIDS[0]}" 2>/dev/null || { cat "$TVSIM_DIR/binderd.log" >&2; return 1; }
      sleep 0.1
    done
  else
    export BINDER_SOCKET="$TVSIM_DIR/binder.socket"
    "$bin/binderd" --socket "$BINDER_SOCKET" >"$TVSIM_DIR/binderd.log" 2>&1 &
    TVSIM_PIDS=($!)
    for _ in $(seq 100); do [ -S "$BINDER_SOCKET" ] && break; sleep 0.1; done
  fi
  "$bin/tvsim" >"$TVSIM_DIR/tvsim.log" 2>&1 &
  TVSIM_PIDS=($! "${TVSIM_PIDS[@]}")
  # tvsim registers its control object after the five services (an emulated guest takes
  # its time).
  "$bin/binderctl" wait tvsim.control --timeout 60
}

stop_tvsim() {
  local status=0 pid names=(tvsim binderd) i=0
  for pid in "${TVSIM_PIDS[@]}"; do
    local name="${names[$i]}"
    i=$((i + 1))
    # After a Ctrl-C it may have ended already: its exit status decides.
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || { echo "$name did not stop cleanly" >&2; cat "$TVSIM_DIR/$name.log" >&2; status=1; }
  done
  TVSIM_PIDS=()
  unset BINDER_SOCKET
  [ -z "$TVSIM_DIR" ] || rm -rf "$TVSIM_DIR"
  TVSIM_DIR=""
  return "$status"
}

# with_tvsim <bin dir> <command...>: runs the command beside start_tvsim's binderd and
# tvsim, then stop_tvsim. Returns the command's status (1 if a daemon did not end cleanly).
with_tvsim() {
  local status=0
  start_tvsim "$1"
  shift
  "$@" || status=$?
  stop_tvsim || status=1
  return "$status"
}

# consume_services <work dir>: builds examples/consumer against the prefix that
# install_and_consume left in <work dir>/prefix and runs each of its programs beside a
# fresh tvsim of that prefix.
consume_services() {
  local work="$1"
  local prefix="$work/prefix" consumer="$work/service-consumer"
  cmake -S "$ROOT/examples/consumer" -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/service-configure.log"
  cmake --build "$consumer" >"$work/service-build.log"
  local program
  for program in service_consumer scan_and_clock scan_progress; do
    echo "-- $program"
    with_tvsim "$prefix/bin" "$consumer/$program" || return 1
  done
}
