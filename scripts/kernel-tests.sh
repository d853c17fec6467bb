#!/bin/sh
# The process-level tests on the kernel's binder driver. Runs inside a guest of
# scripts/kernel-vm.sh (a POSIX shell script: in the armhf guest only busybox runs):
#
#   scripts/kernel-vm.sh [--arch armhf] -- sh scripts/kernel-tests.sh BUILD_DIR [quick|all]
#
# Every case of the chosen test programs runs in a process of its own, as many at once as
# there are CPUs, each on a binder device of its own (/dev/binder0..): the test fixture
# starts `binderd --kernel` there as its context manager (AUTOTEST_BINDER_DEVICES). Then
# the probes of the driver run, one at a time on /dev/binder, and last the compatibility
# programs through binderd --kernel. "quick" (the test command's stage)
# takes the binder library's own process tests; "all" (the default) adds the five client
# libraries, tvsim, the agent, atctl and binderctl. Prints each failed case with its
# output and a count; exits 1 when a case failed.
set -u

build="${1:?usage: kernel-tests.sh BUILD_DIR [quick|all]}"
set_="${2:-all}"
bin="$build/bin"
here="$(cd "$(dirname "$0")" && pwd)"

# In a guest of another architecture than the root's, busybox stands in for its tools.
if [ -x /tmp/.kernel-vm/busybox ] && ! /bin/true 2>/dev/null; then
  mkdir -p /tmp/.kernel-vm/bin
  /tmp/.kernel-vm/busybox --install -s /tmp/.kernel-vm/bin
  PATH=/tmp/.kernel-vm/bin:$PATH
  export PATH
fi

devices=""
for d in /dev/binder[0-9]*; do
  [ -c "$d" ] && devices="${devices:+$devices,}$d"
done
[ -n "$devices" ] || { echo "kernel-tests: no /dev/binderN devices (see scripts/kernel-vm-init.sh)"; exit 1; }

programs="binder_ipc_test binder_fd_test binder_memory_test"
if [ "$set_" = all ]; then
  programs="$programs tvmanager_client_test scanmanagerimpl_client_test playerimpl_client_test
    channelmanager_client_test timermanager_client_test tvsim_process_test tvsim_host_test
    autotest_process_test atctl_process_test binderctl_test"
fi

work="$(mktemp -d)"
failed=0
passed=0
skipped=0

for p in $programs; do
  "$bin/$p" --gtest_list_tests | awk -v p="$p" '/^[^ ]/ { s = $1 } /^  / { print p, s $1 }'
done >"$work/cases"
echo "kernel-tests: $(wc -l <"$work/cases") cases of $(echo $programs | wc -w) programs on $devices"

cpus="$(grep -c ^processor /proc/cpuinfo)"
export AUTOTEST_BINDER_DEVICES="$devices"
# The guest runs the build's programs natively, a cross build's too.
export AUTOTEST_NATIVE=1
# Each case: its output in the work folder, and one line PASS, SKIP or FAIL.
xargs -P "$cpus" -n 2 sh -c '
  out="$0/$(echo "$3" | tr "/" "_").out"
  if timeout 300 "$1/$2" --gtest_filter="$3" >"$out" 2>&1; then
    if grep -q "^\[  SKIPPED \]" "$out"; then echo "SKIP $2 $3"; else echo "PASS $2 $3"; fi
  else
    echo "FAIL $2 $3"
  fi' "$work" "$bin" <"$work/cases" >"$work/results"

while read -r verdict program case; do
  case "$verdict" in
    PASS) passed=$((passed + 1)) ;;
    SKIP) skipped=$((skipped + 1)) ;;
    *)
      failed=$((failed + 1))
      echo "FAILED $program $case"
      tail -n 40 "$work/$(echo "$case" | tr "/" "_").out"
      ;;
  esac
done <"$work/results"

# The probes own /dev/binder: they become its context manager themselves. They run after
# the cases: right after the guest boots, a killed process's death has been seen to reach
# its holders only some 30 s late in the armhf guest, and the probes wait 30 s at most.
for probe in binder_kernel_service_manager_test binder_kernel_driver_test; do
  if "$bin/$probe" >"$work/$probe.out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED $probe"
    cat "$work/$probe.out"
  fi
done

# The compatibility programs, written as platform code is: on /dev/binder0 now that the
# cases have let go of it.
if bash -c true 2>/dev/null && [ -x "$bin/service" ]; then
  if BINDER_DEVICE=/dev/binder0 bash "$here/../tests/compat/run.sh" "$bin" "$bin/binderd" >"$work/compat.out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED the compatibility programs"
    cat "$work/compat.out"
  fi
fi

echo "kernel-tests: $passed passed, $skipped skipped, $failed failed"
rm -rf "$work"
[ "$failed" -eq 0 ]
