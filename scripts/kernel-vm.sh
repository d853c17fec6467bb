#!/usr/bin/env bash
# Runs one command on a real binder driver: boots Debian's kernel under qemu (TCG), loads
# the binder module (device /dev/binder), shares this machine's root read-only into the
# guest over virtio-9p with a writable layer in the guest's memory over it, chroots into
# it and runs COMMAND there in the current directory, with ASAN_OPTIONS, UBSAN_OPTIONS and
# TSAN_OPTIONS passed on. Its output comes back on the serial console; the script exits
# with its status.
#
#   scripts/kernel-vm.sh [--arch amd64|armhf] [--timeout SECONDS] [--share DIR] -- COMMAND...
#
# --share DIR shares the directory DIR writable at its own path in the guest: what the
# guest writes there comes back (everywhere else its writes stay in the guest).
#
# amd64 boots the amd64 kernel on qemu-system-x86_64; armhf boots the armmp kernel on
# qemu-system-arm -M virt, where the root's programs are replaced by an armhf userland
# (below): our armhf build and bash scripts that use common tools run there.
#
# The kernel (the current target of linux-image-amd64 / linux-image-armmp) and, for armhf,
# the userland's packages come from the package registry with apt-get download, cached in
# $AUTOTEST_BUILD_ROOT/kernel-vm/cache. Exit status: the command's, 125 when the guest did
# not boot, could not load the module or did not report, 77 when the packages can be
# neither found in the cache nor downloaded.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ARCH=amd64
TIMEOUT="${KERNEL_VM_TIMEOUT:-900}"
SHARE=""
USAGE="usage: $0 [--arch amd64|armhf] [--timeout SECONDS] [--share DIR] -- COMMAND..."
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) ARCH="$2"; shift 2 ;;
    --timeout) TIMEOUT="$2"; shift 2 ;;
    --share) SHARE="$(realpath "$2")"; shift 2 ;;
    --) shift; break ;;
    *) echo "$USAGE" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "$USAGE" >&2; exit 2; }
[ -z "$SHARE" ] || [ -d "$SHARE" ] || { echo "kernel-vm: $SHARE is not a directory" >&2; exit 2; }

say() { echo "kernel-vm: $*" >&2; }
# The modules the guest loads, each after what it depends on: 9p over virtio-pci, overlay
# and binder.
MODULES=(virtio_pci 9pnet_virtio 9p overlay binder_linux)
case "$ARCH" in
  amd64)
    FLAVOUR=amd64 DEBARCH=amd64 CONSOLE=ttyS0
    QEMU=(qemu-system-x86_64 -M q35)
    # CPUs: the test stage ran fastest with 4 here (21 s against 29 s with 2).
    CPUS=$(($(nproc) < 4 ? $(nproc) : 4))
    ;;
  armhf)
    FLAVOUR=armmp DEBARCH=armhf CONSOLE=ttyAMA0
    # The armmp kernel has no LPAE: keep every device below 4 GB.
    QEMU=(qemu-system-arm -M virt,highmem=off -cpu cortex-a15)
    # More emulated ARM CPUs cost more than they give: 23 s with 2, 29 s with 4, 64 s with 8.
    CPUS=2
    ;;
  *) echo "kernel-vm: unknown architecture $ARCH (amd64 or armhf)" >&2; exit 2 ;;
esac
command -v "${QEMU[0]}" >/dev/null || { say "${QEMU[0]} is missing (scripts/install-deps.sh installs it)"; exit 125; }

CACHE="$BUILD_ROOT/kernel-vm/cache/$ARCH"
mkdir -p "$CACHE"

# download <package...>: apt-get download into the cache (apt downloads as _apt where it can).
download() {
  chown _apt "$CACHE" 2>/dev/null || true
  (cd "$CACHE" && apt-get download -qq "$@") >"$CACHE/download.log" 2>&1 ||
    (cd "$CACHE" && apt-get update -qq && apt-get download -qq "$@") >>"$CACHE/download.log" 2>&1
}

