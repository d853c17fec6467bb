#!/bin/sh
# /init of the guest that scripts/kernel-vm.sh boots (busybox sh): loads the modules,
# mounts the host's root with a writable layer in memory, runs /command chrooted there
# and reports its status on the console. See scripts/kernel-vm.sh.
export PATH=/bin
bb=/bin/busybox
$bb mount -t proc proc /proc
$bb mount -t sysfs sys /sys
$bb mount -t devtmpfs dev /dev
exec </dev/console >/dev/console 2>&1

finish() {
  echo "@@kernel-vm exit $1"
  $bb sync
  $bb poweroff -f
}

for m in $($bb cat /modules/order); do
  if [ "$m" = binder_linux.ko ]; then
    $bb insmod /modules/$m devices=binder,binder0,binder1,binder2,binder3,binder4,binder5,binder6,binder7 || { echo "kernel-vm: cannot load $m"; finish 125; }
  else
    $bb insmod /modules/$m || { echo "kernel-vm: cannot load $m"; finish 125; }
  fi
done
[ -c /dev/binder ] || { echo "kernel-vm: binder_linux loaded but no /dev/binder"; finish 125; }
# Every user may open it, as on the set.
$bb chmod 0666 /dev/binder*

# The host's root, read-only, under a layer in memory that takes the guest's writes: the
# build trees and /tmp are as on the host, and writable, and nothing goes back.
r=/root
$bb mkdir -p /host /rw
$bb mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=262144 hostroot /host ||
  { echo "kernel-vm: cannot mount the host's root"; finish 125; }
$bb mount -t tmpfs -o mode=0755 rw /rw
$bb mkdir -p /rw/upper /rw/work
$bb mount -t overlay -o lowerdir=/host,upperdir=/rw/upper,workdir=/rw/work overlay $r ||
  { echo "kernel-vm: cannot lay a writable layer over the host's root"; finish 125; }
$bb mount -t proc proc $r/proc
$bb mount -t sysfs sys $r/sys
$bb mount -t debugfs debugfs $r/sys/kernel/debug 2>/dev/null
$bb mount -o bind /dev $r/dev
$bb mkdir -p /dev/pts /dev/shm
$bb mount -t devpts devpts $r/dev/pts
$bb mount -t tmpfs shm $r/dev/shm
$bb mount -t tmpfs run $r/run
# The writable share, at its own path (kernel-vm.sh --share).
share=$($bb cat /share)
if [ -n "$share" ]; then
  $bb mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 writable $r$share ||
    { echo "kernel-vm: cannot mount the share $share"; finish 125; }
fi
# The command, and busybox for a guest whose architecture is not the host's (its /bin/sh
# cannot run there), live in the scratch space.
$bb mkdir -p $r/tmp/.kernel-vm
$bb cp $bb /command $r/tmp/.kernel-vm/
# An armhf guest gets the armhf userland that kernel-vm.sh built (its path in /userland)
# linked over the root's programs and beside its libraries, in the layer in memory.
ul=$($bb cat /userland)
if [ -n "$ul" ]; then
  $bb chroot $r /tmp/.kernel-vm/busybox sh -c 'l="/tmp/.kernel-vm/busybox ln -sf"
    $l "$1"/usr/bin/* /usr/bin/ && $l "$1"/usr/sbin/* /usr/sbin/ &&
    $l "$1"/usr/lib/arm-linux-gnueabihf/* /usr/lib/arm-linux-gnueabihf/' sh "$ul" ||
    { echo "kernel-vm: cannot lay the armhf userland over the root"; finish 125; }
fi
shell=$($bb cat /shell)
$bb hostname kernel-vm
echo "@@kernel-vm ready"
HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  $bb chroot $r $shell /tmp/.kernel-vm/command
finish $?
