#!/bin/sh
# Runs a shell script in a bare Debian 13 made by mmdebstrap from this
# machine's own apt sources (their suites renamed), with the given packages
# and a copy of this source tree's tracked files in /root/matice, as root and
# from there, each command echoed and the first failure ending it; the root
# is discarded afterwards. node there trusts what this machine trusts.
#
# usage: .ci/debian13.sh PACKAGES SCRIPT
#   PACKAGES  comma-separated Debian package names installed beforehand
set -eu

packages=$1 script=$2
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
# The certificates that this machine trusts (a registry may be reached
# through a proxy of its own), for node's npm in the root.
bundle=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt}
if [ -s "$bundle" ]; then
    cp "$bundle" "$dir/machine-ca.crt"
else
    : >"$dir/machine-ca.crt"
fi
{
    echo 'export NODE_EXTRA_CA_CERTS=/root/machine-ca.crt'
    echo 'cd /root/matice'
    cat "$script"
} >"$dir/script.sh"
# shellcheck disable=SC2086 # one argument per sources file
mmdebstrap --quiet --variant=minbase --include="$packages" \
    --customize-hook="copy-in '$dir/matice' '$dir/script.sh' '$dir/machine-ca.crt' /root" \
    --customize-hook='chroot "$1" sh -ex /root/script.sh' \
    trixie /dev/null $sources
