#!/bin/sh
# Installs and purges a Debian package with piuparts, in a minimal Debian of
# this machine's own release, made from its own apt sources; piuparts fails
# if anything is left behind.
#
# usage: .ci/piuparts.sh PACKAGE.deb
set -eu

deb=$(realpath "$1")
. /etc/os-release
suite=${VERSION_CODENAME:?piuparts: /etc/os-release names no release}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/sources"
sources=$(sh "$(dirname "$0")/apt-sources.sh" "$dir/sources")
# shellcheck disable=SC2086 # one argument per sources file
mmdebstrap --quiet --variant=minbase "$suite" "$dir/base.tgz" $sources
piuparts --no-upgrade-test --keep-sources-list --distribution="$suite" \
    --basetgz="$dir/base.tgz" "$deb" >"$dir/log" 2>&1 || {
    tail -n 40 "$dir/log" >&2
    exit 1
}
echo "piuparts: $(basename "$deb") installs and purges cleanly"
