#!/usr/bin/env bash
# Runs the README's two set-up commands exactly as written, each in a fresh
# minimal Debian 12 root of its own, on a clean copy of HEAD (what is
# committed; nothing untracked, no build folder). Nothing installed on this
# machine can then hide a missing install step.
#
#   bash tools/fresh-check.sh [demo] [test]     default: both, demo first
#
#   demo: `bash tools/demo.sh` without a display; it must print the three
#         result lines of vrenlo_shop.
#   test: `bash tools/test.sh`.
#
# Each root is debootstrap's minbase bookworm, from the mirror that this
# machine's own apt sources name. The untouched debootstrap output is kept as
# a tarball in /var/cache/dsrscope-fresh for later runs; nothing that a
# command installs is kept. A root lives in /var/tmp/dsrscope-fresh/NAME, with
# proc, sys, dev, dev/pts, a new /dev/shm and a tmpfs /tmp mounted in a mount
# namespace of its own and its processes in a PID namespace of their own: when
# the command ends, its processes and mounts end with it, and the root is
# removed, on failure too. A run killed before it could clean up leaves its
# root until the next run, which removes it first. Needs root (or sudo); the
# network is the machine's, so the commands' fixed ports must be free.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -ne 0 ]]; then
  exec sudo bash "$0" "$@"
fi
names=("$@")
[[ ${#names[@]} -gt 0 ]] || names=(demo test)
for name in "${names[@]}"; do
  [[ $name == demo || $name == test ]] || { echo "usage: fresh-check.sh [demo] [test]" >&2; exit 2; }
done

work=/var/tmp/dsrscope-fresh
cache=/var/cache/dsrscope-fresh
source=$PWD
# Minutes each command may take before it counts as failed.
declare -A limit=([demo]=30 [test]=75)
# The README's commands, as written there.
declare -A command=([demo]="bash tools/demo.sh" [test]="bash tools/test.sh")

# Ends every process whose root is ROOT (the command's PID namespace with it,
# and so its mounts), undoes any mount left below ROOT in this namespace, and
# removes ROOT. A root that still has a mount is not removed.
remove_root() {
  local root=$1 proc mounts
  [[ -e $root ]] || return 0
  for proc in /proc/[0-9]*; do
    [[ $(readlink "$proc/root" 2>/dev/null) == "$root" ]] && kill -KILL "${proc#/proc/}" 2>/dev/null
  done
  mounts() { awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r; }
  for mount in $(mounts); do
    umount "$mount" 2>/dev/null || umount -l "$mount"
  done
  if [[ -n $(mounts) ]]; then
    echo "fresh-check: $root still has mounts; not removed" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

# The untouched debootstrap output of the mirror, made once and kept.
base_tarball() {
  local mirror=$1 tarball
  tarball=$cache/bookworm-minbase-$(printf '%s' "$mirror" | md5sum | cut -c1-12).tar
  if [[ ! -f $tarball ]]; then
    echo "== debootstrap --variant=minbase bookworm (from this machine's apt mirror)" >&2
    remove_root "$work/base"
    debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
      { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
    mkdir -p "$cache"
    tar --numeric-owner -cf "$tarball.part" -C "$work/base" .
    mv "$tarball.part" "$tarball"
    remove_root "$work/base"
  fi
  echo "$tarball"
}

# Makes the root NAME from the tarball and a clean copy of HEAD in
# /root/dsrscope, runs NAME's command there as root, its output also in
# $work/NAME.log, and removes the root.
run_in_root() {
  local name=$1 root=$work/$1 code
  remove_root "$root"
  mkdir -p "$root"
  tar --numeric-owner -xpf "$tarball" -C "$root"
  mkdir -p "$root/root/dsrscope"
  git -C "$source" archive --format=tar HEAD | tar -x -C "$root/root/dsrscope"
  cp -L --remove-destination /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  # Package scripts start no services in this machine's network.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  trap 'remove_root "'"$root"'"' EXIT

  echo "== in a fresh Debian 12 root: ${command[$name]}"
  local start=$SECONDS
  set +e
  timeout "$((limit[$name] * 60))" unshare --pid --mount --propagation private --kill-child \
    bash -c '
      set -e
      root=$1
      mount -t proc proc "$root/proc"
      mount --rbind /sys "$root/sys"
      mount --bind /dev "$root/dev"
      mount --bind /dev/pts "$root/dev/pts"
      mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
      mount -t tmpfs -o mode=1777 tmp "$root/tmp"
      exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/dsrscope && $2" </dev/null' _ "$root" "${command[$name]}" 2>&1 |
    tee "$work/$name.log"
  code=${PIPESTATUS[0]}
  set -e
  local seconds=$((SECONDS - start))
  trap - EXIT
  remove_root "$root"
  if [[ $code -eq 124 ]]; then
    echo "== ${command[$name]}: stopped after ${limit[$name]} minutes" >&2
    return 1
  fi
  if [[ $code -ne 0 ]]; then
    echo "== ${command[$name]}: failed (exit code $code) after ${seconds} s" >&2
    return 1
  fi
  if [[ $name == demo ]] && ! check_demo_output "$work/demo.log"; then
    echo "== ${command[$name]}: the result lines of vrenlo_shop are not as expected" >&2
    return 1
  fi
  echo "== ${command[$name]}: passed in ${seconds} s ($((seconds / 60)) min $((seconds % 60)) s)"
}

# The demo's run without a display: vrenlo_shop's three rating lines with
# their needed counts.
check_demo_output() {
  local line
  while IFS= read -r line; do
    grep -q -x -F -- "$line" "$1" || { echo "missing line: $line" >&2; return 1; }
  done <<'EOF'
vrenlo_shop
宝贝与描述相符DSR当前值：4.8分--1234人--高于同行业12.34%  所需5分单数：23446
卖家的服务态度DSR当前值：4.7分--1230人--低于同行业5.67%  所需5分单数：35670
卖家发货的速度DSR当前值：4.9分--1229人--高于同行业20.01%  所需5分单数：11061
EOF
}

command -v debootstrap >/dev/null || {
  echo "Installing: debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
}
mirror=$(bash tools/debian-mirror.sh) || { echo "fresh-check: no bookworm mirror in this machine's apt sources" >&2; exit 1; }
mkdir -p "$work"
for name in demo test base; do
  remove_root "$work/$name"
done
tarball=$(base_tarball "$mirror")
for name in "${names[@]}"; do
  run_in_root "$name"
done
echo "== fresh Debian 12 roots: ${names[*]} passed"
