#!/bin/sh
# Prints the path of a tarball of a minimal Debian SUITE with PACKAGES
# installed, made by mmdebstrap from this machine's apt sources (their suite
# renamed where SUITE is not this machine's), for mmdebstrap's tar-in or
# piuparts' --basetgz. It is kept in MATICE_ROOT_CACHE (/var/cache/matice by
# default) for the day: a later run, from any checkout, with the same suite,
# packages and sources on the same day (UTC) takes it as it is, once its
# stamp says that it was written whole. The suite's tarballs of other days go.
#
# usage: .ci/root.sh SUITE [PACKAGES [tar|tgz]]
#   PACKAGES  comma-separated Debian package names
#   tar|tgz   the tarball uncompressed (the default), or gzipped (for piuparts)
set -eu

suite=$1 packages=${2:-} kind=${3:-tar}
. /etc/os-release
cache=${MATICE_ROOT_CACHE:-/var/cache/matice}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/sources"
if [ "$suite" = "${VERSION_CODENAME:-}" ]; then
    sources=$(sh "$(dirname "$0")/apt-sources.sh" "$dir/sources")
else
    sources=$(sh "$(dirname "$0")/apt-sources.sh" "$dir/sources" "${VERSION_CODENAME:?root: /etc/os-release names no release}" "$suite")
fi
today=$(date -u +%F)
# shellcheck disable=SC2086 # one argument per sources file
key=$({
    echo "$suite"
    echo "$packages" | tr ',' '\n' | sort -u
    cat $sources
} | sha256sum | cut -c 1-16)
tarball=$cache/$suite-$today-$key.$kind
if [ -f "$tarball" ] && [ "$(cat "$tarball.stamp" 2>/dev/null)" = "$key $(wc -c <"$tarball")" ]; then
    echo "$tarball"
    exit 0
fi
mkdir -p "$cache"
for old in "$cache/$suite"-*; do
    case $old in "$cache/$suite-$today-"*) ;; *) rm -rf "$old" ;; esac
done
# shellcheck disable=SC2086 # one argument per sources file
mmdebstrap --quiet --variant=minbase --format=tar ${packages:+--include="$packages"} "$suite" "$cache/new-$key.$kind" $sources >&2
mv "$cache/new-$key.$kind" "$tarball"
echo "$key $(wc -c <"$tarball")" >"$tarball.stamp"
echo "$tarball"
