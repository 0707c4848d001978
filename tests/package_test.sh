#!/bin/sh
# Unpacks the Debian package into a directory of its own, never into the
# system, and checks what it holds and that the program in it prints the
# listing.
#
# usage: package_test.sh PACKAGE.deb
set -u

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

deb=$1
[ -f "$deb" ] || fail "no package at $deb"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
dpkg-deb -x "$deb" "$dir" || fail "dpkg-deb could not unpack $deb"
for file in usr/bin/matice usr/share/man/man1/matice.1.gz \
    usr/share/doc/matice/copyright usr/share/doc/matice/changelog.gz; do
    [ -f "$dir/$file" ] || fail "$deb holds no $file"
done
sh "$(dirname "$0")/program_test.sh" lf listing "$dir/usr/bin/matice"
