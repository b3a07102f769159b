#!/usr/bin/env bash
# The README's two commands on a fresh machine: a minimal Debian 12 root
# (debootstrap --variant=minbase), the project's committed HEAD cloned into
# /root there (a private directory, as on a real machine), and
# tools/run_sample.sh then tools/test.sh run inside it as root. Whatever they
# need must come from the project's own install steps: nothing else is there.
#
# The minimal root is kept as a tarball and the packages downloaded into it
# are kept beside it, under ZOLT_FRESH_CACHE (default ~/.cache/zolt-fresh-machine),
# so a second run downloads nothing. The root itself is made anew each run, in
# a temporary directory that is removed at the end; its mounts live in a mount
# namespace of their own, so they go when the run ends, however it ends.
# Needs root (debootstrap and chroot) on a Debian-like machine.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
suite=bookworm
cache=${ZOLT_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zolt-fresh-machine}
tarball=$cache/$suite-minbase.tar
archives=$cache/archives

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_machine_test.sh: needs root (debootstrap, chroot, mounts)" >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 debootstrap >/dev/null
fi

# The mirror this machine's own packages come from.
mirror=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
  awk '($1 == "URIs:" || $1 == "deb") && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }')
mirror=${mirror:-http://deb.debian.org/debian}

mkdir -p "$cache" "$archives/partial"
if [ ! -s "$tarball" ]; then
  echo "Making a minimal $suite root from $mirror (kept in $tarball)" >&2
  building=$(mktemp -d /tmp/zolt-fresh-base.XXXXXX)
  trap 'rm -rf "$building"' EXIT
  debootstrap --variant=minbase "$suite" "$building" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log" >&2; exit 1; }
  rm -rf "$building"/var/cache/apt/archives/*.deb
  tar -C "$building" -cf "$tarball.new" .
  mv "$tarball.new" "$tarball"
  rm -rf "$building"
  trap - EXIT
fi

work=$(mktemp -d /tmp/zolt-fresh-machine.XXXXXX)
cleanup() {
  # The mounts are the namespace's and gone by now; a lazy unmount covers a
  # system whose unshare left any behind.
  for point in $(grep -o " $work/root/[^ ]*" /proc/mounts | sort -r); do umount -l "$point" 2>/dev/null || true; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
root=$work/root
mkdir "$root"
tar -C "$root" -xf "$tarball"
chmod 755 "$root"  # a system's / as any user sees it (the root was made in a private temporary directory)
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-hardlinks "$repo" "$root/root/zolt"
git -C "$root/root/zolt" checkout -q "$(git -C "$repo" rev-parse HEAD)"
chmod 700 "$root/root"

# Inside the root: the system's own mounts, the kept package downloads, then
# the README's commands as root in the private /root (with the caller's
# ZOLT_DEBUG_INFO, which CI sets: nothing else of its environment).
unshare --mount --propagation private -- bash -euo pipefail -c '
  root=$1 archives=$2
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/tmp"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 ZOLT_DEBUG_INFO="${ZOLT_DEBUG_INFO:-}" /bin/bash -euo pipefail -c "
      cd /root/zolt
      echo \"== tools/run_sample.sh\"
      tools/run_sample.sh
      echo \"== tools/test.sh\"
      tools/test.sh
    "
' fresh "$root" "$archives"
echo "fresh machine: the README's commands passed"
