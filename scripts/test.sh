#!/usr/bin/env bash
# The whole test suite: installs the Debian packages, then builds and runs every test
# four ways (host, host with AddressSanitizer + UndefinedBehaviorSanitizer, host with
# ThreadSanitizer, armhf under qemu-arm), runs the tests of the kernel's binder driver in
# amd64 and armhf guests, runs the fuzz targets briefly, and checks the installed package
# from an outside project. Build directories: build/host,
# build/sanitize, build/tsan, build/armhf, build/fuzz (another root with AUTOTEST_BUILD_ROOT).
# Exits non-zero on the first failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

TIMES=()
CURRENT=""
report() {
  local rc=$?
  echo "==== times"
  printf '%s\n' "${TIMES[@]}"
  if [ "$rc" -eq 0 ]; then
    echo "==== all stages passed"
  else
    echo "==== FAILED: $CURRENT (exit $rc)"
  fi
}
trap report EXIT
stage() {
  CURRENT="$1"
  shift
  echo "==== $CURRENT"
  local start=$SECONDS
  "$@"
  TIMES+=("$(printf '%-22s %5d s' "$CURRENT" $((SECONDS - start)))")
  echo "==== $CURRENT: $((SECONDS - start)) s"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

stage "dependencies" ensure_deps

stage "host: configure" configure_build "$BUILD_ROOT/host"
stage "host: build" cmake --build "$BUILD_ROOT/host"
stage "host: tests" run_tests "$BUILD_ROOT/host"

stage "sanitize: configure" configure_build "$BUILD_ROOT/sanitize" -DAUTOTEST_SANITIZE=ON -DAUTOTEST_BENCHMARKS=OFF
stage "sanitize: build" cmake --build "$BUILD_ROOT/sanitize"
stage "sanitize: tests" run_tests "$BUILD_ROOT/sanitize"

# ThreadSanitizer: every test; cmake/tsan-suppressions.txt covers Debian's uninstrumented libutils.
stage "tsan: configure" configure_build "$BUILD_ROOT/tsan" -DAUTOTEST_TSAN=ON -DAUTOTEST_BENCHMARKS=OFF
stage "tsan: build" cmake --build "$BUILD_ROOT/tsan"
# Without address randomisation: gcc's ThreadSanitizer refuses to start on kernels with
# wide mmap randomisation.
stage "tsan: tests" setarch "$(uname -m)" -R bash -c "source '$ROOT/scripts/common.sh' && run_tests '$BUILD_ROOT/tsan'"

stage "armhf: configure" configure_build "$BUILD_ROOT/armhf" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake" -DAUTOTEST_BENCHMARKS=OFF
stage "armhf: build" cmake --build "$BUILD_ROOT/armhf"
stage "armhf: tests" run_tests "$BUILD_ROOT/armhf"

# The kernel's binder driver in a Debian guest of each architecture (scripts/kernel-vm.sh):
# the probes of the driver, the binder library's process-level tests with binderd --kernel
# as the context manager, and the compatibility programs (scripts/kernel-tests.sh quick;
# "all", by hand, adds the client libraries, tvsim, the agent, atctl and binderctl):
# amd64 with the host and the sanitizer builds, armhf with the armhf build.
kernel_guests() {
  local arch build status shell
  for arch in amd64 armhf; do
    # The armhf guest runs only armhf programs: its shell is the guest's busybox.
    shell=(sh)
    [ "$arch" = amd64 ] || shell=(/tmp/.kernel-vm/busybox sh)
    for build in $([ "$arch" = amd64 ] && echo host sanitize || echo armhf); do
      status=0
      echo "-- $arch guest, $build build"
      "$ROOT/scripts/kernel-vm.sh" --arch "$arch" --timeout 600 -- \
        "${shell[@]}" "$ROOT/scripts/kernel-tests.sh" "$BUILD_ROOT/$build" quick || status=$?
      if [ "$status" -eq 77 ]; then
        echo "kernel guests: $arch skipped, its kernel cannot be downloaded"
        break
      elif [ "$status" -ne 0 ]; then
        return "$status"
      fi
    done
  done
}
stage "kernel guests" kernel_guests

stage "fuzz" "$ROOT/scripts/fuzz.sh" 20

stage "install + consumer" install_and_consume "$BUILD_ROOT/host" "$BUILD_ROOT/install-check"
# Platform-style programs against the installed library, through the installed binderd.
stage "install + compat" consume_compat "$BUILD_ROOT/install-check"
# The installed client libraries against the installed tvsim (examples/consumer).
stage "install + tvsim consumer" consume_services "$BUILD_ROOT/install-check"