# The kernel package the metapackage points at today; without package lists, the newest
# one already in the cache.
KPKG="$(apt-cache depends "linux-image-$FLAVOUR:$DEBARCH" 2>/dev/null |
  sed -n "s/^ *Depends: \(linux-image-[0-9][^:]*-$FLAVOUR\)\(:$DEBARCH\)\?$/\1/p" | head -n 1 || true)"
if [ -z "$KPKG" ]; then
  KPKG="$(find "$CACHE" -maxdepth 1 -name "linux-image-*-${FLAVOUR}_*_$DEBARCH.deb" -printf '%f\n' |
    sort -V | tail -n 1 | cut -d_ -f1)"
fi
[ -n "$KPKG" ] || { say "no kernel package linux-image-$FLAVOUR:$DEBARCH known and none cached: no package registry? skipped"; exit 77; }
KVER="${KPKG#linux-image-}"

# For armhf, the guest's root (this machine's) has amd64 programs that cannot run there:
# the packages of an armhf userland for our scripts (bash, coreutils, util-linux's
# unshare, mount and umount, grep, sed and their libraries) take their place, and busybox's
# applets the place of the other programs busybox has.
USERLAND_PACKAGES=(bash libtinfo6 coreutils util-linux mount grep sed
  libmount1 libblkid1 libselinux1 libpcre2-8-0 libacl1 libattr1 libgmp10)
WANT=("$KPKG:$DEBARCH")
if [ "$ARCH" = armhf ]; then
  WANT+=("busybox-static:$DEBARCH")
  for pkg in "${USERLAND_PACKAGES[@]}"; do WANT+=("$pkg:$DEBARCH"); done
fi
for pkg in "${WANT[@]}"; do
  if ! compgen -G "$CACHE/${pkg%%:*}_*_$DEBARCH.deb" >/dev/null; then
    say "downloading $pkg"
    # A new kernel replaces the cached one.
    [ "$pkg" != "$KPKG:$DEBARCH" ] || rm -f "$CACHE"/linux-image-*.deb
    download "$pkg" || { cat "$CACHE/download.log" >&2; say "cannot download $pkg: no package registry? skipped"; exit 77; }
  fi
done

