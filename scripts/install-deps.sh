#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the armhf cross-build and the
# kernel guests (scripts/kernel-vm.sh) need.
# Idempotent; run as root. Also unpacks the armhf 7z.so that Debian's multiarch
# packaging cannot co-install (see cmake/toolchain-armhf.cmake).
set -euo pipefail

HOST_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  android-libutils-dev p7zip-full
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libxml2-utils
  clang-14 libclang-rt-14-dev util-linux
  chromium
  qemu-system-x86 qemu-system-arm busybox-static kmod
)
ARMHF_PACKAGES=(
  g++-arm-linux-gnueabihf qemu-user
  libc6:armhf libstdc++6:armhf
  android-libutils-dev:armhf libgtest-dev:armhf libgmock-dev:armhf libbenchmark-dev:armhf
)

missing() {
  local p out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || out+=("$p")
  done
  echo "${out[@]:-}"
}

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  dpkg --add-architecture armhf
fi
todo="$(missing "${HOST_PACKAGES[@]}" "${ARMHF_PACKAGES[@]}")"
if [ -n "$todo" ]; then
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $todo
fi

# The armhf 7z.so that the armhf libbacktrace needs, unpacked where the toolchain file
# (its one definition of the place) expects it.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ARMHF_EXTRA="$(sed -n 's/^set(AUTOTEST_ARMHF_PREFIX \([^ ]*\) .*/\1/p' "$ROOT/cmake/toolchain-armhf.cmake")"
[ -n "$ARMHF_EXTRA" ] || { echo "install-deps: no AUTOTEST_ARMHF_PREFIX in the toolchain file" >&2; exit 1; }
if [ ! -f "$ARMHF_EXTRA/usr/lib/p7zip/7z.so" ]; then
  tmp="$(mktemp -d)"
  chown _apt "$tmp" 2>/dev/null || true  # apt downloads as _apt where it can
  (cd "$tmp" && { apt-get download -qq p7zip-full:armhf || { apt-get update -qq && apt-get download -qq p7zip-full:armhf; }; } &&
    dpkg-deb -x p7zip-full_*_armhf.deb "$ARMHF_EXTRA")
  rm -rf "$tmp"
fi
echo "install-deps: all packages present"
