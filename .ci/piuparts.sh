#!/bin/sh
# Installs and purges a Debian package with piuparts, in a minimal Debian of
# this machine's own release, made from its own apt sources (the root that
# .ci/root.sh keeps for the day); piuparts fails if anything is left behind.
#
# usage: .ci/piuparts.sh PACKAGE.deb
set -eu

deb=$(realpath "$1")
. /etc/os-release
suite=${VERSION_CODENAME:?piuparts: /etc/os-release names no release}
base=$(sh "$(dirname "$0")/root.sh" "$suite" "" tgz)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
piuparts --no-upgrade-test --keep-sources-list --distribution="$suite" \
    --basetgz="$base" "$deb" >"$dir/log" 2>&1 || {
    tail -n 40 "$dir/log" >&2
    exit 1
}
echo "piuparts: $(basename "$deb") installs and purges cleanly"
