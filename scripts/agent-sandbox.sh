#!/usr/bin/env bash
# Runs a command where /proc/cmdline holds the given text and /Customer is the given
# directory (the two places of the set the agent depends on), in a private mount
# namespace: the host's mounts, /proc/cmdline and /Customer stay as they are.
#
#   agent-sandbox.sh [--no-newline] [--read-only-customer] CMDLINE_TEXT CUSTOMER_DIR -- COMMAND [ARG...]
#   agent-sandbox.sh --check
#
# As root it uses a plain mount namespace (unshare -m), otherwise an unprivileged user
# namespace (unshare -rm) where the kernel allows one. The command runs in the current
# directory with the current environment, and it replaces this script's process: its
# pid is the one the caller started, so signals reach it directly.
#
# The command sees a root of its own: a tmpfs holding every entry of the real root
# (directories bound recursively, so the same files, sockets and FIFOs), /Customer bound
# to CUSTOMER_DIR, and CMDLINE_TEXT plus a newline bound over /proc/cmdline. A FIFO the
# command makes in /Customer is reachable from outside as CUSTOMER_DIR/<name>.
#
# For the sets that differ: --no-newline leaves the newline out (so an empty
# CMDLINE_TEXT gives an empty file), and --read-only-customer binds /Customer read-only,
# so that nothing can be made or removed there.
#
# Exit status: the command's; 2 for a usage error; 77 when this machine cannot make the
# namespace (one line on stderr says what is needed; --check reports just that);
# 125 when setting the namespace up failed.
set -euo pipefail

readonly UNAVAILABLE=77
readonly SETUP_FAILED=125

readonly USAGE="usage: agent-sandbox.sh [--no-newline] [--read-only-customer] CMDLINE_TEXT CUSTOMER_DIR -- COMMAND [ARG...] | --check"

usage() {
  echo "$USAGE" >&2
  exit 2
}

# The unshare options that give a private mount namespace in which this process may
# mount, or nothing.
namespace_flags() {
  local candidates=("-rm")
  [ "$EUID" -eq 0 ] && candidates=("-m" "-rm")
  for flags in "${candidates[@]}"; do
    if unshare "$flags" --propagation private mount -t tmpfs agent-sandbox-probe / 2>/dev/null; then
      echo "$flags"
      return
    fi
  done
}

# Inside the namespace: builds the root in a tmpfs laid over CUSTOMER_DIR for the
# moment (the directory is reached through descriptor 3 meanwhile), then enters it.
inside() {
  local text="$1" dir="$2" cwd="$3" newline="$4" customer_ro="$5"
  shift 5
  local root="$dir" entry name
  exec 3<"$dir"
  mount -t tmpfs -o mode=0755 agent-sandbox "$root"
  for entry in /* /.[!.]* /..?*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name="${entry#/}"
    [ "$name" != Customer ] || continue
    if [ -L "$entry" ]; then
      ln -s "$(readlink "$entry")" "$root/$name"
    elif [ -d "$entry" ]; then
      mkdir "$root/$name"
      mount -c --rbind "$entry" "$root/$name"
    else
      : >"$root/$name"
      mount -c --bind "$entry" "$root/$name"
    fi
  done
  # The recursive binds copied the tmpfs itself to its place under the new root; the
  # copy goes, so that CUSTOMER_DIR's own path shows the directory there too.
  umount -l -c "$root$dir"
  mkdir "$root/Customer"
  mount -c --bind /proc/self/fd/3 "$root/Customer"
  if [ "$customer_ro" = 1 ]; then
    mount -c -o remount,bind,ro "$root/Customer"
  fi
  exec 3<&-
  if [ "$newline" = 1 ]; then
    printf '%s\n' "$text" >"$root/.cmdline"
  else
    printf '%s' "$text" >"$root/.cmdline"
  fi
  mount -c --bind "$root/.cmdline" "$root/proc/cmdline"
  rm "$root/.cmdline"
  exec chroot "$root" env --chdir="$cwd" "$@"
}

if [ "${1:-}" = "--inside" ]; then
  shift
  trap 'echo "agent-sandbox: setting up the namespace failed" >&2; exit $SETUP_FAILED' ERR
  inside "$@"
fi

unavailable_reason() {
  for tool in unshare mount umount chroot; do
    command -v "$tool" >/dev/null || { echo "agent-sandbox: needs $tool (util-linux, coreutils)"; return; }
  done
  echo "agent-sandbox: needs root or unprivileged user namespaces (unshare -m and unshare -rm with a mount both failed)"
}

case "${1:-}" in
  -h | --help) echo "$USAGE"; exit 0 ;;
esac

if [ "${1:-}" = "--check" ]; then
  [ $# -eq 1 ] || usage
  [ -n "$(namespace_flags)" ] && exit 0
  unavailable_reason >&2
  exit $UNAVAILABLE
fi

newline=1
customer_ro=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-newline) newline=0 ;;
    --read-only-customer) customer_ro=1 ;;
    *) break ;;
  esac
  shift
done
[ $# -ge 4 ] && [ "$3" = "--" ] || usage
text="$1"
[ -d "$2" ] || { echo "agent-sandbox: $2 is not a directory" >&2; exit 2; }
dir="$(realpath "$2")"
shift 3
[ "$dir" != / ] || { echo "agent-sandbox: the root cannot be /Customer" >&2; exit 2; }

flags="$(namespace_flags)"
if [ -z "$flags" ]; then
  unavailable_reason >&2
  exit $UNAVAILABLE
fi
exec unshare "$flags" --propagation private -- "$BASH" "$(realpath "${BASH_SOURCE[0]}")" \
  --inside "$text" "$dir" "$PWD" "$newline" "$customer_ro" "$@"