# The initramfs: busybox, the modules in load order, and /init. Built once per kernel and
# init; each run appends a small archive with the command.
INIT="$ROOT/scripts/kernel-vm-init.sh"
BASE="$CACHE/initramfs-$KVER-$({ cat "$INIT"; echo "${MODULES[*]}"; } | sha1sum | cut -c1-12).cpio.gz"
KERNEL="$CACHE/vmlinuz-$KVER"
if [ ! -f "$BASE" ] || [ ! -f "$KERNEL" ]; then
  tree="$CACHE/tree"
  rm -rf "$tree" "$CACHE/initramfs" "$CACHE"/initramfs-*.cpio.gz
  mkdir -p "$tree"
  dpkg-deb -x "$(compgen -G "$CACHE/${KPKG}_*_$DEBARCH.deb" | head -n 1)" "$tree"
  moddir="$tree/lib/modules/$KVER"
  depmod -b "$tree" "$KVER"
  root="$CACHE/initramfs"
  mkdir -p "$root"/{bin,proc,sys,dev,root,modules}
  if [ "$ARCH" = amd64 ]; then
    cp /bin/busybox "$root/bin/busybox"
  else
    dpkg-deb -x "$(compgen -G "$CACHE/busybox-static_*_$DEBARCH.deb" | head -n 1)" "$CACHE/busybox"
    cp "$CACHE/busybox/bin/busybox" "$root/bin/busybox"
    rm -rf "$CACHE/busybox"
  fi
  ln -s busybox "$root/bin/sh"
  # modules.dep lists, for each module, everything it needs, the last to be loaded first.
  order=()
  for m in "${MODULES[@]}"; do
    line="$(grep -E "(^|/)$m\.ko(\.[a-z]+)?:" "$moddir/modules.dep")" ||
      { say "module $m is not in $KPKG"; exit 125; }
    deps=(${line#*:})
    for ((i = ${#deps[@]} - 1; i >= 0; i--)); do order+=("${deps[$i]}"); done
    order+=("${line%%:*}")
  done
  : >"$root/modules/order"
  for f in "${order[@]}"; do
    base="$(basename "$f")"
    grep -qx "$base" "$root/modules/order" && continue
    case "$f" in
      *.xz) xz -dc "$moddir/$f" >"$root/modules/${base%.xz}"; base="${base%.xz}" ;;
      *) cp "$moddir/$f" "$root/modules/$base" ;;
    esac
    echo "$base" >>"$root/modules/order"
  done
  cp "$INIT" "$root/init"
  chmod +x "$root/init"
  (cd "$root" && find . | busybox cpio -o -H newc -R 0:0 2>/dev/null | gzip -1) >"$BASE.tmp"
  cp "$(compgen -G "$tree/boot/vmlinuz-*" | head -n 1)" "$KERNEL"
  mv "$BASE.tmp" "$BASE"
  rm -rf "$tree" "$root"
fi

# The armhf userland, built once per set of packages: a tree of usr/bin, usr/sbin and
# usr/lib/arm-linux-gnueabihf that the guest links into its root over the amd64 programs
# (kernel-vm-init.sh). A program some of whose libraries are neither in the tree nor among
# this machine's armhf ones is left out; busybox's applets fill the names the packages do
# not have.
USERLAND=""
if [ "$ARCH" = armhf ]; then
  debs=()
  for pkg in busybox-static "${USERLAND_PACKAGES[@]}"; do debs+=("$(compgen -G "$CACHE/${pkg}_*_$DEBARCH.deb" | head -n 1)"); done
  USERLAND="$CACHE/userland-$(printf '%s\n' "${debs[@]##*/}" | sha1sum | cut -c1-12)"
  if [ ! -d "$USERLAND" ]; then
    rm -rf "$CACHE"/userland-* "$CACHE/userland.tmp"
    tree="$CACHE/userland.tmp"
    mkdir -p "$tree/pkg"
    for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$tree/pkg"; done
    mkdir -p "$tree/usr/bin" "$tree/usr/sbin" "$tree/usr/lib/arm-linux-gnueabihf"
    # The root merges /bin, /sbin and /lib into /usr: so does the tree.
    for d in bin sbin; do
      for from in "$tree/pkg/$d" "$tree/pkg/usr/$d"; do
        [ ! -d "$from" ] || find "$from" -maxdepth 1 -mindepth 1 ! -type d -exec mv -f {} "$tree/usr/$d/" \;
      done
    done
    for from in "$tree/pkg/lib/arm-linux-gnueabihf" "$tree/pkg/usr/lib/arm-linux-gnueabihf"; do
      [ ! -d "$from" ] || find "$from" -maxdepth 1 -name 'lib*.so*' -exec mv -f {} "$tree/usr/lib/arm-linux-gnueabihf/" \;
    done
    for prog in "$tree"/usr/bin/* "$tree"/usr/sbin/*; do
      [ -f "$prog" ] && [ ! -L "$prog" ] || continue
      for lib in $(readelf -d "$prog" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [ -e "$tree/usr/lib/arm-linux-gnueabihf/$lib" ] || [ -e "/usr/lib/arm-linux-gnueabihf/$lib" ] ||
          { rm -f "$prog"; break; }
      done
    done
    mv "$tree/usr/bin/busybox" "$tree/busybox"
    for applet in $(qemu-arm "$tree/busybox" --list-full); do
      name="${applet##*/}" dir=usr/bin
      case "$applet" in sbin/* | usr/sbin/*) dir=usr/sbin ;; esac
      [ -e "$tree/usr/bin/$name" ] || [ -e "$tree/usr/sbin/$name" ] || ln -s ../../busybox "$tree/$dir/$name"
    done
    rm -rf "$tree/pkg"
    mv "$tree" "$USERLAND"
  fi
fi

# The run's own archive: the command as a script for the guest's shell.
RUN="$(mktemp -d)"
trap 'rm -rf "$RUN"' EXIT
quote() { local s; for s in "$@"; do printf "'%s' " "${s//\'/\'\\\'\'}"; done; }
mkdir -p "$RUN/root"
{
  echo "cd $(quote "$PWD") || exit 125"
  if [ "$ARCH" = armhf ]; then
    # The armhf libbacktrace wants an armhf 7z.so (see cmake/toolchain-armhf.cmake).
    prefix="$(sed -n 's/^set(AUTOTEST_ARMHF_PREFIX \([^ ]*\) .*/\1/p' "$ROOT/cmake/toolchain-armhf.cmake")"
    echo "export LD_LIBRARY_PATH=$(quote "$prefix/usr/lib/p7zip")"
  fi
  # The sanitizers' settings of the caller hold in the guest too.
  for name in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    [ -z "${!name:-}" ] || echo "export $name=$(quote "${!name}")"
  done
  echo "exec $(quote "$@")"
} >"$RUN/root/command"
if [ "$ARCH" = amd64 ]; then echo /bin/sh; else echo "/tmp/.kernel-vm/busybox sh"; fi >"$RUN/root/shell"
printf '%s' "$USERLAND" >"$RUN/root/userland"
printf '%s' "$SHARE" >"$RUN/root/share"
(cd "$RUN/root" && find . | busybox cpio -o -H newc -R 0:0 2>/dev/null | gzip -1) >"$RUN/command.cpio.gz"
cat "$BASE" "$RUN/command.cpio.gz" >"$RUN/initramfs"

QEMU+=(-accel tcg -smp "${KERNEL_VM_CPUS:-$CPUS}" -m 2048 -no-reboot -display none -monitor none -serial stdio
  -kernel "$KERNEL" -initrd "$RUN/initramfs"
  -append "console=$CONSOLE quiet loglevel=3 panic=-1"
  -fsdev local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap
  -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot
  -nic none)
[ -z "$SHARE" ] || QEMU+=(-fsdev "local,id=share,path=$SHARE,security_model=none"
  -device virtio-9p-pci,fsdev=share,mount_tag=writable)

# The guest prints "@@kernel-vm ready" once the module is loaded and the root mounted,
# and "@@kernel-vm exit N" when the command has ended; everything else is passed on.
# qemu goes with the script, however the script ends.
start=$EPOCHREALTIME
mkfifo "$RUN/console"
timeout "$TIMEOUT" "${QEMU[@]}" </dev/null >"$RUN/console" 2>&1 &
QEMU_PID=$!
trap 'kill "$QEMU_PID" 2>/dev/null || true; rm -rf "$RUN"' EXIT
trap 'exit 143' TERM INT HUP
booted="" status=""
while IFS= read -r line; do
  line="${line%$'\r'}"
  case "$line" in
    "@@kernel-vm ready") booted=$EPOCHREALTIME ;;
    "@@kernel-vm exit "*) status="${line#@@kernel-vm exit }" ;;
    *"] reboot: Power down") ;;
    *) printf '%s\n' "$line" ;;
  esac
done <"$RUN/console"
end=$EPOCHREALTIME
qemu=0
wait "$QEMU_PID" || qemu=$?
[ "$qemu" -eq 0 ] || say "qemu ended with status $qemu$([ "$qemu" -ne 124 ] || echo " (timeout ${TIMEOUT} s)")"

secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
if [ -z "$booted" ]; then
  say "$ARCH guest ($KVER) did not get ready (no boot, or the module or the root share failed)"
  exit 125
fi
if [ -z "$status" ]; then
  say "$ARCH guest ($KVER) ended without the command's status"
  exit 125
fi
say "$ARCH $KVER: boot $(secs "$start" "$booted") s, command $(secs "$booted" "$end") s, status $status"
exit "$status"
