#!/usr/bin/env bash
# Checks the README's two commands the way a new machine sees them: makes a minimal Debian 12
# (debootstrap --variant=minbase bookworm), clones the committed HEAD of this repository into it,
# and runs scripts/run.sh then scripts/test.sh inside, as root, with nothing else installed. Prints
# how long each took and how many packages each installed. Root only (debootstrap, mount, chroot);
# not part of the test command. Run it after changing scripts/packages.txt or the scripts.
#
# Usage: sudo scripts/fresh-debian.sh [WORK_DIR]   (default: a new folder under /var/tmp; kept
#        afterwards so its logs and out/demo.mp4 can be read; remove it when done)
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-debian: must run as root (debootstrap, mount and chroot need it)" >&2
    exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d /var/tmp/ondaline-fresh.XXXXXX)}
root="$work/root"
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

if ! command -v debootstrap >/dev/null; then
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
fi
if [ ! -x "$root/bin/bash" ]; then
    echo "== debootstrap --variant=minbase bookworm into $root"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
fi

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
for fs in proc sys dev; do
    mkdir -p "$root/$fs"
    case $fs in
        proc) mount -t proc proc "$root/proc" ;;
        *) mount --rbind "/$fs" "$root/$fs" && mount --make-rslave "$root/$fs" ;;
    esac
    mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The clone is what a new user gets: the committed tree, nothing untracked.
rm -rf "$root/ondaline"
git clone -q "$repo" "$root/ondaline"

packages() { chroot "$root" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed'; }
status=0
for step in run test; do
    before=$(packages)
    start=$(date +%s)
    echo "== scripts/$step.sh in the chroot (log: $work/$step.log)"
    if chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
        bash -c "cd /ondaline && scripts/$step.sh" </dev/null >"$work/$step.log" 2>&1; then
        result="exit 0"
    else
        result="FAILED (exit $?)"
        status=1
    fi
    echo "scripts/$step.sh: $result after $(( $(date +%s) - start )) s, $(( $(packages) - before )) packages installed"
    [ "$status" -eq 0 ] || { tail -n 40 "$work/$step.log" >&2; break; }
done
if [ "$status" -eq 0 ]; then
    test -s "$root/ondaline/out/demo.mp4" && echo "out/demo.mp4: $(stat -c %s "$root/ondaline/out/demo.mp4") bytes"
    grep -E 'tests passed|No tests were found' "$work/test.log" || true
fi
exit $status
