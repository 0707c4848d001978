#!/bin/sh
# Runs a command in a bare Debian 13 made by mmdebstrap from this machine's
# own apt sources (their suites renamed), with the given packages and a copy
# of this source tree's tracked files in /root/matice; the root is discarded
# afterwards. Fails if the command fails.
#
# usage: .ci/debian13.sh PACKAGES COMMAND
#   PACKAGES  comma-separated Debian package names
#   COMMAND   a shell command, run in /root/matice as root
set -eu

packages=$1 command=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sources=
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] || continue
    renamed=$dir/$(basename "$file")
    sed -e 's/bookworm/trixie/g' "$file" >"$renamed"
    sources="$sources $renamed"
done
[ -n "$sources" ] || { echo "debian13: this machine has no apt sources" >&2; exit 1; }
mkdir "$dir/matice"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$dir/matice"
# shellcheck disable=SC2086 # one argument per sources file
mmdebstrap --quiet --variant=minbase --include="$packages" \
    --customize-hook="copy-in '$dir/matice' /root" \
    --customize-hook="chroot \"\$1\" sh -c 'cd /root/matice && $command'" \
    trixie /dev/null $sources
